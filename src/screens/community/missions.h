#pragma once
// The missions screen ("missions"): the tutorial quests that lead a new
// player through the game, in the server's order, how many rewards have been
// collected, and the collecting of a fulfilled quest's reward onto the
// current planet.
//
// It loads its own list and does not follow the planet state: it is built
// again when the answer to its newest load arrives, and loads again after
// each reward collected. A failed load is silent and keeps what is shown.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QSet>
#include <QString>

#include <vector>

struct ApiResult;

class Missions : public ScreenBase {
    Q_OBJECT
public:
    struct Quest {
        QString id; // task text from "Q_" + id; part of the claim path
        bool done = false;
        bool claimed = false;
        Json reward = Json::object();
    };

    // Panels shown before a "+N weitere" line: a hostile server could send thousands.
    static constexpr size_t MAX_QUESTS = 200;

    static QString list_path();
    static QString claim_path(const QString& quest_id);

    explicit Missions(QWidget* parent = nullptr);

    const std::vector<Quest>& quests() const { return _quests; }
    void load();
    // "Abholen": sends the claim for the current planet, once per quest
    // until the server has answered; the quest's button is locked meanwhile.
    void claim(const QString& quest_id);

protected:
    void build() override;

private:
    void _take(int seq, ApiResult& result);
    void _progress();
    void _quest(const Quest& quest, int number);

    std::vector<Quest> _quests;
    QSet<QString> _claiming;
    // Numbers every load; only the answer to the newest one is taken.
    int _seq = 0;
};
