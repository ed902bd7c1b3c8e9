/*
 * Runs a scripted session of two players against an in-process world and collects the JSON answers
 * as seeds for mutation. Requests go straight to the route handler, and each kept answer is filed
 * under its method and path shape, so requests that differ only in ids or query share one list in
 * the order they were made. Events the world emits meanwhile land in a separate list. Lookup uses
 * the same shapes and falls back to planet states, so a caller must allow for an answer of another
 * kind, or for an empty list.
 */
#include "recorded_answers.h"

#include "accounts.h"
#include "http/api_routes.h"
#include "time_text.h"
#include "world/world.h"

#include <QRegularExpression>

#include <memory>

namespace Fuzz {

QString RecordedAnswers::key(const QString& method, const QString& path)
{
    QString p = path.section(QLatin1Char('?'), 0, 0);
    if (p.startsWith(QLatin1String("/api/")))
        p = p.mid(5);
    // Only a segment made up wholly of digits counts, with an optional minus. The lookahead leaves
    // the closing slash in place, so it can open the next match: "moves/3/7" becomes "moves/#/#",
    // while "slot2" stays as it is.
    static const QRegularExpression number(QStringLiteral("(^|/)-?\\d+(?=/|$)"));
    p.replace(number, QStringLiteral("\\1#"));
    return method + QLatin1Char(' ') + p;
}

const std::vector<Json>& RecordedAnswers::planet_states() const { return for_key(QStringLiteral("GET planets/#")); }

const std::vector<Json>& RecordedAnswers::for_key(const QString& k) const
{
    // Static because the result is a reference, which must outlive this call.
    static const std::vector<Json> none;
    auto it = answers.find(k);
    if (it != answers.end() && !it->second.empty())
        return it->second;
    // A key with an empty list is treated like one that was never recorded. This lookup does not
    // insert, so the map stays unchanged.
    it = answers.find(QStringLiteral("GET planets/#"));
    return it == answers.end() ? none : it->second;
}

namespace {

using namespace standin;

class Recorder {
public:
    Recorder() : _accounts(1000)
    {
        World::Config config;
        // In milliseconds: 1,800,000,000 seconds after the epoch, the same moment the screen
        // comparison uses as its present.
        config.start = 1'800'000'000'000;
        _world = std::make_unique<World>(config);
        // The sink keeps `this`, so a Recorder has to stay where it was built. `out` is declared
        // before `_world` and is therefore destroyed after it.
        _world->set_event_sink([this](int, const Json& message) { out.live.push_back(message); });
        _routes = std::make_unique<ApiRoutes>(*_world, _accounts);
    }

    RecordedAnswers out;

    // Registers, joins the running universe and gives the token.
    QString governor(const QString& email, const QString& name, int* home)
    {
        int account = 0;
        _accounts.register_account(email, QStringLiteral("sternenstaub"), &account);
        _world->join(account, World::MAIN_UNIVERSE, name, home);
        return _accounts.issue_token(account);
    }

    Json call(const QString& token, const char* method, const QString& path, const Json& body = Json::object(),
              bool keep = true)
    {
        ApiRequest request;
        request.method = QString::fromLatin1(method);
        request.path = path.section(QLatin1Char('?'), 0, 0);
        request.query = QUrlQuery(path.section(QLatin1Char('?'), 1));
        request.body = request.method == QLatin1String("POST") ? json::dump(body) : QByteArray();
        request.token = token;
        const ApiReply reply = _routes->handle(request);
        // Every answer carries the server's time first, as the server sends it.
        Json answer = Json::object();
        // Set before the body is copied, so a `serverTime` in the body itself would win. A body
        // that is not an object leaves an answer holding the time alone.
        answer["serverTime"] = TimeText::iso_std(_world->now());
        if (reply.body.is_object())
            for (auto it = reply.body.begin(); it != reply.body.end(); ++it)
                answer[it.key()] = it.value();
        // Other refusals are kept, but without their status: the stored record is the body and the
        // time. The full path is passed, since `key` drops the query itself.
        if (keep && reply.status != 404 && reply.status != 405)
            out.answers[RecordedAnswers::key(request.method, path)].push_back(answer);
        return answer;
    }

    void advance(double seconds) { _world->advance_to(_world->now() + Millis(seconds * 1000)); }
    World& world() { return *_world; }

private:
    Accounts _accounts;
    std::unique_ptr<World> _world;
    std::unique_ptr<ApiRoutes> _routes;
};

} // namespace

RecordedAnswers record_answers()
{
    Recorder r;
    int home = 0, rival_home = 0;
    const QString me = r.governor(QStringLiteral("fuzz@quelvarn.test"), QStringLiteral("Fuzzerin"), &home);
    const QString rival = r.governor(QStringLiteral("rivale@quelvarn.test"), QStringLiteral("Rivale"), &rival_home);
    r.out.home_planet = home;
    const QString planet = QStringLiteral("planets/%1").arg(home);

    // Both faces of the alliance screen, and a world with some history.
    r.call(me, "GET", QStringLiteral("alliance"));
    const Json founded =
        r.call(me, "POST", QStringLiteral("alliances"), {{"tag", "FZZ"}, {"name", "Fuzz-Bund"}, {"description", "Wir testen."}});
    r.call(rival, "POST", QStringLiteral("alliances"), {{"tag", "RIV"}, {"name", "Rivalen"}});
    if (standin::Planet* target = r.world().planet(home)) {
        r.world().schedule_incoming(*target, QStringLiteral("attack"), QStringLiteral("Piraten"), 6, 30);
        r.world().schedule_incoming(*target, QStringLiteral("espionage"), QStringLiteral("Piraten"), 2, 20);
        r.world().schedule_incoming(*target, QStringLiteral("attack"), QStringLiteral("Piraten"), 4, 4000);
    }
    if (standin::Player* p = r.world().player_of(1, standin::World::MAIN_UNIVERSE))
        r.world().add_decision(*p, 3600);
    r.call(rival, "POST", QStringLiteral("messages/send"),
           {{"to", "Fuzzerin"}, {"title", "Hallo"}, {"body", "Grüße vom Nachbarn"}});
    r.call(me, "POST", QStringLiteral("planets/%1/buildings/oreMine/upgrade").arg(home));
    r.call(me, "GET", planet);
    r.advance(60);

    // The second state under the same key, 60 seconds after the first. Code that takes the front
    // entry gets the earlier one.
    const Json state = r.call(me, "GET", planet);
    const Json& at = json::obj(state, "planet");
    const int64_t sector = json::integer(at, "sector", 1), system = json::integer(at, "system", 1);
    // Paths that differ only in their query add to one list: both galaxy requests go under "GET
    // galaxy", the home system first and its neighbour second.
    for (const QString& path : {
             QStringLiteral("me"), QStringLiteral("universes"), QStringLiteral("seasons"), QStringLiteral("alliance"),
             QStringLiteral("ranking"), QStringLiteral("profile"), QStringLiteral("halloffame"),
             QStringLiteral("chronicle"), QStringLiteral("chronicle?before=999999"), QStringLiteral("messages"),
             QStringLiteral("events"), QStringLiteral("bounties"), QStringLiteral("tutorial"),
             QStringLiteral("market"), QStringLiteral("points?universe=1"),
             QStringLiteral("techtree?planetId=%1").arg(home),
             QStringLiteral("galaxy?sector=%1&system=%2").arg(sector).arg(system),
             QStringLiteral("galaxy?sector=%1&system=%2").arg(sector).arg(system + 1),
         })
        r.call(me, "GET", path);
    r.call(me, "POST", QStringLiteral("fleets/preview"),
           {{"planetId", home},
            {"ships", {{"smallCargo", 1}}},
            {"mission", "transport"},
            {"target", {{"sector", sector}, {"system", system}, {"position", 15}}}});
    // A refusal, in the server's own words.
    r.call(me, "POST", QStringLiteral("alliances"), {{"tag", "X"}, {"name", ""}});
    (void)founded;
    // `out` is a member, not a local, so without the move every record would be copied.
    return std::move(r.out);
}

} // namespace Fuzz
