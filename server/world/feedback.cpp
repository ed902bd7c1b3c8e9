// Players' feedback: a bug report or a wish, with the game situation the
// client sent along. The admin reads it; the world only checks and keeps it.

#include "world/world.h"

#include "world/world_internal.h"

namespace standin {

Outcome World::add_feedback(int account_id, const QString& kind, const QString& text, Json snapshot)
{
    if (kind != QLatin1String("bug") && kind != QLatin1String("idea"))
        return refuse(400, "Die Art muss „bug“ oder „idea“ sein.");
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return refuse(400, "Bitte beschreibe kurz, was passiert ist oder was du dir wünschst.");
    if (trimmed.size() > MAX_FEEDBACK_TEXT)
        return refuse(400, "Der Text ist zu lang (höchstens 4.000 Zeichen).");
    if (!snapshot.is_object())
        snapshot = Json::object();
    // Memory stays bounded however often a client sends.
    if (_feedback.size() >= MAX_FEEDBACK_KEPT)
        _feedback.erase(_feedback.begin());
    _feedback.push_back({account_id, kind, trimmed, std::move(snapshot), _now});
    return std::nullopt;
}

} // namespace standin
