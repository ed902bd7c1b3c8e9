// The planet specialization: the overview's panel in each of its states, the
// effect lines, and the sheet — its notice, its options, and the choice order
// it sends, asks for first, sends once and keeps open on a refusal.

#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/economy/specialization.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using TestEnv::texts_in;

// The planet the panel and the sheet are opened for, and so the one that orders must name in their
// path, even after the store has moved on to another.
constexpr int64_t PLANET = 7;
// U+2212, the sign the effect lines print before losses and zeros. It is a different character
// from the ASCII hyphen, so expected texts have to be built with it.
const QString MINUS = QString(QChar(0x2212));

// Gives the time as ISO text in UTC. The cast to qint64 drops the fraction of a second.
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// The four types of a real server, with `current` chosen (null for none).
Json record(const Json& current = nullptr, bool available = true)
{
    // Effects are fractions, so 0.2 is shown as +20 %. A null changeCost and a null readyAt stand
    // for a free first choice with no wait; tests that need a price or a wait overwrite these two
    // keys.
    return Json{{"current", current},
                {"available", available},
                {"requiresCommandCenter", 4},
                {"options",
                 {{{"type", "mining"}, {"effect", {{"mine", 0.2}, {"defense", -0.1}}}},
                  {{"type", "shipyard"}, {"effect", {{"shipyardTime", -0.25}, {"mine", -0.05}}}},
                  {{"type", "fortress"}, {"effect", {{"defense", 0.3}, {"bunker", 0.1}}}},
                  {{"type", "research"}, {"effect", {{"researchTime", -0.2}}}}}},
                {"changeCost", nullptr},
                {"readyAt", nullptr}};
}

// Wraps a specialization record in a state the store can take in through _apply, and also serves
// as the body of a successful order's reply. Production is zero, so the stock stays at 1000 ore
// and 100 silicon, which the cost test relies on.
Json planet_state(const Json& specialization)
{
    const double now = TestEnv::now();
    return Json{{"serverTime", stamp(now).toStdString()},
                {"planet", {{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"resources", {{"ore", 1000}, {"silicon", 100}, {"helium", 0}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}},
                {"specialization", specialization}};
}

// Finds a button by its exact caption and returns the first match. A null widget or a caption
// nobody carries gives null, so callers check the result or rely on an earlier check.
QAbstractButton* button_in(const QWidget* w, const QString& text)
{
    if (w)
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
    return nullptr;
}

// Looks only at the topmost sheet. While the confirmation question lies above the options, this
// finds no options sheet and the helpers built on it come back empty.
QWidget* sheet_content()
{
    QWidget* layer = Overlay::instance().top_sheet();
    return layer ? layer->findChild<QWidget*>("spec_sheet") : nullptr;
}

// The option panels in child order, which the order test compares with the order of the record.
// Without an open options sheet the list is empty.
QList<Ui::Panel*> options_shown()
{
    QWidget* content = sheet_content();
    return content ? content->findChildren<Ui::Panel*>("spec_option") : QList<Ui::Panel*>();
}

// Matches on the type stored as a property rather than on the visible name, so it also finds types
// that have no translation.
Ui::Panel* option(const QString& type)
{
    for (Ui::Panel* p : options_shown())
        if (p->property("spec_type").toString() == type)
            return p;
    return nullptr;
}

// Null has two causes here: no such option is shown, or the option is the current one, which
// carries no button.
QAbstractButton* choose_button(const QString& type)
{
    Ui::Panel* p = option(type);
    return p ? p->findChild<QAbstractButton*>("spec_choose") : nullptr;
}

// Drives the frame clock by hand in small steps, so that anything running on frames passes through
// its intermediate states and no real time is spent.
void frames(double seconds, double step = 0.05)
{
    // The tolerance absorbs the rounding error of adding up 0.05. With 0.4 seconds, eight
    // additions can land a hair below 0.4, and without it a ninth step would run.
    for (double t = 0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

using TestEnv::fixture;

} // namespace

// Runs the specialization panel and its sheet against a scripted server and a fixed clock. Most
// tests build a record, open the sheet through the panel's button, press an option and then check
// the requests, toasts and open sheets. The Game, Api and Overlay singletons are shared by all
// tests, so init resets them before each one. Orders travel asynchronously: expected results are
// awaited with the QTRY macros, and the absence of a request is checked after the network has
// settled.
class SpecializationTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Receives the orders and records them in `requests`. A fresh one is made for each test, so
    // counts start at zero.
    std::unique_ptr<ScriptedServer> server;

    // The panel for `rec` inside the test window.
    QWidget* show_panel(const Json& rec)
    {
        // May be null for a record that offers nothing, and callers check for that.
        QWidget* p = Specialization::panel(rec, PLANET);
        if (p) {
            // The window takes ownership here. Changing the parent also hides a widget, which is
            // why show() has to come after it.
            p->setParent(window.get());
            p->show();
        }
        return p;
    }

    // Opens the sheet through the panel's button, as the player does.
    void open_through_panel(const Json& rec)
    {
        QWidget* p = show_panel(rec);
        // A failed check inside a helper leaves only the helper: the calling test is marked as
        // failed but still runs on.
        QVERIFY(p);
        auto* open = p->findChild<QAbstractButton*>("spec_open");
        QVERIFY(open);
        open->click();
        QVERIFY(sheet_content());
        // Eight steps of 0.05 seconds, so the sheet has had frame time before a test presses
        // anything in it.
        frames(0.4);
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the sheets, store or requests of the row before. If a check in here fails, the test function
    // itself is skipped.
    void init()
    {
        // Noon UTC is the present for every test. The waiting test depends on it: its readyAt of
        // 20:00 UTC lies eight hours ahead.
        TestEnv::reset_api(Api::parse_time(QStringLiteral("2027-01-15T12:00:00Z")));
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        // One hour east of UTC, whatever zone the machine is in, so that local times in notices
        // can be compared as fixed text: 20:00 UTC reads 21:00.
        Ui::set_utc_offset_for_tests(3600);
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));

        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window goes before the server, so the widgets are closed while the server they may
        // have sent orders to still exists.
        TestEnv::close_window(window);
        Ui::clear_utc_offset_for_tests();
        server.reset();
    }

    void no_record_gives_no_panel_data()
    {
        // The records are passed as JSON text, so one column can hold null, a map, a string and a
        // list.
        QTest::addColumn<QByteArray>("record");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty map") << QByteArray("{}");
        QTest::newRow("text") << QByteArray("\"bald\"");
        QTest::newRow("list") << QByteArray("[1, 2]");
    }
    void no_record_gives_no_panel()
    {
        QFETCH(QByteArray, record);
        QCOMPARE(Specialization::panel(json::parse(record), PLANET), nullptr);
        // A record with anything in it is offered.
        std::unique_ptr<QWidget> offered(Specialization::panel(Json{{"current", nullptr}}, PLANET));
        // A single key is enough, even with a null value: what matters is that the map is not
        // empty. This panel has no parent, hence the unique_ptr.
        QVERIFY(offered);
    }

    void panel_shows_each_state_data()
    {
        // JSON text rather than a plain name, so that null can stand for "nothing chosen"; type
        // names therefore carry their own quotes.
        QTest::addColumn<QByteArray>("current"); // JSON
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("hint");   // empty: none
        QTest::addColumn<QString>("button"); // empty: none
        const QString choose_hint = "Mach diesen Planeten zur Bergbau-, Werft-, Festungs- oder Forschungswelt.";
        const QString level_hint = "Ab Kommandozentrale Stufe 4 kannst du den Planeten spezialisieren.";
        QTest::newRow("none yet, available") << QByteArray("null") << true << "nav_planet" << "Noch keine"
                                             << choose_hint << "Wählen";
        // The 4 in the hint comes from requiresCommandCenter in the record. With nothing chosen
        // and nothing available, the hint replaces the button.
        QTest::newRow("none yet, command centre too low")
            << QByteArray("null") << false << "nav_planet" << "Noch keine" << level_hint << "";
        QTest::newRow("chosen, changeable") << QByteArray("\"fortress\"") << true << "laserTurret"
                                            << tr_key("SPEC_fortress") << "" << "Ändern";
        // Being unavailable takes away only the button here. The level hint belongs to planets
        // without a choice, so none is expected.
        QTest::newRow("chosen, locked") << QByteArray("\"mining\"") << false << "oreMine" << tr_key("SPEC_mining")
                                        << "" << "";
        QTest::newRow("shipyard") << QByteArray("\"shipyard\"") << true << "shipyard" << tr_key("SPEC_shipyard")
                                  << "" << "Ändern";
        QTest::newRow("research") << QByteArray("\"research\"") << true << "researchLab"
                                  << tr_key("SPEC_research") << "" << "Ändern";
        // A type without a translation falls back to the planet icon and to its bare key, with the
        // tags visible as characters.
        QTest::newRow("unknown type") << QByteArray("\"<b>moon</b>\"") << true << "nav_planet"
                                      << "SPEC_<b>moon</b>" << "" << "Ändern";
    }
    void panel_shows_each_state()
    {
        QFETCH(QByteArray, current);
        QFETCH(bool, available);
        QFETCH(QString, icon);
        QFETCH(QString, head);
        QFETCH(QString, hint);
        QFETCH(QString, button);
        QWidget* p = show_panel(record(json::parse(current), available));
        QVERIFY(p);
        const QStringList shown = texts_in(p);
        QVERIFY2(shown.contains("Spezialisierung"), qPrintable(shown.join('|')));
        QVERIFY2(shown.contains(head), qPrintable(shown.join('|')));
        QCOMPARE(p->findChild<Ui::IconView*>()->icon_name(), icon);

        auto* hint_label = p->findChild<QLabel*>("spec_hint");
        // A missing label is mapped to an empty string, so one comparison covers both "no hint"
        // and "this very hint". The button is compared in the same way below.
        QCOMPARE(hint_label ? hint_label->text() : QString(), hint);
        auto* name = p->findChild<Ui::Label*>("spec_name");
        // In these rows an empty hint means that a type is chosen, and only then is the accented
        // name label required.
        if (hint.isEmpty()) {
            QVERIFY(name);
            QCOMPARE(name->colour(), Ui::lightened(Ui::ACCENT, 0.35));
        }
        auto* open = p->findChild<QAbstractButton*>("spec_open");
        QCOMPARE(open ? open->text() : QString(), button);
        if (open)
            QVERIFY(qobject_cast<Ui::Button*>(open)->button_style() == Ui::button_style("secondary"));
        // The type name comes from the record. In plain text format, tags in it are printed rather
        // than interpreted as rich text.
        for (const QLabel* l : p->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void panel_shows_the_effects_of_the_current_option()
    {
        // The shipyard is the second option: its effects, not the first one's.
        QWidget* p = show_panel(record("shipyard"));
        QVERIFY(p);
        // A negative build time is a gain, so -0.25 lands in the good line, while -0.05 on the
        // mines is a drawback.
        QCOMPARE(p->findChild<QLabel*>("spec_good")->text(), "Werft-Bauzeit " + MINUS + "25 %");
        QCOMPARE(p->findChild<QLabel*>("spec_bad")->text(), "Minen " + MINUS + "5 %");
        // A current type no option describes shows its name without effects.
        Json other = record("terraform");
        QWidget* q = show_panel(other);
        // The first panel is still in the window, so the search has to start from the new panel to
        // miss its lines.
        QVERIFY(!q->findChild<QLabel*>("spec_good") && !q->findChild<QLabel*>("spec_bad"));
    }

    // Whether a change is good depends on the key as well as the sign: for the two time keys less
    // is better, for mines, defence and bunker more is.
    void effect_line_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("good");
        QTest::newRow("shorter shipyard time") << "shipyardTime" << -0.15 << "Werft-Bauzeit " + MINUS + "15 %" << true;
        QTest::newRow("fewer mines") << "mine" << -0.1 << "Minen " + MINUS + "10 %" << false;
        // 0.125 is exactly representable in binary, so this is a true tie: 12.5 becomes 13.
        QTest::newRow("more mines, half up") << "mine" << 0.125 << "Minen +13 %" << true;
        // The negative tie, -12.5, becomes -13. Rounding halves upwards would give -12 instead.
        QTest::newRow("shorter research, half away from zero")
            << "researchTime" << -0.125 << "Forschungszeit " + MINUS + "13 %" << true;
        QTest::newRow("weaker defence") << "defense" << -0.125 << "Verteidigung " + MINUS + "13 %" << false;
        QTest::newRow("longer research") << "researchTime" << 0.2 << "Forschungszeit +20 %" << false;
        QTest::newRow("bigger bunker") << "bunker" << 0.1 << "Bunker +10 %" << true;
        // Zero goes to the drawback side and is printed with the minus sign, for either kind of
        // key.
        QTest::newRow("zero is no gain") << "bunker" << 0.0 << "Bunker " + MINUS + "0 %" << false;
        QTest::newRow("zero time is no gain") << "shipyardTime" << 0.0 << "Werft-Bauzeit " + MINUS + "0 %" << false;
        // Sign and side follow the rounded percentage, not the raw fraction: 0.004 is 0.4 %, which
        // rounds to 0 and is then treated like zero.
        QTest::newRow("rounds to zero") << "mine" << 0.004 << "Minen " + MINUS + "0 %" << false;
        QTest::newRow("negative rounds to zero") << "researchTime" << -0.004 << "Forschungszeit " + MINUS + "0 %"
                                                 << false;
        // The percentage is capped at 1000000000. Uncapped, 1e300 would give a number that fits no
        // integer type and no label.
        QTest::newRow("absurd") << "mine" << 1e300 << "Minen +1000000000 %" << true;
    }
    void effect_line()
    {
        QFETCH(QString, key);
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QFETCH(bool, good);
        Json effect = Json::object();
        effect[key.toStdString()] = fraction;
        std::unique_ptr<QWidget> w(Specialization::spec_effects(effect));
        auto* shown = w->findChild<Ui::Label*>(good ? "spec_good" : "spec_bad");
        QVERIFY(shown);
        QCOMPARE(shown->text(), text);
        // Only the last two space-separated parts are examined, for example the number and the
        // percent sign of "Werft-Bauzeit −15 %". The hyphen inside the name would otherwise fail
        // the check.
        QVERIFY(!shown->text().section(' ', -2).contains('-')); // the minus sign, not a hyphen
        QCOMPARE(shown->colour(), good ? Ui::GOOD : Ui::WARN);
        // A single effect fills one side, and the label for the other side must be missing
        // altogether.
        QVERIFY(!w->findChild<QLabel*>(good ? "spec_bad" : "spec_good"));
    }

    void effect_lines_keep_the_key_order_and_split_gains_from_drawbacks()
    {
        // The lines follow a fixed display order: defence comes before bunker although it is
        // written later here and sorts later by name. "speed" holds a valid number but is left out
        // because its key is not one that is displayed.
        const Json effect = json::parse(R"({"researchTime": 0.05, "bunker": 0.1, "mine": -0.05, "speed": 0.5,
                                            "defense": 0.2, "shipyardTime": -0.1, "unknown": "<b>x</b>"})");
        std::unique_ptr<QWidget> w(Specialization::spec_effects(effect));
        const QList<QLabel*> lines = w->findChildren<QLabel*>();
        // One label for each side, with the entries of a side joined by dots.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0]->objectName(), QStringLiteral("spec_good"));
        QCOMPARE(lines[0]->text(), "Verteidigung +20 % · Bunker +10 % · Werft-Bauzeit " + MINUS + "10 %");
        QCOMPARE(lines[1]->text(), "Minen " + MINUS + "5 % · Forschungszeit +5 %");
        QVERIFY(lines[0]->wordWrap());

        // Entries that are not numbers, and effects that are not maps, show nothing.
        for (const char* hostile : {R"({"mine": "viel", "bunker": null, "defense": {}})", "[0.1]", "\"mine\"", "null"}) {
            // Even for unusable input a widget comes back, merely without labels, so callers need
            // no null check.
            std::unique_ptr<QWidget> none(Specialization::spec_effects(json::parse(hostile)));
            QVERIFY2(none->findChildren<QLabel*>().isEmpty(), hostile);
        }
    }

    void first_choice_is_sent_at_once_to_the_shown_planet_data()
    {
        // All three shapes mean that the choice is free, and so no question may be asked.
        QTest::addColumn<QByteArray>("cost"); // JSON; empty: no "changeCost" key
        QTest::newRow("no changeCost") << QByteArray();
        QTest::newRow("changeCost null") << QByteArray("null");
        QTest::newRow("changeCost not a map") << QByteArray("\"teuer\"");
    }
    void first_choice_is_sent_at_once_to_the_shown_planet()
    {
        QFETCH(QByteArray, cost);
        Json rec = record();
        // An empty column marks the absent key, which differs from a key that is present with the
        // value null.
        if (cost.isEmpty())
            rec.erase("changeCost");
        else
            rec["changeCost"] = json::parse(cost);
        rec.erase("readyAt");
        const QString path = Specialization::choose_path(PLANET);
        QCOMPARE(path, QStringLiteral("/api/planets/7/specialization"));
        Json after = planet_state(record("shipyard"));
        server->route("POST", path, {200, QByteArray::fromStdString(after.dump())});
        // Switching to planet 9 below makes the store ask for that planet, so this request gets an
        // answer too.
        server->route("GET", "/api/planets/9", {200, "{}"});
        Game::instance()._apply(planet_state(rec));
        open_through_panel(rec);
        // The store moves on to another planet while the panel still shows this one.
        Game::instance().switch_planet(9);
        // Created after the switch, so only toasts caused by the order are counted.
        QSignalSpy toasts(&Game::instance(), &Game::toast);

        const QStringList notice = texts_in(sheet_content());
        QVERIFY(notice.contains("Die erste Wahl ist kostenlos. Danach kostet jeder Umbau Rohstoffe und ist nur alle "
                                "24 Stunden möglich."));
        QAbstractButton* pick = choose_button("shipyard");
        QVERIFY(pick && pick->isEnabled());
        pick->click();
        // Checked directly after the press: a confirmation would have raised the count to two.
        QCOMPARE(Overlay::instance().sheet_count(), 1); // no confirmation
        QTRY_COMPARE(server->count("POST", path), 1);
        // Parsing and dumping again removes differences in spacing, so the comparison is about
        // content: the body holds the type and nothing else.
        QCOMPARE(json::dump(json::parse(server->requests.last().body)), QByteArray(R"({"type":"shipyard"})"));
        // The path was fixed by the planet the sheet was opened for, not by the store's current
        // planet.
        QCOMPARE(server->count("POST", Specialization::choose_path(9)), 0);

        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), tr_key("SPEC_shipyard") + " eingerichtet");
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        // Success closes the sheet, in contrast to the refusal test, where it stays open.
        QVERIFY(!Overlay::instance().has_sheet());
    }

    void a_change_asks_first_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("sent");
        QTest::newRow("declined") << "Abbrechen" << 0;
        QTest::newRow("confirmed") << "Umbauen" << 1;
    }
    void a_change_asks_first()
    {
        QFETCH(QString, answer);
        QFETCH(int, sent);
        Json rec = record("mining");
        // A map of costs turns the choice into a paid change, and this is what brings up the
        // confirmation.
        rec["changeCost"] = {{"ore", 500}, {"silicon", 300}};
        const QString path = Specialization::choose_path(PLANET);
        server->route("POST", path, {200, QByteArray::fromStdString(planet_state(record("research")).dump())});
        Game::instance()._apply(planet_state(rec));
        open_through_panel(rec);
        QSignalSpy toasts(&Game::instance(), &Game::toast);

        QAbstractButton* pick = choose_button("research");
        QVERIFY(pick);
        pick->click();
        // The question lies on top of the options sheet, which stays open beneath it. From here on
        // top_sheet() is the question.
        QCOMPARE(Overlay::instance().sheet_count(), 2);
        QWidget* question = Overlay::instance().top_sheet();
        QVERIFY(texts_in(question).contains("Planet zur " + tr_key("SPEC_research") +
                                            " umbauen? Das kostet Rohstoffe."));
        auto* yes = qobject_cast<Ui::Button*>(button_in(question, "Umbauen"));
        QVERIFY(yes);
        QVERIFY(yes->button_style() == Ui::button_style("primary"));
        // Frame time before the answer and again after it, so that the question has opened before
        // its button is pressed and has gone before the sheets are counted.
        frames(0.4);
        button_in(question, answer)->click();
        frames(0.4);

        if (sent) {
            QTRY_COMPARE(server->count("POST", path), 1);
            QCOMPARE(json::dump(json::parse(server->requests.last().body)), QByteArray(R"({"type":"research"})"));
            QTRY_COMPARE(toasts.size(), 1);
            QVERIFY(!Overlay::instance().has_sheet());
        } else {
            // Waits until the network is quiet first. Looking at the list at once could miss an
            // order that had been sent but had not yet arrived.
            QVERIFY(TestEnv::settle());
            QCOMPARE(server->requests.size(), 0);
            QCOMPARE(Overlay::instance().sheet_count(), 1);
            QVERIFY(sheet_content());
            QVERIFY(pick->isEnabled()); // a declined change can be chosen again
        }
    }

    void cost_notice_marks_what_the_stock_lacks()
    {
        Json rec = record("mining");
        // The stock covers 500 of 1000 ore but not 300 silicon, of which there are 100, so one
        // amount is normal and the other is marked.
        rec["changeCost"] = {{"ore", 500}, {"silicon", 300}};
        Game::instance()._apply(planet_state(rec)); // 1000 ore, 100 silicon
        open_through_panel(rec);
        QWidget* notice = sheet_content()->findChild<QWidget*>("spec_notice");
        QVERIFY(notice);
        const QStringList shown = texts_in(notice);
        QVERIFY2(shown.contains("Umbau kostet:"), qPrintable(shown.join('|')));
        // Each cost entry is a widget named after its resource. The lookup assumes that the entry
        // exists, so it is only used for resources in the cost; helium is checked separately.
        auto amount = [notice](const char* res) { return notice->findChild<QWidget*>(res)->findChild<Ui::Label*>(); };
        QCOMPARE(amount("ore")->colour(), Ui::TEXT);
        QCOMPARE(amount("silicon")->colour(), Ui::BAD);
        QVERIFY(!notice->findChild<QWidget*>("helium"));
    }

    void while_a_change_waits_no_option_can_be_chosen()
    {
        Json rec = record("fortress");
        rec["changeCost"] = {{"ore", 500}};
        // Eight hours after the test clock's noon, so the wait is still running.
        rec["readyAt"] = "2027-01-15T20:00:00Z";
        Game::instance()._apply(planet_state(rec));
        open_through_panel(rec);

        auto* notice = sheet_content()->findChild<Ui::Label*>("spec_notice");
        QVERIFY(notice);
        // 20:00 UTC shown at the test offset of one hour.
        QCOMPARE(notice->text(), QStringLiteral("Umbau erst wieder ab 15.01. 21:00 möglich."));
        QCOMPARE(notice->colour(), Ui::WARN);
        // The wait takes the place of the cost notice: changeCost is set as well, yet only one
        // notice appears.
        QCOMPARE(sheet_content()->findChildren<QWidget*>("spec_notice").size(), 1);

        // Four options but three buttons to check, because the current one, fortress, has none.
        QCOMPARE(options_shown().size(), 4);
        int disabled = 0;
        for (const QString type : {"mining", "shipyard", "research"}) {
            QAbstractButton* pick = choose_button(type);
            QVERIFY(pick);
            QVERIFY(!pick->isEnabled());
            ++disabled;
        }
        QCOMPARE(disabled, 3);
        // click() on a disabled button does nothing in Qt, so neither a question nor a request may
        // follow.
        choose_button("mining")->click();
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->requests.size(), 0);
    }

    void the_current_option_is_marked_active()
    {
        // No state is applied to the store here: the sheet is built from the record it is handed.
        open_through_panel(record("fortress"));
        const QStringList order = [] {
            QStringList out;
            for (Ui::Panel* p : options_shown())
                out << p->property("spec_type").toString();
            return out;
        }();
        QCOMPARE(order, QStringList({"mining", "shipyard", "fortress", "research"}));

        Ui::Panel* current = option("fortress");
        QCOMPARE(current->box().fill, Ui::rgba(0.10, 0.18, 0.36, 0.90));
        QVERIFY(!current->findChild<QAbstractButton*>());
        auto* active = current->findChild<Ui::Badge*>("spec_active");
        QVERIFY(active);
        QCOMPARE(active->text(), QStringLiteral("aktiv"));
        QCOMPARE(active->box().fill, Ui::at_alpha(Ui::GOOD, 0.22));
        QVERIFY(texts_in(current).contains(tr_key("SPECD_fortress")));
        // Both numbers come from the record, 0.3 and 0.1, in the same display order the effect
        // lines use.
        QCOMPARE(current->findChild<QLabel*>("spec_good")->text(), QStringLiteral("Verteidigung +30 % · Bunker +10 %"));

        Ui::Panel* other = option("mining");
        QCOMPARE(other->box().fill, Ui::GLASS);
        QVERIFY(!other->findChild<Ui::Badge*>());
        auto* pick = qobject_cast<Ui::Button*>(choose_button("mining"));
        QCOMPARE(pick->text(), QStringLiteral("Wählen"));
        QVERIFY(pick->button_style() == Ui::button_style("primary"));
        QVERIFY(pick->isEnabled());
    }

    void a_refusal_keeps_the_sheet_open_and_the_order_goes_once()
    {
        const QString path = Specialization::choose_path(PLANET);
        ScriptedServer::Reply refusal{409, R"({"message":"Der Planet braucht noch eine Kommandozentrale."})"};
        // The server keeps the reply back until release(), which holds the order in flight long
        // enough to press the other buttons.
        refusal.hold = true;
        server->route("POST", path, refusal);
        Game::instance()._apply(planet_state(record()));
        open_through_panel(record());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        // Created after the state was applied, so it would only report changes made by the refused
        // order.
        QSignalSpy changed(&Game::instance(), &Game::changed);

        choose_button("mining")->click();
        QTRY_COMPARE(server->held(), 1);
        // While the order is on its way, no choice sends another.
        for (const QString type : {"mining", "shipyard", "fortress", "research"}) {
            // The whole sheet is barred, including the option that was pressed, not just the
            // others.
            QVERIFY(!choose_button(type)->isEnabled());
            choose_button(type)->click();
        }
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("POST", path), 1);

        // Index 0 is the only reply being held.
        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Der Planet braucht noch eine Kommandozentrale."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // A refused order must leave the store untouched, so no change may be announced.
        QCOMPARE(changed.size(), 0);
        QVERIFY(sheet_content());
        // Retried, because the buttons may be freed slightly later than the toast is raised.
        QTRY_VERIFY(choose_button("mining")->isEnabled());
        QVERIFY(choose_button("research")->isEnabled());
    }

    void a_hostile_record_shows_a_bounded_plain_sheet()
    {
        Json options = Json::array();
        // This entry and the number after it are skipped, so the first option shown is "typ 0".
        options.push_back({{"type", nullptr}, {"effect", {{"mine", 0.5}}}}); // nothing to choose
        options.push_back(17);
        // Far more entries than may be shown. The effect is text instead of a map, so these
        // options have no effect lines.
        for (int i = 0; i < 5000; ++i)
            options.push_back({{"type", "<b>typ " + std::to_string(i) + "</b>"}, {"effect", "stark"}});
        // The fields have the wrong kind of value, except for `available`: it has to be true,
        // since the panel must offer the button through which the sheet is opened.
        const Json rec{{"current", {{"x", 1}}}, {"available", true},  {"requiresCommandCenter", "fünf"},
                       {"options", options},    {"changeCost", 12}, {"readyAt", "morgen"},
                       {"extra", {1, 2, 3}}};
        open_through_panel(rec);
        // The limit counts options shown, not entries read: the two skipped ones at the front use
        // up no place.
        QCOMPARE(options_shown().size(), Specialization::MAX_OPTIONS);
        QCOMPARE(options_shown().first()->property("spec_type").toString(), QStringLiteral("<b>typ 0</b>"));
        QVERIFY(texts_in(options_shown().first()).contains("SPEC_<b>typ 0</b>"));
        for (const QLabel* l : sheet_content()->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // An unreadable readyAt bars nothing; a cost that is no map is no cost.
        QVERIFY(choose_button("<b>typ 3</b>")->isEnabled());
        frames(0.5);
    }

    void fixture_records_build_without_harm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("panel");
        // Says whether the fixture's record is enough for a panel. The minimal one is still a
        // valid planet state but offers nothing to show.
        QTest::newRow("full") << "planet_full.json" << true;
        QTest::newRow("hostile") << "planet_hostile.json" << true;
        QTest::newRow("minimal") << "planet_minimal.json" << false;
    }
    void fixture_records_build_without_harm()
    {
        QFETCH(QString, file);
        QFETCH(bool, panel);
        const Json state = fixture(file);
        QVERIFY(PlanetState::is_planet_state(state));
        Game::instance()._apply(state);
        const Json& rec = json::obj(state, "specialization");
        QWidget* p = show_panel(rec);
        QCOMPARE(p != nullptr, panel);
        if (p)
            for (const QLabel* l : p->findChildren<QLabel*>())
                QCOMPARE(l->textFormat(), Qt::PlainText);
        // Opened directly rather than through the button, because the minimal fixture has no
        // panel. The sheet must come up even for a record that yields none.
        QWidget* layer = Specialization::open_sheet(rec, PLANET);
        QVERIFY(layer);
        frames(0.5);
    }
};

// Provides main() with the application object and runs the private slots as tests, pairing each
// function with the rows from its _data namesake.
QTEST_MAIN(SpecializationTest)
#include "specialization_test.moc"
