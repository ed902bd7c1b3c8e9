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
#include "screens/community/ranking_row.h"
#include "screens/screen_base.h"
#include "ui/row_list.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct ApiResult;

class RankingScreen : public ScreenBase {
    Q_OBJECT
public:
    static inline const QString PLAYERS = QStringLiteral("players");
    static inline const QString ALLIANCES = QStringLiteral("alliances");
    // Every row the server sends is kept and can be scrolled to; only the
    // rows in sight are widgets (ui/row_list.h). Beyond this many the rest
    // is not kept: the bound against a hostile answer.
    static constexpr size_t MAX_ROWS = RowList::MAX_ROWS;

    static QString list_path();

    explicit RankingScreen(QWidget* parent = nullptr);

    // PLAYERS or ALLIANCES.
    const QString& tab() const { return _tab; }
    // Switches and builds from the record held; no request.
    void show_tab(const QString& tab);
    bool loaded() const { return _loaded; }
    // Shows an answer of the list's endpoint: both lists, positions counted
    // over their objects. The load's answer comes here.
    void show_record(Json record);

    // One list as the screen holds it. Its rows are read from the answer
    // in order: those a view needs at once, the rest in slices between
    // frames, so that a list of 100 000 rows is on screen within a frame.
    struct Board {
        // The rows read so far: row i stands at position i + 1.
        std::vector<RankingRow::Entry> rows;
        size_t total = 0;           // objects in the list
        std::optional<size_t> own;  // the index of the viewer's row, once read
        // Until every row is read: the answer's list and where in it each
        // object stands.
        std::shared_ptr<Json> source;
        std::vector<uint32_t> where;

        // Makes `list` (moved in) the board's, counting its objects.
        static Board of(Json&& list);
        bool complete() const { return rows.size() == total; }
        // Reads on up to row `n` (exclusive), and no further.
        void read_until(size_t n);
        // Reads for about `seconds`; true when done.
        bool read_for(double seconds);
        // Row `i` (< total), read now if it was not.
        const RankingRow::Entry& at(size_t i);
    };

    const Board& players() const { return _players; }
    const Board& alliances() const { return _alliances; }
    // Whether both lists are read to their end.
    bool read() const { return _players.complete() && _alliances.complete(); }

protected:
    void build() override;

private:
    void _take(ApiResult& result);
    // Reads one slice of the lists, and asks for the next until both are read.
    void _read_slice();
    // Drops a large board on a worker thread.
    static void free_off_thread(Board&& board);
    void _build_tabs();
    void _build_rows(Board& board, bool players);

    QString _tab = PLAYERS;
    bool _loaded = false;
    Board _players;
    Board _alliances;
    bool _slice_asked = false;
};
