#pragma once
// The seam to the desktop's notices: a title and a line shown outside the
// window, and a signal when the player clicks one. The desktop's own is the
// system tray's message where a tray exists; tests put a fake in its place.

#include <QObject>
#include <QString>

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a notice can reach the player here at all.
    virtual bool available() const = 0;
    virtual void notify(const QString& title, const QString& text) = 0;

    // The desktop's notifier, owned by `parent`: the tray's messages when
    // QSystemTrayIcon::isSystemTrayAvailable(), else one that stays silent.
    static DesktopNotifier* create_desktop(QObject* parent);

signals:
    // The player clicked the last notice (or the tray icon it came with).
    void clicked();
};
