#pragma once
// The ranking screen ("ranking"): the universe's leaderboard of governors and
// of alliances as the server computes it, on two tabs, with a podium of the
// three best governors. Chosen titles and emblems stand beside the names.
//
// It loads its record once when created and does not follow the planet
// state; a tab switch builds from the record held. A failed load leaves the
// screen as it is, silently, and an answer after the screen was left is
// dropped.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

struct ApiResult;

class RankingScreen : public ScreenBase {
    Q_OBJECT
public:
    static inline const QString PLAYERS = QStringLiteral("players");
    static inline const QString ALLIANCES = QStringLiteral("alliances");
    // Rows built per tab: every row is a widget, and a universe of thousands
    // would cost seconds. The viewer's own row is shown beyond them too, and
    // a muted "+N weitere" counts the rest.
    static constexpr size_t MAX_ROWS = 200;

    static QString list_path();

    explicit RankingScreen(QWidget* parent = nullptr);

    // PLAYERS or ALLIANCES.
    const QString& tab() const { return _tab; }
    // Switches and builds from the record held; no request.
    void show_tab(const QString& tab);
    bool loaded() const { return _loaded; }

    // A row as the list holds it: its position from 1 among the rows.
    struct Row {
        Json data;
        size_t position = 0;
    };
    struct Board {
        std::vector<Row> top;     // the first MAX_ROWS rows
        std::optional<Row> own;   // the viewer's row when it lies beyond them
        size_t total = 0;         // rows in the list
    };
    // The rows of one list: objects only, positions counted over them.
    static Board board_of(const Json& list);

    const Board& players() const { return _players; }
    const Board& alliances() const { return _alliances; }

protected:
    void build() override;

private:
    void _take(ApiResult& result);
    void _build_tabs();
    void _build_rows(const Board& board, bool players);

    QString _tab = PLAYERS;
    bool _loaded = false;
    Board _players;
    Board _alliances;
};
