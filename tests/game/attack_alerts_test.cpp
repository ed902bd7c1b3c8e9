// Attack alerts while away, through a fake notifier: one notice per new
// hostile fleet and only while the window is inactive, fleets known by id or
// by their record, live events that name a fleet, the click that brings the
// fleet screen, a flood kept to a few notices, and the notice texts.

#include "base/format.h"
#include "game/api.h"
#include "game/attack_alerts.h"
#include "game/game.h"
#include "test_env.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr double NOW = 1'800'000'000.0; // 2027-01-15 08:00:00 UTC

// Stands in for the desktop notifier and records each notice instead of showing it. Both lists
// grow together in notify(), so the same index in titles and texts belongs to one notice. click()
// emits the signal a real click would send.
class FakeNotifier : public Notifier {
public:
    QStringList titles;
    QStringList texts;
    bool available() const override { return true; }
    void notify(const QString& title, const QString& text) override
    {
        titles << title;
        texts << text;
    }
    void click() { emit clicked(); }
};

// Fractions of a second are cut off by the qint64 cast. The UTC time spec makes the ISO text end
// in Z, so stamp(NOW + 900) gives 2027-01-15T08:15:00Z.
std::string stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// arrive_in counts seconds from NOW, so 900 appears as 08:15 in a notice. Origin, target and ship
// count are the same for every fleet made here; tests tell fleets apart by id, mission, owner and
// arrival.
Json fleet(int id, const char* mission, const char* owner, double arrive_in)
{
    return {{"id", id},
            {"mission", mission},
            {"owner", owner},
            {"origin", "2:44:7"},
            {"target", "Kolonie Aurora (1:10:4)"},
            {"shipCount", 10},
            {"arriveAt", stamp(NOW + arrive_in)}};
}

// Planet 5 is listed so that a live event carrying only planetId 5 can be given a name. The server
// time stays at NOW in every state, however many are applied in a row.
Json state_with(const Json& incoming)
{
    return {{"serverTime", stamp(NOW)},
            {"planet", {{"id", 5}, {"name", "Kolonie Aurora"}, {"coords", "1:10:4"}}},
            {"planets", Json::array({{{"id", 5}, {"name", "Kolonie Aurora"}, {"coords", "1:10:4"}}})},
            {"incoming", incoming}};
}

// A fixture that cannot be opened becomes an empty object, so it shows up as a failed comparison
// in the test that expects its fleets.
Json fixture(const char* name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// Sends the record through the same PlanetState::incoming() parsing as a whole state, so the text
// tests cover parsing too. If the parser drops the record, a default Incoming is returned, since
// front() on an empty list is undefined.
PlanetState::Incoming incoming(const Json& record)
{
    const std::vector<PlanetState::Incoming> list = PlanetState::incoming(state_with(Json::array({record})));
    return list.empty() ? PlanetState::Incoming{} : list.front();
}

} // namespace

class AttackAlertsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeNotifier> notifier;
    // Is given the raw pointer of notifier. Being declared after it, this member is destroyed
    // first.
    std::unique_ptr<AttackAlerts> alerts;
    // The lambda given to AttackAlerts reads this at call time, so a test can change it while the
    // alerts are running.
    bool active = false;
    int brought_forward = 0;

    // Not part of init(), because each test first applies the state that should count as already
    // known. Fleets listed before this call give no notice.
    void start_alerts()
    {
        alerts = std::make_unique<AttackAlerts>(
            notifier.get(), [this] { return active; }, [this] { ++brought_forward; });
    }
    void apply(const Json& state) { Game::instance()._apply(state); }

private slots:
    // QtTest runs this before each test function and each data row, so no seen fleets or recorded
    // notices carry over.
    void init()
    {
        TestEnv::reset_api(NOW);
        Game::instance().reset();
        // Notice texts show local clock times; an offset of zero makes them match the UTC stamps
        // on any machine.
        Ui::set_utc_offset_for_tests(0);
        notifier = std::make_unique<FakeNotifier>();
        active = false;
        brought_forward = 0;
    }
    void cleanup()
    {
        // The alerts go before the notifier they point to, and before the game reset, so they
        // cannot react to it.
        alerts.reset();
        notifier.reset();
        Game::instance().reset();
        Ui::clear_utc_offset_for_tests();
    }

    void one_notice_per_new_hostile_fleet_only_while_away()
    {
        apply(state_with(Json::array({fleet(1, "attack", "Altbekannt", 300)})));
        start_alerts();

        // Away: the new attack and the new probes, not the fleet listed at the
        // start nor the friendly transport.
        const Json two_new = Json::array({fleet(1, "attack", "Altbekannt", 300), fleet(2, "attack", "Vargos", 900),
                                          fleet(3, "transport", "Talven", 600), fleet(4, "espionage", "Nyxa", 120)});
        apply(state_with(two_new));
        QCOMPARE(notifier->titles,
                 QStringList({QStringLiteral("Feindliche Flotte im Anflug!"), QStringLiteral("Spionagesonden im Anflug")}));
        QCOMPARE(notifier->texts,
                 QStringList({QStringLiteral("Angriff auf Kolonie Aurora (1:10:4) – Vargos kommt um 08:15 Uhr"),
                              QStringLiteral("Spionage bei Kolonie Aurora (1:10:4) – Nyxa kommt um 08:02 Uhr")}));

        // The next refresh lists them again: nothing more.
        apply(state_with(two_new));
        QCOMPARE(notifier->texts.size(), 2);

        // Seen while the player looks counts as shown, also once the window is left.
        Json with_seen = two_new;
        // Fleet 5 first appears while the window is active, then is listed again once it is
        // inactive. The count staying at 2 shows that it was remembered, not postponed.
        with_seen.push_back(fleet(5, "attack", "Gesehen", 700));
        active = true;
        apply(state_with(with_seen));
        active = false;
        apply(state_with(with_seen));
        QCOMPARE(notifier->texts.size(), 2);

        // Shows that the alerts still work after the switch: the silence above came from known
        // fleets.
        with_seen.push_back(fleet(6, "attack", "Spaet", 800));
        apply(state_with(with_seen));
        QCOMPARE(notifier->texts.size(), 3);
        QVERIFY(notifier->texts.last().contains(QStringLiteral("Spaet")));
    }

    void fleets_without_id_are_known_by_their_record()
    {
        // The full fixture's incoming fleets carry no id: an attack, probes, a
        // transport and a deployment.
        apply(state_with(Json::array()));
        start_alerts();
        const Json full = fixture("planet_full.json");
        apply(full);
        QCOMPARE(notifier->texts,
                 QStringList({QStringLiteral("Angriff auf Kolonie Aurora (1:10:4) – Vargos kommt um 08:15 Uhr"),
                              QStringLiteral("Spionage bei Ferrum Prime (2:17:5) – Nyxa kommt um 08:02 Uhr")}));
        apply(full);
        QCOMPARE(notifier->texts.size(), 2);

        // The same sender again, arriving later: another fleet.
        Json second = full;
        // Only the arrival differs in this copy, so with no id the arrival time must be part of
        // what identifies a fleet.
        Json again = second["incoming"][0];
        again["arriveAt"] = "2027-01-15T09:30:00.000Z";
        second["incoming"].push_back(again);
        apply(second);
        QCOMPARE(notifier->texts.size(), 3);
        QCOMPARE(notifier->texts.last(), QStringLiteral("Angriff auf Kolonie Aurora (1:10:4) – Vargos kommt um 09:30 Uhr"));
    }

    void live_event_naming_the_fleet_notifies_before_the_state()
    {
        apply(state_with(Json::array()));
        start_alerts();
        Api& api = Api::instance();

        // The event has a planetId but no target text, so the notice shows the planet's name
        // without coordinates. 1800 seconds after NOW gives 08:30.
        emit api.live_event({{"type", "incoming"}, {"mission", "attack"}, {"planetId", 5}, {"id", 9},
                             {"owner", "Vargos"}, {"arriveAt", stamp(NOW + 1800)}});
        QCOMPARE(notifier->texts,
                 QStringList({QStringLiteral("Angriff auf Kolonie Aurora – Vargos kommt um 08:30 Uhr")}));
        // The state the store fetches on it lists the same fleet.
        apply(state_with(Json::array({fleet(9, "attack", "Vargos", 1800)})));
        QCOMPARE(notifier->texts.size(), 1);

        // An event that names no fleet waits for the state.
        emit api.live_event({{"type", "incoming"}, {"mission", "attack"}, {"planetId", 5}});
        QCOMPARE(notifier->texts.size(), 1);
        // Fleet 9 is already known from its event, so only fleet 10 adds a notice.
        apply(state_with(Json::array({fleet(9, "attack", "Vargos", 1800), fleet(10, "espionage", "Nyxa", 60)})));
        QCOMPARE(notifier->texts.size(), 2);

        // While the window is active an event is only marked.
        active = true;
        emit api.live_event({{"type", "incoming"}, {"mission", "espionage"}, {"id", 11}, {"owner", "Nyxa"},
                             {"arriveAt", stamp(NOW + 60)}});
        active = false;
        apply(state_with(Json::array({fleet(11, "espionage", "Nyxa", 60)})));
        QCOMPARE(notifier->texts.size(), 2);
    }

    void click_brings_the_window_forward_on_the_fleet_screen()
    {
        apply(state_with(Json::array()));
        start_alerts();
        apply(state_with(Json::array({fleet(2, "attack", "Vargos", 900)})));
        // The spy has to exist before the click, as it records only signals emitted after its
        // creation.
        QSignalSpy screens(&Game::instance(), &Game::open_screen);
        notifier->click();
        QCOMPARE(brought_forward, 1);
        QCOMPARE(screens.count(), 1);
        QCOMPARE(screens[0][0].toString(), QStringLiteral("fleet"));
    }

    void a_flood_of_new_fleets_gives_a_few_notices()
    {
        apply(state_with(Json::array()));
        start_alerts();
        Json many = Json::array();
        for (int i = 0; i < 50; ++i)
            many.push_back(fleet(100 + i, "attack", "Horde", 600 + i));
        apply(state_with(many));
        // The summary counts towards the limit: 50 fleets with 48 summed up leave two single
        // notices plus the summary, three in all. Changing MAX_NOTICES means changing the 48
        // below.
        QCOMPARE(notifier->texts.size(), AttackAlerts::MAX_NOTICES);
        QCOMPARE(notifier->texts.last(), QStringLiteral("+48 weitere feindliche Flotten im Anflug"));
        // The 48 fleets that were only summed up count as shown too.
        apply(state_with(many));
        QCOMPARE(notifier->texts.size(), AttackAlerts::MAX_NOTICES);
    }

    void notice_text_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Seconds are dropped, not rounded: 23:59:59 reads 23:59.
        QTest::newRow("attack") << QByteArray(R"({"mission":"attack","owner":"Vargos","target":"Aurora [1:2:3]",
                                                  "arriveAt":"2027-01-15T23:59:59Z"})")
                                << "Feindliche Flotte im Anflug!" << "Angriff auf Aurora [1:2:3] – Vargos kommt um 23:59 Uhr";
        QTest::newRow("espionage") << QByteArray(R"({"mission":"espionage","owner":"Nyxa","target":"Aurora",
                                                     "arriveAt":"2027-01-15T08:02:00Z"})")
                                   << "Spionagesonden im Anflug" << "Spionage bei Aurora – Nyxa kommt um 08:02 Uhr";
        QTest::newRow("no arrival") << QByteArray(R"({"mission":"attack","owner":"Vargos","target":"Aurora",
                                                      "arriveAt":null})")
                                    << "Feindliche Flotte im Anflug!" << "Angriff auf Aurora – Vargos ist im Anflug";
        // An owner of spaces only is treated like a missing one, and the absent target gets its
        // own fallback wording.
        QTest::newRow("no names") << QByteArray(R"({"mission":"attack","owner":"  ","arriveAt":"2027-01-15T08:10:00Z"})")
                                  << "Feindliche Flotte im Anflug!"
                                  << "Angriff auf deinen Planeten – Unbekannt kommt um 08:10 Uhr";
        QTest::newRow("markup and line breaks")
            << QByteArray(R"({"mission":"attack","owner":"<b>Böse</b> & Co\nZeile","target":"A\u0000B",
                              "arriveAt":"2027-01-15T08:10:00Z"})")
            << "Feindliche Flotte im Anflug!" << QStringLiteral("Angriff auf A B – ‹b›Böse‹/b› ＆ Co Zeile kommt um 08:10 Uhr");
        // The 5000 letters are cut to MAX_NAME, followed by an ellipsis; the rest of the sentence
        // stays whole.
        QTest::newRow("endless name")
            << (QByteArray(R"({"mission":"attack","owner":")") + QByteArray(5000, 'x') +
                QByteArray(R"(","target":"Aurora","arriveAt":"2027-01-15T08:10:00Z"})"))
            << "Feindliche Flotte im Anflug!"
            << QStringLiteral("Angriff auf Aurora – %1… kommt um 08:10 Uhr").arg(QString(AttackAlerts::MAX_NAME, QLatin1Char('x')));
    }
    void notice_text()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const Json parsed = json::parse(record);
        // Stops at a mistyped row here, before it could pass as a record with missing fields.
        QVERIFY(parsed.is_object());
        const AttackAlerts::Notice n = AttackAlerts::notice_for(incoming(parsed));
        QCOMPARE(n.title, title);
        QCOMPARE(n.text, text);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(AttackAlertsTest)
#include "attack_alerts_test.moc"
