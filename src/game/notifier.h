#pragma once
// The seam to notices outside the window: a title and a line shown to the
// player, and a signal when the player clicks one. The application gives the
// desktop's (the system tray's messages); tests put a fake in its place.

#include <QObject>
#include <QString>

class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether a notice can reach the player here at all.
    virtual bool available() const = 0;
    virtual void notify(const QString& title, const QString& text) = 0;

signals:
    // The player clicked the last notice (or the tray icon it came with).
    void clicked();
};
