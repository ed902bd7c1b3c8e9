#pragma once
// The events screen ("events"): what is going on in the whole universe, in
// three panels — the pirate armada that strikes every home world at once
// (the shared goal the defenders reach together, their ranking and the
// viewer's reward), the weekly challenge with its leaderboard and prize, and
// the anomalies, each with the way to send a fleet there.
//
// It loads its record once, when created, and does not follow the planet
// state; only its countdowns move. An answer that comes after the screen was
// left is dropped.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QString>

#include <optional>

struct ApiResult;

class Events : public ScreenBase {
    Q_OBJECT
public:
    // Lines shown before a "+N weitere" line: a hostile server could send thousands.
    static constexpr size_t MAX_DEFENDERS = 50;
    static constexpr size_t MAX_LEADERS = 50;
    static constexpr size_t MAX_ANOMALIES = 30;

    static QString events_path();
    // The word for a defender's outcome ("won" → "gehalten", …).
    static QString outcome_text(const QString& outcome);
    // The args that open the dispatch form at an anomaly.
    static Json fleet_args(const Json& anomaly);

    explicit Events(QWidget* parent = nullptr);

    // The record shown; none until the first answer.
    const std::optional<Json>& record() const { return _record; }
    // Takes a record as an answer to the load does, and builds from it.
    void take_record(Json record);

protected:
    void build() override;
    void tick_fast() override;

private:
    void _load();
    void _take(ApiResult& result);
    void _armada(const Json& armada);
    void _challenge(const Json& challenge);
    void _anomalies(const Json& anomalies);

    std::optional<Json> _record;
};
