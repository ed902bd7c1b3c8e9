// An update in place shows what a build from scratch shows: every screen of
// the shell, portrait and landscape, takes a second state (and its own
// records again) in place, and must then show, widget by widget, what the
// same screen built anew from that state shows. Over the fixtures, the
// smallest inputs of faults found before, and a short run of mutated pairs;
// the long run is `quelvarn-fuzz --diff`.

#include "test_env.h"
#include "recorded_answers.h"
#include "screen_diff.h"

#include "screens/shell/screen_table.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

using TestEnv::fixture;

} // namespace

// The lines only one description has, in full, when they differ.
#define SAME(diff)                                                                                                    \
    do {                                                                                                              \
        const QString found = (diff);                                                                                 \
        if (!found.isEmpty())                                                                                         \
            qInfo().noquote() << found;                                                                               \
        QVERIFY2(found.isEmpty(), qPrintable(found.section(QLatin1Char('\n'), 0, 0)));                                \
    } while (false)

class ScreenDiffTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<Fuzz::RecordedAnswers> _seeds;
    std::unique_ptr<Fuzz::DiffRun> _run;

    // States shown one after the other, the last one built from scratch too.
    QString _compare(const QString& screen, bool wide, const std::vector<Json>& states)
    {
        std::vector<Fuzz::AnswerSet> sets;
        for (const Json& state : states)
            sets.push_back(Fuzz::recorded_set(*_seeds, state));
        return _run->compare(screen, wide, sets);
    }

private slots:
    void initTestCase()
    {
        _seeds = std::make_unique<Fuzz::RecordedAnswers>(Fuzz::diff_seeds());
        _run = std::make_unique<Fuzz::DiffRun>(*_seeds);
    }
    void cleanupTestCase()
    {
        _run.reset();
        _seeds.reset();
    }

    void a_lost_or_changed_widget_is_found()
    {
        // The check itself: two different states are told apart.
        const QString diff = _compare(QStringLiteral("buildings"), false, {fixture("planet_full.json")});
        QCOMPARE(diff, QString());
        QVERIFY(_run->in_place.size() > 50);
        const QStringList full = _run->in_place;
        _compare(QStringLiteral("buildings"), false, {fixture("planet_minimal.json")});
        QVERIFY(_run->in_place != full);
        QVERIFY(full.filter(QStringLiteral("Energie")).size() > 0);
        QVERIFY(full.filter(QStringLiteral("value ")).size() > 0);
    }

    void known_inputs_show_the_same_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QByteArray>("input");
        const QByteArray effect_leaves =
            R"({"planet":{},"buildings":[{"type":"oreMine"},{},{"type":"heliumExtractor"},{"type":"solarPlant"}]})";
        const QByteArray cost_leaves =
            R"({"planet":{},"researchItems":[{"type":"energyTech","cost":{"helium":29193}},{"type":"ionTech"},{"type":"plasmaTech"}]})";
        const QByteArray ship_cost_leaves =
            R"({"planet":{},"ships":[{"type":"smallCargo","cost":{"ore":2000}},{"type":"largeCargo"},{"type":"lightFighter"}]})";
        for (const bool wide : {false, true}) {
            const char* side = wide ? ", landscape" : "";
            QTest::addRow("buildings: an effect leaves%s", side) << QStringLiteral("buildings") << wide << effect_leaves;
            QTest::addRow("research: a cost leaves%s", side) << QStringLiteral("research") << wide << cost_leaves;
            QTest::addRow("shipyard: a cost leaves%s", side) << QStringLiteral("shipyard") << wide << ship_cost_leaves;
        }
    }
    void known_inputs_show_the_same()
    {
        QFETCH(QString, screen);
        QFETCH(bool, wide);
        QFETCH(QByteArray, input);
        const Json full = fixture("planet_full.json");
        const Json small = json::parse_object(input);
        QVERIFY(small.is_object() && !small.empty());
        // Each way round, and back and forth: what was lost must not stay lost.
        SAME(_compare(screen, wide, {full, small}));
        SAME(_compare(screen, wide, {small, full}));
        SAME(_compare(screen, wide, {full, small, full}));
        SAME(_compare(screen, wide, {small, full, small, full}));
    }

    void an_effect_that_leaves_takes_no_other_cards_effect_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void an_effect_that_leaves_takes_no_other_cards_effect()
    {
        // The first card of a group loses its effect, the cards after it keep
        // theirs ("−23 Energie").
        QFETCH(bool, wide);
        const Json full = fixture("planet_full.json");
        Json fewer = full;
        fewer["buildings"][0].erase("effect");
        QCOMPARE(json::str(fewer["buildings"][0], "type"), QStringLiteral("oreMine"));
        SAME(_compare(QStringLiteral("buildings"), wide, {full, fewer}));
        QVERIFY(_run->in_place.filter(QStringLiteral("-23 Energie")).size() + _run->in_place.filter(QStringLiteral("−23 Energie")).size() == 1);
        SAME(_compare(QStringLiteral("buildings"), wide, {full, fewer, full, fewer}));
    }

    void every_screen_over_the_fixtures_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("wide");
        for (const bool wide : {false, true})
            for (const ScreenEntry& entry : Screens::SCREENS())
                QTest::addRow("%s%s", qPrintable(entry.name), wide ? ", landscape" : "") << entry.name << wide;
    }
    void every_screen_over_the_fixtures()
    {
        QFETCH(QString, screen);
        QFETCH(bool, wide);
        const Json minimal = fixture("planet_minimal.json");
        const Json full = fixture("planet_full.json");
        const Json hostile = fixture("planet_hostile.json");
        SAME(_compare(screen, wide, {minimal, full}));
        SAME(_compare(screen, wide, {full, hostile}));
        SAME(_compare(screen, wide, {hostile, full, minimal}));
    }

    void every_screen_over_mutated_pairs()
    {
        Fuzz::DiffOptions options;
        options.seed = qEnvironmentVariableIntValue("QUELVARN_FUZZ_SEED") + 1;
        options.inputs = 2 * int(Screens::SCREENS().size());
        const Fuzz::DiffReport report = Fuzz::run_diff_fuzz(options, *_seeds, *_run);
        QCOMPARE(report.inputs, options.inputs);
        QVERIFY(report.requests > report.inputs);
        for (const QString& finding : report.findings)
            qInfo().noquote() << finding;
        QVERIFY2(report.findings.isEmpty(), qPrintable(QStringLiteral("%1 differences").arg(report.findings.size())));
    }
};

QTEST_MAIN(ScreenDiffTest)
#include "screen_diff_test.moc"
