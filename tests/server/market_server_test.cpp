// The stand-in server's market: the seeded offers and the limits; placing
// takes the goods off the planet (and every rule refuses in German), so does
// a withdraw give them back; an own offer cannot be taken; a taken offer is
// gone for everybody, its price leaves the accepter's planet at once and the
// freighters bring both sides their goods on the clock, sooner in a faster
// universe; an offer nobody takes lapses and comes home.

#include "http/game_server.h"

#include "base/json.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace standin;

namespace {

// Drives the market over HTTP as two governors and compares the answers with what the server's
// World holds: stocks, offers, deliveries and reports. init() builds a new server for each test
// and data row, joins both governors and gives them known stocks; the tokens and Player pointers
// it stores are good until cleanup(). The clock function returns START on each call, so time
// passes only where a test calls advance_clock(), and stocks read before and after a request
// belong to the same instant. The test of a faster universe leaves the server aside and calls a
// World of its own.
struct Answer {
    int status = 0;
    Json body;
};

constexpr double START = 1'800'000'000.0;

// Stocks are doubles that have been through additions and subtractions, so each resource may be
// off by less than a millionth: 38000.0000001 counts as 38000, 38000.001 does not.
bool same(const Resources& a, const Resources& b)
{
    return std::abs(a.ore - b.ore) < 1e-6 && std::abs(a.silicon - b.silicon) < 1e-6
           && std::abs(a.helium - b.helium) < 1e-6;
}

// Text for failure messages. It shows three decimals while same() looks at six, so two stocks that
// differ by 0.0001 can fail the check and still print alike.
QByteArray text_of(const Resources& r)
{
    return QByteArray::number(r.ore, 'f', 3) + " / " + QByteArray::number(r.silicon, 'f', 3) + " / "
           + QByteArray::number(r.helium, 'f', 3);
}

// Nothing is checked here: an unknown resource or a negative amount goes to the server as given,
// which the refusal tests need.
Json side(const char* resource, int64_t amount) { return Json{{"resource", resource}, {"amount", amount}}; }

} // namespace

class MarketServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    QString token, buyer_token;
    // Both point to players kept by the server's world, not to copies, so reports that arrive
    // later show up through them. The tests count on these addresses holding while more governors
    // join: me is fetched before buyer, and both before the third one.
    Player* me = nullptr;
    Player* buyer = nullptr;

    World& world() { return server->world(); }
    // The governor's first planet. The list must not be empty and its first id must exist, since
    // neither is checked.
    Planet& home(const Player& p) { return *world().planet(p.planets.front()); }
    // Asks for the stock at the present time instead of reading p.stock. The same stock_at() also
    // takes a later time, which the delivery and expiry tests use to learn what a planet would
    // hold by then.
    Resources stock(const Planet& p) { return world().stock_at(p, world().now()); }
    // Settling comes first, to bring the planet up to the present before r replaces the outcome.
    // In the other order, settling could still change the stock that was just set.
    void set_stock(Planet& p, const Resources& r)
    {
        world().settle(p);
        p.stock = r;
    }

    // Sends one request and waits for its end. An empty who leaves out the Authorization header,
    // as registration needs and as the 401 check wants; otherwise who is the session token.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& who)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!who.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + who.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // wait() runs the event loop, without which the request would not get anywhere. After 30
        // seconds the test goes on with status 0, which no test expects, so a hanging request
        // shows up as a failed comparison.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        reply->deleteLater();
        return a;
    }
    Answer post(const QString& path, const Json& body, const QString& who)
    {
        return call("POST", path, json::dump(body), who);
    }
    // Drops the status and keeps only the body. A test that cares about the status uses call()
    // directly.
    Json market(const QString& who) { return call("GET", QStringLiteral("/api/market"), {}, who).body; }
    // The session and the planet are independent of each other, so a test can pair one governor's
    // token with another governor's planet.
    Answer place(const QString& who, const Planet& from, const char* give, int64_t give_amount, const char* want,
                 int64_t want_amount)
    {
        return post(QStringLiteral("/api/market"),
                    Json{{"planetId", from.id}, {"give", side(give, give_amount)}, {"want", side(want, want_amount)}},
                    who);
    }
    // The planet named here both pays the price and receives the goods.
    Answer accept(const QString& who, int offer_id, const Planet& at)
    {
        return post(QStringLiteral("/api/market/%1/accept").arg(offer_id), Json{{"planetId", at.id}}, who);
    }
    Answer cancel(const QString& who, int offer_id)
    {
        return post(QStringLiteral("/api/market/%1/cancel").arg(offer_id), Json::object(), who);
    }
    // The result points into record, so the record has to outlive it. Tests that read fields of
    // the offer keep the record in a variable; passing a temporary is fine where only presence is
    // checked.
    static const Json* offer_in(const Json& record, int id)
    {
        for (const Json& o : json::arr(record, "offers"))
            if (json::integer(o, "id") == id)
                return &o;
        return nullptr;
    }
    // Registers the account over HTTP but joins the universe by a direct call. join() returns
    // something true when it refuses, and then the result is null although *session is already
    // filled. Otherwise the new planet's id leads to its owner, the Player returned.
    Player* governor(const QString& email, const char* name, QString* session)
    {
        const Answer reg = call("POST", QStringLiteral("/api/auth/register"),
                                json::dump(Json{{"email", email.toStdString()}, {"password", "geheim123"}}), {});
        *session = json::str(reg.body, "token");
        int planet_id = 0;
        if (world().join(server->accounts().account_for_token(*session), World::MAIN_UNIVERSE, QString::fromUtf8(name),
                         &planet_id))
            return nullptr;
        return world().player(world().planet(planet_id)->player_id);
    }
    // The kind has to match exactly, while part may stand anywhere in the title, in the same case.
    static bool has_report(const Player& p, const char* kind, const QString& part)
    {
        for (const Report& r : p.reports)
            if (r.kind == QLatin1String(kind) && r.title.contains(part))
                return true;
        return false;
    }

private slots:
    void init()
    {
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [] { return START; };
        server = std::make_unique<GameServer>(config);
        // Port 0 lets the system pick a free port, which call() reads back through port().
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
        me = governor(QStringLiteral("haendlerin@example.org"), "Händlerin", &token);
        buyer = governor(QStringLiteral("kaeufer@example.org"), "Käufer", &buyer_token);
        // The check has to stand before me and buyer are dereferenced below. When it fails, init()
        // returns early and Qt Test skips the test function.
        QVERIFY(me && buyer);
        // Enough for the offers the tests place, and known exactly: the row that offers 30,100
        // helium depends on there being only 30,000.
        set_stock(home(*me), {50000, 40000, 30000});
        set_stock(home(*buyer), {50000, 40000, 30000});
    }
    void cleanup()
    {
        // The client is dropped before the server it talks to. From here until the next init(), me
        // and buyer point to players that are gone.
        net.reset();
        server.reset();
    }

    void the_running_universe_has_seeded_offers_and_the_limits()
    {
        // Kept in a variable because offers, below, refers into it.
        const Json record = market(token);
        QCOMPARE(json::integer(record, "maxOpen"), int64_t(MarketRules::MAX_OPEN));
        QCOMPARE(json::integer(record, "minAmount"), MarketRules::MIN_AMOUNT);
        QCOMPARE(json::integer(record, "maxRatio"), MarketRules::MAX_RATIO);
        const Json& offers = json::arr(record, "offers");
        QVERIFY(offers.size() >= 4);
        for (const Json& o : offers) {
            QVERIFY(!json::boolean(o, "mine"));
            QVERIFY(!json::str(o, "seller").isEmpty());
            // Two colons mean three parts, in the shape of 1:2:3.
            QVERIFY(json::str(o, "coords").count(QLatin1Char(':')) == 2);
            QVERIFY(json::str(o, "expiresAt").endsWith(QLatin1Char('Z')));
            QVERIFY(MarketRules::known(json::str(json::obj(o, "give"), "resource")));
            QVERIFY(json::num(json::obj(o, "want"), "amount") >= double(MarketRules::MIN_AMOUNT));
            // The seeded governors brought the goods they hold back: their stock is as seeded.
            const MarketOffer* held = world().market_offer(int(json::integer(o, "id")));
            QVERIFY(held);
            QVERIFY2(same(stock(*world().planet(held->planet_id)), {800, 500, 100}),
                     text_of(stock(*world().planet(held->planet_id))));
        }
    }

    void placing_takes_the_goods_and_withdrawing_gives_them_back()
    {
        Planet& planet = home(*me);
        const Resources before = stock(planet);
        const Answer placed = place(token, planet, "ore", 12000, "silicon", 6000);
        QCOMPARE(placed.status, 200);
        const int id = int(json::integer(placed.body, "id"));
        QVERIFY(id > 0);
        // With the clock standing still, ore goes from 50,000 to 38,000. Silicon stays at 40,000,
        // because what an offer asks for does not touch the seller's stock.
        QVERIFY2(same(stock(planet), before - Resources{12000, 0, 0}), text_of(stock(planet)));

        const Json listed = market(token);
        const Json* mine = offer_in(listed, id);
        QVERIFY(mine);
        QVERIFY(json::boolean(*mine, "mine"));
        QCOMPARE(json::str(*mine, "seller"), QStringLiteral("Händlerin"));
        QCOMPARE(json::str(*mine, "coords"), planet.coords());
        QCOMPARE(json::str(json::obj(*mine, "give"), "resource"), QStringLiteral("ore"));
        QCOMPARE(json::integer(json::obj(*mine, "want"), "amount"), int64_t(6000));
        // The others see it as theirs to take.
        const Json theirs = market(buyer_token);
        QVERIFY(offer_in(theirs, id) && !json::boolean(*offer_in(theirs, id), "mine"));

        // Only the seller withdraws it, and only once.
        QCOMPARE(cancel(buyer_token, id).status, 403);
        const Answer withdrawn = cancel(token, id);
        QCOMPARE(withdrawn.status, 200);
        QVERIFY(!offer_in(withdrawn.body, id));
        QVERIFY2(same(stock(planet), before), text_of(stock(planet)));
        // The second withdrawal must not credit the 12,000 ore again, hence the stock check after
        // the 404.
        const Answer again = cancel(token, id);
        QCOMPARE(again.status, 404);
        QCOMPARE(json::str(again.body, "message"), QStringLiteral("Dieses Angebot gibt es nicht mehr."));
        QVERIFY(same(stock(planet), before));
    }

    void placing_is_refused_when_a_rule_is_broken_data()
    {
        QTest::addColumn<QByteArray>("give");
        QTest::addColumn<qint64>("give_amount");
        QTest::addColumn<QByteArray>("want");
        QTest::addColumn<qint64>("want_amount");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A resource the market does not trade is a 400. The other rows name known resources,
        // break a rule of the market and get a 409.
        QTest::newRow("unknown resource") << QByteArray("gold") << qint64(1000) << QByteArray("ore") << qint64(1000)
                                          << 400 << "Gehandelt werden nur Erz, Silizium und Helium.";
        QTest::newRow("the same on both sides") << QByteArray("ore") << qint64(1000) << QByteArray("ore")
                                                << qint64(1000) << 409
                                                << "Biete und verlange zwei verschiedene Rohstoffe.";
        // One unit short. 499 to 1000 is well within 1:10, so the minimum alone refuses it.
        QTest::newRow("below the minimum") << QByteArray("ore") << qint64(499) << QByteArray("silicon") << qint64(1000)
                                           << 409 << "Jede Seite eines Angebots braucht mindestens 500 Einheiten.";
        // A negative amount would break the ratio as well; the expected message shows that the
        // minimum is judged first.
        QTest::newRow("negative") << QByteArray("ore") << qint64(1000) << QByteArray("silicon") << qint64(-1000) << 409
                                  << "Jede Seite eines Angebots braucht mindestens 500 Einheiten.";
        // The ratio of 2:1 is fine, but the planet holds only 50,000 ore. The message about the
        // maximum therefore has to come ahead of the one about the stock.
        QTest::newRow("beyond the maximum") << QByteArray("ore") << qint64(2'000'000'000) << QByteArray("silicon")
                                            << qint64(1'000'000'000) << 409 << "Höchstens 1.000.000.000 Einheiten je Seite.";
        // Ten times 1000 is 10,000, so 10,001 is the first whole amount beyond the ratio.
        QTest::newRow("ratio, wanting too much") << QByteArray("ore") << qint64(1000) << QByteArray("silicon")
                                                 << qint64(10001) << 409
                                                 << "Das Verhältnis der beiden Mengen darf höchstens 1:10 sein.";
        // The planet has 50,000 ore, so the stock is no reason to refuse this one.
        QTest::newRow("ratio, giving too much") << QByteArray("ore") << qint64(10001) << QByteArray("silicon")
                                                << qint64(1000) << 409
                                                << "Das Verhältnis der beiden Mengen darf höchstens 1:10 sein.";
        // 100 more than init() put there, at nearly 1:1 and above the minimum, which leaves the
        // stock as the only rule broken.
        QTest::newRow("more than the planet holds") << QByteArray("helium") << qint64(30100) << QByteArray("ore")
                                                    << qint64(30000) << 409 << "Auf Heimatwelt liegt nicht genug Helium.";
    }
    void placing_is_refused_when_a_rule_is_broken()
    {
        QFETCH(QByteArray, give);
        QFETCH(qint64, give_amount);
        QFETCH(QByteArray, want);
        QFETCH(qint64, want_amount);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Resources before = stock(home(*me));
        const Answer a = place(token, home(*me), give.constData(), give_amount, want.constData(), want_amount);
        QCOMPARE(a.status, status);
        QCOMPARE(json::str(a.body, "message"), message);
        // A refusal must leave no trace: the stock is unchanged and, since the world is new for
        // each row, the seller has no offer listed at all.
        QVERIFY(same(stock(home(*me)), before));
        const Json after = market(token);
        for (const Json& o : json::arr(after, "offers"))
            QVERIFY(!json::boolean(o, "mine"));
    }

    void the_edges_of_the_limits_are_allowed_and_open_offers_are_capped()
    {
        // 1:10 exactly, both ways, at the minimum.
        QCOMPARE(place(token, home(*me), "ore", 500, "silicon", 5000).status, 200);
        QCOMPARE(place(token, home(*me), "silicon", 5000, "helium", 500).status, 200);
        // Starts at 2 because two offers are already open. With a limit of 5, i runs through 2, 3
        // and 4, and three more fill it up.
        for (int i = 2; i < MarketRules::MAX_OPEN; ++i)
            QCOMPARE(place(token, home(*me), "ore", 1000, "helium", 1000).status, 200);
        const Resources before = stock(home(*me));
        // The offers so far took 500 + 3 * 1000 = 3,500 of 50,000 ore, so it is the count that
        // refuses this one and not the stock.
        const Answer over = place(token, home(*me), "ore", 1000, "helium", 1000);
        QCOMPARE(over.status, 409);
        QCOMPARE(json::str(over.body, "message"), QStringLiteral("Du hast schon 5 offene Angebote. Ziehe erst eines zurück."));
        QVERIFY(same(stock(home(*me)), before));
    }

    void bad_bodies_and_foreign_planets_are_refused()
    {
        // Three malformed bodies, each a 400: give is a bare string instead of an object, then an
        // amount is a word, then planetId is absent.
        QCOMPARE(post(QStringLiteral("/api/market"), Json{{"planetId", home(*me).id}, {"give", "ore"}, {"want", side("silicon", 1000)}}, token).status,
                 400);
        QCOMPARE(post(QStringLiteral("/api/market"),
                      Json{{"planetId", home(*me).id}, {"give", {{"resource", "ore"}, {"amount", "viel"}}}, {"want", side("silicon", 1000)}},
                      token)
                     .status,
                 400);
        QCOMPARE(post(QStringLiteral("/api/market"), Json{{"give", side("ore", 1000)}, {"want", side("silicon", 1000)}}, token).status,
                 400);
        // Another governor's planet is not there for this account.
        QCOMPARE(place(token, home(*buyer), "ore", 1000, "silicon", 1000).status, 404);
        QCOMPARE(call("GET", QStringLiteral("/api/market"), {}, {}).status, 401);
    }

    void an_own_offer_cannot_be_accepted()
    {
        const int id = int(json::integer(place(token, home(*me), "ore", 1000, "silicon", 1000).body, "id"));
        // The seller's planet has the 1,000 silicon asked for, so a missing price cannot be what
        // refuses the offer.
        const Resources before = stock(home(*me));
        const Answer a = accept(token, id, home(*me));
        QCOMPARE(a.status, 409);
        QCOMPARE(json::str(a.body, "message"), QStringLiteral("Dein eigenes Angebot kannst du nicht annehmen."));
        QVERIFY(same(stock(home(*me)), before));
        QVERIFY(offer_in(market(token), id));
    }

    void an_accepted_offer_is_gone_and_both_sides_are_delivered_on_the_clock()
    {
        QString third_token;
        Player* third = governor(QStringLiteral("dritte@example.org"), "Dritte", &third_token);
        QVERIFY(third);
        Planet& seller_planet = home(*me);
        Planet& buyer_planet = home(*buyer);
        const int id = int(json::integer(place(token, seller_planet, "ore", 12000, "silicon", 6000).body, "id"));

        // Read after the offer was placed and before it is accepted, so the difference is the
        // price alone.
        const Resources buyer_before = stock(buyer_planet);
        const Answer taken = accept(buyer_token, id, buyer_planet);
        QCOMPARE(taken.status, 200);
        const double arrive = QDateTime::fromString(json::str(taken.body, "arriveAt"), Qt::ISODate).toMSecsSinceEpoch() / 1000.0;
        // QCOMPARE compares doubles with a relative tolerance; at about 1.8 billion seconds that
        // is roughly two thousandths of a second.
        QCOMPARE(arrive, server->now() + MarketRules::DELIVERY_SECONDS);
        // The price leaves at once; the goods are still under way.
        QVERIFY2(same(stock(buyer_planet), buyer_before - Resources{0, 6000, 0}), text_of(stock(buyer_planet)));
        QVERIFY(has_report(*me, "system", QStringLiteral("Dein Angebot wurde angenommen")));

        // Gone for everybody.
        QVERIFY(!offer_in(market(token), id));
        QVERIFY(!offer_in(market(third_token), id));
        const Answer late = accept(third_token, id, home(*third));
        QCOMPARE(late.status, 404);
        QCOMPARE(json::str(late.body, "message"), QStringLiteral("Dieses Angebot gibt es nicht mehr."));
        QCOMPARE(cancel(token, id).status, 404);

        // What either planet would hold by then without the trade.
        const Millis lands = Millis(std::llround(arrive * 1000));
        // Both forecasts are made after the trade, so the seller's 12,000 ore and the buyer's
        // 6,000 silicon are already missing from them. Only the goods under way remain to be
        // added.
        const Resources seller_then = world().stock_at(seller_planet, lands);
        const Resources buyer_then = world().stock_at(buyer_planet, lands);
        // Stops one second short, when no delivery report may exist yet; the single second after
        // that has to bring both freighters in.
        server->advance_clock(MarketRules::DELIVERY_SECONDS - 1);
        QVERIFY(same(stock(seller_planet), world().stock_at(seller_planet, world().now())));
        QVERIFY(!has_report(*buyer, "fleet", QStringLiteral("Handelsware")));
        server->advance_clock(1);
        QCOMPARE(world().now(), lands);
        QVERIFY2(same(stock(buyer_planet), buyer_then + Resources{12000, 0, 0}), text_of(stock(buyer_planet)));
        QVERIFY2(same(stock(seller_planet), seller_then + Resources{0, 6000, 0}), text_of(stock(seller_planet)));
        QVERIFY(has_report(*buyer, "fleet", QStringLiteral("Handelsware auf Heimatwelt")));
        QVERIFY(has_report(*me, "fleet", QStringLiteral("Handelsware auf Heimatwelt")));
        // Delivered once.
        server->advance_clock(3600);
        QVERIFY(world().market_of(World::MAIN_UNIVERSE).deliveries.empty());
    }

    void accepting_needs_the_price_on_the_planet()
    {
        const int id = int(json::integer(place(token, home(*me), "ore", 12000, "silicon", 6000).body, "id"));
        // One silicon short of the price of 6,000. The refused attempt must leave the offer open
        // for others.
        set_stock(home(*buyer), {0, 5999, 0});
        const Answer a = accept(buyer_token, id, home(*buyer));
        QCOMPARE(a.status, 409);
        QCOMPARE(json::str(a.body, "message"), QStringLiteral("Auf Heimatwelt liegt nicht genug Silizium."));
        QVERIFY(offer_in(market(buyer_token), id));
        // Only from a planet of one's own.
        QCOMPARE(accept(buyer_token, id, home(*me)).status, 404);
        QVERIFY(offer_in(market(buyer_token), id));
    }

    void a_faster_universe_delivers_sooner()
    {
        // The first value is the universe's speed, the 4 that divides the delivery time below; the
        // last is the starting time in milliseconds.
        World fast(World::Config{4.0, 7, Millis(START * 1000)});
        Player& seller = fast.add_player(0, World::MAIN_UNIVERSE, QStringLiteral("Eilig"));
        Planet& from = fast.add_planet(seller, QStringLiteral("Start"));
        Player& taker = fast.add_player(0, World::MAIN_UNIVERSE, QStringLiteral("Nehmer"));
        Planet& to = fast.add_planet(taker, QStringLiteral("Ziel"));
        int id = 0;
        // No stock is set in this world, so the offer keeps to the minimum of 500 a side, which
        // the new planets must hold by themselves. Both calls return something false on success
        // and hand their result back through the last argument.
        QVERIFY(!fast.place_offer(seller, from, QStringLiteral("ore"), 500, QStringLiteral("silicon"), 500, &id));
        Millis arrives = 0;
        QVERIFY(!fast.accept_offer(taker, to, id, &arrives));
        // The factor 1000 turns seconds into milliseconds before the division by the speed: a
        // delivery of 3,600 seconds would take 900 here.
        QCOMPARE(arrives, fast.now() + Millis(MarketRules::DELIVERY_SECONDS * 1000 / 4));
    }

    void an_offer_nobody_takes_lapses_and_comes_home()
    {
        Planet& planet = home(*me);
        const int id = int(json::integer(place(token, planet, "helium", 2000, "ore", 8000).body, "id"));
        const MarketOffer* offer = world().market_offer(id);
        QVERIFY(offer);
        // Copied now, because the offer is removed once it lapses and the pointer must not be used
        // after that.
        const Millis lapses = offer->expires;
        // Converting to Millis first keeps the whole product in that type. In a 32-bit int, 25
        // days would already overflow: 2,160,000,000 milliseconds against a limit of
        // 2,147,483,647.
        QCOMPARE(lapses, world().now() + Millis(MarketRules::OFFER_DAYS) * 24 * 3600 * 1000);
        // The 2,000 helium held back by the offer are not in this forecast, so their return shows
        // as exactly that much on top.
        const Resources then = world().stock_at(planet, lapses);
        // advance_clock() takes seconds, hence the division. It lands on the moment of expiry
        // itself, and the offer has to be gone by then, not just afterwards.
        server->advance_clock(double(lapses - world().now()) / 1000.0);
        QVERIFY(!world().market_offer(id));
        QVERIFY(!offer_in(market(token), id));
        QVERIFY2(same(stock(planet), then + Resources{0, 0, 2000}), text_of(stock(planet)));
        QVERIFY(has_report(*me, "system", QStringLiteral("Angebot abgelaufen")));
    }
};

// Provides the application object whose event loop the network calls and the signal spies depend
// on.
QTEST_MAIN(MarketServerTest)
#include "market_server_test.moc"
