#pragma once
// Set-up shared by the screen tests: a fresh client, the Ui of a portrait
// phone, Api answered by a scripted server, a window hosting the overlay.

#include <QSize>

#include <memory>

class QWidget;
class ScriptedServer;

namespace TestEnv {

// Ui laid out for a 720 pixel wide portrait column at scale 1.
void phone_layout();

// Lets `server` listen on loopback and points Api at it with a token; false when it could not listen.
bool serve_api(ScriptedServer& server);

// A window of `size` that hosts the overlay, not yet shown (children made before show() appear with it).
std::unique_ptr<QWidget> overlay_window(QSize size = QSize(720, 1280));

// Closes what overlay_window opened: the overlay and its host, the window, the widgets it left for deletion, and the game state.
void close_window(std::unique_ptr<QWidget>& window);

} // namespace TestEnv
