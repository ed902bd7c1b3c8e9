#include "base/push_plugin.h"

#include <QPointer>

namespace {
// Only the phone build ships a native push bridge; until one is installed
// here, every build reports none.
QPointer<PushPlugin>& current()
{
    static QPointer<PushPlugin> plugin;
    return plugin;
}
} // namespace

PushPlugin* PushPlugin::instance() { return current().data(); }

void PushPlugin::set_instance(PushPlugin* plugin) { current() = plugin; }
