#include "test_env.h"

#include "core/api.h"

#include <QTemporaryDir>

#include <memory>

namespace {
double g_now = 1'800'000'000.0;
std::unique_ptr<QTemporaryDir> g_dir;
} // namespace

namespace TestEnv {

void reset_api(double now)
{
    g_dir = std::make_unique<QTemporaryDir>();
    Api& api = Api::instance();
    api.reset();
    api.set_session_path(g_dir->filePath(QStringLiteral("session.cfg")));
    g_now = now;
    api.set_local_clock([] { return g_now; });
}

void set_now(double unix_seconds) { g_now = unix_seconds; }
double now() { return g_now; }
QString session_file() { return Api::instance().session_path(); }

} // namespace TestEnv
