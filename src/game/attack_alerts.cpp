#include "game/attack_alerts.h"

#include "base/format.h"
#include "base/text_bounds.h"
#include "game/api.h"
#include "game/game.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

const QString ATTACK = QStringLiteral("attack");
// A fleet that is gone from the states is forgotten this long after its
// arrival; until then a late state or event cannot bring its notice back.
constexpr double FORGET_AFTER_SECONDS = 600.0;

// A server text fit for a notice: one line, bounded, and free of what a
// notification service might take for markup (some render a subset of HTML
// in the body).
QString plain(const QString& text, const QString& fallback)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), AttackAlerts::MAX_NAME * 2));
    for (const QChar c : text) {
        if (out.size() > AttackAlerts::MAX_NAME * 2)
            break;
        if (c == QLatin1Char('<'))
            out += QChar(0x2039);
        else if (c == QLatin1Char('>'))
            out += QChar(0x203A);
        else if (c == QLatin1Char('&'))
            out += QChar(0xFF06);
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
                 c.category() == QChar::Separator_Paragraph)
            out += QLatin1Char(' ');
        else
            out += c;
    }
    out = out.simplified();
    return out.isEmpty() ? fallback : Ui::cut_text(out, AttackAlerts::MAX_NAME);
}

} // namespace

AttackAlerts::AttackAlerts(Notifier* notifier, std::function<bool()> window_active,
                           std::function<void()> bring_forward, QObject* parent)
    : QObject(parent), _notifier(notifier), _window_active(std::move(window_active)),
      _bring_forward(std::move(bring_forward))
{
    for (const Sighting& s : _hostile_of(Game::instance().state))
        _seen.insert(s.key, s.fleet.arrives.at);
    if (_notifier)
        connect(_notifier, &Notifier::clicked, this, &AttackAlerts::_on_clicked);
    connect(&Game::instance(), &Game::changed, this, &AttackAlerts::_on_changed);
    connect(&Api::instance(), &Api::live_event, this, &AttackAlerts::_on_live);
}

AttackAlerts::Notice AttackAlerts::notice_for(const PlanetState::Incoming& fleet)
{
    const bool attack = fleet.mission == ATTACK;
    const QString target = plain(fleet.target, QStringLiteral("deinen Planeten"));
    const QString owner = plain(fleet.owner, QStringLiteral("Unbekannt"));
    const QString head = attack ? QStringLiteral("Angriff auf %1 – %2").arg(target, owner)
                                : QStringLiteral("Spionage bei %1 – %2").arg(target, owner);
    const QString when = fleet.arrives.valid() ? QStringLiteral(" kommt um %1 Uhr").arg(Ui::clock(fleet.arrives.at))
                                               : QStringLiteral(" ist im Anflug");
    return {attack ? QStringLiteral("Feindliche Flotte im Anflug!") : QStringLiteral("Spionagesonden im Anflug"),
            head + when};
}

std::vector<AttackAlerts::Sighting> AttackAlerts::_hostile_of(const Json& state)
{
    // The typed records in the order of the object entries they came from,
    // which also carry the fleet's id where the server sends one.
    const std::vector<PlanetState::Incoming> typed = PlanetState::incoming(state);
    std::vector<Sighting> out;
    size_t i = 0;
    for (const Json& entry : json::arr(state, "incoming")) {
        if (!entry.is_object())
            continue;
        if (i >= typed.size())
            break;
        const PlanetState::Incoming& fleet = typed[i++];
        if (!fleet.hostile())
            continue;
        const QString id = json::str(entry, "id");
        // Without an id a fleet is known by what the state says of it.
        const QString key = !id.isEmpty() ? QStringLiteral("id:") + id
                                          : QStringList{fleet.mission, fleet.owner, fleet.origin, fleet.target,
                                                        fleet.arrives.text}
                                                .join(QChar(0x1F));
        out.push_back({key, fleet});
    }
    return out;
}

void AttackAlerts::_on_changed()
{
    const std::vector<Sighting> listed = _hostile_of(Game::instance().state);
    _take(listed);
    _forget_gone(listed);
}

void AttackAlerts::_on_live(const Json& message)
{
    if (json::str(message, "type") != QLatin1String("incoming"))
        return;
    // A notice needs the fleet's id, its sender and its arrival. An event
    // without them is only a ring of the bell: the store refreshes on it
    // and the new state names the fleet.
    Json record = message;
    if (!json::has(message, "target")) {
        const QString name = json::str(Game::instance().planet_info(json::integer(message, "planetId")), "name");
        if (!name.isEmpty())
            record["target"] = name.toStdString();
    }
    const std::vector<Sighting> sightings = _hostile_of(Json{{"incoming", Json::array({std::move(record)})}});
    if (sightings.empty() || !sightings.front().key.startsWith(QLatin1String("id:")) ||
        sightings.front().fleet.owner.isEmpty() || !sightings.front().fleet.arrives.valid())
        return;
    _take(sightings);
}

void AttackAlerts::_take(const std::vector<Sighting>& sightings)
{
    std::vector<const Sighting*> fresh;
    for (const Sighting& s : sightings) {
        if (_seen.contains(s.key))
            continue;
        _seen.insert(s.key, s.fleet.arrives.at);
        fresh.push_back(&s);
    }
    // While the player looks at the window the shell shows them itself.
    if (fresh.empty() || !_notifier || (_window_active && _window_active()))
        return;
    const size_t each = fresh.size() <= size_t(MAX_NOTICES) ? fresh.size() : size_t(MAX_NOTICES - 1);
    for (size_t i = 0; i < each; ++i) {
        const Notice n = notice_for(fresh[i]->fleet);
        _notifier->notify(n.title, n.text);
    }
    if (fresh.size() > each)
        _notifier->notify(QStringLiteral("Feindliche Flotten im Anflug"),
                          QStringLiteral("+%1 im Anflug")
                              .arg(Ui::count_text(int64_t(fresh.size() - each),
                                                  QStringLiteral("weitere feindliche Flotte"),
                                                  QStringLiteral("weitere feindliche Flotten"))));
}

void AttackAlerts::_forget_gone(const std::vector<Sighting>& listed)
{
    QSet<QString> present;
    for (const Sighting& s : listed)
        present.insert(s.key);
    const double now = Api::instance().server_now();
    for (auto it = _seen.begin(); it != _seen.end();) {
        if (!present.contains(it.key()) && it.value() + FORGET_AFTER_SECONDS < now)
            it = _seen.erase(it);
        else
            ++it;
    }
}

void AttackAlerts::_on_clicked()
{
    if (_bring_forward)
        _bring_forward();
    Game::instance().goto_(QStringLiteral("fleet"));
}
