/*
 * Assigns the best holders to three fixed columns and paints them as metal blocks with a place
 * number inside and name and points above. The constructor copies and cuts the texts once, so
 * painting needs no list or record. Everything horizontal follows from _column_width():
 * block_rect() places the blocks with it and shown_name() cuts names to it, and paintEvent()
 * builds on both. Geometry is worked out from the current widget size on each call, so a resize
 * needs no stored layout to be refreshed.
 */
#include "screens/community/ranking_podium.h"

#include "ui/ui.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

const QColor SILVER = Ui::hex(0xc0c8d8);
const QColor GOLD = Ui::hex(0xffd166);
const QColor BRONZE = Ui::hex(0xd8925a);

// Between the points line and the block, and between name and points.
constexpr double TEXT_GAP = 6;
constexpr double LINE_GAP = 2;

QFont name_font() { return Ui::font(700, false, 22); }
QFont points_font() { return Ui::font(500, false, 19); }
QFont number_font() { return Ui::font(800, true, 60); }

Ui::Box block_box(const QColor& metal)
{
    return Ui::box(Ui::at_alpha(metal, 0.25), RankingPodium::RADIUS, 0, metal, 2)
        .with_shadow(Ui::at_alpha(metal, 0.45), RankingPodium::GLOW);
}

} // namespace

RankingPodium::RankingPodium(const std::vector<Holder>& top, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ranking_podium"));
    // Mouse events pass through to whatever lies beneath the podium.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The height is fixed to the size hint, which block_rect() and paintEvent() count on: they
    // stack upwards from the bottom edge and leave exactly the hinted room for the texts.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const struct {
        int place;
        double height;
        QColor colour;
    } order[3] = {{2, 150, SILVER}, {1, 190, GOLD}, {3, 120, BRONZE}};
    // Columns run left to right while `top` runs best first, so each column looks up its holder by
    // place - 1. With a single holder only the middle column (place 1, index 0) is held; the outer
    // two keep held = false and empty texts.
    for (int i = 0; i < 3; ++i) {
        Column& c = _columns[size_t(i)];
        c.place = order[i].place;
        c.block_height = order[i].height;
        c.colour = order[i].colour;
        const size_t index = size_t(c.place - 1);
        if (index < top.size()) {
            c.held = true;
            // Painted, so a name is never read as markup; cut like any label.
            c.name = Ui::cut_text(top[index].name, Ui::Label::MAX_LINE);
            c.points = Ui::cut_text(top[index].points, Ui::Label::MAX_LINE);
        }
    }
}

double RankingPodium::_column_width() const
{
    // What is left after two gaps and the glow at both sides, split in three. At one pixel per
    // unit a width of 400 gives (400 - 36 - 28) / 3 = 112; from 694 on the columns stay at
    // COLUMN_MAX.
    const double room = (width() - 2 * Ui::pxf(GAP) - 2 * Ui::pxf(GLOW)) / 3.0;
    // The lower bound keeps the width positive when the widget is narrower than its gaps and glow.
    return std::max(1.0, std::min(Ui::pxf(COLUMN_MAX), room));
}

QRectF RankingPodium::block_rect(int column) const
{
    if (column < 0 || column > 2)
        return {};
    const double w = _column_width();
    const double gap = Ui::pxf(GAP);
    // Centres the three columns: at one pixel per unit and a width of 1000 they take 3 * 210 + 36
    // = 666, so the first starts at 167.
    const double left = (width() - (3 * w + 2 * gap)) / 2.0;
    const double bottom = height() - Ui::pxf(GLOW);
    const double h = Ui::pxf(_columns[size_t(column)].block_height);
    return QRectF(left + column * (w + gap), bottom - h, w, h);
}

QString RankingPodium::shown_name(int column) const
{
    if (column < 0 || column > 2)
        return {};
    // The name keeps a little less than its column, so neighbouring names do not touch; a very
    // narrow column gives 0, not a negative width.
    const int room = std::max(0, int(_column_width()) - Ui::px(8));
    return QFontMetrics(name_font()).elidedText(_columns[size_t(column)].name, Qt::ElideRight, room);
}

QSize RankingPodium::sizeHint() const
{
    const int text = QFontMetrics(name_font()).height() + QFontMetrics(points_font()).height();
    const int w = Ui::px(3 * COLUMN_MAX + 2 * GAP + 2 * GLOW);
    // 190 repeats the gold block's height from the constructor, the tallest of the three; change
    // both together or the winner's name leaves the widget. The text heights are added outside
    // Ui::px because font metrics are in pixels already.
    const int h = Ui::px(GLOW + LINE_GAP + TEXT_GAP + 190 + GLOW) + text;
    return QSize(w, h);
}

QSize RankingPodium::minimumSizeHint() const
{
    return QSize(Ui::px(3 * 60 + 2 * GAP), sizeHint().height());
}

//   ┌──────────────────────── widget ────────────────────────┐
//   │ GLOW                                                   │
//   │            name              (bold 22, cut to column)  │
//   │            points            (MUTED 19)                │
//   │            TEXT_GAP                                    │
//   │  ┌ silver ┐ GAP ┌─ gold ─┐ GAP ┌ bronze ┐              │
//   │  │   2    │     │   1    │     │   3    │  heights     │
//   │  │        │     │        │     └────────┘  150/190/120 │
//   │  └────────┘     └────────┘     └────────┘  one bottom  │
//   │ GLOW (room for the blocks' glow)                       │
//   └────────────────────────────────────────────────────────┘
void RankingPodium::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics name_metrics(name_font());
    const QFontMetrics points_metrics(points_font());
    for (int i = 0; i < 3; ++i) {
        const Column& c = _columns[size_t(i)];
        const QRectF block = block_rect(i);
        Ui::paint_box(p, block, block_box(c.colour));
        p.setFont(number_font());
        p.setPen(c.colour);
        p.drawText(block, Qt::AlignCenter, QString::number(c.place));
        // The block and number are painted before this test, so an unheld place still shows them.
        if (!c.held)
            continue;
        // Texts are stacked upwards from the block's own top, points first and then the name, so
        // they stand higher over gold than over bronze.
        const QRectF points(block.left(), block.top() - Ui::pxf(TEXT_GAP) - points_metrics.height(), block.width(),
                            points_metrics.height());
        p.setFont(points_font());
        p.setPen(Ui::MUTED);
        p.drawText(points, Qt::AlignHCenter | Qt::AlignBottom,
                   points_metrics.elidedText(c.points, Qt::ElideRight, int(block.width())));
        const QRectF name(block.left(), points.top() - Ui::pxf(LINE_GAP) - name_metrics.height(), block.width(),
                          name_metrics.height());
        p.setFont(name_font());
        p.setPen(Ui::TEXT);
        p.drawText(name, Qt::AlignHCenter | Qt::AlignBottom, shown_name(i));
    }
}
