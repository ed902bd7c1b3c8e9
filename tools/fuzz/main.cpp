// The long fuzzing run: quelvarn-fuzz [--inputs N] [--seed S] [--first K]
// Prints each input before it runs, so after a crash the last line names the
// input; --first K --inputs 1 runs it again alone.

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
    parser.addOptions({inputs, seed, first, quiet});
    parser.process(app);

    Fuzz::FuzzOptions options;
    options.inputs = parser.value(inputs).toInt();
    options.seed = parser.value(seed).toULongLong();
    options.first = parser.value(first).toInt();
    if (!parser.isSet(quiet))
        options.log = [](const QString& line) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
            std::fflush(stderr);
        };
    const Fuzz::FuzzReport report = Fuzz::run_screen_fuzz(options);
    std::printf("%d inputs, %d answers, %d live messages, %d presses; slowest input %.2f s (%s)\n", report.inputs,
                report.requests, report.live_messages, report.presses, report.slowest_seconds,
                qPrintable(report.slowest_input));
    std::printf("live channel %s\n", report.live_connected ? "up" : "never up");
    for (auto it = report.answered.begin(); it != report.answered.end(); ++it)
        std::printf("  %6d  %s\n", it.value(), qPrintable(it.key()));
    for (const QString& finding : report.findings)
        std::printf("FINDING %s\n", qPrintable(finding));
    return report.findings.isEmpty() ? 0 : 1;
}
