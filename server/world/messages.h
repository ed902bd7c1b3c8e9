#pragma once
// The mailbox as the messages screen reads it: the filters it offers, their
// counts, and the message record. The mail rules themselves are World's
// (messages.cpp).

#include "world/world_model.h"

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace standin {

namespace Mailbox {

constexpr size_t MAX_MESSAGES = 500;  // per governor; the oldest go first
constexpr int MAX_TITLE = 80;         // characters, as the compose form allows
constexpr int MAX_BODY = 2000;
constexpr size_t MAX_IDS = MAX_MESSAGES; // marked read in one request

// The filters in the order the screen shows them: "" every message,
// "reports" what the world tells of fleets and battles, "player",
// "alliance", "system".
const std::vector<QString>& filters();
// Whether a message of `kind` is shown under `filter`; a filter may also name
// one kind. None for a filter that is neither.
std::optional<bool> shows(const QString& filter, const QString& kind);

Json message_json(const Report& message);
// {"messages": newest first, "unread", "categories": [{"kind", "count", "unread"}]}
// for the messages under `filter`, which must be known.
Json list_json(const Player& player, const QString& filter);

} // namespace Mailbox

} // namespace standin
