// The client's end. The real client binary, started offscreen with a stored
// session against a server that is slow to answer, is told to quit while its
// requests are on their way (QUELVARN_QUIT_AFTER_MS, counted from the moment
// its first request went out). However the end falls — the account still on
// its way, or the planet on its way with the live channel open — it exits
// with 0, every one of fifty times.

#include "scripted_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

constexpr int RUNS = 50;
// Clients at once: enough to be quick, few enough that a two-core machine
// still starts each within its ceiling.
constexpr int BATCH = 10;
constexpr int RUN_CEILING_MS = 120'000;

// The account answers after this long; the planet never does.
constexpr int ME_DELAY_MS = 30;
const QString PLANET_PATH = QStringLiteral("/api/planets/5");

QString client_binary()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quelvarn-client"));
}

// When run `i` quits after its first request went out: spread from before
// the account's answer to well after the planet was asked for (every fifth
// run waits long enough for that on a loaded machine too).
int quit_after_ms(int i) { return i % 5 == 4 ? 3000 : (i * 37) % 400; }

struct Run {
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QProcess> process;
    QString token;
};

} // namespace

class ExitTest : public QObject {
    Q_OBJECT

    ScriptedServer server;

    Run start(int i)
    {
        Run run;
        run.home = std::make_unique<QTemporaryDir>();
        run.token = QStringLiteral("ende-%1").arg(i);
        // The session file where the client looks for it (XDG data home / quelvarn).
        {
            QSettings session(run.home->filePath(QStringLiteral("data/quelvarn/session.cfg")), QSettings::IniFormat);
            session.setValue(QStringLiteral("session/token"), run.token);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
        env.insert(QStringLiteral("HOME"), run.home->path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), run.home->filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), run.home->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), run.home->filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QUELVARN_QUIT_AFTER_MS"), QString::number(quit_after_ms(i)));
        run.process = std::make_unique<QProcess>();
        run.process->setProcessEnvironment(env);
        run.process->setProcessChannelMode(QProcess::SeparateChannels);
        run.process->start(client_binary(), {QStringLiteral("--api=") + server.origin()});
        return run;
    }

    // Requests of one run that reached the server, by the token they carried.
    QStringList seen_by(const QString& token) const
    {
        QStringList paths;
        for (const ScriptedServer::Request& r : server.requests)
            if (r.headers.value("authorization") == "Bearer " + token.toUtf8())
                paths << r.path;
        return paths;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(client_binary()), "build the client (quelvarn-client) first");
        server.set_handler([](const ScriptedServer::Request& r) {
            ScriptedServer::Reply reply;
            if (r.path == QLatin1String("/api/me")) {
                reply.body = R"({"user":{"isAdmin":false},
                                "players":[{"universeStatus":"running","homePlanetId":5}]})";
                reply.delay_ms = ME_DELAY_MS;
            } else {
                // The planet and anything else stay on their way until the client is gone.
                reply.hang = true;
            }
            return reply;
        });
        QVERIFY(server.listen());
    }

    void a_client_quitting_with_requests_in_flight_exits_with_0()
    {
        int planet_in_flight = 0;
        for (int first = 0; first < RUNS; first += BATCH) {
            std::vector<Run> runs;
            for (int i = first; i < std::min(RUNS, first + BATCH); ++i)
                runs.push_back(start(i));
            // The server answers from this event loop, so wait here, never block.
            const auto all_ended = [&runs] {
                for (const Run& run : runs)
                    if (run.process->state() != QProcess::NotRunning)
                        return false;
                return true;
            };
            QTRY_VERIFY_WITH_TIMEOUT(all_ended(), RUN_CEILING_MS);
            for (size_t k = 0; k < runs.size(); ++k) {
                QProcess& p = *runs[k].process;
                const int i = first + int(k);
                const QString said = QString::fromLocal8Bit(p.readAllStandardError()).right(2000);
                QVERIFY2(p.error() != QProcess::FailedToStart, qPrintable(p.errorString()));
                QVERIFY2(p.exitStatus() == QProcess::NormalExit,
                         qPrintable(QStringLiteral("run %1 (quit after %2 ms) crashed:\n%3")
                                        .arg(i)
                                        .arg(quit_after_ms(i))
                                        .arg(said)));
                QVERIFY2(p.exitCode() == 0, qPrintable(QStringLiteral("run %1 (quit after %2 ms) exited with %3:\n%4")
                                                           .arg(i)
                                                           .arg(quit_after_ms(i))
                                                           .arg(p.exitCode())
                                                           .arg(said)));
                if (seen_by(runs[k].token).contains(PLANET_PATH))
                    ++planet_in_flight;
            }
        }
        // The planet is never answered: each run that asked for it ended with
        // it on its way (the others with the account on its way).
        qInfo("%d of %d runs ended with the planet request on its way", planet_in_flight, RUNS);
        QVERIFY(planet_in_flight > 0);
    }
};

QTEST_GUILESS_MAIN(ExitTest)
#include "exit_test.moc"
