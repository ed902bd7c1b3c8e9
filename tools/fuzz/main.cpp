// The long fuzzing run: quelvarn-fuzz [--diff] [--inputs N] [--seed S] [--first K]
// Prints each input before it runs, so after a crash the last line names the
// input; --first K --inputs 1 runs it again alone. With --diff each input is
// a pair of mutated answer sets, and a screen updated in place from the
// first to the second must show what it shows built from the second alone.

#include "screen_diff.h"
#include "screen_fuzzer.h"

#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScopeGuard>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The singletons the run makes end before the application object does.
    const auto end_singletons = qScopeGuard([] {
        Game::teardown();
        Overlay::teardown();
        Api::teardown();
    });
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption inputs(QStringLiteral("inputs"), QStringLiteral("Number of inputs."), QStringLiteral("n"),
                                    QStringLiteral("2000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the run."), QStringLiteral("s"),
                                  QStringLiteral("1"));
    const QCommandLineOption first(QStringLiteral("first"), QStringLiteral("Number of the first input."),
                                   QStringLiteral("k"), QStringLiteral("0"));
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Print only the summary."));
    const QCommandLineOption diff(QStringLiteral("diff"),
                                  QStringLiteral("Compare updates in place with builds from scratch."));
    parser.addOptions({inputs, seed, first, quiet, diff});
    parser.process(app);

    const auto log = [](const QString& line) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
        std::fflush(stderr);
    };
    if (parser.isSet(diff)) {
        Fuzz::DiffOptions options;
        options.inputs = parser.value(inputs).toInt();
        options.seed = parser.value(seed).toULongLong();
        options.first = parser.value(first).toInt();
        if (!parser.isSet(quiet))
            options.log = log;
        const Fuzz::DiffReport report = Fuzz::run_diff_fuzz(options);
        std::printf("%d pairs, %d answers, %lld differences\n", report.inputs, report.requests,
                    static_cast<long long>(report.findings.size()));
        for (const QString& finding : report.findings)
            std::printf("FINDING %s\n", qPrintable(finding));
        return report.findings.isEmpty() ? 0 : 1;
    }

    Fuzz::FuzzOptions options;
    options.inputs = parser.value(inputs).toInt();
    options.seed = parser.value(seed).toULongLong();
    options.first = parser.value(first).toInt();
    if (!parser.isSet(quiet))
        options.log = log;
    const Fuzz::FuzzReport report = Fuzz::run_screen_fuzz(options);
    std::printf("%d inputs, %d answers, %d live messages, %d presses; slowest input %.2f s (%s)\n", report.inputs,
                report.requests, report.live_messages, report.presses, report.slowest_seconds,
                qPrintable(report.slowest_input));
    std::printf("live channel %s\n", report.live_connected ? "up" : "never up");
    std::printf("heap %.1f MB after the first tenth, %.1f MB at the end\n", report.heap_warm_mb, report.heap_end_mb);
    for (auto it = report.answered.begin(); it != report.answered.end(); ++it)
        std::printf("  %6d  %s\n", it.value(), qPrintable(it.key()));
    for (const QString& finding : report.findings)
        std::printf("FINDING %s\n", qPrintable(finding));
    return report.findings.isEmpty() ? 0 : 1;
}
