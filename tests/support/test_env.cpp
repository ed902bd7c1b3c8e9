/*
 * Gives client tests a fresh Api with its own session file and a clock that stands still until
 * set_now() moves it. The clock value and the temporary folder are shared by the whole process, so
 * call reset_api() or reset_client() at the start of a test to shed the previous one's state.
 */
#include "test_env.h"

#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"

#include <QFile>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {
double g_now = 1'800'000'000.0;
std::unique_ptr<QTemporaryDir> g_dir;
} // namespace

namespace TestEnv {

void reset_api(double now)
{
    // Replacing the old folder object deletes that folder together with its session file.
    g_dir = std::make_unique<QTemporaryDir>();
    Api& api = Api::instance();
    api.reset();
    api.set_session_path(g_dir->filePath(QStringLiteral("session.cfg")));
    g_now = now;
    api.set_local_clock([] { return g_now; });
}

void reset_client(double now)
{
    reset_api(now);
    Game::instance().reset();
    Overlay::instance().reset();
}

void set_now(double unix_seconds) { g_now = unix_seconds; }
double now() { return g_now; }
QString session_file() { return Api::instance().session_path(); }

// With kept at 1, one request still in flight counts as quiet. Each of the two rounds may wait up
// to NET_WAIT_MS, and the last check catches work started by the second round's events.
bool settle(int kept, bool channel)
{
    const auto quiet = [kept, channel] {
        const Api& api = Api::instance();
        return api.requests_in_flight() <= kept && !(channel && api.live_connecting());
    };
    // Twice: what the answers set off (a reload, a refresh) may ask again.
    for (int round = 0; round < 2; ++round) {
        if (!QTest::qWaitFor(quiet, NET_WAIT_MS))
            return false;
        QCoreApplication::processEvents();
    }
    return quiet();
}

double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Both pictures are brought to one format first. Alpha is not compared; (10, 20, 30) against (12,
// 15, 30) gives 5, and 256 lies above any real difference.
int largest_difference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return 256;
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

Json fixture(const QString& name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return Json::object();
    return json::parse_object(f.readAll());
}

} // namespace TestEnv
