// The market screen against a scripted server: the offers split into the
// others' and the own, each card's texts, the accept button bounded by the
// stock now and sent once; withdraw and accept toasting, fetching the planet
// state and loading anew whatever the answer, with buttons that come back on
// the record after; the form with the reported limits, amounts on the grid,
// choices that last, what was typed kept on a refusal and over reloads, and
// fresh after an offer was placed; loads that come late; hostile records.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/economy/market.h"
#include "screens/economy/market_form.h"
#include "screens/economy/market_offer_view.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using TestEnv::texts_in;

// Shows a MarketScreen in an overlay window and checks what it displays, posts and loads again.
// The free functions build the answers: state() for the planet, offer() for one entry, record()
// for the whole market, with reply() wrapping either kind of answer for a route. After init() has
// set up client, server and window, a test scripts the first market answer through show_screen()
// and then presses buttons or types into the spinners. Effects are read from Game's toast signal,
// from the posted bodies and from the number of GETs on PATH and PLANET. Held answers and a
// settable clock replace real waiting.
constexpr int64_t HERE = 7;
// Serves two purposes, told apart by the method: GET loads the market record, POST places an
// offer.
const QString PATH = QStringLiteral("/api/market");
// Ends in the same id as HERE; the two have to change together, or the planet fetches after an
// order find no route.
const QString PLANET = QStringLiteral("/api/planets/7");

// A moment relative to the test clock, as ISO text in UTC. The cast cuts fractions of a second, so
// times in the records are whole seconds.
std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Production is 0 and the capacity far above the stock, so the amounts stay as given even when a
// test moves the clock.
Json state(double ore = 20000, double silicon = 5000, double helium = 300)
{
    return Json{{"serverTime", at(0)},
                {"planet", {{"id", HERE}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"resources", {{"ore", ore}, {"silicon", silicon}, {"helium", helium}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

// Runs out 2 days, 3 hours, 4 minutes and 5 seconds from now, that is 183845 seconds, which the
// cards show as "2T 03:04:05". Four different parts make a mix-up of units visible.
Json offer(int64_t id, bool mine, const char* give, double give_amount, const char* want, double want_amount,
           const char* seller = "Vega")
{
    return Json{{"id", id},
                {"mine", mine},
                {"seller", seller},
                {"coords", "1:42:7"},
                {"expiresAt", at(2 * 86400 + 3 * 3600 + 4 * 60 + 5)},
                {"give", {{"resource", give}, {"amount", give_amount}}},
                {"want", {{"resource", want}, {"amount", want_amount}}}};
}

// The default is an explicit empty array, because a default Json would be null. The 5 and the 4
// come back in the expected texts, as in "(1/5)" and "1:4".
Json record(Json offers = Json::array(), int min_amount = 1000)
{
    return Json{{"offers", std::move(offers)}, {"maxOpen", 5}, {"minAmount", min_amount}, {"maxRatio", 4}};
}

ScriptedServer::Reply reply(const Json& r) { return {200, json::dump(r)}; }

// Keeps the order of arrival and compares the whole path, so placing on /api/market is not mixed
// up with /api/market/3/accept.
QList<ScriptedServer::Request> posts(const ScriptedServer& server, const QString& path)
{
    QList<ScriptedServer::Request> out;
    for (const auto& r : server.requests)
        if (r.method == "POST" && r.path == path)
            out << r;
    return out;
}

// QCOMPARE cannot print a Json value.
#define same_json(actual, ...)                                                                         \
    do {                                                                                              \
        const Json a_ = (actual), e_ = __VA_ARGS__;                                                   \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));      \
    } while (false)

} // namespace

// The fixture and its lookups. Widgets are searched by object name, and cards and resource buttons
// further by a property, anew on each call, since a pointer kept over a reload might belong to a
// replaced widget.
class MarketTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    // The window is the parent and deletes the screen with itself, and one test deletes it earlier
    // by hand. QPointer turns null in both cases.
    QPointer<MarketScreen> screen;

    // The screen shown with the server answering its first load so; with
    // `wait` until that answer has been taken.
    void show_screen(const ScriptedServer::Reply& first, bool wait = true)
    {
        // Scripted before the screen starts, so that its first load already finds this answer.
        server->route("GET", PATH, first);
        screen = new MarketScreen(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
        // With a held answer the record cannot arrive before release(), so those tests pass false;
        // waiting here would run into the timeout.
        if (wait)
            QTRY_VERIFY(screen->record().has_value());
        // Lets posted events such as layout requests run, so that positions and texts are settled
        // when the test looks at them.
        QCoreApplication::processEvents();
    }
    void show_with(const Json& answer) { show_screen(reply(answer)); }

    QList<QWidget*> cards() const { return screen->findChildren<QWidget*>("market_offer"); }
    // Null if no card carries the id, which the tests use to see that an offer has appeared or
    // gone.
    QWidget* card(int64_t id) const
    {
        for (QWidget* c : cards())
            if (c->property("offer_id").toLongLong() == id)
                return c;
        return nullptr;
    }
    // What the card paints, line by line.
    QStringList card_texts(int64_t id) const
    {
        QStringList out;
        auto* view = card(id) ? card(id)->findChild<MarketOfferView*>() : nullptr;
        if (!view)
            return out;
        const MarketOfferView::View& v = view->view();
        // The order is fixed: seller and place first, the time left at index 1, then caption and
        // amount of both sides. The countdown test reads index 1 directly.
        out << v.seller + v.place << v.left << v.give.caption << v.give.amount << v.want.caption << v.want.amount;
        return out;
    }
    // Null both without the card and without such a button on it, so the absence of a button can
    // be checked too.
    QAbstractButton* button_in(int64_t id, const char* name) const
    {
        QWidget* c = card(id);
        return c ? c->findChild<QAbstractButton*>(name) : nullptr;
    }
    // The side is "give" or "want", which leads to market_give or market_want. Both pickers
    // contain children of the same names, so every search for a spinner or resource button has to
    // start from here.
    QWidget* picker(const char* side) const
    {
        return screen->findChild<QWidget*>(QStringLiteral("market_") + QLatin1String(side));
    }
    Ui::SpinBox* spin(const char* side) const
    {
        QWidget* p = picker(side);
        return p ? p->findChild<Ui::SpinBox*>("market_amount") : nullptr;
    }
    QAbstractButton* resource_button(const char* side, const char* res) const
    {
        for (QAbstractButton* b : picker(side)->findChildren<QAbstractButton*>("market_res"))
            if (b->property("resource").toString() == QLatin1String(res))
                return b;
        return nullptr;
    }
    // Returns a list rather than one name, so that two checked buttons, or none, show up as a
    // difference.
    QStringList checked(const char* side) const
    {
        QStringList out;
        for (QAbstractButton* b : picker(side)->findChildren<QAbstractButton*>("market_res"))
            if (b->isChecked())
                out << b->property("resource").toString();
        return out;
    }
    // Types into a spinner as the player does: the text, then Enter.
    static void type_into(Ui::SpinBox* s, const QString& text)
    {
        // Selecting all makes the keys replace the old amount instead of adding digits to it;
        // Enter then commits the text.
        s->selectAll();
        QTest::keyClicks(s, text);
        QTest::keyClick(s, Qt::Key_Return);
    }
    // click() does nothing on a disabled button and does not move the focus, so a spinner being
    // typed into is not committed by losing it.
    void press_place() { screen->findChild<QAbstractButton*>("market_place")->click(); }

private slots:
    void init()
    {
        TestEnv::reset_client();
        // One hour ahead of UTC, whatever the zone of the machine, so that clock times in toasts
        // can be compared literally.
        Ui::set_utc_offset_for_tests(3600);
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        // Applied before any screen exists: the planet's name, its id in the posted bodies and the
        // stock behind the accept button come from this state.
        Game::instance()._apply(state());
        // Answers the planet fetch that follows an order. The tests count these requests to see
        // that the state was refreshed.
        server->route("GET", PLANET, reply(state()));
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window, and the screen in it, go before the server, so the screen does not outlive
        // the server it talks to.
        TestEnv::close_window(window);
        server.reset();
        Ui::clear_utc_offset_for_tests();
    }

    // ---- the lists --------------------------------------------------------------------

    void nothing_but_the_header_before_the_first_record()
    {
        // The final true makes the server hold the answer, which gives time to look at the screen
        // while its first load is still out.
        show_screen({200, json::dump(record()), 0, true}, false);
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(texts_in(screen).contains(QStringLiteral("Handel")));
        QVERIFY(!screen->findChild<QWidget*>("market_form"));
        server->release(0);
        QTRY_VERIFY(screen->findChild<QWidget*>("market_form"));
    }

    void an_empty_market_shows_the_form_and_no_own_section()
    {
        show_with(record(Json::array(), 1000));
        const QStringList texts = texts_in(screen);
        QVERIFY(texts.contains(QStringLiteral("Angebote (0)")));
        QVERIFY(texts.contains(QStringLiteral("Gerade bietet niemand etwas an.")));
        QVERIFY(texts.contains(QStringLiteral("Neues Angebot")));
        QVERIFY(texts.contains(QStringLiteral("Von Neuland · mindestens 1.000 je Seite, Verhältnis höchstens 1:4")));
        // Searches by the start of the text, since the heading would carry counts that differ from
        // case to case.
        QVERIFY(!std::any_of(texts.begin(), texts.end(),
                             [](const QString& t) { return t.startsWith(QStringLiteral("Deine Angebote")); }));
        QVERIFY(cards().isEmpty());
    }

    void offers_split_into_the_others_and_the_own_in_the_servers_order()
    {
        // The ids run 3, 9, 1 on purpose: sorting by id would put card 1 above card 3, while the
        // server's order puts 3 first.
        show_with(record(Json::array({offer(3, false, "ore", 12000, "silicon", 6000, "Vega"),
                                      offer(9, true, "helium", 2000, "ore", 8000),
                                      offer(1, false, "silicon", 1500, "helium", 250, "Orin")})));
        const QStringList texts = texts_in(screen);
        QVERIFY(texts.contains(QStringLiteral("Angebote (2)")));
        QVERIFY(texts.contains(QStringLiteral("Deine Angebote (1/5)")));
        // Top to bottom: the others, the form, the own.
        const auto y_of = [this](const QWidget* w) { return w->mapTo(screen, QPoint()).y(); };
        const int form = y_of(screen->findChild<QWidget*>("market_form"));
        // Compares positions within the screen, since the order of the child list need not be the
        // order seen by the player.
        QVERIFY(y_of(card(3)) < y_of(card(1)));
        QVERIFY(y_of(card(1)) < form);
        QVERIFY(y_of(card(9)) > form);

        const QStringList other = card_texts(3);
        for (const char* t : {"Vega [1:42:7]", "noch 2T 03:04:05", "bietet", "12.000", "will", "6.000"})
            QVERIFY2(other.contains(QString::fromUtf8(t)), t);
        const MarketOfferView::View& trade = card(3)->findChild<MarketOfferView*>()->view();
        QCOMPARE(trade.give.resource, QStringLiteral("ore"));
        QCOMPARE(trade.want.resource, QStringLiteral("silicon"));
        // The button names the planet that pays, which is the current one and not the seller's.
        QCOMPARE(button_in(3, "market_accept")->text(), QStringLiteral("Annehmen (von Neuland)"));
        QVERIFY(!button_in(3, "market_withdraw"));

        const QStringList own = card_texts(9);
        for (const char* t : {"Dein Angebot", "du gibst", "2.000", "du bekommst", "8.000"})
            QVERIFY2(own.contains(QString::fromUtf8(t)), t);
        QCOMPARE(button_in(9, "market_withdraw")->text(), QStringLiteral("Zurückziehen"));
        QVERIFY(!button_in(9, "market_accept"));
    }

    void the_time_left_counts_down_between_loads()
    {
        show_with(record(Json::array({offer(3, false, "ore", 12000, "silicon", 5000),
                                      offer(9, true, "helium", 2000, "ore", 8000)})));
        // Remembered to show later that the same widget is still there and was updated, not built
        // again.
        QWidget* shown = card(3);
        QCOMPARE(card_texts(3).value(1), QStringLiteral("noch 2T 03:04:05"));
        // 65 seconds take 03:04:05 to 03:03:00, so the seconds and the minutes both change.
        TestEnv::set_now(TestEnv::now() + 65);
        // Advances the frame clock by one fast tick by hand, so the test need not wait for real
        // time to pass.
        FrameClock::instance().advance(ScreenBase::FAST_TICK);
        // The fast tick rewrites it on the card as it stands, own offers too, with no request.
        QCOMPARE(card_texts(3).value(1), QStringLiteral("noch 2T 03:03:00"));
        QCOMPARE(card_texts(9).value(1), QStringLiteral("noch 2T 03:03:00"));
        QCOMPARE(card(3), shown);
        QCOMPARE(server->count("GET", PATH), 1);
        // Past its end it stays at nothing left.
        TestEnv::set_now(TestEnv::now() + 3 * 86400);
        // Three days further on, the offer with a little over two days left has ended; the
        // remaining time must stop at 0 instead of turning negative.
        FrameClock::instance().advance(ScreenBase::FAST_TICK);
        QCOMPARE(card_texts(3).value(1), QStringLiteral("noch 0s"));
        // A load writes it anew on the same card.
        TestEnv::set_now(TestEnv::now() - 3 * 86400);
        // The route still gives the record with its first end time, so with the clock turned back
        // the text has to return to 03:03:00.
        screen->load();
        QTRY_COMPARE(card_texts(3).value(1), QStringLiteral("noch 2T 03:03:00"));
        QCOMPARE(card(3), shown);
    }

    void accept_needs_the_wanted_amount_on_the_planet_data()
    {
        QTest::addColumn<double>("silicon");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one short") << 4999.0 << false;
        // 4999.9 would round to 5000 but does not pay for it: the comparison must use the exact
        // stock, not a rounded one.
        QTest::newRow("a fraction short") << 4999.9 << false;
        QTest::newRow("exactly") << 5000.0 << true;
        QTest::newRow("more") << 80000.0 << true;
    }
    void accept_needs_the_wanted_amount_on_the_planet()
    {
        QFETCH(double, silicon);
        QFETCH(bool, enabled);
        // Replaces the stock from init() before the screen is built, so the button is right from
        // the first display on.
        Game::instance()._apply(state(20000, silicon));
        show_with(record(Json::array({offer(3, false, "ore", 12000, "silicon", 5000)})));
        QCOMPARE(button_in(3, "market_accept")->isEnabled(), enabled);
        auto* lack = card(3)->findChild<QLabel*>("market_short");
        // The hint exists exactly when the button is disabled, so the player sees why the offer
        // cannot be accepted.
        QCOMPARE(lack != nullptr, !enabled);
        if (lack) {
            QCOMPARE(lack->text(), QStringLiteral("Auf diesem Planeten fehlt dir Silizium."));
            QCOMPARE(static_cast<Ui::Label*>(lack)->colour(), Ui::WARN);
        }
    }

    // ---- orders -----------------------------------------------------------------------

    void an_accepted_offer_tells_when_it_arrives_and_is_sent_once()
    {
        // 305 seconds are 5 minutes and 5 seconds, and the toast shows hours and minutes alone.
        // The answer is held to leave time for the repeated presses.
        server->route("POST", QStringLiteral("/api/market/3/accept"),
                      {200, json::dump(Json{{"arriveAt", at(305)}}), 0, true});
        show_with(record(Json::array({offer(3, false, "ore", 12000, "silicon", 5000)})));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QAbstractButton* accept = button_in(3, "market_accept");
        accept->click();
        QVERIFY(!accept->isEnabled());
        accept->click();
        // Goes past the disabled button straight to the method, so the screen itself has to refuse
        // a second order for the same offer.
        screen->accept(3);
        QTRY_COMPARE(server->held(), 1);
        // Gives a wrongly sent second request time to arrive before the count, while the first is
        // still held.
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(posts(*server, QStringLiteral("/api/market/3/accept")).size(), 1);
        same_json(json::parse(posts(*server, QStringLiteral("/api/market/3/accept"))[0].body), Json{{"planetId", HERE}});

        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        // 08:05 UTC, an hour ahead.
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Handel abgeschlossen – Lieferung um 09:05 Uhr"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        QTRY_COMPARE(server->count("GET", PLANET), 1);
        // Two loads: the first one and the one after the order.
        QTRY_COMPARE(server->count("GET", PATH), 2);
    }

    void an_order_refreshes_and_reloads_whatever_the_answer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("kind");
        QTest::newRow("withdrawn") << "market_withdraw" << "/api/market/9/cancel" << QByteArray("{}") << 200
                                   << "Angebot zurückgezogen" << "good";
        QTest::newRow("withdraw refused") << "market_withdraw" << "/api/market/9/cancel"
                                          << QByteArray(R"({"message":"Dieses Angebot gibt es nicht mehr."})") << 404
                                          << "Dieses Angebot gibt es nicht mehr." << "error";
        QTest::newRow("accept refused") << "market_accept" << "/api/market/3/accept"
                                        << QByteArray(R"({"message":"Auf Neuland liegt nicht genug Silizium."})")
                                        << 409 << "Auf Neuland liegt nicht genug Silizium." << "error";
        // "bald" is not a time. The trade still counts as done, and the toast leaves out the
        // delivery instead of showing a wrong one.
        QTest::newRow("accepted without a moment") << "market_accept" << "/api/market/3/accept"
                                                   << QByteArray(R"({"arriveAt":"bald"})") << 200
                                                   << "Handel abgeschlossen" << "good";
    }
    void an_order_refreshes_and_reloads_whatever_the_answer()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(QString, kind);
        server->route("POST", path, {status, body});
        // One offer of each kind, so the same record serves the rows that accept 3 and those that
        // withdraw 9.
        const Json offers = Json::array({offer(3, false, "ore", 12000, "silicon", 5000), offer(9, true, "helium", 2000, "ore", 8000)});
        show_with(record(offers));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        const int64_t id = button == QLatin1String("market_accept") ? 3 : 9;
        QAbstractButton* pressed = button_in(id, button.toLatin1().constData());
        pressed->click();
        // Checked before the event loop runs again: the button is disabled within the click, not
        // when the answer comes.
        QVERIFY(!pressed->isEnabled());
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(toasts[0][1].toString(), kind);
        QTRY_COMPARE(server->count("GET", PLANET), 1);
        QTRY_COMPARE(server->count("GET", PATH), 2);
        // Accepting names the planet that pays and receives, while withdrawing sends an empty
        // object, as the path already holds the offer's id.
        same_json(json::parse(posts(*server, path)[0].body),
                  id == 3 ? Json{{"planetId", HERE}} : Json::object());
        // The server still lists the offer: its button is back, as a fresh build would have it.
        QTRY_VERIFY(button_in(id, button.toLatin1().constData())->isEnabled());
    }

    void an_orders_answer_after_leaving_still_refreshes()
    {
        server->route("POST", QStringLiteral("/api/market/3/accept"),
                      {200, json::dump(Json{{"arriveAt", at(305)}}), 0, true});
        show_with(record(Json::array({offer(3, false, "ore", 12000, "silicon", 5000)})));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        button_in(3, "market_accept")->click();
        QTRY_COMPARE(server->held(), 1);
        // Leaves while the order is out. What handles the answer must not depend on the screen:
        // toast and planet fetch are still due.
        delete screen;
        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        QTRY_COMPARE(server->count("GET", PLANET), 1);
        QVERIFY(TestEnv::settle());
        // Still the first load alone, since there is no screen left to reload the market for.
        QCOMPARE(server->count("GET", PATH), 1);
    }

    // ---- the form ---------------------------------------------------------------------

    void spinners_start_at_the_reported_minimum_data()
    {
        QTest::addColumn<Json>("minimum");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("line");
        QTest::newRow("1000") << Json(1000) << 1000 << "mindestens 1.000 je Seite";
        // Text and spinner part here: the line repeats the reported -40, while the spinner starts
        // at 0, the lowest amount it takes.
        QTest::newRow("negative") << Json(-40) << 0 << "mindestens -40 je Seite";
        // 5e15 does not fit an int. The spinner stops at its maximum, but the line still gives the
        // full number.
        QTest::newRow("beyond the spinner") << Json(5e15) << MarketPicker::MAX_AMOUNT << "mindestens 5.000.000.000.000.000 je Seite";
        QTest::newRow("no number") << Json("viel") << 0 << "mindestens 0 je Seite";
        QTest::newRow("missing") << Json() << 0 << "mindestens 0 je Seite";
    }
    void spinners_start_at_the_reported_minimum()
    {
        QFETCH(Json, minimum);
        QFETCH(int, start);
        QFETCH(QString, line);
        Json r = record();
        // Written over the finished record, because the parameter of record() is an int and could
        // not carry text, null or 5e15.
        r["minAmount"] = minimum;
        show_with(r);
        for (const char* side : {"give", "want"}) {
            QCOMPARE(spin(side)->value(), start);
            QCOMPARE(spin(side)->minimum(), 0);
            QCOMPARE(spin(side)->maximum(), MarketPicker::MAX_AMOUNT);
            QCOMPARE(spin(side)->singleStep(), 100);
        }
        const QStringList texts = texts_in(screen->findChild<QWidget*>("market_form"));
        // Looks for the part inside a longer text, as the line also names the planet and the
        // ratio.
        QVERIFY2(std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(line); }),
                 qPrintable(texts.join('|')));
    }

    void typed_amounts_snap_to_the_grid_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        // The amounts go in steps of 100 and a half step goes up: 1250 becomes 1300, while 1249
        // becomes 1200.
        QTest::newRow("1250") << "1250" << 1300;
        QTest::newRow("1249") << "1249" << 1200;
        QTest::newRow("negative") << "-300" << 0;
        // The typed number is larger than an int can hold, so it must end at the maximum and not
        // wrap round or fall back to the old value.
        QTest::newRow("beyond the maximum") << "99999999999" << MarketPicker::MAX_AMOUNT;
    }
    void typed_amounts_snap_to_the_grid()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        show_with(record());
        type_into(spin("give"), typed);
        QCOMPARE(spin("give")->value(), value);
        // Holds for the last row too, so MAX_AMOUNT itself has to be a multiple of 100.
        QCOMPARE(spin("give")->value() % 100, 0);
    }

    void the_pickers_show_exactly_their_choice()
    {
        show_with(record());
        // Ore for silicon is the choice a new form starts with; the later checks build on it.
        QCOMPARE(checked("give"), QStringList{"ore"});
        QCOMPARE(checked("want"), QStringList{"silicon"});
        resource_button("give", "helium")->click();
        QCOMPARE(checked("give"), QStringList{"helium"});
        // Pressing the chosen one keeps it chosen.
        resource_button("give", "helium")->click();
        QCOMPARE(checked("give"), QStringList{"helium"});
        // The pickers are independent: both may name the same resource.
        resource_button("want", "helium")->click();
        QCOMPARE(checked("want"), QStringList{"helium"});
        QCOMPARE(checked("give"), QStringList{"helium"});
        QCOMPARE(screen->give_choice(), QStringLiteral("helium"));
        QCOMPARE(screen->want_choice(), QStringLiteral("helium"));
    }

    void a_refused_offer_keeps_the_form_and_loads_nothing()
    {
        // Concerns POST alone; the GET on the same path keeps the answer given by show_with().
        server->route("POST", PATH, {409, R"({"message":"Das Verhältnis der beiden Mengen darf höchstens 1:4 sein."})", 0, true});
        show_with(record());
        resource_button("give", "helium")->click();
        resource_button("want", "ore")->click();
        type_into(spin("give"), QStringLiteral("1200"));
        // Still being typed when the button is pressed: it counts.
        spin("want")->selectAll();
        // No Enter follows, so the spinner still holds uncommitted text when the button is
        // pressed. The posted 9000 shows that placing takes it in.
        QTest::keyClicks(spin("want"), QStringLiteral("9000"));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        press_place();
        QVERIFY(!screen->findChild<QAbstractButton*>("market_place")->isEnabled());
        // The button is disabled already, so this calls the method directly; the single POST
        // counted below shows that it refuses while one is out.
        screen->place();
        QTRY_COMPARE(server->held(), 1);
        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Das Verhältnis der beiden Mengen darf höchstens 1:4 sein."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        const QList<ScriptedServer::Request> sent = posts(*server, PATH);
        QCOMPARE(sent.size(), 1);
        // 1200 against 9000 is a ratio of 1:7.5, beyond the reported 1:4, and is sent all the
        // same: the form leaves this refusal to the server.
        same_json(json::parse(sent[0].body), Json{{"planetId", HERE},
                                                  {"give", {{"resource", "helium"}, {"amount", 1200}}},
                                                  {"want", {{"resource", "ore"}, {"amount", 9000}}}});
        QCOMPARE(spin("give")->value(), 1200);
        QCOMPARE(spin("want")->value(), 9000);
        QCOMPARE(checked("give"), QStringList{"helium"});
        QVERIFY(screen->findChild<QAbstractButton*>("market_place")->isEnabled());
        // Waits before counting, so that a reload or planet fetch started by the refusal would
        // have been seen.
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", PATH), 1);
        QCOMPARE(server->count("GET", PLANET), 0);
    }

    void a_placed_offer_refreshes_reloads_and_starts_the_form_afresh()
    {
        server->route("POST", PATH, {200, json::dump(record())});
        show_with(record());
        resource_button("give", "helium")->click();
        type_into(spin("give"), QStringLiteral("1500"));
        type_into(spin("want"), QStringLiteral("3000"));
        // Changed after the first load, so card 4 can come only from the reload that follows the
        // placing.
        server->route("GET", PATH, reply(record(Json::array({offer(4, true, "helium", 1500, "silicon", 3000)}))));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        press_place();
        QTRY_VERIFY(card(4));
        // value() gives an empty entry if there was no toast, so the comparison fails instead of
        // the index running out of the list.
        QCOMPARE(toasts.value(0).value(0).toString(), QStringLiteral("Angebot eingestellt"));
        QCOMPARE(toasts.value(0).value(1).toString(), QStringLiteral("good"));
        QTRY_COMPARE(server->count("GET", PLANET), 1);
        // Starting afresh concerns the amounts: 1500 and 3000 go back to the minimum of 1000,
        // while the chosen resource below stays helium.
        QCOMPARE(spin("give")->value(), 1000);
        QCOMPARE(spin("want")->value(), 1000);
        QCOMPARE(checked("give"), QStringList{"helium"});
        QVERIFY(screen->findChild<QAbstractButton*>("market_place")->isEnabled());
    }

    void reloads_keep_the_choices_and_what_was_typed()
    {
        server->route("POST", QStringLiteral("/api/market/9/cancel"), {200, "{}"});
        show_with(record(Json::array({offer(9, true, "helium", 2000, "ore", 8000)}), 1000));
        resource_button("give", "helium")->click();
        type_into(spin("want"), QStringLiteral("4400"));
        // The next record raises the minimum: the untouched amount follows it.
        server->route("GET", PATH, reply(record(Json::array(), 2000)));
        button_in(9, "market_withdraw")->click();
        QTRY_VERIFY(!card(9));
        // Only "want" was typed into. The untouched "give" moves from 1000 to the new minimum of
        // 2000, and the typed 4400 stays.
        QCOMPARE(spin("give")->value(), 2000);
        QCOMPARE(spin("want")->value(), 4400);
        QCOMPARE(checked("give"), QStringList{"helium"});
        QCOMPARE(checked("want"), QStringList{"silicon"});

        // A change of layout must keep the entries just as a reload does, though no new record
        // comes with it.
        emit Game::instance().layout_changed();
        QCoreApplication::processEvents();
        QCOMPARE(spin("want")->value(), 4400);
        QCOMPARE(checked("give"), QStringList{"helium"});
    }

    // ---- loads ------------------------------------------------------------------------

    void a_load_after_leaving_is_dropped()
    {
        show_screen({200, json::dump(record(Json::array({offer(3, false, "ore", 1000, "silicon", 1000)}))), 0, true}, false);
        QTRY_COMPARE(server->held(), 1);
        // Leaving means hiding here: the screen still exists when the answer arrives, and must
        // ignore it, so record() stays empty.
        screen->hide();
        server->release(0);
        QVERIFY(TestEnv::settle());
        QVERIFY(!screen->record());
        QVERIFY(cards().isEmpty());
    }

    void a_refused_load_toasts_and_keeps_what_is_shown()
    {
        show_with(record(Json::array({offer(3, false, "ore", 1000, "silicon", 1000)})));
        // The first load succeeded, so there is something on show that the refused one could
        // wrongly clear.
        server->route("GET", PATH, {503, R"({"message":"Der Markt ist geschlossen."})"});
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        screen->load();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Der Markt ist geschlossen."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        QVERIFY(card(3));
        QVERIFY(texts_in(screen).contains(QStringLiteral("Angebote (1)")));
    }

    // ---- hostile records ---------------------------------------------------------------

    void a_long_list_is_capped_and_says_so()
    {
        Json list = Json::array();
        // Every second offer is the player's own, which makes 1500 in each list, with ids from 1
        // to 3000.
        for (int i = 0; i < 3000; ++i)
            list.push_back(offer(i + 1, i % 2 == 1, "ore", 1000, "silicon", 1000));
        show_with(record(list));
        // The limit applies to each list separately, hence twice MAX_CARDS. The headings still
        // count all 1500, even against a reported maximum of 5.
        QCOMPARE(cards().size(), qsizetype(2 * MarketScreen::MAX_CARDS));
        const QStringList texts = texts_in(screen);
        QVERIFY(texts.contains(QStringLiteral("Angebote (1500)")));
        QVERIFY(texts.contains(QStringLiteral("Deine Angebote (1500/5)")));
        // Appears once under each list and names the offers left out, 1500 less MAX_CARDS.
        QCOMPARE(texts.count(QStringLiteral("+%1 weitere").arg(1500 - MarketScreen::MAX_CARDS)), 2);
    }

    // Rows with values of the wrong type, missing members, amounts such as 1e300 and 1e19 that
    // exceed a 64-bit integer, and markup in names.
    void a_hostile_record_breaks_nothing_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::newRow("wrong types") << Json{{"offers", Json::array({1, "x", Json::array(), nullptr,
                                                                    Json{{"id", "drei"},
                                                                         {"mine", "ja"},
                                                                         {"seller", Json::array()},
                                                                         {"give", "ore"},
                                                                         {"want", {{"resource", 5}, {"amount", "viel"}}}}})},
                                             {"maxOpen", "fünf"},
                                             {"minAmount", Json::object()},
                                             {"maxRatio", nullptr}};
        // The inner braces form a pair that starts with a string, so the Json library builds an
        // object {"a":1} here, not an array.
        QTest::newRow("offers no array") << Json{{"offers", {{"a", 1}}}, {"minAmount", 1000}};
        QTest::newRow("huge numbers and markup")
            << record(Json::array({offer(1'000'000'000'000'000'000, false, "<b>gold</b>", 1e300, "silicon", -1e300, "<i>Rask</i>"),
                                   offer(-5, true, "ore", 1e19, "<img src=x>", 1e19)}),
                      2000000000);
        QTest::newRow("empty") << Json::object();
    }
    void a_hostile_record_breaks_nothing()
    {
        QFETCH(Json, answer);
        // Returns after record() has a value, so even these answers must be taken as records and
        // not dropped as failed loads.
        show_with(answer);
        QVERIFY(screen->findChild<QWidget*>("market_form"));
        // Any label left to detect rich text by itself could render the tags in a seller's or
        // resource's name.
        for (const QLabel* l : screen->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // However broken its offer is, a card that is shown must still have a button to act on.
        for (QWidget* c : cards())
            QVERIFY(c->findChild<QAbstractButton*>());
        // The form still sends what it shows.
        server->route("POST", PATH, {400, R"({"message":"Nein"})"});
        press_place();
        QTRY_COMPARE(posts(*server, PATH).size(), 1);
    }
};

// Creates the application object and runs the private slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MarketTest)
#include "market_test.moc"
