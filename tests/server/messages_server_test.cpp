// The stand-in server's mailbox: the list and its filters and counts, reading
// and deleting, mail to a governor and to the own alliance, the notices the
// world writes (battles, armadas, decisions, season ends) with their one live
// push each, who may reach which mailbox, and the demo's mailbox.

#include "demo_seed.h"
#include "http/game_server.h"
#include "time_text.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

using namespace standin;

namespace {

// One reply as the checks see it. Without an HTTP response, for instance when the wait in call()
// runs out, status stays 0, so a comparison with any expected code fails instead of passing by
// accident.
struct Answer {
    int status = 0;
    Json body;
};

// Holds ids, not pointers, so a copy stays usable while the world changes; planet and player are
// looked up afresh each time. A player of 0 means the account has no governor in a universe.
struct Governor {
    QString token;
    int account = 0;
    int player = 0;
    int home = 0;
};

// Seconds, the unit of the server's clock. The world counts in milliseconds, so a time compared
// with its stamps has to be multiplied by 1000 first.
constexpr double START = 1'800'000'000.0;

// Keeps the order and any repeats of the reply, so comparing the result with a list checks
// sequence and number of messages as well as their kinds.
QStringList kinds_of(const Json& list)
{
    QStringList out;
    for (const Json& m : json::arr(list, "messages"))
        out << json::str(m, "kind");
    return out;
}

// The result refers into `list`, which must outlive it; a temporary reply passed in lives until
// the end of that statement, long enough for one QCOMPARE. An absent category gives an empty
// object instead of failing here.
const Json& category(const Json& list, const char* kind)
{
    for (const Json& c : json::arr(list, "categories"))
        if (json::str(c, "kind") == QLatin1String(kind))
            return c;
    return json::empty_object();
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so every
// row starts with a fresh server and two new governors. Tests set the world up directly through
// world() and then check it through HTTP, which covers both the stored messages and what a client
// is told.
class MessagesServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    // Declared after the server, so it is also destroyed before it if cleanup() did not run.
    std::unique_ptr<QNetworkAccessManager> net;
    // Read by the server through the lambda in init(). The tests of this class leave it at START
    // and move time with advance_clock() instead.
    double clock = START;
    Governor me, other;

    World& world() { return server->world(); }
    // Dereferences without a check, so `g` must have joined a universe; an account made with
    // universe 0 must not be passed.
    Player& player(const Governor& g) { return *world().player(g.player); }

    // Sends one request and blocks until its reply is there. The body goes out as the bytes given,
    // which lets the tests send malformed JSON and wrong types that post() could not express.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& token)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // An empty token leaves the header out altogether, which is how the 401 rows make a
        // request without a login.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // wait() runs the event loop, which the reply needs to make progress. If the reply had
        // finished before the spy was attached, the signal would not come again and the wait would
        // last its full 30 seconds.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        // The caller owns the reply. Its status and body have been copied into the answer by now,
        // and the deletion itself is left to the event loop.
        reply->deleteLater();
        return a;
    }
    Answer get(const QString& path, const QString& token) { return call("GET", path, {}, token); }
    Answer post(const QString& path, const Json& body, const QString& token)
    {
        return call("POST", path, json::dump(body), token);
    }
    // An empty filter leaves the `kind` parameter out instead of sending it blank. Other text is
    // put into the address as it is, so a test can also ask for a filter that does not exist.
    Answer list(const Governor& g, const QString& filter = {})
    {
        return get(filter.isEmpty() ? QStringLiteral("/api/messages") : QStringLiteral("/api/messages?kind=") + filter, g.token);
    }
    Answer send(const Governor& g, const Json& body) { return post(QStringLiteral("/api/messages/send"), body, g.token); }
    // Reads the count from the planet state, a different reply from that of the mailbox, so the
    // tests can hold the two against each other. The -1 keeps a missing field from passing as zero
    // unread.
    int unread_in_state(const Governor& g)
    {
        const Json state = get(QStringLiteral("/api/planets/%1").arg(g.home), g.token).body;
        return int(json::integer(json::obj(state, "player"), "unread", -1));
    }

    // Registers over HTTP to get a real token, then joins the universe directly in the world.
    // Passing universe 0 stops after the registration and yields an account without a governor.
    Governor governor(const QString& email, const char* name, int universe = World::MAIN_UNIVERSE)
    {
        Governor g;
        const Answer reg = post(QStringLiteral("/api/auth/register"),
                                Json{{"email", email.toStdString()}, {"password", "geheim123"}}, {});
        g.token = json::str(reg.body, "token");
        g.account = server->accounts().account_for_token(g.token);
        // join() hands back an error, so `!` means success, and it fills in the home planet from
        // which the player id is read next. After a failed join the player stays 0, which init()
        // checks for its two governors.
        if (universe != 0 && !world().join(g.account, universe, QString::fromUtf8(name), &g.home))
            g.player = world().planet(g.home)->player_id;
        return g;
    }

    // One message of every kind for `g`, a second apart, oldest first; mail
    // comes from `other`.
    void fill_mailbox(const Governor& g)
    {
        // The order and the one-second steps are relied on by the tests: reports[0] is the combat
        // message and reports[1] the espionage one. The five notices fall on START to START + 4,
        // the governor's mail on START + 5 and the alliance mail on START + 6.
        for (const char* kind : {"combat", "espionage", "fleet", "expedition", "system"}) {
            world().notify(g.player, QString::fromLatin1(kind), QStringLiteral("Bericht %1").arg(QLatin1String(kind)), {},
                           Json::object());
            server->advance_clock(1);
        }
        // A failing QCOMPARE returns from this helper alone; the calling test still runs on, with
        // a mailbox that is not completely filled, and is reported as failed.
        QCOMPARE(send(other, Json{{"to", s(player(g).name)}, {"title", "Hallo"}, {"body", "Wie geht's?"}}).status, 200);
        server->advance_clock(1);
        // Alliance mail needs sender and recipient in the same alliance. Sharing a number is
        // enough for that here, and it is taken back after the mail so that the rest of the test
        // runs without an alliance.
        player(g).alliance_id = player(other).alliance_id = 7;
        QCOMPARE(send(other, Json{{"toAlliance", true}, {"title", "Treffen"}, {"body", "Heute Abend."}}).status, 200);
        player(g).alliance_id = player(other).alliance_id = 0;
    }
    static std::string s(const QString& text) { return text.toStdString(); }

private slots:
    void init()
    {
        // The clock has to be set before the server is built, since the server may read it through
        // the lambda from then on. The lambda captures `this`, so the server must not outlive the
        // test object.
        clock = START;
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [this] { return clock; };
        server = std::make_unique<GameServer>(config);
        // Port 0 lets the system choose a free port, so test programs can run side by side. call()
        // asks the server for the number it got.
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
        me = governor(QStringLiteral("post@example.org"), "Postmeisterin");
        other = governor(QStringLiteral("nachbar@example.org"), "Nachbar");
        // governor() reports a failed join by leaving the player at 0. Stopping here makes Qt Test
        // skip the test function, which would otherwise dereference players that do not exist.
        QVERIFY(me.player && other.player);
    }
    void cleanup()
    {
        // The client goes first, so that its open connections are closed while the server they
        // lead to still exists.
        net.reset();
        server.reset();
    }

    // ------------------------------------------------------------ the list

    void list_filters_by_category_newest_first_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("kinds"); // newest first
        // The four kinds that the "reports" filter gathers. They stand in the reverse of the order
        // in which fill_mailbox() writes them, because the list is newest first.
        const QStringList reports{"expedition", "fleet", "espionage", "combat"};
        QTest::newRow("all") << "" << (QStringList{"alliance", "player", "system"} + reports);
        QTest::newRow("reports") << "reports" << reports;
        QTest::newRow("player") << "player" << QStringList{"player"};
        QTest::newRow("alliance") << "alliance" << QStringList{"alliance"};
        QTest::newRow("system") << "system" << QStringList{"system"};
        // A single kind works as a filter too, although espionage has no category of its own in
        // the counts.
        QTest::newRow("one kind") << "espionage" << QStringList{"espionage"};
    }
    void list_filters_by_category_newest_first()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, kinds);
        fill_mailbox(me);
        // `reports` is stored oldest first, the opposite of the reply, so index 1 is the second
        // message written. mark_read() returns an error or nothing; with one of seven messages
        // read, six remain unread.
        QVERIFY(world().mark_read(player(me), {player(me).reports[1].id}) == std::nullopt); // the espionage report

        const Answer a = list(me, filter);
        QCOMPARE(a.status, 200);
        QCOMPARE(kinds_of(a.body), kinds);
        // Every filter reports the counts of all of them, over the whole mailbox.
        QCOMPARE(json::integer(a.body, "unread"), int64_t(6));
        // Each pair is total and unread, and the empty name stands for the whole mailbox. The four
        // reports have three unread because the espionage one was read. The keys are compared by
        // address, not by text: fine for walking through the map, but not for looking a name up.
        const std::map<const char*, std::pair<int, int>> counts{
            {"", {7, 6}}, {"reports", {4, 3}}, {"player", {1, 1}}, {"alliance", {1, 1}}, {"system", {1, 1}}};
        // Exactly these five categories are expected, so a new category must be added to the map
        // above as well as to this number.
        QCOMPARE(json::arr(a.body, "categories").size(), size_t(5));
        for (const auto& [kind, count] : counts) {
            QCOMPARE(json::integer(category(a.body, kind), "count"), int64_t(count.first));
            QCOMPARE(json::integer(category(a.body, kind), "unread"), int64_t(count.second));
        }
    }

    void list_records_carry_sender_time_and_data()
    {
        fill_mailbox(me);
        Json messages = json::arr(list(me).body, "messages");
        QCOMPARE(messages.size(), size_t(7));
        // Index 0 is the alliance mail, the last one written, so the governor's mail comes second.
        Json& mail = messages[1];
        QCOMPARE(json::str(mail, "kind"), QStringLiteral("player"));
        QCOMPARE(json::str(mail, "from"), QStringLiteral("Nachbar"));
        QCOMPARE(json::str(mail, "title"), QStringLiteral("Hallo"));
        QCOMPARE(json::str(mail, "body"), QStringLiteral("Wie geht's?"));
        // Mail between governors has no data attached and gives null, while a notice from the
        // world keeps its object even when that is empty, as the check on the oldest message
        // shows.
        QVERIFY(mail["data"].is_null());
        // The default is the opposite of what is expected, so a record without the field fails the
        // check.
        QCOMPARE(json::boolean(mail, "read", true), false);
        // Five notices were written before this mail, with the clock moved on by one second after
        // each, hence START + 5, turned into milliseconds.
        QCOMPARE(json::str(mail, "createdAt"), TimeText::iso(Millis((START + 5) * 1000)));
        Json& oldest = messages.back();
        // The oldest message is the combat notice. The world wrote it, so there is no sender and
        // `from` is null rather than an empty text.
        QVERIFY(oldest["from"].is_null());
        QVERIFY(oldest["data"].is_object());
        QVERIFY(json::integer(oldest, "id") > 0);
    }

    void unknown_filter_is_refused()
    {
        // The message is compared in full, which also proves that the refusal does not repeat the
        // text that was sent as the filter.
        const Answer a = list(me, QStringLiteral("<b>alle</b>"));
        QCOMPARE(a.status, 400);
        QCOMPARE(json::str(a.body, "message"), QStringLiteral("Diesen Nachrichtenfilter gibt es nicht."));
    }

    // ------------------------------------------------------------ reading and deleting

    void reading_one_then_all_lowers_the_unread_count_of_the_state()
    {
        fill_mailbox(me);
        QCOMPARE(unread_in_state(me), 7);
        // The first stored report is the oldest one, so in the reply, which is newest first, it
        // has to turn up as the last entry.
        const int64_t first = player(me).reports[0].id;
        Answer a = post(QStringLiteral("/api/messages/read"), Json{{"ids", Json::array({first})}}, me.token);
        QCOMPARE(a.status, 200);
        QCOMPARE(json::integer(a.body, "unread"), int64_t(6));
        QCOMPARE(unread_in_state(me), 6);
        QVERIFY(json::boolean(json::arr(list(me).body, "messages").back(), "read"));
        // Opening it again changes nothing.
        QCOMPARE(post(QStringLiteral("/api/messages/read"), Json{{"ids", Json::array({first})}}, me.token).status, 200);
        QCOMPARE(unread_in_state(me), 6);

        a = post(QStringLiteral("/api/messages/read"), Json{{"all", true}}, me.token);
        QCOMPARE(a.status, 200);
        QCOMPARE(json::integer(a.body, "unread"), int64_t(0));
        QCOMPARE(unread_in_state(me), 0);
        // Kept in a named variable because the loop refers into the reply. Before C++23 a
        // temporary inside the range expression would be gone before the first pass.
        const Json listed = list(me).body;
        for (const Json& m : json::arr(listed, "messages"))
            QVERIFY(json::boolean(m, "read"));
    }

    void bad_read_requests_mark_nothing_data()
    {
        // Two groups of rows: a request of the wrong shape gives 400, while a well-formed one that
        // names an id outside the own mailbox gives 404.
        QTest::addColumn<QByteArray>("body"); // "$own", "$theirs" stand for message ids
        QTest::addColumn<int>("status");
        QTest::newRow("neither ids nor all") << QByteArray("{}") << 400;
        QTest::newRow("all false") << QByteArray(R"({"all":false})") << 400;
        QTest::newRow("all as text") << QByteArray(R"({"all":"ja"})") << 400;
        QTest::newRow("ids not a list") << QByteArray(R"({"ids":"$own"})") << 400;
        QTest::newRow("id as text") << QByteArray(R"({"ids":["$own"]})") << 400;
        QTest::newRow("id a fraction") << QByteArray(R"({"ids":[1.5]})") << 400;
        QTest::newRow("another governor's message") << QByteArray(R"({"ids":[$theirs]})") << 404;
        // The request is refused as a whole. The own message in it must stay unread too, so the
        // ids have to be checked before the first one is marked.
        QTest::newRow("own and another's") << QByteArray(R"({"ids":[$own,$theirs]})") << 404;
        // The number has to stay above the ids that the server hands out during this test, or the
        // row would hit a real message.
        QTest::newRow("unknown id") << QByteArray(R"({"ids":[99999]})") << 404;
    }
    void bad_read_requests_mark_nothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        world().notify(me.player, QStringLiteral("system"), QStringLiteral("Meins"), {}, Json::object());
        world().notify(other.player, QStringLiteral("system"), QStringLiteral("Seins"), {}, Json::object());
        // The ids exist only once the notices are written, so the placeholders are filled in here.
        // Each mailbox holds exactly one message, which makes index 0 the right one; rows without
        // a placeholder pass through unchanged.
        body.replace("$own", QByteArray::number(player(me).reports[0].id));
        body.replace("$theirs", QByteArray::number(player(other).reports[0].id));

        const Answer a = call("POST", QStringLiteral("/api/messages/read"), body, me.token);
        QCOMPARE(a.status, status);
        QVERIFY(!json::str(a.body, "message").isEmpty());
        // Both mailboxes are counted, since a wrong request could mark the message of the caller
        // as well as that of the neighbour.
        QCOMPARE(unread_in_state(me), 1);
        QCOMPARE(unread_in_state(other), 1);
    }

    void delete_removes_only_own_messages()
    {
        world().notify(me.player, QStringLiteral("system"), QStringLiteral("Meins"), {}, Json::object());
        world().notify(other.player, QStringLiteral("system"), QStringLiteral("Seins"), {}, Json::object());
        const int theirs = player(other).reports[0].id;
        const int mine = player(me).reports[0].id;

        // Another governor's message gets the same 404 and the same text as one that does not
        // exist, so the reply does not tell whether the id is in use elsewhere.
        Answer a = call("DELETE", QStringLiteral("/api/messages/%1").arg(theirs), {}, me.token);
        QCOMPARE(a.status, 404);
        QCOMPARE(json::str(a.body, "message"), QStringLiteral("Diese Nachricht gibt es nicht."));
        QCOMPARE(kinds_of(list(other).body), QStringList{"system"});

        a = call("DELETE", QStringLiteral("/api/messages/%1").arg(mine), {}, me.token);
        QCOMPARE(a.status, 200);
        // The reply to a deletion carries the new unread count. Zero is the expected value, so the
        // default is -1 to catch a reply without the field.
        QCOMPARE(json::integer(a.body, "unread", -1), int64_t(0));
        QVERIFY(kinds_of(list(me).body).isEmpty());
        // Deleting twice is not silently accepted: once the message is gone, its id is treated
        // like an unknown one.
        QCOMPARE(call("DELETE", QStringLiteral("/api/messages/%1").arg(mine), {}, me.token).status, 404);
    }

    // ------------------------------------------------------------ sending

    void mail_to_a_governor_by_name_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // part of the refusal
        // Exactly the longest title and text that are accepted. The "too long" rows add a single
        // character to each, giving 81 and 2001, so the limits are tested from both sides.
        const QByteArray title80(80, 'T');
        const QByteArray body2000(2000, 'x');
        // In a raw string the \r\n stays as written and reaches the server as a JSON escape, which
        // its parser turns into a real line break. Spaces around name, title and text are expected
        // to be dropped.
        QTest::newRow("name in other case, trimmed")
            << QByteArray(R"({"to":"  nachbar ","title":"  Gruß  ","body":"  Hallo!\r\nBis bald.  "})") << 200 << "";
        QTest::newRow("longest title and text")
            << QByteArray(R"({"to":"Nachbar","title":")" + title80 + R"(","body":")" + body2000 + R"("})") << 200 << "";
        QTest::newRow("no subject") << QByteArray(R"({"to":"Nachbar","body":"Hallo"})") << 200 << "";
        QTest::newRow("unknown name") << QByteArray(R"({"to":"Niemand","title":"x","body":"Hallo"})") << 404
                                      << "gibt es in diesem Universum nicht";
        QTest::newRow("governor of another universe") << QByteArray(R"({"to":"Fernab","title":"x","body":"Hallo"})") << 404
                                                      << "gibt es in diesem Universum nicht";
        QTest::newRow("no recipient") << QByteArray(R"({"to":"  ","title":"x","body":"Hallo"})") << 400 << "Empfänger";
        QTest::newRow("recipient missing") << QByteArray(R"({"title":"x","body":"Hallo"})") << 400 << "Empfänger";
        // Written in lower case on purpose: the own name must be recognised with the same
        // disregard for case as any other recipient.
        QTest::newRow("to oneself") << QByteArray(R"({"to":"postmeisterin","title":"x","body":"Hallo"})") << 409 << "selbst";
        // The text consists of a space, a line break and another space. It counts as empty because
        // the check has to look at the trimmed text.
        QTest::newRow("empty text") << QByteArray(R"({"to":"Nachbar","title":"x","body":" \n "})") << 400 << "Text";
        QTest::newRow("text missing") << QByteArray(R"({"to":"Nachbar","title":"x"})") << 400 << "Text";
        QTest::newRow("title too long") << QByteArray(R"({"to":"Nachbar","title":")" + title80 + R"(T","body":"Hallo"})")
                                        << 400 << "höchstens 80 Zeichen";
        QTest::newRow("text too long") << QByteArray(R"({"to":"Nachbar","title":"x","body":")" + body2000 + R"(x"})") << 400
                                       << "höchstens 2.000 Zeichen";
        // A line break is refused in the title, although the first row shows that the text may
        // contain one.
        QTest::newRow("line break in the title") << QByteArray(R"({"to":"Nachbar","title":"a\nb","body":"Hallo"})") << 400
                                                 << "unerlaubte Zeichen";
        QTest::newRow("recipient not a text") << QByteArray(R"({"to":3,"title":"x","body":"Hallo"})") << 400 << "„to“";
        QTest::newRow("not an object") << QByteArray("[1]") << 400 << "JSON-Objekt";
    }
    void mail_to_a_governor_by_name()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Created for every row, so that the name "Fernab" does exist, but in another universe.
        // The refusal then proves that names are looked up within the sender's universe.
        const Governor far = governor(QStringLiteral("fern@example.org"), "Fernab", World::TEST_UNIVERSE);
        // Attached after the governors are set up, so that the pushes counted below come from this
        // one mail.
        QSignalSpy pushed(server.get(), &GameServer::pushed);

        const Answer a = call("POST", QStringLiteral("/api/messages/send"), body, me.token);
        QCOMPARE(a.status, status);
        QVERIFY(player(me).reports.empty()); // no copy for the sender
        QVERIFY(player(far).reports.empty());
        if (status != 200) {
            QVERIFY2(json::str(a.body, "message").contains(message), qPrintable(json::str(a.body, "message")));
            QVERIFY(player(other).reports.empty());
            QCOMPARE(pushed.size(), 0);
            return;
        }
        // The expected values are worked out from the request itself, so each accepted row is
        // checked by the same code without columns of its own.
        const Json sent = json::parse(body);
        const Json messages = json::arr(list(other).body, "messages");
        QCOMPARE(messages.size(), size_t(1));
        const Json& m = messages[0];
        QCOMPARE(json::str(m, "kind"), QStringLiteral("player"));
        QCOMPARE(json::str(m, "from"), QStringLiteral("Postmeisterin"));
        const QString title = json::str(sent, "title").trimmed();
        // A missing title reads as an empty text here, and so does one of spaces after trimming.
        // For both the server has to put in its own subject.
        QCOMPARE(json::str(m, "title"), title.isEmpty() ? QStringLiteral("Ohne Betreff") : title);
        // The stored text has plain line feeds and no space at its ends: "  Hallo!\\r\\nBis bald.
        // " becomes "Hallo!\\nBis bald.", while the line break inside is kept.
        QCOMPARE(json::str(m, "body"), json::str(sent, "body").replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
        QCOMPARE(unread_in_state(other), 1);
        QCOMPARE(pushed.size(), 1);
        // The signal carries the account id first and the message as JSON second. It must name the
        // account, not the player id, which is a different number space.
        QCOMPARE(pushed[0].at(0).toInt(), other.account);
        const Json live = pushed[0].at(1).value<Json>();
        QCOMPARE(json::str(live, "type"), QStringLiteral("message"));
        QCOMPARE(json::str(live, "kind"), QStringLiteral("player"));
        QCOMPARE(json::str(live, "title"), json::str(m, "title"));
    }

    void alliance_mail_goes_to_the_other_members_only()
    {
        Governor third = governor(QStringLiteral("dritte@example.org"), "Dritte");
        const Governor outsider = governor(QStringLiteral("fremd@example.org"), "Fremde");
        // "Fremde" is a real governor outside the alliance, so mail that followed `to` would show
        // up in her mailbox at the end.
        const Json mail{{"toAlliance", true}, {"to", "Fremde"}, {"title", "Rundmail"}, {"body", "Alle zur Verteidigung!"}};

        Answer a = send(me, mail);
        QCOMPARE(a.status, 409);
        QCOMPARE(json::str(a.body, "message"), QStringLiteral("Du bist in keiner Allianz."));
        // Being in an alliance is not enough: with no other member there is nobody to write to,
        // and the mail is refused rather than sent to no one.
        player(me).alliance_id = 3;
        a = send(me, mail);
        QCOMPARE(a.status, 409); // alone in it
        QVERIFY(!json::str(a.body, "message").isEmpty());

        player(other).alliance_id = player(third).alliance_id = 3;
        player(outsider).alliance_id = 4;
        a = send(me, mail);
        QCOMPARE(a.status, 200);
        // Counts the recipients, which are the two other members; the sender is not among them.
        QCOMPARE(json::integer(a.body, "sent"), int64_t(2));
        for (const Governor* g : {&other, &third}) {
            const Json messages = json::arr(list(*g).body, "messages");
            QCOMPARE(messages.size(), size_t(1));
            QCOMPARE(json::str(messages[0], "kind"), QStringLiteral("alliance"));
            QCOMPARE(json::str(messages[0], "from"), QStringLiteral("Postmeisterin"));
            QCOMPARE(json::str(messages[0], "title"), QStringLiteral("Rundmail"));
        }
        // "to" does not count once the alliance is addressed.
        QVERIFY(player(outsider).reports.empty());
        QVERIFY(player(me).reports.empty());
        QCOMPARE(json::integer(category(list(other).body, "alliance"), "unread"), int64_t(1));
    }

    void mail_is_refused_once_the_season_is_over()
    {
        // `ends` is in milliseconds, so the season closes one second from now, and moving the
        // clock by two goes past it.
        world().universe(World::MAIN_UNIVERSE)->ends = world().now() + 1000;
        server->advance_clock(2);
        const Answer a = send(me, Json{{"to", "Nachbar"}, {"title", "x"}, {"body", "Zu spät"}});
        QCOMPARE(a.status, 409);
        QVERIFY(json::str(a.body, "message").contains(QStringLiteral("Saison")));
    }

    // ------------------------------------------------------------ what the world writes

    void pirate_attack_leaves_a_combat_message_and_one_push()
    {
        Planet& home = *world().planet(me.home);
        // Replaces whatever units the new planet had, so the report can be checked for exactly six
        // launchers at the start of the battle.
        home.units = {{QStringLiteral("rocketLauncher"), 6}, {QStringLiteral("lightFighter"), 4}};
        world().schedule_incoming(home, QStringLiteral("attack"), QStringLiteral("Piratenfürst Skarn"), 40, 60);
        QSignalSpy pushed(server.get(), &GameServer::pushed);
        // One second more than the 60 until arrival, so that the attack has been fought when the
        // mailbox is read.
        server->advance_clock(61);

        const Json messages = json::arr(list(me).body, "messages");
        QCOMPARE(messages.size(), size_t(1));
        Json m = messages[0];
        QCOMPARE(json::str(m, "kind"), QStringLiteral("combat"));
        QVERIFY(m["from"].is_null());
        QVERIFY(json::str(m, "title").contains(QStringLiteral("Piratenfürst Skarn")));
        Json report = json::obj(m, "data");
        QCOMPARE(json::str(report, "attacker"), QStringLiteral("Piratenfürst Skarn"));
        QCOMPARE(json::str(report, "defender"), QStringLiteral("Postmeisterin"));
        QCOMPARE(json::str(report, "planet"), home.name);
        QCOMPARE(json::str(report, "coords"), home.coords());
        // Any of the three results is accepted. The test is about the shape of the report, so a
        // change in the balance of units should not break it here.
        QVERIFY(QStringList({"attacker", "defender", "draw"}).contains(json::str(report, "winner")));
        QVERIFY(report["armada"].is_boolean() && report["stationCreated"].is_boolean());
        QCOMPARE(json::integer(json::obj(report, "defenderStart"), "rocketLauncher"), int64_t(6));
        QCOMPARE(json::integer(json::obj(report, "attackerStart"), "heavyFighter"), int64_t(10));
        for (const char* key : {"attackerLosses", "defenderLosses", "defenseRebuilt"})
            QVERIFY2(report[key].is_object(), key);
        for (const char* key : {"loot", "bounty", "debris"})
            for (const char* resource : {"ore", "silicon", "helium"})
                QVERIFY2(report[key][resource].is_number(), key);
        Json rounds = json::arr(report, "rounds");
        // Has to come before the checks below, which reach into rounds[0].
        QVERIFY(!rounds.empty());
        for (const char* key : {"attackerDamage", "defenderDamage", "attackerShots", "defenderShots"})
            QVERIFY2(rounds[0][key].is_number(), key);
        QVERIFY(rounds[0]["attackerUnits"].is_object() && rounds[0]["defenderUnits"].is_object());
        QCOMPARE(unread_in_state(me), 1);

        // An attack may push other types of events as well, so only those of type "message" are
        // collected. The comparison with a list of one title then covers both their number and
        // their text.
        QStringList told;
        for (const QList<QVariant>& args : pushed) {
            const Json live = args.at(1).value<Json>();
            if (json::str(live, "type") == QLatin1String("message")) {
                QCOMPARE(args.at(0).toInt(), me.account);
                QCOMPARE(json::str(live, "kind"), QStringLiteral("combat"));
                told << json::str(live, "title");
            }
        }
        QCOMPARE(told, QStringList{json::str(m, "title")});
    }

    void world_notices_become_messages_with_one_push_each_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title"); // part of it
        QTest::newRow("armada announced and fought") << "armada" << "system" << "Piraten-Armada";
        QTest::newRow("decision expired") << "decision" << "expedition" << "Frist abgelaufen";
        QTest::newRow("season over") << "season" << "system" << "ist zu Ende";
    }
    void world_notices_become_messages_with_one_push_each()
    {
        QFETCH(QString, event);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        // Attached before the event is scheduled, because the armada is announced at that moment
        // and its first push would otherwise be missed.
        QSignalSpy pushed(server.get(), &GameServer::pushed);
        if (event == QLatin1String("armada"))
            QVERIFY(!world().schedule_armada(World::MAIN_UNIVERSE, 30));
        else if (event == QLatin1String("decision"))
            world().add_decision(player(me), 30);
        else
            world().universe(World::MAIN_UNIVERSE)->ends = world().now() + 30 * 1000;
        // All three events are due after 30 seconds, so 31 takes the world past each of them.
        server->advance_clock(31);

        QStringList titles, told;
        Json box = list(me, kind).body;
        for (Json& m : box["messages"]) {
            QVERIFY(m["from"].is_null());
            QVERIFY(!json::str(m, "body").isEmpty());
            titles << json::str(m, "title");
        }
        // Other governors are passed over, since the neighbour lives in the same universe and is
        // told of the armada and the end of the season too.
        for (const QList<QVariant>& args : pushed) {
            const Json live = args.at(1).value<Json>();
            if (args.at(0).toInt() == me.account && json::str(live, "type") == QLatin1String("message")) {
                QCOMPARE(json::str(live, "kind"), kind);
                told.prepend(json::str(live, "title")); // the list is newest first
            }
        }
        // Protects the call of last() below, which must not be made on an empty list. The last
        // title is the oldest, which for the armada is its announcement.
        QVERIFY(!titles.isEmpty());
        QVERIFY2(titles.last().contains(title), qPrintable(titles.join(QLatin1String(" | "))));
        // Comparing the whole lists shows that each stored message had exactly one push, with the
        // same title and in the same order.
        QCOMPARE(told, titles);
        QCOMPARE(unread_in_state(me), int(titles.size()));
        // When the deadline passes, the first option is applied. The message's data must therefore
        // carry the reward of options[0].
        if (event == QLatin1String("decision"))
            QCOMPARE(json::num(json::obj(json::obj(json::arr(list(me).body, "messages")[0], "data"), "reward"), "ore"),
                     player(me).decisions[0].options[0].reward.ore);
    }

    // ------------------------------------------------------------ access

    void only_the_own_governor_s_mailbox_is_reached_data()
    {
        QTest::addColumn<QString>("who"); // "none", "stranger", "me"
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("no token") << "none" << QByteArray("GET") << "/api/messages" << 401;
        QTest::newRow("no token, send") << "none" << QByteArray("POST") << "/api/messages/send" << 401;
        // The login is valid but there is no mailbox behind it, hence 404 and not 401.
        QTest::newRow("account without a governor") << "stranger" << QByteArray("GET") << "/api/messages" << 404;
        QTest::newRow("universe not joined") << "me" << QByteArray("GET") << "/api/messages?universeId=2" << 404;
        QTest::newRow("universe not a number") << "me" << QByteArray("GET") << "/api/messages?universeId=x" << 400;
        QTest::newRow("other account's message, delete") << "me" << QByteArray("DELETE") << "/api/messages/$theirs" << 404;
        QTest::newRow("own message in the named universe") << "me" << QByteArray("DELETE")
                                                           << "/api/messages/$own?universeId=1" << 200;
    }
    void only_the_own_governor_s_mailbox_is_reached()
    {
        QFETCH(QString, who);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        // Universe 0 makes governor() stop after the registration, so this token is real but has
        // no player.
        const Governor stranger = governor(QStringLiteral("fremd@example.org"), "", 0);
        world().notify(me.player, QStringLiteral("system"), QStringLiteral("Meins"), {}, Json::object());
        world().notify(other.player, QStringLiteral("system"), QStringLiteral("Seins"), {}, Json::object());
        path.replace(QStringLiteral("$own"), QString::number(player(me).reports[0].id));
        path.replace(QStringLiteral("$theirs"), QString::number(player(other).reports[0].id));
        // "none" ends up as an empty text, for which call() sends no Authorization header.
        const QString token = who == QLatin1String("me") ? me.token : who == QLatin1String("stranger") ? stranger.token : QString();

        // The body is a complete mail that would be accepted with a login, so the 401 can come
        // only from the missing token.
        const Answer a = call(method, path, method == "POST" ? QByteArray(R"({"to":"Nachbar","body":"x"})") : QByteArray(),
                              token);
        QCOMPARE(a.status, status);
        if (status != 200)
            QVERIFY(!json::str(a.body, "message").isEmpty());
        // The notice written above must be all there is: one more would mean that the refused mail
        // arrived, one less that the neighbour's message was deleted.
        QCOMPARE(player(other).reports.size(), size_t(1));
    }

    void the_mailbox_of_a_named_universe_is_that_governor_s()
    {
        world().join(me.account, World::TEST_UNIVERSE, QStringLiteral("Postmeisterin"));
        // The same account now has two players with separate mailboxes, and player_of() picks the
        // one that belongs to the given universe.
        Player& second = *world().player_of(me.account, World::TEST_UNIVERSE);
        world().notify(second.id, QStringLiteral("fleet"), QStringLiteral("Testflug"), {}, Json::object());
        world().notify(me.player, QStringLiteral("system"), QStringLiteral("Andromeda"), {}, Json::object());

        // Without universeId the request is answered from the governor in the main universe, even
        // though the account has a second one.
        QCOMPARE(kinds_of(get(QStringLiteral("/api/messages"), me.token).body), QStringList{"system"});
        QCOMPARE(kinds_of(get(QStringLiteral("/api/messages?universeId=2"), me.token).body), QStringList{"fleet"});
        // An id of the account's other mailbox is not in this one.
        const Answer a = post(QStringLiteral("/api/messages/read"), Json{{"ids", Json::array({second.reports[0].id})}}, me.token);
        QCOMPARE(a.status, 404);
        QVERIFY(!second.reports[0].read);
    }

    // ------------------------------------------------------------ the demo

    void demo_mailbox_holds_every_kind_some_unread()
    {
        DemoAccount demo;
        // seed() returns an error or nothing, and fills `demo` with what the test needs to find
        // the account's home planet.
        QVERIFY(!DemoSeed::seed(*server, QStringLiteral("demo@quelvarn.test"), QStringLiteral("demo-passwort"), &demo));
        const QString token = json::str(post(QStringLiteral("/api/auth/login"),
                                             Json{{"email", "demo@quelvarn.test"}, {"password", "demo-passwort"}}, {})
                                            .body,
                                        "token");
        const Json box = get(QStringLiteral("/api/messages"), token).body;
        // The pointers lead into `box`, which therefore has to stay alive and unchanged to the end
        // of the test. As the list is newest first, a later entry of the same kind replaces the
        // earlier one, and the oldest remains.
        std::map<QString, const Json*> by_kind;
        QString newer;
        for (const Json& m : json::arr(box, "messages")) {
            by_kind[json::str(m, "kind")] = &m;
            // ISO times of one format sort as text in the order of time. Equal stamps are allowed,
            // since several messages may be written at the same moment.
            if (!newer.isEmpty())
                QVERIFY(json::str(m, "createdAt") <= newer);
            newer = json::str(m, "createdAt");
        }
        for (const char* kind : {"combat", "espionage", "fleet", "expedition", "system", "player"})
            QVERIFY2(by_kind.count(QString::fromLatin1(kind)), kind);
        QVERIFY(!json::arr(json::obj(*by_kind["combat"], "data"), "rounds").empty());
        QVERIFY(json::obj(*by_kind["espionage"], "data").contains("report"));
        QVERIFY(json::num(json::obj(json::obj(*by_kind["fleet"], "data"), "cargo"), "ore") > 0);
        QVERIFY(!json::str(*by_kind["player"], "from").isEmpty());

        const int64_t unread = json::integer(box, "unread");
        // Neither everything read nor everything unread, so the demo shows both states.
        QVERIFY(unread > 0 && unread < int64_t(json::arr(box, "messages").size()));
        const Json state = get(QStringLiteral("/api/planets/%1").arg(demo.home_planet), token).body;
        QCOMPARE(json::integer(json::obj(state, "player"), "unread"), unread);
        // The system message must lie strictly in the past, so the demo's history was not all
        // written at the present moment.
        QVERIFY(json::str(*by_kind["system"], "createdAt") < TimeText::iso(world().now()));
    }
};

// Supplies main() with an event loop but no graphical interface. The .moc file has to be included
// below because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(MessagesServerTest)
#include "messages_server_test.moc"
