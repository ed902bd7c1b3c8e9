#pragma once
// The answer of an order: nothing when it was carried out, else a refusal
// with an HTTP status and a German message for the player.

#include <QString>

#include <optional>

namespace standin {

struct Refusal {
    int status = 409;
    QString message;
};

using Outcome = std::optional<Refusal>;

} // namespace standin
