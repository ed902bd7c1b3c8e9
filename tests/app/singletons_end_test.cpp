// Api, Game and Overlay end while the application object still exists, also
// with a request on its way and nobody calling their teardown (as in a test's
// generated main), and with a long answer still being read off the interface
// thread. Ended after it, the network manager's worker thread (or the
// reader's) would still run while the rest of the process is torn down. This test has its
// own main: what it checks happens when the application object goes.

#include "base/json_reader.h"
#include "game/api.h"
#include "game/game.h"
#include "scripted_server.h"
#include "ui/overlay.h"

#include <QApplication>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <array>
#include <cstdio>

namespace {

struct Watch {
    const char* name;
    bool ended = false;
    bool app_there = false; // whether the application object still existed then
};

// Outside main: a singleton that ends after main still has them to write to.
std::array<Watch, 3> watches{{{"Api"}, {"Game"}, {"Overlay"}}};

void watch(QObject* singleton, Watch* w)
{
    QObject::connect(singleton, &QObject::destroyed, [w] {
        w->ended = true;
        w->app_there = QCoreApplication::instance() != nullptr;
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int sent = 0;
    bool reading = false;
    {
        QApplication app(argc, argv);
        ScriptedServer server;
        QByteArray entries;
        for (int i = 0; i < 1'000'000; ++i)
            entries += R"({"a":1},)";
        entries.chop(1);
        const QByteArray long_body = "[" + entries + "]";
        server.set_handler([&long_body](const ScriptedServer::Request& request) {
            ScriptedServer::Reply reply;
            if (request.path == QLatin1String("/api/long"))
                reply.body = long_body;
            else
                reply.hang = true;
            return reply;
        });
        if (!server.listen()) {
            std::fprintf(stderr, "FAIL: no loopback port\n");
            return 1;
        }
        Api& api = Api::instance();
        api.base_url = server.origin();
        api.api_get(QStringLiteral("/api/me"), nullptr, {});
        api.api_get(QStringLiteral("/api/long"), nullptr, {});
        Game::instance();
        QWidget window;
        Overlay::instance().set_host(&window);
        Overlay::instance().toast(QStringLiteral("Auf Wiedersehen"));
        watch(&Api::instance(), &watches[0]);
        watch(&Game::instance(), &watches[1]);
        watch(&Overlay::instance(), &watches[2]);
        // The request has reached the server and waits for an answer that never comes.
        if (!QTest::qWaitFor([&] { return server.requests.size() == 2; }, 30'000)) {
            std::fprintf(stderr, "FAIL: the requests never reached the server\n");
            return 1;
        }
        // The long answer has come and is being read.
        QTest::qWaitFor([&] { return api.requests_in_flight() == 1 || api.answer_reader().waiting() == 1; }, 30'000);
        reading = api.answer_reader().waiting() == 1;
        sent = int(server.requests.size());
        Overlay::instance().set_host(nullptr);
    }
    int failed = 0;
    for (const Watch& w : watches) {
        if (!w.ended || !w.app_there) {
            std::fprintf(stderr, "FAIL: %s %s\n", w.name,
                         w.ended ? "ended after the application object" : "outlived the application object");
            ++failed;
        } else
            std::printf("PASS: %s ended with the application object (%d requests on their way%s)\n", w.name, sent,
                        reading ? ", one answer being read" : "");
    }
    return failed == 0 ? 0 : 1;
}
