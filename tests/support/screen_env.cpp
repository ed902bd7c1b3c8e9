/*
 * Prepares the Ui, Api and Overlay singletons for a screen test and clears overlay, window and
 * game state afterwards.
 */
#include "screen_env.h"

#include "scripted_server.h"

#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QWidget>

namespace TestEnv {

void phone_layout()
{
    Ui::scale = 1.0;
    Ui::wide = false;
    Ui::content_width = 720.0;
}

bool serve_api(ScriptedServer& server)
{
    if (!server.listen())
        return false;
    Api::instance().base_url = server.origin();
    Api::instance().token = QStringLiteral("t0ken");
    return true;
}

std::unique_ptr<QWidget> overlay_window(QSize size)
{
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    Overlay::instance().set_host(window.get());
    return window;
}

void close_window(std::unique_ptr<QWidget>& window)
{
    // The overlay lets go of its host while the window still exists.
    Overlay::instance().reset();
    Overlay::instance().set_host(nullptr);
    window.reset();
    // Runs pending deleteLater() calls now, for any receiver, instead of leaving them to a later
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Game::instance().reset();
}

} // namespace TestEnv
