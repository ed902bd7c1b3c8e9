/*
 * Shows the breakdown of the player's points in a sheet: the total, a proportional bar, one line
 * per category and capped lists of what earned them. `open` places a `PointsView` with a
 * placeholder on the overlay, has it watch the sheet count and then requests the record. The
 * answer goes to `take`, which swaps the placeholder for an error or lets `_fill` build the
 * content. The order of `CATEGORIES` ties the parts together: points, shares, bar colours and list
 * colours are matched by index. `shares` is worked out once per record, so the bar and the
 * percentages rest on the same numbers.
 */
#include "widgets/points_menu.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace PointsMenu {

namespace {

const QColor HEAD_FILL = Ui::rgba(0.06, 0.12, 0.26, 0.85);
constexpr double BAR_HEIGHT = 18;
constexpr double BAR_GAP = 2;
constexpr double SWATCH = 16;

// A figure of the record; a non-finite one (a number too large for a double)
// counts as 0.
double number(const Json& record, std::string_view key)
{
    const double v = json::num(record, key, 0.0);
    return std::isfinite(v) ? v : 0.0;
}

// The pointers refer into `list`, which therefore has to outlive the result. Entries that are not
// objects are skipped, so callers can read fields without checking again.
std::vector<const Json*> objects_of(const Json& list)
{
    std::vector<const Json*> out;
    for (const Json& entry : list)
        if (entry.is_object())
            out.push_back(&entry);
    return out;
}

// Has to apply the same test as `objects_of`: `_fill` uses it to decide whether a planet takes up
// one of the limited list places, and `add_list` would add nothing if the two disagreed.
bool has_objects(const Json& list)
{
    return std::any_of(list.begin(), list.end(), [](const Json& entry) { return entry.is_object(); });
}

// One line that is cut off at its end instead of widening its row.
QLabel* clipped(QLabel* label)
{
    // Ignored makes the layout disregard the text's natural width, so the stretch the row gives
    // the label decides how much of it shows.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

QWidget* swatch(const QColor& colour)
{
    Ui::Panel* square = new Ui::Panel(Ui::box(colour, 0, 0.0));
    square->setFixedSize(Ui::px(SWATCH), Ui::px(SWATCH));
    return square;
}

QWidget* category_line(const Category& category, double points, double share)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("points_category"));
    auto* row = Ui::hbox(10);
    line->setLayout(row);
    row->addWidget(swatch(category.colour), 0, Qt::AlignVCenter);
    row->addWidget(Ui::label(category.caption, 22), 1);
    row->addWidget(Ui::label(QStringLiteral("%1 %").arg(percent(share)), 20, Ui::MUTED));
    QLabel* value =
        Ui::bold(Ui::label(points_text(points), 22, Ui::lightened(category.colour, 0.2), Qt::AlignRight), 700);
    // A common minimum width lines the figures, and the percentages before them, up across the
    // rows as long as no figure needs more.
    value->setMinimumWidth(Ui::px(120));
    row->addWidget(value);
    return line;
}

// Both arrays must be in the order of `CATEGORIES`, since the rows below pair them with it by
// index.
QWidget* head(const Json& record, const std::array<double, 4>& points, const std::array<double, 4>& share)
{
    Ui::Panel* panel = Ui::panel(HEAD_FILL);
    panel->setObjectName(QStringLiteral("points_head"));
    auto* col = Ui::vbox(12);
    panel->setLayout(col);

    const double total = number(record, "total");
    const double ranked = number(record, "ranked");
    QLabel* sum = Ui::bold(
        Ui::label(Ui::count_text_num(total, QStringLiteral("Punkt"), QStringLiteral("Punkte")), 34, Ui::TEXT,
                  Qt::AlignHCenter), 800);
    sum->setObjectName(QStringLiteral("points_total"));
    col->addWidget(sum);

    // Two labels, not one with a line break: a wrapping label lays its text
    // out as one paragraph.
    auto* lines = Ui::vbox(0);
    Ui::Label* rank = Ui::label(QStringLiteral("1 Punkt = 1.000 ausgegebene Rohstoffe · Rang #%1")
                                    .arg(PlanetState::player(Game::instance().state).rank),
                                19, Ui::MUTED, Qt::AlignHCenter, true);
    rank->setObjectName(QStringLiteral("points_rank"));
    lines->addWidget(rank);
    // Compares whole points, so a difference in the fraction alone stays silent: 1234.2 against
    // 1234.9 adds no line, while 1233.9 against 1234.0 does.
    if (std::trunc(ranked) != std::trunc(total)) {
        Ui::Label* behind =
            Ui::label(QStringLiteral("Die Rangliste zeigt noch %1 – sie wird jede Minute aktualisiert.")
                          .arg(Ui::format_num(ranked)),
                      19, Ui::MUTED, Qt::AlignHCenter, true);
        behind->setObjectName(QStringLiteral("points_ranked"));
        lines->addWidget(behind);
    }
    col->addLayout(lines);

    auto* bar = new ShareBar(share);
    bar->setObjectName(QStringLiteral("points_bar"));
    col->addWidget(bar);

    for (size_t i = 0; i < CATEGORIES().size(); ++i)
        col->addWidget(category_line(CATEGORIES()[i], points[i], share[i]));
    return panel;
}

// The prefix and the entry's type together form the translation key, while the icon goes by the
// type alone. An entry with a level shows that level; one without shows its count.
QWidget* entry_line(const Json& entry, const QString& prefix)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("points_entry"));
    auto* row = Ui::hbox(10);
    line->setLayout(row);
    const QString type = json::str(entry, "type");
    row->addWidget(Ui::icon_rect(type, 40));
    row->addWidget(clipped(Ui::label(tr_key(prefix + type), 21)), 1);
    const QString detail = json::has(entry, "level")
                               ? QStringLiteral("Stufe %1").arg(json::integer(entry, "level"))
                               : QStringLiteral("× %1").arg(Ui::format_num(number(entry, "count")));
    row->addWidget(Ui::label(detail, 19, Ui::MUTED));
    QLabel* value = Ui::bold(Ui::label(points_text(number(entry, "points")), 21, Ui::TEXT, Qt::AlignRight), 600);
    value->setMinimumWidth(Ui::px(100));
    row->addWidget(value);
    return line;
}

// A titled list of entries; nothing when it has none.
void add_list(QVBoxLayout* to, const QString& title, double points, const Json& items, const QString& prefix,
              const QColor& colour)
{
    const std::vector<const Json*> entries = objects_of(items);
    if (entries.empty())
        return;
    auto* heading = new QWidget;
    heading->setObjectName(QStringLiteral("points_list_title"));
    auto* row = Ui::hbox(10);
    heading->setLayout(row);
    Ui::Label* name = Ui::label(title, 22, Ui::lightened(colour, 0.3), Qt::AlignLeft, true);
    name->setFont(Ui::font(700, true, 22));
    row->addWidget(name, 1);
    // The figure comes from the caller rather than from adding up the entries, so cutting the list
    // off below does not change it.
    row->addWidget(Ui::bold(Ui::label(points_text(points), 22, Ui::lightened(colour, 0.2), Qt::AlignRight), 700));
    to->addWidget(heading);

    Ui::Panel* panel = Ui::panel(Ui::GLASS, 16, 12.0);
    panel->setObjectName(QStringLiteral("points_list"));
    auto* lines = Ui::vbox(10);
    panel->setLayout(lines);
    // Three entries more than MAX_LINES give MAX_LINES lines and a closing "+3 weitere".
    const size_t shown = std::min(entries.size(), size_t(MAX_LINES));
    for (size_t i = 0; i < shown; ++i)
        lines->addWidget(entry_line(*entries[i], prefix));
    if (entries.size() > shown)
        lines->addWidget(Ui::label(QStringLiteral("+%1 weitere").arg(qsizetype(entries.size() - shown)), 19,
                                   Ui::MUTED));
    to->addWidget(panel);
}

// The sheet's content, and the context of its request: an answer that
// comes after the sheet is gone is dropped with it.
class PointsView : public QWidget {
public:
    PointsView()
    {
        setObjectName(QStringLiteral("points_menu"));
        _list = Ui::vbox(14);
        setLayout(_list);
        _placeholder = Ui::label(QStringLiteral("Wird berechnet …"), 22, Ui::MUTED);
        _placeholder->setObjectName(QStringLiteral("points_placeholder"));
        _list->addWidget(_placeholder);
    }

    // The sheet holding the view is the topmost of `depth` sheets. Sheets
    // leave the stack from the top only (or all at once), so once fewer
    // are open it is closed — even while its layer still fades out.
    void watch(int depth)
    {
        connect(&Overlay::instance(), &Overlay::sheets_changed, this, [this, depth] {
            // For a view opened as the second sheet, a third one opening and closing changes
            // nothing (3, then 2); a count of 1 marks it closed. The flag is not taken back when
            // later sheets raise the count again.
            if (Overlay::instance().sheet_count() < depth)
                _closed = true;
        });
    }

    void take(const ApiResult& result)
    {
        // Comes before any change, so a sheet that is fading out keeps its last content instead of
        // filling up on its way out.
        if (_closed)
            return;
        // Deleting the label also takes it out of the layout. What follows is appended to `_list`,
        // so a view is meant to take one answer.
        delete _placeholder;
        _placeholder = nullptr;
        if (!result.ok) {
            Ui::Label* error = Ui::label(result.message, 26, Ui::BAD, Qt::AlignLeft, true);
            error->setObjectName(QStringLiteral("points_error"));
            _list->addWidget(error);
            return;
        }
        _fill(result.data);
    }

private:
    void _fill(const Json& record)
    {
        std::array<double, 4> points{};
        for (size_t i = 0; i < CATEGORIES().size(); ++i)
            points[i] = number(record, CATEGORIES()[i].key);
        _list->addWidget(head(record, points, shares(points)));

        const std::vector<const Json*> planets = objects_of(json::arr(record, "planets"));
        // Counts planets whose item list is empty too, so a player with two planets sees the name
        // in the title even if just one of them has buildings to list.
        const bool several = planets.size() > 1;
        int lists = 0;
        qsizetype more = 0;
        for (const Json* planet : planets) {
            const Json& items = json::arr(*planet, "items");
            if (!has_objects(items))
                continue;
            // Checked after the empty planets are skipped, so they neither use up a place nor
            // count towards the "+n" line.
            if (lists == MAX_PLANET_LISTS) {
                ++more;
                continue;
            }
            ++lists;
            // Both values go into one `arg` call: with chained calls, a planet name that contains
            // "%2" would itself be filled in.
            const QString title = several ? QStringLiteral("Gebäude – %1 [%2]")
                                                .arg(json::str(*planet, "name"), json::str(*planet, "coords"))
                                          : QStringLiteral("Gebäude");
            add_list(_list, title, number(*planet, "points"), items, QStringLiteral("B_"), CATEGORIES()[0].colour);
        }
        if (more > 0)
            _list->addWidget(Ui::label(QLatin1Char('+') + Ui::count_text(int64_t(more), QStringLiteral("weiterer Planet"),
                                                                         QStringLiteral("weitere Planeten")),
                                       19, Ui::MUTED));

        // Indices 1 to 3 follow the order of `CATEGORIES`. Ships and defence share the "U_" prefix
        // for their names.
        add_list(_list, QStringLiteral("Forschung"), points[1], json::arr(record, "researchItems"),
                 QStringLiteral("R_"), CATEGORIES()[1].colour);
        add_list(_list, QStringLiteral("Schiffe"), points[2], json::arr(record, "shipItems"), QStringLiteral("U_"),
                 CATEGORIES()[2].colour);
        add_list(_list, QStringLiteral("Verteidigung"), points[3], json::arr(record, "defenseItems"),
                 QStringLiteral("U_"), CATEGORIES()[3].colour);

        Ui::Button* ranking = Ui::button(QStringLiteral("Zur Rangliste"), QStringLiteral("secondary"), 64);
        ranking->setObjectName(QStringLiteral("points_ranking"));
        // The handler captures nothing of the view, because closing all sheets ends the one this
        // button sits in before the scene changes.
        connect(ranking, &QAbstractButton::clicked, ranking, [] {
            Overlay::instance().close_all();
            Game::instance().goto_(QStringLiteral("ranking"));
        });
        _list->addWidget(ranking);
        _list->addWidget(Ui::spacer(12));
    }

    QVBoxLayout* _list = nullptr;
    QLabel* _placeholder = nullptr;
    bool _closed = false;
};

} // namespace

// Built on the first call and shared from then on. Reordering the entries means changing the fixed
// indices in `_fill` as well; the keys are the field names read from the record.
const std::array<Category, 4>& CATEGORIES()
{
    static const std::array<Category, 4> categories = {{
        {"buildings", QStringLiteral("Gebäude"), Ui::hex(0x5b9dff)},
        {"research", QStringLiteral("Forschung"), Ui::hex(0x8a6bff)},
        {"ships", QStringLiteral("Schiffe"), Ui::hex(0x5ee6a8)},
        {"defense", QStringLiteral("Verteidigung"), Ui::hex(0xffd166)},
    }};
    return categories;
}

QString points_path(int64_t universe_id) { return QStringLiteral("/api/points?universeId=%1").arg(universe_id); }

QString points_text(double points)
{
    // Without this, a small but real figure would round to 0: 0.3 gives "<1", while 0.5 already
    // rounds to 1 and a true 0 stays 0.
    if (points > 0.0 && points < 0.5)
        return QStringLiteral("<1");
    return Ui::format_num(std::round(points));
}

// Example: 30, 10, 0, 0 become quarters of 7.5 and 2.5 with a base of 10, giving 0.75, 0.25, 0, 0.
// The quartering cancels out in the division.
std::array<double, 4> shares(const std::array<double, 4>& points)
{
    // Quartered before adding, so that four huge figures cannot overflow the
    // sum; a negative figure (points are never negative) counts as none.
    std::array<double, 4> quarter{};
    double base = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        quarter[i] = std::isfinite(points[i]) ? std::max(points[i], 0.0) / 4.0 : 0.0;
        base += quarter[i];
    }
    // Keeps the division defined when there are no points, so the shares are then all 0. Totals
    // below 0.001 add up to less than 1 for the same reason: a lone 0.0005 gives 0.5.
    base = std::max(base, 0.001 / 4.0);
    std::array<double, 4> out{};
    for (size_t i = 0; i < points.size(); ++i)
        out[i] = quarter[i] / base;
    return out;
}

// Each share is rounded on its own, so the percentages need not add up to 100: three equal thirds
// show 33 each.
int percent(double share)
{
    if (!std::isfinite(share))
        return 0;
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined.
    return int(std::round(std::clamp(share * 100.0, -1e9, 1e9)));
}

void open()
{
    auto* view = new PointsView;
    Overlay& overlay = Overlay::instance();
    overlay.sheet(QStringLiteral("Deine Punkte"), view, true);
    // Has to follow `sheet`, so that the count includes this view's own sheet, and precede the
    // request, so that a close while the answer is pending is noticed.
    view->watch(overlay.sheet_count());
    const int64_t universe = PlanetState::universe(Game::instance().state).id;
    Api::instance().api_get(points_path(universe), view, [view](const ApiResult& result) { view->take(result); });
}

// ---- ShareBar -------------------------------------------------------------------

ShareBar::ShareBar(const std::array<double, 4>& shares, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(Ui::px(BAR_HEIGHT));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Categories without a share get no strip, so they leave no stray gap in the bar. It also
    // keeps the sum in `strip_rects` above 0.
    for (size_t i = 0; i < shares.size(); ++i)
        if (shares[i] > 0.0)
            _strips.push_back({CATEGORIES()[i].colour, shares[i]});
}

// Returns one rectangle per strip, in the same order, which `paintEvent` relies on. With a gap of
// 2 pixels, a width of 202 and shares of 0.75 and 0.25, 200 pixels are left to divide: 150 wide at
// 0 and 50 wide at 152.
std::vector<QRectF> ShareBar::strip_rects(double width) const
{
    std::vector<QRectF> out;
    if (_strips.empty())
        return out;
    const double gap = Ui::pxf(BAR_GAP);
    // The early return above matters here: with no strips, the unsigned size minus 1 would wrap
    // around. A bar narrower than its gaps gets strips of zero width rather than negative ones.
    const double room = std::max(0.0, width - gap * double(_strips.size() - 1));
    double sum = 0.0;
    for (const Strip& s : _strips)
        sum += s.share;
    double x = 0.0;
    for (const Strip& s : _strips) {
        // Dividing by the sum fills the bar even when the shares add up to less than 1.
        const double w = room * s.share / sum;
        out.emplace_back(x, 0.0, w, double(height()));
        x += w + gap;
    }
    return out;
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const std::vector<QRectF> rects = strip_rects(width());
    for (size_t i = 0; i < rects.size(); ++i)
        p.fillRect(rects[i], _strips[i].colour);
}

} // namespace PointsMenu
