#pragma once
// The seam to the phone's push service. The phone build provides a plugin;
// desktop and browser builds have none, so push setup does nothing there.
// Tests install a fake through `set_instance`.

#include <QObject>
#include <QString>

class PushPlugin : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PushPlugin() override = default;

    virtual void requestPermission() = 0;
    virtual void fetchToken() = 0;
    virtual bool hasPermission() const = 0;

    // The platform's plugin, or null when the platform offers none.
    static PushPlugin* instance();
    // Replaces the platform's plugin (null removes it). The caller keeps
    // ownership; a plugin that is destroyed counts as none.
    static void set_instance(PushPlugin* plugin);

signals:
    void token_received(const QString& token);
};
