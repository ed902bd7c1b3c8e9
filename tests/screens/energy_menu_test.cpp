// The energy menu against a scripted server that answers power orders with
// the planet state they make: the preview rule, the summary and the rows,
// a drag that previews without sending and sends once when let go, taps
// and keys that send at once, the reset with its toast, a refusal, a new
// state while a slider is held, touches on a slider inside the sheet, and
// states with parts missing or made by a hostile server.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/energy_menu.h"

#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <memory>

namespace {

// The figure in this text is base_state()'s ratio of 0.8 written as a percentage, so a change to
// that ratio has to be carried over here as well.
const QString SHORTAGE = QStringLiteral(
    "Energiemangel! Alle Minen laufen nur mit 80 %. Drossle weniger wichtige Minen, damit die anderen voll "
    "fördern – oder baue Kraftwerke aus.");

QPointingDevice* touch_device()
{
    // A function's static is made on the first call, when QTEST_MAIN has already set up the
    // application; a namespace-scope device would be made before that. Later calls share the same
    // device, so the press, moves and release of one touch belong together.
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

void frames(double seconds)
{
    // The sum of sixtieths carries a rounding error, and the 1e-9 keeps that error from adding a
    // frame. For 0.6 seconds the loop makes 36 steps, and t then stands at about 0.6, which is no
    // longer below the limit.
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0)
        FrameClock::instance().advance(1.0 / 60.0);
}

// The sign of `energy` tells a consumer from a producer: negative is drawn, positive is delivered.
// Both `energy` and `output` are the figures at 100 percent, whatever `percent` says.
Json item(const char* type, int level, int percent, double energy, Json output)
{
    return Json{{"type", type}, {"level", level}, {"percent", percent}, {"fullEnergy", energy},
                {"fullOutput", std::move(output)}};
}

// Short of energy (ratio 0.8): two mines, a reactor, a solar plant, and a
// storage without energy that only the reset reaches.
Json base_state()
{
    // The ratio is 1000 / 1250. The consumed figure is not the sum of the two mines at their
    // settings (500 + 240), so the summary has to show the served totals and not add up the rows.
    // Some tests reach into `items` by index, where 0 is the ore mine. The silicon mine's zero ore
    // is there to be left out of its line.
    return Json{{"planet", {{"id", 7}, {"name", "Neuland"}}},
                {"energy", {{"produced", 1000}, {"consumed", 1250}, {"ratio", 0.8}}},
                {"active", true},
                {"levels", {{"solarPlant", 12}}},
                {"power",
                 {{"items",
                   {item("oreMine", 10, 100, -500, {{"ore", 100}}),
                    item("siliconMine", 8, 60, -400, {{"silicon", 80}, {"ore", 0}}),
                    item("fusionReactor", 3, 100, 300, {{"helium", -20}}),
                    item("heliumStorage", 2, 50, 0, Json::object())}},
                  {"solar", 700},
                  {"step", 5}}}};
}

PlanetState::PowerItem power_item(double energy, PlanetState::ResourceSet output)
{
    // The item is filled in directly and not read from JSON. Its percent stays unset here because
    // info_text() takes the setting as an argument of its own.
    PlanetState::PowerItem i;
    i.type = QStringLiteral("x");
    i.full_energy = energy;
    i.full_output = output;
    return i;
}

QString text(const QWidget* in, const char* name)
{
    const QLabel* l = in ? in->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return l ? l->text() : QStringLiteral("<none>");
}

// The rows of a section in the order shown.
QList<QWidget*> rows_of(const QWidget* view, const char* holder)
{
    QList<QWidget*> out;
    // The layout is walked because its order is the order on screen, while findChildren() follows
    // the object tree. A missing holder gives an empty list, and layout items without a widget,
    // such as stretches, are passed over. isVisibleTo() asks about the path up to `view`, so
    // hidden rows drop out even while the window itself is not shown.
    const QWidget* h = view->findChild<QWidget*>(QString::fromLatin1(holder));
    for (int i = 0; h && i < h->layout()->count(); ++i)
        if (QWidget* w = h->layout()->itemAt(i)->widget(); w && w->isVisibleTo(view))
            out << w;
    return out;
}

QStringList types_of(const QList<QWidget*>& rows)
{
    // The rows carry their building type as a dynamic property, which lets the tests tell them
    // apart without reading translated names.
    QStringList out;
    for (const QWidget* r : rows)
        out << r->property("power_type").toString();
    return out;
}

Ui::Slider* slider_of(const QWidget* row) { return row->findChild<Ui::Slider*>("energy_slider"); }

// Where the knob's centre stands at value v.
QPoint at_value(const Ui::Slider* s, int v)
{
    // The knob's centre cannot reach the edges: it travels the width less one knob, starting half
    // a knob in. With a width of 300, a knob of 20 and a range of 0 to 100, value 60 lies at 60 *
    // 280 / 100 + 10 = 178.
    const int handle = s->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, s);
    return {QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), v, s->width() - handle) + handle / 2,
            s->height() / 2};
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function or data row, so every case
// starts with a fresh window and server. A test puts one state into the server and the game with
// open_with(), works the widgets with synthetic input, and then reads what the server received
// through orders(). To show that nothing was sent it calls settle() first, since a late request
// would otherwise be missed.
class EnergyMenuTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Keeps a log of the requests it received, which orders() reads back.
    std::unique_ptr<ScriptedServer> server;
    Json served;  // the planet state the server holds

    QWidget* view() const
    {
        // Looked up through the top sheet on each call, so no pointer is kept across a closed
        // sheet. The result is null when no sheet is open or the top one is not the energy menu.
        QWidget* layer = Overlay::instance().top_sheet();
        return layer ? layer->findChild<QWidget*>("energy_menu") : nullptr;
    }
    QWidget* row(const char* type) const
    {
        // Needs an open menu, as rows_of() searches in view() without a check. A building without
        // a visible row, such as the storage in base_state(), gives null.
        for (QWidget* r : rows_of(view(), "energy_plants") + rows_of(view(), "energy_mines"))
            if (r->property("power_type").toString() == QLatin1String(type))
                return r;
        return nullptr;
    }
    QList<Json> orders() const
    {
        // Requests of another method or path are left out, so the counts in the tests speak of
        // power orders alone. They come in the order of the server's log.
        QList<Json> out;
        for (const ScriptedServer::Request& r : server->requests)
            if (r.method == "POST" && r.path.endsWith(QLatin1String("/power")))
                out << json::parse(r.body);
        return out;
    }
    // Opens the sheet on `state` and lets it slide in.
    QWidget* open_with(const Json& state)
    {
        // The server gets the same state as the game. Its handler edits this copy and answers with
        // it, so an older copy here would undo the test's state with the first order.
        served = state;
        Game::instance()._apply(state);
        EnergyMenu::open();
        // Runs the clock by hand through the slide-in, then lets posted layout events through. The
        // drags work out their points from the sliders' widths and need the final geometry.
        frames(0.6);
        QCoreApplication::processEvents();
        return view();
    }
    // A send that should not happen would be answered by now.
    static void settle() { QVERIFY(TestEnv::settle()); }

    void drag(Ui::Slider* s, int from, const QList<int>& through)
    {
        // The button is left down, so the caller decides where to let go. When `from` is not where
        // the knob stands, the press itself makes it jump there.
        QTest::mousePress(s, Qt::LeftButton, {}, at_value(s, from));
        for (int v : through)
            QTest::mouseMove(s, at_value(s, v));
    }

private slots:
    void init()
    {
        // Api, Game and Overlay are shared by the whole process, so what an earlier test left in
        // them is cleared before anything new is set up.
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::make_theme();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(server->listen());
        // Power orders change the held state's settings, as the game server does.
        server->set_handler([this](const ScriptedServer::Request& r) {
            // Only buildings the order names are changed, the rest keep their setting, and the
            // answer is the whole planet state. An order of {"oreMine": 40} gives back
            // base_state() with the first item's percent at 40. The lambda works on the member
            // `served`, so the changes last from one order to the next.
            const Json order = json::parse(r.body);
            for (Json& i : served["power"]["items"])
                if (order.is_object() && order.contains(json::str(i, "type").toStdString()))
                    i["percent"] = order[json::str(i, "type").toStdString()];
            return ScriptedServer::Reply{200, json::dump(served)};
        });
        // Set after listen(), since the address to reach the server at is known once it listens.
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("t0ken");
        // The same id as in the states the tests apply.
        Game::instance().planet_id = 7;

        window = std::make_unique<QWidget>();
        // A fixed size keeps slider widths and the room to scroll the same from test to test.
        window->resize(720, 1280);
        Overlay::instance().set_host(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // The sheets are closed and the host is taken away while the window still lives, so the
        // overlay is not left pointing at a deleted widget.
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        window.reset();
        // deleteLater() only posts an event. It is delivered here so that widgets given up by this
        // test are gone before the game is reset and the next test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        // The server goes last, after everything that could still be waiting for an answer from
        // it.
        server.reset();
    }

    void preview_line_data()
    {
        // The expected lines follow one rule: energy is the full figure times the setting, and a
        // yield is also multiplied by the ratio. For the first row that is -500 * 0.5 = -250 and
        // 100 * 0.5 * 0.8 = 40. A negative output is something burnt and skips the ratio, so -20
        // becomes -10 and not -8.
        QTest::addColumn<double>("energy");
        QTest::addColumn<QList<double>>("output");  // ore, silicon, helium
        QTest::addColumn<int>("setting");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("line");
        QTest::newRow("a mine yields less under a shortage")
            << -500.0 << QList<double>{100, 0, 0} << 50 << 0.8 << "-250 Energie · +40 Erz/h";
        QTest::newRow("a plant's burn ignores the ratio")
            << 300.0 << QList<double>{0, 0, -20} << 50 << 0.8 << "+150 Energie · -10 Helium/h";
        QTest::newRow("resources in their order, zeros left out")
            << -100.0 << QList<double>{10, 0, 5} << 100 << 1.0 << "-100 Energie · +10 Erz/h · +5 Helium/h";
        // Whether a resource is named depends on its full output, not on the result: ore comes to
        // 0 here and is still listed, while silicon and helium with a full output of 0 are not. A
        // zero carries no sign.
        QTest::newRow("switched off") << -100.0 << QList<double>{10, 0, 0} << 0 << 1.0 << "0 Energie · 0 Erz/h";
        // Both figures lie far outside 64 bits, so they stop at the smallest and largest signed
        // 64-bit integer. Wrapping round would turn the sign.
        QTest::newRow("huge figures saturate")
            << -1e308 << QList<double>{1e308, 0, 0} << 100 << 1.0
            << "-9.223.372.036.854.775.808 Energie · +9.223.372.036.854.775.807 Erz/h";
    }
    void preview_line()
    {
        QFETCH(double, energy);
        QFETCH(QList<double>, output);
        QFETCH(int, setting);
        QFETCH(double, ratio);
        QFETCH(QString, line);
        // The braces fill the set by position, so `output` needs three entries in the order of the
        // column's note.
        const auto i = power_item(energy, {output[0], output[1], output[2]});
        QCOMPARE(EnergyMenu::info_text(i, setting, ratio), line);
    }

    void slider_step_data()
    {
        // A step that is not a positive finite number falls back to 10. Anything else is rounded
        // to a whole percent and held within 1 to 100, so 0.2 first rounds to 0 and is then raised
        // to 1.
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("expected");
        QTest::newRow("given") << 5.0 << 5;
        QTest::newRow("half rounds up") << 2.5 << 3;
        QTest::newRow("below one percent") << 0.2 << 1;
        QTest::newRow("zero") << 0.0 << 10;
        QTest::newRow("negative") << -20.0 << 10;
        // The bound has to apply before the conversion to int, as converting a double outside
        // int's range is undefined in C++.
        QTest::newRow("beyond the range") << 1e300 << 100;
        // Infinity takes the fallback of 10 and is not cut to 100 like the large finite step above
        // it.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 10;
    }
    void slider_step()
    {
        QFETCH(double, step);
        QFETCH(int, expected);
        QCOMPARE(EnergyMenu::slider_step(step), expected);
    }

    void sheet_shows_the_balance_and_one_row_per_building()
    {
        QWidget* v = open_with(base_state());
        QVERIFY(v);
        QCOMPARE(text(Overlay::instance().top_sheet(), "sheet_title"), QStringLiteral("Energieverwaltung"));
        QCOMPARE(text(v, "energy_produced"), QStringLiteral("+1.000"));
        QCOMPARE(text(v, "energy_consumed"), QStringLiteral("-1.250"));
        // The balance is produced less consumed, 1000 - 1250. Being negative, it is drawn in the
        // bad colour, as is the ratio below 1.
        QCOMPARE(text(v, "energy_balance"), QStringLiteral("-250"));
        QCOMPARE(v->findChild<Ui::Label*>("energy_balance")->colour(), Ui::BAD);
        QCOMPARE(text(v, "energy_ratio"), QStringLiteral("80 %"));
        QCOMPARE(v->findChild<Ui::Label*>("energy_ratio")->colour(), Ui::BAD);
        // The bar takes the ratio itself, from 0 to 1, while the label beside it shows it as a
        // percentage.
        QCOMPARE(v->findChild<Ui::ProgressBar*>("energy_ratio_bar")->value(), 0.8);
        QCOMPARE(text(v, "energy_note"), SHORTAGE);

        QWidget* solar = v->findChild<QWidget*>("energy_solar");
        QVERIFY(solar->isVisibleTo(v));
        QCOMPARE(text(solar, "energy_solar_value"), QStringLiteral("+700"));
        // These labels are found by their text. The level comes from `levels.solarPlant` and the
        // value above from `power.solar`, as the solar plant is not one of the power items.
        QStringList solar_texts;
        for (const QLabel* l : solar->findChildren<QLabel*>())
            solar_texts << l->text();
        QVERIFY(solar_texts.contains(QStringLiteral("Stufe 12")));
        QVERIFY(solar_texts.contains(QStringLiteral("Läuft immer mit voller Leistung")));

        // The storage (no energy) gets no row; the order is the record's.
        QCOMPARE(types_of(rows_of(v, "energy_plants")), QStringList{"fusionReactor"});
        // The sections are split by the sign of the energy: the two consumers land here, the
        // reactor with its +300 among the plants.
        QCOMPARE(types_of(rows_of(v, "energy_mines")), (QStringList{"oreMine", "siliconMine"}));
        QVERIFY(!v->findChild<QWidget*>("energy_no_plants")->isVisibleTo(v));
        QVERIFY(!v->findChild<QWidget*>("energy_no_mines")->isVisibleTo(v));

        QWidget* silicon = row("siliconMine");
        QCOMPARE(slider_of(silicon)->value(), 60);
        QCOMPARE(slider_of(silicon)->step(), 5);
        QCOMPARE(text(silicon, "energy_percent"), QStringLiteral("60 %"));
        // At 60 percent this is -400 * 0.6 = -240, and 80 * 0.6 * 0.8 = 38.4, shown as 38.
        QCOMPARE(text(silicon, "energy_info"), QStringLiteral("-240 Energie · +38 Silizium/h"));
        // At full setting the helium burn stays at 20 although the ratio is 0.8.
        QCOMPARE(text(row("fusionReactor"), "energy_info"), QStringLiteral("+300 Energie · -20 Helium/h"));
        // The reset is offered because the silicon mine stands at 60 and the storage at 50.
        QVERIFY(v->findChild<QWidget*>("energy_reset")->isVisibleTo(v));
        // Names come as plain text, whatever the server calls a building.
        for (const QLabel* l : v->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void drag_previews_and_sends_once_when_let_go_data()
    {
        // `info` is what the last point of the drag gives: at 40 percent the ore mine draws 500 *
        // 0.4 = 200 and yields 100 * 0.4 * 0.8 = 32.
        QTest::addColumn<int>("from");  // where the press lands; the knob stands at 100
        QTest::addColumn<QList<int>>("through");
        QTest::addColumn<QString>("info");
        QTest::addColumn<int>("sent");  // -1: nothing
        QTest::newRow("down to 40") << 100 << QList<int>{80, 60, 40} << "-200 Energie · +32 Erz/h" << 40;
        QTest::newRow("down and back to where it stood")
            << 100 << QList<int>{70, 40, 100} << "-500 Energie · +80 Erz/h" << -1;
        // The press jumps to 30 first; that jump is part of the drag.
        QTest::newRow("pressed on the track, then dragged")
            << 30 << QList<int>{45, 60} << "-300 Energie · +48 Erz/h" << 60;
    }
    void drag_previews_and_sends_once_when_let_go()
    {
        QFETCH(int, from);
        QFETCH(QList<int>, through);
        QFETCH(QString, info);
        QFETCH(int, sent);
        open_with(base_state());
        QWidget* ore = row("oreMine");
        Ui::Slider* s = slider_of(ore);
        // The button stays down from here to the release below, so the checks in between see the
        // preview alone.
        drag(s, from, through);
        QCOMPARE(s->value(), through.last());
        QCOMPARE(text(ore, "energy_percent"), QStringLiteral("%1 %").arg(through.last()));
        const int at = through.last();
        QCOMPARE(text(ore, "energy_info"), info);
        // Waiting with the button still held shows that the preview does not send after a delay
        // either.
        settle();
        QVERIFY(orders().isEmpty());

        // Released at the last point of the drag, so letting go adds no movement of its own.
        QTest::mouseRelease(s, Qt::LeftButton, {}, at_value(s, at));
        // Back at the setting the server already holds there is nothing to order, even though the
        // knob moved in between.
        if (sent < 0) {
            settle();
            QVERIFY(orders().isEmpty());
            return;
        }
        QTRY_COMPARE(orders().size(), 1);
        // The whole body is compared, so an order that also named other buildings would fail.
        QCOMPARE(json::dump(orders().first()), json::dump(Json{{"oreMine", sent}}));
        // The answer's state is taken over in place: the same row, the server's value.
        QTRY_COMPARE(json::integer(Game::instance().state["power"]["items"][0], "percent"), int64_t(sent));
        // The same pointer shows that the row was updated and not rebuilt, which would take a
        // slider away under the player's finger.
        QCOMPARE(row("oreMine"), ore);
        QCOMPARE(s->value(), sent);
        // Taking over the answer sets the slider once more. This second wait shows that doing so
        // does not send a further order.
        settle();
        QCOMPARE(orders().size(), 1);
    }

    void tap_or_key_sends_at_once_data()
    {
        // A key press has no release to wait for, and a tap is press and release at one point.
        // Both lead to one order. Starting at 100 with base_state()'s step of 5, one step down is
        // 95.
        QTest::addColumn<bool>("key");
        QTest::addColumn<int>("sent");
        QTest::newRow("a tap on the track") << false << 30;
        QTest::newRow("a key, one step down") << true << 95;
    }
    void tap_or_key_sends_at_once()
    {
        QFETCH(bool, key);
        QFETCH(int, sent);
        open_with(base_state());
        Ui::Slider* s = slider_of(row("oreMine"));
        if (key) {
            // Key events are handled by the focused widget, so the slider gets the focus first.
            s->setFocus();
            QTest::keyClick(s, Qt::Key_Left);
        } else {
            QTest::mouseClick(s, Qt::LeftButton, {}, at_value(s, 30));
        }
        QTRY_COMPARE(orders().size(), 1);
        QCOMPARE(json::dump(orders().first()), json::dump(Json{{"oreMine", sent}}));
        settle();
        QCOMPARE(orders().size(), 1);
    }

    void reset_sends_every_building_at_full_power()
    {
        // A spy records only what is emitted after it was made, so it has to exist before the
        // click.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QWidget* v = open_with(base_state());
        auto* reset = v->findChild<QAbstractButton*>("energy_reset");
        QCOMPARE(reset->text(), QStringLiteral("Alles auf 100 %"));
        reset->click();
        QTRY_COMPARE(orders().size(), 1);
        // The order covers the whole record: buildings already at 100, and the storage that has no
        // row. An order made from the visible rows would leave the storage at 50.
        const Json all{{"oreMine", 100}, {"siliconMine", 100}, {"fusionReactor", 100}, {"heliumStorage", 100}};
        QCOMPARE(json::dump(orders().first()), json::dump(all));
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Alle Gebäude laufen wieder voll"));
        QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("good"));
        // Everything at 100 % now: the button goes.
        QTRY_VERIFY(!reset->isVisibleTo(v));
        // The slider follows the server's answer, which now holds 100 for the silicon mine as
        // well.
        QCOMPARE(slider_of(row("siliconMine"))->value(), 100);
    }

    void refused_order_keeps_the_slider_and_toasts_the_message()
    {
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        open_with(base_state());
        // Replaces the handler from init(), so the state held by the server stays as it was and
        // the answer carries a message in place of a planet state.
        server->set_handler([](const ScriptedServer::Request&) {
            return ScriptedServer::Reply{409, R"({"message":"Das Kraftwerk ist gerade gesperrt."})"};
        });
        Ui::Slider* s = slider_of(row("fusionReactor"));
        drag(s, 100, {50});
        QTest::mouseRelease(s, Qt::LeftButton, {}, at_value(s, 50));
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Das Kraftwerk ist gerade gesperrt."));
        QCOMPARE(toasts.first().at(1).toString(), QStringLiteral("error"));
        // The knob stays where the player let go and does not jump back to the 100 of the last
        // known state.
        QCOMPARE(s->value(), 50);
        // 50 counts as sent: letting go there again sends nothing.
        drag(s, 50, {60, 50});
        QTest::mouseRelease(s, Qt::LeftButton, {}, at_value(s, 50));
        settle();
        // The one order is the refused one. The second drag ended at the value already sent, so it
        // added nothing.
        QCOMPARE(orders().size(), 1);
    }

    void new_state_while_held_leaves_the_slider_data()
    {
        QTest::addColumn<int>("release_at");
        QTest::addColumn<int>("sent");
        // The state that arrives meanwhile says 20, yet the player's choice of 50 wins and is
        // sent.
        QTest::newRow("let go elsewhere: sent") << 50 << 50;
        // Letting go at the value from before the drag counts as no choice. The slider then takes
        // the 20 that had to wait.
        QTest::newRow("let go where it stood: caught up") << 100 << -1;
    }
    void new_state_while_held_leaves_the_slider()
    {
        QFETCH(int, release_at);
        QFETCH(int, sent);
        QWidget* v = open_with(base_state());
        Ui::Slider* s = slider_of(row("oreMine"));
        drag(s, 100, {70, 50});

        Json later = base_state();
        // Applied straight to the game, as if it had come from elsewhere. Both the held slider's
        // own value and a summary figure change, so the test can see what waits and what arrives
        // in the end.
        later["power"]["items"][0]["percent"] = 20;
        later["energy"]["produced"] = 2000;
        Game::instance()._apply(later);
        QCOMPARE(s->value(), 50);
        QCOMPARE(text(row("oreMine"), "energy_percent"), QStringLiteral("50 %"));
        // The slider is still held after the update, so the drag goes on as if nothing had come
        // in.
        QVERIFY(s->isSliderDown());

        // A move comes first, so the slider already stands at the release point when the button
        // goes up.
        QTest::mouseMove(s, at_value(s, release_at));
        QTest::mouseRelease(s, Qt::LeftButton, {}, at_value(s, release_at));
        if (sent > 0) {
            QTRY_COMPARE(orders().size(), 1);
            QCOMPARE(json::dump(orders().first()), json::dump(Json{{"oreMine", sent}}));
            return;
        }
        settle();
        QVERIFY(orders().isEmpty());
        // With nothing to send, the state that came in during the drag is now shown in full, both
        // in the summary and on the slider.
        QCOMPARE(text(v, "energy_produced"), QStringLiteral("+2.000"));
        QCOMPARE(s->value(), 20);
    }

    void touch_drag_on_a_slider_in_the_sheet_data()
    {
        // Neither movement is purely along one axis, so the larger part has to decide who gets the
        // touch: 160 up against 10 across, or 200 across against 20 down.
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("vertical: the sheet scrolls") << QPoint(10, -160) << true;
        QTest::newRow("sideways: the slider moves") << QPoint(-200, 20) << false;
    }
    void touch_drag_on_a_slider_in_the_sheet()
    {
        QFETCH(QPoint, move);
        QFETCH(bool, scrolls);
        // Enough mines to make the sheet scroll.
        Json state = base_state();
        for (int i = 0; i < 8; ++i)
            state["power"]["items"].push_back(
                item(QStringLiteral("mine%1").arg(i).toUtf8().constData(), 3, 100, -50, {{"ore", 10}}));
        open_with(state);
        auto* scroll = Overlay::instance().top_sheet()->findChild<QScrollArea*>("sheet_scroll");
        // The upward drag is 160 long, so with more than 200 to scroll it cannot be cut short by
        // the end of the sheet.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 200);
        Ui::Slider* s = slider_of(row("oreMine"));
        // Touches are sent to the window, so the point is mapped from the slider to window
        // coordinates. It lies on the knob, just left of its centre.
        const QPoint start = s->mapTo(window.get(), at_value(s, 100)) - QPoint(2, 0);
        // A start outside the visible part of the sheet would touch some other widget and make the
        // test say nothing about the slider.
        QVERIFY(QRect(scroll->viewport()->mapTo(window.get(), QPoint(0, 0)), scroll->viewport()->size())
                    .contains(start));

        QTest::touchEvent(window.get(), touch_device()).press(0, start);
        // Four equal moves, as a finger gives them: the upward drag goes 40 at a time. The last
        // one reaches the point of release.
        for (int i = 1; i <= 4; ++i)
            QTest::touchEvent(window.get(), touch_device()).move(0, start + move * i / 4);
        QTest::touchEvent(window.get(), touch_device()).release(0, start + move);

        if (scrolls) {
            // Asks for more than 100 and not the full 160, as part of the way may pass before the
            // drag is taken as a scroll.
            QVERIFY(scroll->verticalScrollBar()->value() > 100);
            // The touch began on the knob, so the slider must give it up without changing its
            // value or sending an order.
            QCOMPARE(s->value(), 100);
            settle();
            QVERIFY(orders().isEmpty());
            return;
        }
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QTRY_COMPARE(orders().size(), 1);
        // The exact value depends on the slider's width, so the test only asks that it went down.
        QVERIFY(json::integer(orders().first(), "oreMine") < 100);
        settle();
        QCOMPARE(orders().size(), 1);
    }

    void states_without_parts_data()
    {
        QTest::addColumn<QByteArray>("patch");  // merged into the base state
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("solar");
        QTest::addColumn<bool>("no_plants");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("reset");
        // In a merge patch null removes the key. The level in `levels` is enough to show the solar
        // plant without the power record, only its value is then 0.
        QTest::newRow("no power, a solar plant")
            << QByteArray(R"({"power":null})") << SHORTAGE << true << false << 0 << false;
        QTest::newRow("no power, no solar plant")
            << QByteArray(R"({"power":null,"levels":null})") << SHORTAGE << false << true << 0 << false;
        // With production at rest the vacation note takes the place of the shortage, while the
        // three rows and the reset stay.
        QTest::newRow("on vacation the shortage goes unmentioned")
            << QByteArray(R"({"active":false})") << "Urlaubsmodus: Die Produktion ruht." << true << false << 3
            << true;
        // A merge patch replaces an array as a whole but merges objects. The ore mine is therefore
        // the only item left, `solar` keeps its 700, and the null removes the step. With that one
        // item at 100 the reset is hidden.
        QTest::newRow("all at full power")
            << QByteArray(R"({"energy":{"produced":2000,"consumed":1250,"ratio":1},"power":{"items":[)"
                          R"({"type":"oreMine","level":1,"percent":100,"fullEnergy":-5,)"
                          R"("fullOutput":{"ore":1}}],"step":null}})")
            << QString() << true << false << 1 << false;
    }
    void states_without_parts()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, note);
        QFETCH(bool, solar);
        QFETCH(bool, no_plants);
        QFETCH(int, rows);
        QFETCH(bool, reset);
        Json state = base_state();
        state.merge_patch(json::parse(patch));
        QWidget* v = open_with(state);
        QWidget* note_label = v->findChild<QWidget*>("energy_note");
        // An empty note in the table means that the label is hidden, not that it shows an empty
        // text.
        QCOMPARE(note_label->isVisibleTo(v), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(text(v, "energy_note"), note);
        QWidget* solar_row = v->findChild<QWidget*>("energy_solar");
        QCOMPARE(solar_row->isVisibleTo(v), solar);
        if (solar)
            QCOMPARE(text(solar_row, "energy_solar_value"),
                     json::has(state, "power") ? QStringLiteral("+700") : QStringLiteral("0"));
        // The solar plant counts as a plant here: this line appears only when there is neither a
        // solar row nor another plant.
        QCOMPARE(v->findChild<QWidget*>("energy_no_plants")->isVisibleTo(v), no_plants);
        const int shown = int(rows_of(v, "energy_plants").size() + rows_of(v, "energy_mines").size());
        QCOMPARE(shown, rows);
        QCOMPARE(v->findChild<QWidget*>("energy_no_mines")->isVisibleTo(v), rows_of(v, "energy_mines").isEmpty());
        QCOMPARE(v->findChild<QWidget*>("energy_reset")->isVisibleTo(v), reset);
        // Without a step in the record the sliders step by 10.
        if (rows == 1)
            QCOMPARE(slider_of(rows_of(v, "energy_mines").first())->step(), 10);
    }

    void builds_nothing_until_a_state_arrives()
    {
        // init() has cleared the game, so the sheet opens with no state to draw from.
        EnergyMenu::open();
        frames(0.6);
        QWidget* v = view();
        QVERIFY(v);
        for (const QLabel* l : v->findChildren<QLabel*>())
            QVERIFY(!l->isVisibleTo(v));
        // The open menu fills itself when the state arrives. `v` is still the view found before,
        // and no reopening or event loop is needed.
        Game::instance()._apply(base_state());
        QCOMPARE(text(v, "energy_produced"), QStringLiteral("+1.000"));
        QVERIFY(v->findChild<QWidget*>("energy_summary")->isVisibleTo(v));
    }

    void hostile_states_show_something_sane_data()
    {
        QTest::addColumn<QByteArray>("state");
        // The directory comes from a macro set by the build and is joined to the file name as one
        // string literal.
        QFile hostile(QStringLiteral(QUELVARN_FIXTURES "/planet_hostile.json"));
        QVERIFY(hostile.open(QIODevice::ReadOnly));
        QTest::newRow("the hostile fixture") << hostile.readAll();
        QTest::newRow("wrong types everywhere")
            << QByteArray(R"({"planet":{"id":7},"energy":"viel","active":"ja","levels":[1],)"
                          R"("power":{"items":{"oreMine":1},"solar":"hell","step":"zehn"}})");
        // The step is positive but rounds to 0, the percent and the level lie outside int's range,
        // and the type contains markup that would show as bold in a rich text label. The negative
        // energy makes the item a mine, so its slider is checked too.
        QTest::newRow("huge numbers and markup")
            << QByteArray(R"({"planet":{"id":7},"energy":{"produced":1.7e308,"consumed":-1.7e308,"ratio":1e308},)"
                          R"("levels":{"solarPlant":9223372036854775807},)"
                          R"("power":{"solar":-1.7e308,"step":1e-300,"items":[{"type":"<b>Mine</b>","level":-1e30,)"
                          R"("percent":1e30,"fullEnergy":-1e308,"fullOutput":{"ore":1e308,"helium":"x"}}]}})");
        // The types differ, so the items do not fall together in an order keyed by type. Their 10
        // percent keeps the reset visible, which brings the check of its order into play.
        Json flood{{"planet", {{"id", 7}}}, {"power", {{"items", Json::array()}}}};
        for (int i = 0; i < 5000; ++i)
            flood["power"]["items"].push_back(item(("m" + std::to_string(i)).c_str(), 1, 10, -1, {{"ore", 1}}));
        QTest::newRow("a flood of buildings") << json::dump(flood);
    }
    void hostile_states_show_something_sane()
    {
        QFETCH(QByteArray, state);
        const Json parsed = json::parse_object(state);
        // A row that did not count as a planet state would say nothing about the menu.
        QVERIFY(PlanetState::is_planet_state(parsed));
        QWidget* v = open_with(parsed);
        QVERIFY(v);
        QVERIFY(v->findChild<QWidget*>("energy_summary")->isVisibleTo(v));
        const int shown = int(rows_of(v, "energy_plants").size() + rows_of(v, "energy_mines").size());
        QVERIFY(shown <= EnergyMenu::MAX_ITEMS);
        for (const QLabel* l : v->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        for (const QWidget* r : rows_of(v, "energy_mines")) {
            const Ui::Slider* s = slider_of(r);
            // Served settings and steps may be far out of range; what reaches the slider must not
            // be.
            QVERIFY(s->value() >= 0 && s->value() <= 100);
            QVERIFY(s->step() >= 1 && s->step() <= 100);
        }
        // The reset's order stays bounded too.
        if (auto* reset = v->findChild<QAbstractButton*>("energy_reset"); reset && reset->isVisibleTo(v)) {
            reset->click();
            QTRY_COMPARE(orders().size(), 1);
            // An order is an object with one key per building, so its size is the number of
            // buildings named.
            QVERIFY(orders().first().size() <= size_t(EnergyMenu::MAX_ITEMS));
        }
    }
};

// Makes the main() that sets up the application and runs the slots above. The class is declared in
// a .cpp file, so its generated meta-object code has to be included below it.
QTEST_MAIN(EnergyMenuTest)
#include "energy_menu_test.moc"
