// The market against the real stand-in server: an offer placed through the
// form takes its goods off the planet and shows among the own offers, and
// withdrawing it brings them back; an offer of a second governor accepted
// from the screen costs its price at once, and once the server's clock has
// passed the delivery both planets hold what they traded.

#include "app/root.h"
#include "base/format.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/economy/market.h"
#include "screens/economy/market_offer_view.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/spin_box.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

namespace {

const QString EMAIL = QStringLiteral("markt@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;

// Reads the state the client holds, not the server's world, so after a trade it changes only once
// the client has fetched the state again.
double held(const char* resource) { return json::num(json::obj(Game::instance().state, "resources"), resource); }

} // namespace

// Both tests trade through the screen and check each amount on two sides: held() gives what the
// client believes, home_planet() and stock_at() what the server's world says. Client values are
// polled, because they follow the server's answers; world values are read directly.
class MarketE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int home = 0;

    // Looks the planet up by its id on each call and gives a reference into the server's world, so
    // writing to it changes what the server answers.
    standin::Planet& home_planet() { return *server->world().planet(home); }
    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    MarketScreen* screen() const { return shell() ? qobject_cast<MarketScreen*>(shell()->screen()) : nullptr; }
    // An own offer is told by its withdraw button, which the cards of other sellers do not have.
    // Gives an empty list while the market is not the current screen.
    QList<QWidget*> cards_where(bool mine) const
    {
        QList<QWidget*> out;
        if (screen())
            for (QWidget* c : screen()->findChildren<QWidget*>("market_offer"))
                if (bool(c->findChild<QAbstractButton*>("market_withdraw")) == mine)
                    out << c;
        return out;
    }
    // Gives null once the offer is no longer listed, which is how the test sees that an accepted
    // offer has left the market.
    QWidget* card(int64_t id) const
    {
        if (screen())
            for (QWidget* c : screen()->findChildren<QWidget*>("market_offer"))
                if (c->property("offer_id").toLongLong() == id)
                    return c;
        return nullptr;
    }
    // The give and want pickers both hold a box named "market_amount", so the search starts inside
    // the picker of the wanted side.
    Ui::SpinBox* spin(const char* side) const
    {
        QWidget* picker = screen()->findChild<QWidget*>(QStringLiteral("market_") + QLatin1String(side));
        return picker ? picker->findChild<Ui::SpinBox*>("market_amount") : nullptr;
    }
    // The resource buttons share one name on both sides too; the picker settles the side and the
    // property the resource. The market screen must be open.
    void press_resource(const char* side, const char* res)
    {
        QWidget* picker = screen()->findChild<QWidget*>(QStringLiteral("market_") + QLatin1String(side));
        for (QAbstractButton* b : picker->findChildren<QAbstractButton*>("market_res"))
            if (b->property("resource").toString() == QLatin1String(res))
                b->click();
    }

    // The waits build on each other: the shell after the login, then the first state, then the
    // market with its record, without which there are no offers to look at.
    void log_in_and_open_the_market()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(Game::instance().has_state(), WAIT_MS);
        Game::instance().goto_(QStringLiteral("market"));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->record().has_value(), WAIT_MS);
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        Ui::set_utc_offset_for_tests(0);
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Händlerin"), &home));
        // Settled before the stock is overwritten; the other way round, settling would work on the
        // round amounts set below.
        server->world().settle(home_planet());
        // The order is ore, silicon, helium.
        home_planet().stock = {30000, 20000, 10000};
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
        Ui::clear_utc_offset_for_tests();
    }

    // Offers 6000 of the 30000 ore for 1500 helium: the planet must drop to 24000 while the offer
    // stands and return to 30000 when it is withdrawn.
    void an_offer_holds_its_goods_until_it_is_withdrawn()
    {
        log_in_and_open_the_market();
        // The seeded governors' offers are there to take, none of ours yet.
        QVERIFY(!cards_where(false).isEmpty());
        QVERIFY(cards_where(true).isEmpty());
        QCOMPARE(held("ore"), 30000.0);

        // Created before the first press, so entry 0 is the toast for placing and entry 1 the one
        // for withdrawing.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        press_resource("give", "ore");
        press_resource("want", "helium");
        spin("give")->setValue(6000);
        spin("want")->setValue(1500);
        screen()->findChild<QAbstractButton*>("market_place")->click();
        QTRY_COMPARE_WITH_TIMEOUT(cards_where(true).size(), 1, WAIT_MS);
        // value() gives an empty default when there is no toast, so a missing one fails the
        // comparison instead of reading past the end.
        QCOMPARE(toasts.value(0).value(0).toString(), QStringLiteral("Angebot eingestellt"));
        // The card may show before the refreshed state is in, hence a wait of its own; the
        // server's planet on the next line needs none.
        QTRY_COMPARE_WITH_TIMEOUT(held("ore"), 24000.0, WAIT_MS);
        QCOMPARE(home_planet().stock.ore, 24000.0);
        QWidget* mine = cards_where(true).front();
        // A reference into the card's view, so all comparisons come before the withdraw press that
        // removes the card.
        const MarketOfferView::View& shown = mine->findChild<MarketOfferView*>()->view();
        QCOMPARE(shown.seller, QStringLiteral("Dein Angebot"));
        QCOMPARE(shown.give.resource, QStringLiteral("ore"));
        // Amounts are shown with a dot between the thousands, so 6000 reads "6.000".
        QCOMPARE(shown.give.amount, QStringLiteral("6.000"));
        QCOMPARE(shown.want.resource, QStringLiteral("helium"));
        QCOMPARE(shown.want.amount, QStringLiteral("1.500"));
        // The full three days to the second: this holds only while the server's clock has not
        // moved since the offer was placed.
        QCOMPARE(shown.left, QStringLiteral("noch 3T 00:00:00"));
        QStringList labels;
        for (QLabel* l : screen()->findChildren<QLabel*>())
            labels << l->text();
        QVERIFY(labels.contains(QStringLiteral("Deine Angebote (1/5)")));

        mine->findChild<QAbstractButton*>("market_withdraw")->click();
        QTRY_VERIFY_WITH_TIMEOUT(cards_where(true).isEmpty(), WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(held("ore"), 30000.0, WAIT_MS);
        QVERIFY(toasts.size() >= 2);
        QCOMPARE(toasts[1][0].toString(), QStringLiteral("Angebot zurückgezogen"));
        QCOMPARE(toasts[1][1].toString(), QStringLiteral("good"));
    }

    // The seller gives 4000 helium for 8000 silicon. The buyer's silicon falls from 20000 to 12000
    // at once, but the helium stays at 10000 until the delivery time has passed; only then does
    // the seller get the silicon as well.
    void an_accepted_offer_delivers_both_sides_once_the_clock_has_passed()
    {
        standin::World& world = server->world();
        // A second governor, who is not logged in here, offers helium for silicon.
        int seller_home = 0;
        // Gives the new account's id, with zero for failure; the home planet's id comes back
        // through the pointer.
        const int seller_account = TestEnv::join_main_universe(*server, QStringLiteral("zweite@quelvarn.test"), PASSWORD,
                                                               QStringLiteral("Lieferant"), &seller_home);
        QVERIFY(seller_account);
        standin::Planet& theirs = *world.planet(seller_home);
        world.settle(theirs);
        theirs.stock = {1000, 1000, 9000};
        standin::Player& seller = *world.player(theirs.player_id);
        int id = 0;
        // A true result would be an error, hence the negation. The offer is placed before the
        // login, so it already stands when the screen first asks for the market.
        QVERIFY(!world.place_offer(seller, theirs, QStringLiteral("helium"), 4000, QStringLiteral("silicon"), 8000, &id));

        log_in_and_open_the_market();
        QTRY_VERIFY_WITH_TIMEOUT(card(id), WAIT_MS);
        QAbstractButton* accept = card(id)->findChild<QAbstractButton*>("market_accept");
        QVERIFY(accept && accept->isEnabled());
        QCOMPARE(accept->text(), QStringLiteral("Annehmen (von Heimatwelt)"));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        accept->click();
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        // In seconds, from the test's clock and the rule's own constant, so a changed delivery
        // time needs no change here.
        const double lands = TestEnv::now() + standin::MarketRules::DELIVERY_SECONDS;
        QCOMPARE(toasts[0][0].toString(),
                 QStringLiteral("Handel abgeschlossen – Lieferung um %1 Uhr").arg(Ui::clock(lands)));
        // The price is gone at once, the offer too; the goods are under way.
        QTRY_COMPARE_WITH_TIMEOUT(held("silicon"), 12000.0, WAIT_MS);
        // The price has been paid, but the 4000 helium must not be there yet.
        QCOMPARE(held("helium"), 10000.0);
        QTRY_VERIFY_WITH_TIMEOUT(!card(id), WAIT_MS);

        // The world counts in whole milliseconds. Rounding keeps a product such as 12344.9999 from
        // being cut to 12344 instead of 12345.
        const standin::Millis at = standin::Millis(std::llround(lands * 1000));
        // Both stocks are worked out for the moment of delivery while the clock still stands
        // before it. They hold what the planets have by then without the delivery, so just the
        // traded goods need adding below.
        const standin::Resources mine_then = world.stock_at(home_planet(), at);
        const standin::Resources theirs_then = world.stock_at(theirs, at);
        server->advance_clock(standin::MarketRules::DELIVERY_SECONDS);
        // The client learns of the landed goods by fetching the state again.
        Game::instance().refresh();
        // The amount is a sum of fractions that has also been through JSON, so it is compared
        // within a small tolerance.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(held("helium") - (mine_then.helium + 4000)) < 1e-6, WAIT_MS);
        // Needs no wait, as it comes from the same state as the helium.
        QVERIFY(std::abs(held("silicon") - mine_then.silicon) < 1e-6);
        // The seller is not logged in on this client, so the world itself is asked.
        QCOMPARE(world.stock_at(theirs, world.now()).silicon, theirs_then.silicon + 8000);
        // Nothing is taken off now: the 4000 helium left the seller's planet when the offer was
        // placed, before theirs_then was worked out.
        QCOMPARE(world.stock_at(theirs, world.now()).helium, theirs_then.helium);
    }
};

QTEST_MAIN(MarketE2ETest)
#include "market_e2e_test.moc"
