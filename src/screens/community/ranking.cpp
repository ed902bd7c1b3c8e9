/*
 * Shows players and alliances as two long lists whose rows are read out of the JSON answer in
 * portions, so that a large answer does not hold up the interface. show_record makes one Board per
 * list, which indexes its rows at once but turns only the first ones into entries. _read_slice
 * reads the rest from zero timers, and Board::at reads ahead when a row widget or the podium needs
 * a row sooner. Both boards are members used by build, the slices and the row callback alike, so a
 * new answer replaces their contents in place.
 */
#include "screens/community/ranking.h"

#include "base/free_off_thread.h"
#include "game/api.h"
#include "screens/community/ranking_podium.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>

namespace {

// How long one slice of reading may take, seconds: a third of a frame.
constexpr double SLICE = 0.3 / 60.0;
// Rows read with the answer itself: the first screenful in any layout.
constexpr size_t FIRST_ROWS = 64;

// The name and points of one of the best rows, as the podium shows them.
RankingPodium::Holder holder_of(const RankingRow::Entry& row)
{
    return {RankingRow::text(row.name), Ui::format_num(row.points)};
}

} // namespace

QString RankingScreen::list_path()
{
    return QStringLiteral("/api/ranking");
}

// ---- reading a list ----------------------------------------------------------------------

RankingScreen::Board RankingScreen::Board::of(Json&& list)
{
    // Anything but an array gives a board with total 0, which build shows as the empty list.
    Board board;
    if (!list.is_array())
        return board;
    board.source = std::make_shared<Json>(std::move(list));
    const Json& rows = *board.source;
    // The clamp keeps each index within the uint32_t that where stores.
    const size_t n = std::min(rows.size(), size_t(UINT32_MAX));
    board.where.reserve(std::min(n, MAX_ROWS));
    // where maps a shown row to its place in the source. For [object, 5, object] it becomes {0, 2}
    // and total is 2, so the ranks later counted from it have no gap.
    for (size_t i = 0; i < n && board.where.size() < MAX_ROWS; ++i)
        if (rows[i].is_object())
            board.where.push_back(uint32_t(i));
    board.total = board.where.size();
    // With room for total entries, rows does not reallocate while it fills, so a reference from
    // at() stays good during later reading, until the board itself is replaced.
    board.rows.reserve(board.total);
    return board;
}

void RankingScreen::Board::read_until(size_t n)
{
    // Reads in order and picks up where the last call stopped: with 64 rows held, n = 100 reads
    // rows 64 to 99. Asking for rows already held costs nothing, and a count beyond total is cut
    // down to it.
    n = std::min(n, total);
    if (rows.size() >= n || !source)
        return;
    Json& list = *source;
    while (rows.size() < n) {
        rows.push_back(RankingRow::entry_of(list[where[rows.size()]]));
        // Keeps the first row marked as the player's own; a later mark does not replace it. It
        // stays unset until reading has reached that row.
        if (!own && rows.back().me)
            own = rows.size() - 1;
    }
    if (complete()) {
        // The emptied nodes go elsewhere, not between two frames.
        if (source.use_count() == 1)
            json::free_off_thread(*source);
        // Once all rows are entries, neither the source nor the index is needed again; the null
        // source also makes read_until return early. If someone else still holds the document,
        // only this share of it is dropped.
        source.reset();
        where = {};
    }
}

bool RankingScreen::Board::read_for(double seconds)
{
    QElapsedTimer clock;
    clock.start();
    // Nanoseconds: a SLICE of 0.005 s gives about 5,000,000. The clock is looked at between
    // batches of 500 rows, so a call can run over by up to one batch.
    const qint64 budget = qint64(seconds * 1e9);
    while (!complete() && clock.nsecsElapsed() < budget)
        read_until(rows.size() + 500);
    return complete();
}

const RankingRow::Entry& RankingScreen::Board::at(size_t i)
{
    // i must be below total, because read_until stops there and the index is not checked. The
    // podium loop and the row callback both test it first.
    read_until(i + 1);
    return rows[i];
}

void RankingScreen::free_off_thread(Board&& board)
{
    // A short board is freed right here, but one that still holds its source is handed over
    // whatever its row count, since few rows read says nothing about the size of the document.
    if (board.rows.size() < json::FREE_OFF_THREAD_FROM && !board.source) {
        board = Board();
        return;
    }
    // The shared holder lets the lambda carry the board by copy, and the job empties it. The
    // caller's board is reset explicitly because a move only copies plain numbers: total would
    // otherwise keep the old count beside empty rows.
    auto held = std::make_shared<Board>(std::move(board));
    board = Board();
    json::run_freeing([held] { *held = Board(); });
}

// ---- the record ---------------------------------------------------------------------------

RankingScreen::RankingScreen(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("ranking"));
    listen_state = false;
    Api::instance().api_get(list_path(), this, [this](ApiResult& result) { _take(result); });
}

void RankingScreen::_take(ApiResult& result)
{
    // Nothing to tell: the screen stays as it was.
    if (!result.ok)
        return;
    show_record(std::move(result.data));
}

void RankingScreen::show_record(Json record)
{
    // Both stay null if the record is no object or lacks the key, and Board::of turns null into an
    // empty board. The lists are moved out, which avoids copying them.
    Json players_list, alliances_list;
    if (record.is_object()) {
        if (auto it = record.find("players"); it != record.end())
            players_list = std::move(*it);
        if (auto it = record.find("alliances"); it != record.end())
            alliances_list = std::move(*it);
    }
    // The rows of the last answer are freed elsewhere.
    free_off_thread(std::move(_players));
    free_off_thread(std::move(_alliances));
    _players = Board::of(std::move(players_list));
    _alliances = Board::of(std::move(alliances_list));
    // Read before rebuild, so the first rows are ready for either tab when the widgets ask for
    // them.
    _players.read_until(FIRST_ROWS);
    _alliances.read_until(FIRST_ROWS);
    _loaded = true;
    rebuild();
    // The flag keeps a single timer pending: a second record arriving before the slice runs does
    // not start another chain, and the waiting slice works on the new boards.
    if (!read() && !_slice_asked) {
        _slice_asked = true;
        QTimer::singleShot(0, this, &RankingScreen::_read_slice);
    }
}

void RankingScreen::_read_slice()
{
    // Cleared first, so the flag is set just while a timer waits.
    _slice_asked = false;
    // The tab shown first: its rows are the ones a scroll reaches.
    Board& shown = _tab == PLAYERS ? _players : _alliances;
    Board& other = _tab == PLAYERS ? _alliances : _players;
    // The hidden tab gets its half slice, 2.5 ms, only once the shown one is complete. Between
    // slices the event loop gets its turn for input and painting. No rebuild is needed, since
    // total was known from the start.
    if (shown.read_for(SLICE))
        other.read_for(SLICE / 2);
    if (!read()) {
        _slice_asked = true;
        QTimer::singleShot(0, this, &RankingScreen::_read_slice);
    }
}

void RankingScreen::show_tab(const QString& tab)
{
    // An unknown name is ignored, so _tab is changed only to one of the two tabs. The switch needs
    // no request, as both boards come from the same answer.
    if (tab == _tab || (tab != PLAYERS && tab != ALLIANCES))
        return;
    _tab = tab;
    rebuild();
}

// ---- the screen ------------------------------------------------------------------------

void RankingScreen::build()
{
    header(QStringLiteral("Rangliste"), QStringLiteral("Punkte = ausgegebene Rohstoffe / 1000 · aktualisiert jede Minute"));
    _build_tabs();
    // Before the first answer only the header and tabs show; without this test the empty boards
    // would claim that there are no entries.
    if (!_loaded)
        return;
    const bool players = _tab == PLAYERS;
    Board& board = players ? _players : _alliances;
    if (board.total == 0) {
        kept(QStringLiteral("empty"), Json(), [] {
            Ui::Label* none = Ui::label(QStringLiteral("Noch keine Einträge."), 22, Ui::MUTED, Qt::AlignHCenter);
            none->setObjectName(QStringLiteral("ranking_empty"));
            return none;
        });
        return;
    }
    if (players) {
        // Up to three holders, fewer if the list is shorter. The data is the formatted text, so a
        // change in points too small to alter that text leaves it equal.
        std::vector<RankingPodium::Holder> top;
        Json data = Json::array();
        for (size_t i = 0; i < board.total && i < 3; ++i) {
            top.push_back(holder_of(board.at(i)));
            data.push_back(Json::array({json::from_qstring(top.back().name), json::from_qstring(top.back().points)}));
        }
        kept(QStringLiteral("podium"), data, [top] { return new RankingPodium(top); });
    }
    _build_rows(board, players);
}

void RankingScreen::_build_tabs()
{
    // The chosen tab is the data, so a switch changes it and the buttons swap their primary and
    // secondary look.
    kept(QStringLiteral("tabs"), Json(_tab.toStdString()), [this] {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("tab_row"));
        auto* line = Ui::hbox(8);
        line->setContentsMargins(0, 0, 0, 0);
        row->setLayout(line);
        for (const auto& [tab, text] : {std::pair{PLAYERS, QStringLiteral("Spieler")},
                                        std::pair{ALLIANCES, QStringLiteral("Allianzen")}}) {
            Ui::Button* b = Ui::button(text, tab == _tab ? QStringLiteral("primary") : QStringLiteral("secondary"), 60);
            b->setObjectName(QStringLiteral("tab_") + tab);
            // Equally wide, whatever their texts.
            b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
            // tab refers into the temporary list of this loop, which is gone by the time of a
            // click, so the handler carries its own copy.
            const QString chosen = tab;
            connect(b, &QAbstractButton::clicked, this, [this, chosen] { show_tab(chosen); });
            line->addWidget(b, 1);
        }
        return row;
    });
}

void RankingScreen::_build_rows(Board& board, bool players)
{
    // One list for both tabs: a switch shows the other rows on the same widgets.
    RowList* list = Reuse::reuse<RowList>(Reuse::place(QStringLiteral("ranking_rows")), [] { return new RowList; });
    list->set_shape(0, Ui::columns(820.0), Ui::px(12));
    add(list);
    // Points at a member of the screen, not at a copy: the callback outlives this call and has to
    // see rows that the slices add later.
    Board* rows = &board;
    list->set_rows(
        board.total, [] { return new RankingRow; },
        [rows, players](QWidget* widget, size_t i) {
            // A board replaced under a list given up has fewer rows.
            if (i >= rows->total)
                return;
            // Reads on demand, so scrolling past what the slices have reached still finds its row.
            // The view is given i + 1, which makes row 0 place 1.
            const RankingRow::Entry& row = rows->at(i);
            static_cast<RankingRow*>(widget)->set_view(players ? RankingRow::player_view(row, i + 1)
                                                               : RankingRow::alliance_view(row, i + 1));
        });
}
