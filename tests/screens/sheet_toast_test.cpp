// An order given in a sheet and refused, or answered by a broken server,
// is told in a toast that the player reads over that sheet: the toast's
// pixels with the sheet open are those it shows once the sheet is gone.
// Jump gate, energy menu and fleet dispatch, against a scripted server.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/fleet/fleet_send.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/panel.h"
#include "ui/spin_box.h"
#include "ui/ui.h"
#include "widget_probe.h"
#include "widgets/energy_menu.h"
#include "widgets/jump_sheet.h"
#include "widgets/station_ui.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A fixture that cannot be opened gives an empty object instead of failing here, so the mistake
// shows up as missing keys further on.
Json fixture(const QString& name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// The first two kinds cannot be read as a JSON object: one is a web page, the other breaks off
// inside a string. Any other kind, "refused" among them, ends in the last line, a well-formed 400
// whose message is meant for the player.
ScriptedServer::Reply fault(const QString& kind)
{
    if (kind == QLatin1String("html 500"))
        return {500, "<!doctype html><html><body><h1>500 Internal Server Error</h1></body></html>"};
    if (kind == QLatin1String("invalid json"))
        return {502, "{\"message\": \"Gateway"};
    return {400, R"({"message":"Wähle mindestens ein Schiff."})"};
}

} // namespace

// Each data row gives one order from an open sheet, has the server turn it down and takes a
// picture of the toast. Then the sheets are closed and the same rectangle is taken again, so any
// shade or cover lying over the toast shows as a difference. The store, overlay, server and window
// are set up anew for each row.
class SheetToastTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    // Kept so that cleanup can undo it: both ends are shared instances that outlive a row, and a
    // connection left behind would double the toasts of the next one, where exactly one is
    // expected.
    QMetaObject::Connection toasts;

private slots:
    void init()
    {
        const Json state = fixture(QStringLiteral("planet_full.json"));
        TestEnv::reset_api(Api::parse_time(json::str(state, "serverTime")));
        Game::instance().reset();
        Overlay::instance().reset();
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        Game::instance()._apply(state);
        window = TestEnv::overlay_window();
        // A black window: the toast's own pixels are the same in both pictures but
        // for the trace of a sheet behind its fill (6 % of it); a dimmed toast
        // loses 60 % of its light, a covered one all of its text.
        QPalette black = window->palette();
        // Without a colour group this sets active, inactive and disabled alike, so the window
        // stays black whether or not it has the focus.
        black.setColor(QPalette::Window, Qt::black);
        window->setPalette(black);
        window->setAutoFillBackground(true);
        Overlay::instance().set_theme();
        // As the root does: what the store tells goes to the overlay.
        toasts = connect(&Game::instance(), &Game::toast, &Overlay::instance(),
                         [](const QString& text, const QString& kind) { Overlay::instance().toast(text, kind); });
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // Dropped before the window goes, so that nothing the store tells during the teardown
        // reaches the overlay.
        disconnect(toasts);
        TestEnv::close_window(window);
        server.reset();
    }

    // Three orders times three answers make nine rows, named like "energy, html 500".
    void refusal_of_a_sheets_order_is_read_over_the_sheet_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("answer");
        for (const char* order : {"jump gate", "energy", "fleet launch"})
            for (const char* answer : {"refused", "html 500", "invalid json"})
                QTest::addRow("%s, %s", order, answer) << QString::fromLatin1(order) << QString::fromLatin1(answer);
    }
    void refusal_of_a_sheets_order_is_read_over_the_sheet()
    {
        QFETCH(QString, order);
        QFETCH(QString, answer);
        const int64_t planet = Game::instance().planet_id;
        QString path;
        // Looked up late: the button is asked for only after the sheet has had its frames, not
        // while it is still opening.
        std::function<QAbstractButton*()> give_order;
        if (order == QLatin1String("jump gate")) {
            // The path comes from the widget itself, so the route set up below and the count
            // checked at the end mean the same request.
            path = JumpSheet::jump_path(planet);
            QVERIFY(StationUi::open_jump());
            give_order = [] { return TestEnv::sheet_button(QStringLiteral("Springen")); };
        } else if (order == QLatin1String("energy")) {
            path = EnergyMenu::power_path(planet);
            EnergyMenu::open();
            give_order = [] { return TestEnv::sheet_button(QStringLiteral("Alles auf 100 %")); };
        } else {
            path = FleetSend::launch_path();
            // The preview succeeds in each fleet row; only the launch gets the fault. Its times
            // agree with each other: 3725 seconds are 1:02:05, the gap between arrival and return.
            server->route("POST", FleetSend::preview_path(),
                          {200, json::dump(Json{{"ok", true},
                                                {"flightSeconds", 3725},
                                                {"arriveAt", "2027-01-15T13:02:05Z"},
                                                {"returnAt", "2027-01-15T14:04:10Z"},
                                                {"fuel", 1234.9},
                                                {"speed", 12500}})});
            FleetSend* form = FleetSend::open(
                Json{{"target", {{"sector", 1}, {"system", 40}, {"position", 5}}}, {"mission", "transport"}});
            QVERIFY(form);
            TestEnv::frames(0.3);
            // The spin boxes share one object name, so the ship's type, kept as a property, picks
            // the right one.
            Ui::SpinBox* cargo = nullptr;
            for (Ui::SpinBox* s : form->findChildren<Ui::SpinBox*>(QStringLiteral("ship_spin")))
                if (s->property("type").toString() == QLatin1String("smallCargo"))
                    cargo = s;
            QVERIFY(cargo);
            cargo->set_value(3);
            auto* launch = form->findChild<QAbstractButton*>(QStringLiteral("launch"));
            QVERIFY(launch);
            // The wait runs the event loop for the preview's answer, and the frames move the
            // form's own clock along; the button must be enabled within five seconds.
            QVERIFY(QTest::qWaitFor(
                [launch] {
                    TestEnv::frames(0.05);
                    return launch->isEnabled();
                },
                5000));
            give_order = [launch] { return launch; };
        }
        server->route("POST", path, fault(answer));
        TestEnv::frames(0.5);
        QAbstractButton* button = give_order();
        QVERIFY(button);
        QVERIFY(Overlay::instance().has_sheet());
        // Counted before the click, so the check after it can tell that the refusal neither closed
        // the sheet nor opened another.
        const int sheets = Overlay::instance().sheet_count();

        button->click();
        QVERIFY(QTest::qWaitFor(
            [] {
                TestEnv::frames(0.02);
                return !Overlay::instance().toasts().isEmpty();
            },
            10000));
        // One request only: a broken answer must not make the client send the order again.
        QCOMPARE(server->count("POST", path), 1);
        TestEnv::frames(0.3); // faded in, holding
        QCOMPARE(Overlay::instance().sheet_count(), sheets);
        QCOMPARE(Overlay::instance().toasts().size(), 1);
        auto* toast = qobject_cast<Ui::Panel*>(Overlay::instance().toasts().front());
        QVERIFY(toast);
        // The toast's box without its rounded corners, where what lies below shows.
        const int corner = Ui::px(toast->box().radius);
        // Cutting the sides by the radius removes the corners over the full height, so top and
        // bottom need just 2 pixels. A box of 300 by 60 with a radius of 12 leaves 276 by 56.
        const QRect box = Ui::box_rect(QRectF(toast->rect()), toast->box()).toAlignedRect().adjusted(corner, 2, -corner, -2);
        const QRect in_window(toast->mapTo(window.get(), box.topLeft()), box.size());
        const QImage over_sheet = window->grab(in_window).toImage();

        Overlay::instance().close_all();
        TestEnv::frames(0.05);
        // Closing the sheets has to leave the toast itself in place, or the second picture would
        // show something else. On an empty list value(0) gives null, which fails the comparison
        // without reading past the end.
        QCOMPARE(Overlay::instance().toasts().value(0), toast);
        const QImage alone = window->grab(in_window).toImage();
        const int difference = TestEnv::largest_difference(over_sheet, alone);
        // The fill lets 6 % of the sheet through, at most about 15 of 255, which stays below 24.
        // Text of brightness 200 dimmed by 60 % would differ by 120.
        if (difference > 24) {
            over_sheet.save(QDir::temp().filePath(QStringLiteral("sheet_toast_over.png")));
            alone.save(QDir::temp().filePath(QStringLiteral("sheet_toast_alone.png")));
        }
        QVERIFY2(difference <= 24, qPrintable(QStringLiteral("the toast over the sheet differs by %1").arg(difference)));
    }
};

QTEST_MAIN(SheetToastTest)
#include "sheet_toast_test.moc"
