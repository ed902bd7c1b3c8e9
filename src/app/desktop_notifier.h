#pragma once
// The desktop's notices: the system tray's messages where a tray exists,
// else a notifier that stays silent; and the attack alerts of the
// application's window, which go through it.

#include "game/notifier.h"

class AttackAlerts;
class QWidget;

namespace DesktopNotifier {

// The desktop's notifier, owned by `parent`: the tray's messages when
// QSystemTrayIcon::isSystemTrayAvailable(), else one that stays silent.
Notifier* create(QObject* parent);

// Attack alerts for the application's window through the desktop's
// notifier; active means the window is the active one and not minimised,
// and a click brings it forward.
AttackAlerts* alerts_for_window(QWidget* window, QObject* parent);

} // namespace DesktopNotifier
