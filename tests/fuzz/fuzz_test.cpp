// A short fuzzing run in every test run: each registered screen in portrait
// and landscape, fed mutated answers of every endpoint it reads, with a few
// of its buttons pressed. The long run is tools/fuzz (see the README).

#include "json_mutator.h"
#include "screen_fuzzer.h"

#include "screens/shell/screen_table.h"

#include <QtTest>

class FuzzTest : public QObject {
    Q_OBJECT
private slots:
    void a_seed_gives_the_same_input_again()
    {
        const Json record = {{"planet", {{"name", "Heimat"}, {"id", 3}}},
                             {"ships", Json::array({{{"type", "fighter"}, {"count", 4}}})}};
        for (uint64_t seed : {1ULL, 2ULL, 99ULL}) {
            Fuzz::JsonMutator a(seed), b(seed);
            QCOMPARE(json::dump(a.mutate(record, 6)), json::dump(b.mutate(record, 6)));
        }
        Fuzz::JsonMutator c(5);
        int changed = 0;
        for (int i = 0; i < 20; ++i)
            changed += c.mutate(record) != record;
        QVERIFY(changed > 15);
    }

    void every_screen_survives_mutated_answers()
    {
        Fuzz::FuzzOptions options;
        options.seed = qEnvironmentVariableIntValue("QUELVARN_FUZZ_SEED") + 1;
        options.inputs = 2 * int(Screens::SCREENS().size());
        const Fuzz::FuzzReport report = Fuzz::run_screen_fuzz(options);
        qInfo("%d inputs, %d answers, %d live messages, %d presses; slowest %.2f s (%s)", report.inputs,
              report.requests, report.live_messages, report.presses, report.slowest_seconds,
              qPrintable(report.slowest_input));
        QCOMPARE(report.inputs, options.inputs);
        QVERIFY(report.requests > report.inputs);
        QVERIFY(report.live_connected);
        QCOMPARE(report.findings, QStringList());
    }
};

QTEST_MAIN(FuzzTest)
#include "fuzz_test.moc"
