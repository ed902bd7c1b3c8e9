#pragma once
// Real answers of every endpoint the client reads, recorded from a stand-in
// world that has lived a little (an alliance, an attack and a spy probe, a
// decision waiting, mail). They are the seeds the fuzzer mutates, so a new
// endpoint joins the fuzzing by being answered here.
//
// Answers are keyed by method and path shape, numbers replaced by "#" and
// the query left off: "GET planets/#", "GET galaxy", "POST fleets/preview".

#include "base/json.h"

#include <QString>

#include <map>
#include <vector>

namespace Fuzz {

struct RecordedAnswers {
    std::map<QString, std::vector<Json>> answers;
    // Live messages the world pushed meanwhile.
    std::vector<Json> live;
    int64_t home_planet = 0;

    // "GET planets/#" for "GET", "/api/planets/12/buildings?x=1".
    static QString key(const QString& method, const QString& path);
    // The answers recorded for that key; the planet states when none was.
    const std::vector<Json>& for_key(const QString& key) const;
    const std::vector<Json>& planet_states() const;
};

RecordedAnswers record_answers();

} // namespace Fuzz
