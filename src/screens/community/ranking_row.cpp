/*
 * Turns one ranking record into a painted row in three steps: entry_of() takes the raw fields out
 * of the JSON, player_view() or alliance_view() formats them into a View, and the widget paints
 * that View. Only the last step needs a widget, so entries can be read in bulk and formatted when
 * a row is shown. A widget can be reused for another row through set_view(), which repaints only
 * on a difference. sizeHint() and paintEvent() use the same fonts, gaps and box; a change to one
 * must be made in the other.
 */
#include "screens/community/ranking_row.h"

#include "ui/ui.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double GAP = 12;
constexpr double LINE_GAP = 2;

QFont place_font() { return Ui::font(800, true, 26); }
QFont name_font(int weight) { return Ui::font(weight, false, 23); }
QFont detail_font() { return Ui::font(500, false, 18); }
QFont points_font() { return Ui::font(700, false, 22); }
QColor points_colour() { return Ui::lightened(Ui::ACCENT, 0.3); }

// The one source of the panel's look: fill(), sizeHint() and paintEvent() all take it from here,
// so margins measured and margins painted agree.
Ui::Box row_box(bool me) { return Ui::panel_box(me ? RankingRow::OWN_FILL : Ui::GLASS, 16, 12); }

// A text field moved out of the record: a string as it is, a number as
// text, anything else empty.
std::string take_text(Json& value)
{
    if (value.is_string())
        return std::move(value.get_ref<std::string&>());
    if (value.is_number())
        return json::as_str(value).toStdString();
    return {};
}

RankingRow::View common_view(const RankingRow::Entry& row, size_t position)
{
    RankingRow::View v;
    // The server's rank is shown when it sent a number, otherwise the position in the list. The
    // podium flag looks at the position alone: a row ranked 3 through a tie but standing fourth
    // shows "3" without the podium colour.
    v.place = row.ranked ? QString::number(row.rank) : QString::number(qulonglong(position));
    v.on_podium = position <= 3;
    v.me = row.me;
    v.points = Ui::format_num(row.points);
    return v;
}

} // namespace

Json RankingRow::View::data() const
{
    const auto s = [](const QString& t) { return json::from_qstring(t); };
    // The fields are known by their index alone, so inserting or reordering one shifts the meaning
    // of those after it.
    return Json::array({s(place), on_podium, emblem_slot, s(emblem), s(name), me, s(detail), s(points)});
}

QString RankingRow::text(const std::string& utf8)
{
    // The length is passed along, so a zero byte inside the text does not end it early.
    return Ui::cut_text(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), Ui::Label::MAX_LINE);
}

RankingRow::Entry RankingRow::entry_of(Json& row)
{
    Entry e;
    // Anything but an object gives a blank entry; its `ranked` is false, so its row shows the
    // position as the place.
    if (!row.is_object())
        return e;
    // One pass over the keys instead of a search per field: a list of
    // 100 000 rows is read while the player waits.
    for (auto it = row.begin(); it != row.end(); ++it) {
        // Keys may come in any order, as each branch writes only its own fields. Unknown keys are
        // skipped and missing ones leave the defaults of Entry.
        const std::string& key = it.key();
        Json& value = it.value();
        if (key == "name")
            e.name = take_text(value);
        else if (key == "points")
            e.points = json::as_num(value);
        else if (key == "rank") {
            // `ranked` tells a real rank of 0 from none at all. A rank sent as text, such as "5",
            // counts as none.
            e.ranked = value.is_number();
            e.rank = e.ranked ? json::as_int(value) : 0;
        } else if (key == "planets")
            e.planets = json::as_int(value);
        else if (key == "members")
            e.members = json::as_int(value);
        else if (key == "alliance")
            e.alliance = take_text(value);
        else if (key == "tag")
            e.tag = take_text(value);
        else if (key == "title")
            e.title = take_text(value);
        else if (key == "emblem" && value.is_string())
            e.emblem = take_text(value);
        else if (key == "vacation")
            e.vacation = json::as_bool(value);
        else if (key == "me")
            e.me = json::as_bool(value);
    }
    return e;
}

RankingRow::View RankingRow::player_view(const Entry& row, size_t position)
{
    View v = common_view(row, position);
    v.emblem_slot = true;
    // An emblem without a file is left out: its place stays empty.
    if (!row.emblem.empty()) {
        const QString emblem = text(row.emblem);
        if (Ui::icon(emblem))
            v.emblem = emblem;
    }
    v.name = text(row.name);
    // Name and tag are cut separately and then joined, "Ada" and "ABC" becoming "Ada  [ABC]". When
    // the row is too narrow, paintEvent() cuts from the right, so the tag goes first.
    if (!row.alliance.empty())
        v.name += QStringLiteral("  [") + text(row.alliance) + QLatin1Char(']');
    if (!row.title.empty())
        v.detail = text(row.title) + QStringLiteral(" · ");
    // Appends, since a title and its separator may already stand there: the order is title,
    // planets, vacation.
    v.detail += Ui::count_text(row.planets, QStringLiteral("Planet"), QStringLiteral("Planeten"));
    if (row.vacation)
        v.detail += QStringLiteral(" · Urlaub");
    return v;
}

RankingRow::View RankingRow::alliance_view(const Entry& row, size_t position)
{
    // emblem_slot stays false here, so alliance names start directly after the place.
    View v = common_view(row, position);
    // One pass: a tag holding "%1" must not take the name.
    v.name = QStringLiteral("[%1] %2").arg(text(row.tag), text(row.name));
    v.detail = Ui::count_text(row.members, QStringLiteral("Mitglied"), QStringLiteral("Mitglieder"));
    if (row.vacation)
        v.detail += QStringLiteral(" · Urlaub");
    return v;
}

RankingRow::RankingRow() : RankingRow(View{}) {}

RankingRow::RankingRow(const View& view, QWidget* parent) : QWidget(parent), _view(view)
{
    setObjectName(QStringLiteral("ranking_row"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Measured once, from the view given here; a row reused through set_view() keeps this height.
    setFixedHeight(sizeHint().height());
    _show_view();
}

void RankingRow::set_view(const View& view)
{
    if (view == _view)
        return;
    // The view must be stored first, because _show_view() and the later repaint read it from the
    // member.
    _view = view;
    _show_view();
    update();
}

void RankingRow::_show_view()
{
    setProperty("me", _view.me);
    // What it paints, for a screen reader: place and name, then the rest.
    setAccessibleName(_view.place + QLatin1Char(' ') + _view.name);
    // Without a detail line the points stand alone, with no leading comma.
    setAccessibleDescription(_view.detail.isEmpty() ? _view.points
                                                    : _view.detail + QStringLiteral(", ") + _view.points);
}

QColor RankingRow::place_colour() const
{
    return _view.on_podium ? Ui::WARN : Ui::MUTED;
}

QColor RankingRow::fill() const
{
    return row_box(_view.me).fill;
}

QSize RankingRow::sizeHint() const
{
    const QMargins m = Ui::content_margins(row_box(_view.me));
    const int lines = QFontMetrics(name_font(name_weight())).height() + Ui::px(LINE_GAP)
                      + QFontMetrics(detail_font()).height();
    // The taller of the two text lines and the emblem decides, so neither is clipped with large
    // fonts or small ones.
    const int inner = std::max(lines, Ui::px(EMBLEM));
    // The hint leaves the name line no width of its own and counts half the points' maximum: 76 +
    // 44 + 130 + 36 = 286 units plus margins. The Expanding policy lets the row take the rest.
    return QSize(Ui::px(PLACE_WIDTH + EMBLEM + POINTS_MAX_WIDTH / 2 + 3 * GAP) + m.left() + m.right(),
                 inner + m.top() + m.bottom());
}

QSize RankingRow::minimumSizeHint() const
{
    return QSize(Ui::px(PLACE_WIDTH + EMBLEM + 2 * GAP), sizeHint().height());
}

//   ┌ box (margin 12) ──────────────────────────────────────────────┐
//   │ ┌ place ┐ GAP ┌emblem┐ GAP name line  [TAG]       GAP points │
//   │ │  76   │     │  44  │     detail line (MUTED)        ≤ 260  │
//   │ └───────┘     └──────┘     (both cut with "…" to the room)   │
//   └───────────────────────────────────────────────────────────────┘
void RankingRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ui::Box box = row_box(_view.me);
    Ui::paint_box(p, Ui::box_rect(rect(), box), box);
    const QRectF area = QRectF(rect()).marginsRemoved(Ui::content_margins(box));
    const double gap = Ui::pxf(GAP);

    QRectF place(area.left(), area.top(), Ui::pxf(PLACE_WIDTH), area.height());
    p.setFont(place_font());
    p.setPen(place_colour());
    p.drawText(place, Qt::AlignCenter, p.fontMetrics().elidedText(_view.place, Qt::ElideRight, int(place.width())));
    double left = place.right() + gap;

    // An empty slot still moves `left` on, so governors' names begin 76 + 12 + 44 + 12 = 144 units
    // into the area with or without an emblem. Without a slot they begin at 88.
    if (_view.emblem_slot || !_view.emblem.isEmpty()) {
        const QRectF emblem(left, area.center().y() - Ui::pxf(EMBLEM) / 2, Ui::pxf(EMBLEM), Ui::pxf(EMBLEM));
        if (!_view.emblem.isEmpty())
            Ui::paint_icon(p, emblem, _view.emblem);
        left = emblem.right() + gap;
    }

    // As wide as the figure needs, and only a figure too wide for its most is cut.
    const QFontMetrics points_metrics(points_font());
    const double natural = points_metrics.horizontalAdvance(_view.points) + 2.0;
    // At one pixel per unit a figure measuring 120 gets 122 and is drawn whole, while one
    // measuring 400 gets 260 and is cut. Short figures thus leave more room for the name.
    const double points_width = std::min(natural, Ui::pxf(POINTS_MAX_WIDTH));
    const QRectF points(area.right() - points_width, area.top(), points_width, area.height());
    p.setFont(points_font());
    p.setPen(points_colour());
    p.drawText(points, Qt::AlignRight | Qt::AlignVCenter,
               natural > points_width ? points_metrics.elidedText(_view.points, Qt::ElideRight, int(points_width))
                                      : _view.points);

    // The name gets what lies between the emblem and the points, less one gap. Points are placed
    // first for this reason; in a narrow row the result stops at 0.
    const double room = std::max(0.0, points.left() - gap - left);
    const QFontMetrics name_metrics(name_font(name_weight()));
    const QFontMetrics detail_metrics(detail_font());
    const double lines = name_metrics.height() + Ui::pxf(LINE_GAP) + detail_metrics.height();
    // Both lines are centred as one block. The detail line's height counts even when its text is
    // empty, so names stand at the same height in rows of the same height and weight.
    const double top = area.center().y() - lines / 2;
    p.setFont(name_font(name_weight()));
    p.setPen(Ui::TEXT);
    p.drawText(QRectF(left, top, room, name_metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               name_metrics.elidedText(_view.name, Qt::ElideRight, int(room)));
    p.setFont(detail_font());
    p.setPen(Ui::MUTED);
    p.drawText(QRectF(left, top + name_metrics.height() + Ui::pxf(LINE_GAP), room, detail_metrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter, detail_metrics.elidedText(_view.detail, Qt::ElideRight, int(room)));
}
