#include "screens/community/ranking.h"

#include "game/api.h"
#include "screens/community/ranking_podium.h"
#include "screens/community/ranking_row.h"
#include "ui/ui.h"

#include <QAbstractButton>

namespace {

// The name and points of one of the best rows, as the podium shows them.
RankingPodium::Holder holder_of(const Json& row)
{
    return {Ui::cut_text(json::str(row, "name"), Ui::Label::MAX_LINE), Ui::format_num(json::num(row, "points"))};
}

} // namespace

QString RankingScreen::list_path()
{
    return QStringLiteral("/api/ranking");
}

RankingScreen::Board RankingScreen::board_of(const Json& list)
{
    Board board;
    if (!list.is_array())
        return board;
    for (const Json& row : list) {
        if (!row.is_object())
            continue;
        const size_t position = ++board.total;
        if (board.top.size() < MAX_ROWS)
            board.top.push_back({row, position});
        else if (!board.own && json::boolean(row, "me"))
            board.own = Row{row, position};
    }
    return board;
}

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
    _players = board_of(json::arr(result.data, "players"));
    _alliances = board_of(json::arr(result.data, "alliances"));
    _loaded = true;
    rebuild();
}

void RankingScreen::show_tab(const QString& tab)
{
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
    if (!_loaded)
        return;
    const bool players = _tab == PLAYERS;
    const Board& board = players ? _players : _alliances;
    if (board.top.empty()) {
        kept(QStringLiteral("empty"), Json(), [] {
            Ui::Label* none = Ui::label(QStringLiteral("Noch keine Einträge."), 22, Ui::MUTED, Qt::AlignHCenter);
            none->setObjectName(QStringLiteral("ranking_empty"));
            return none;
        });
        return;
    }
    if (players) {
        std::vector<RankingPodium::Holder> top;
        Json data = Json::array();
        for (size_t i = 0; i < board.top.size() && i < 3; ++i) {
            top.push_back(holder_of(board.top[i].data));
            data.push_back(Json::array({json::from_qstring(top.back().name), json::from_qstring(top.back().points)}));
        }
        kept(QStringLiteral("podium"), data, [top] { return new RankingPodium(top); });
    }
    _build_rows(board, players);
}

void RankingScreen::_build_tabs()
{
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
            const QString chosen = tab;
            connect(b, &QAbstractButton::clicked, this, [this, chosen] { show_tab(chosen); });
            line->addWidget(b, 1);
        }
        return row;
    });
}

void RankingScreen::_build_rows(const Board& board, bool players)
{
    const QString kind = players ? QStringLiteral("player_row") : QStringLiteral("alliance_row");
    const auto view = [players](const Row& row) {
        return players ? RankingRow::player_view(row.data, row.position)
                       : RankingRow::alliance_view(row.data, row.position);
    };
    QWidget* rows = grid(820.0);
    target = rows;
    for (const Row& row : board.top) {
        const RankingRow::View v = view(row);
        kept(kind, v.data(), [v] { return new RankingRow(v); });
    }
    target = col;
    const size_t shown = board.top.size() + (board.own ? 1 : 0);
    if (board.total > shown) {
        const QString more = QStringLiteral("+%1 weitere").arg(qulonglong(board.total - shown));
        kept(QStringLiteral("more"), Json(more.toStdString()), [more] {
            Ui::Label* label = Ui::label(more, 20, Ui::MUTED, Qt::AlignHCenter);
            label->setObjectName(QStringLiteral("ranking_more"));
            return label;
        });
    }
    // The viewer finds their own place however far down it lies.
    if (board.own) {
        target = grid(820.0);
        const RankingRow::View v = view(*board.own);
        kept(kind, v.data(), [v] { return new RankingRow(v); });
        target = col;
    }
}
