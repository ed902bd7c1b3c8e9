#include "app/root.h"
#include "app/web_probe.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/paint_setup.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvarn"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quelvarn"));
    // Ties the window to the installed menu entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("quelvarn-client"));
    Ui::setup_painting();

    // The three singletons exist before any view and end after the last
    // one, before the application object: the network manager's worker
    // thread and the overlay's widgets must not outlive it.
    const auto end_singletons = qScopeGuard([] {
        Game::teardown();
        Overlay::teardown();
        Api::teardown();
    });
    Api::instance().resolve(QApplication::arguments().mid(1));
    Game::instance();
    Overlay::instance();

    Root root;
#ifdef Q_OS_WASM
    // The page's canvas is the window: filled, without a frame drawn around it.
    root.showFullScreen();
    WebProbe::install(&root);
#else
    root.resize(540, 960);
    root.show();
#endif
    FrameClock::instance().start();
    root.begin();
    // A seam for the exit test only: with QUELVARN_QUIT_AFTER_MS set, the
    // client quits that many milliseconds from here (with a stored session,
    // its first request is on its way by then). Unset, it does nothing.
    bool quit_set = false;
    const int quit_after_ms = qEnvironmentVariableIntValue("QUELVARN_QUIT_AFTER_MS", &quit_set);
    if (quit_set && quit_after_ms >= 0)
        QTimer::singleShot(quit_after_ms, &app, &QCoreApplication::quit);
    return app.exec();
}
