#pragma once
// Structure-aware mutations of JSON records, the way a broken or hostile
// server would send them: a value of the wrong type, an extreme number, a
// huge or empty text or list, markup and control characters, nesting far
// deeper than any record needs, keys dropped or renamed, values moved from
// elsewhere in the record. A mutation keeps the rest of the record, so the
// client gets past its first checks and meets the fault deep inside.
//
// Deterministic for a seed: a failing input is found again by its number.

#include "base/json.h"

#include <cstdint>
#include <random>

namespace Fuzz {

class JsonMutator {
public:
    explicit JsonMutator(uint64_t seed) : _rng(seed) {}

    // A copy of `record` with 1 to `max_edits` mutations.
    Json mutate(const Json& record, int max_edits = 4);
    // A value of some kind a record never carries where it is read.
    Json wild_value();
    // A copy of `record` in which each entry of each of its lists, by a
    // chance of `percent`, loses a key (or has an object emptied): what the
    // next state no longer says about entries that are still there.
    Json thin(const Json& record, int percent);

    std::mt19937_64& rng() { return _rng; }
    int below(int n) { return n <= 1 ? 0 : int(_rng() % uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    // A node of `root` picked at random, walking down from the root.
    Json* _pick(Json& root);
    void _edit(Json& root);
    QString _text();

    std::mt19937_64 _rng;
};

} // namespace Fuzz
