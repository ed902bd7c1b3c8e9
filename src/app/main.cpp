#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvarn"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quelvarn"));
    // Ties the window to the installed menu entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("quelvarn-client"));

    // The three singletons exist before any view.
    Api::instance().resolve(QApplication::arguments().mid(1));
    Game::instance();
    Overlay::instance();

    Root root;
    root.resize(540, 960);
    root.show();
    FrameClock::instance().start();
    root.begin();
    return app.exec();
}
