/*
 * Paints one offer as two rows: seller, place and time left on top, and below them the two sides
 * of the trade with an arrow between. The constructor shortens the texts and fixes the height from
 * the fonts, and paintEvent() divides the actual width, eliding what does not fit. set_left() is
 * the one change after construction and also updates the text for screen readers.
 */
#include "screens/economy/market_offer_view.h"

#include "ui/accessible.h"
#include "ui/ui.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Sizes in units.
constexpr double GAP = 12;
constexpr double CAPTION_GAP = 4;
constexpr double ICON = 40;
constexpr double ICON_GAP = 8;
constexpr double ARROW = 36;
constexpr double ARROW_GAP = 14;

QFont seller_font() { return Ui::font(700, false, 22); }
QFont left_font() { return Ui::font(500, false, 19); }
QFont caption_font() { return Ui::font(500, false, 18); }
QFont amount_font() { return Ui::font(700, false, 26); }

int top_height() { return QFontMetrics(seller_font()).height(); }
// The amount row is as tall as the icon or the amount's line, whichever is taller. At one pixel
// per unit, a caption line of 22 and an amount line of 32 give 22 + 4 + 40 = 66.
int trade_height()
{
    return QFontMetrics(caption_font()).height() + Ui::px(CAPTION_GAP)
           + std::max(Ui::px(ICON), QFontMetrics(amount_font()).height());
}

QString elided(const QFontMetrics& fm, const QString& text, double room)
{
    // Room can turn negative on a very narrow widget, so it is held at 0 first.
    return fm.elidedText(text, Qt::ElideRight, int(std::max(0.0, room)));
}

// The caption over the icon and the amount, in `area`.
// The trade as a screen reader says it: "Erz 1.000 gegen Silizium 500, noch …".
QString trade_text(const MarketOfferView::View& v)
{
    const auto side = [](const MarketOfferView::Side& d) {
        const QString res = Ui::icon_meaning(QStringLiteral("res_") + d.resource);
        // A resource without a known meaning is read out by its side's caption instead, such as
        // "bietet".
        return (res.isEmpty() ? d.caption : res) + QLatin1Char(' ') + d.amount;
    };
    QString text = side(v.give) + QStringLiteral(" gegen ") + side(v.want);
    if (!v.left.isEmpty())
        text += QStringLiteral(", ") + v.left;
    return text;
}

void paint_side(QPainter& p, const QRectF& area, const MarketOfferView::Side& side)
{
    const QFontMetrics caption_metrics(caption_font());
    p.setFont(caption_font());
    p.setPen(Ui::MUTED);
    p.drawText(QRectF(area.left(), area.top(), area.width(), caption_metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               elided(caption_metrics, side.caption, area.width()));

    const double row_top = area.top() + caption_metrics.height() + Ui::pxf(CAPTION_GAP);
    const double row_height = area.bottom() - row_top;
    // Centred in the row beneath the caption: in a row 50 high, a 40 high icon starts 5 below the
    // row's top.
    const QRectF icon(area.left(), row_top + (row_height - Ui::pxf(ICON)) / 2, Ui::pxf(ICON), Ui::pxf(ICON));
    Ui::paint_icon(p, icon, QStringLiteral("res_") + side.resource, Ui::res_color(side.resource));
    const QFontMetrics amount_metrics(amount_font());
    const double left = icon.right() + Ui::pxf(ICON_GAP);
    p.setFont(amount_font());
    p.setPen(Ui::TEXT);
    p.drawText(QRectF(left, row_top, area.right() - left, row_height), Qt::AlignLeft | Qt::AlignVCenter,
               elided(amount_metrics, side.amount, area.right() - left));
}

} // namespace

Json MarketOfferView::View::data() const
{
    const auto s = [](const QString& t) { return json::from_qstring(t); };
    const auto side = [&s](const Side& d) { return Json::array({s(d.caption), s(d.resource), s(d.amount)}); };
    // The time left is missing on purpose: with it, the value would differ on nearly every build
    // and no card could be kept.
    return Json::array({s(seller), s(place), side(give), side(want)});
}

MarketOfferView::MarketOfferView(const View& view, QWidget* parent) : QWidget(parent), _view(view)
{
    // Every text is a single line; a hostile one costs no more than a line shows.
    for (QString* text : {&_view.seller, &_view.place, &_view.left, &_view.give.caption, &_view.give.amount,
                          &_view.want.caption, &_view.want.amount})
        *text = Ui::cut_text(*text, Ui::Label::MAX_LINE);
    setObjectName(QStringLiteral("market_offer_view"));
    // Mouse events go to the widget beneath, as the view itself has nothing to press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height depends on the fonts and not on the texts, so a new time left never needs a new
    // layout.
    setFixedHeight(sizeHint().height());
    setAccessibleName(_view.seller + _view.place);
    setAccessibleDescription(trade_text(_view));
}

void MarketOfferView::set_left(const QString& text)
{
    // Cut before comparing, because the stored text is the cut one; an overlong text would
    // otherwise look changed each time. Equal text returns early, which spares a repaint on ticks
    // that change nothing.
    const QString cut = Ui::cut_text(text, Ui::Label::MAX_LINE);
    if (cut == _view.left)
        return;
    _view.left = cut;
    setAccessibleDescription(trade_text(_view));
    update();
}

QSize MarketOfferView::sizeHint() const
{
    // Allows 120 units for each amount: 2 * (40 + 8 + 120) + 36 + 2 * 14 = 400 units wide.
    return QSize(Ui::px(2 * (ICON + ICON_GAP + 120) + ARROW + 2 * ARROW_GAP),
                 top_height() + Ui::px(GAP) + trade_height());
}

QSize MarketOfferView::minimumSizeHint() const
{
    // Just the icons, the arrow and its gaps, 144 units; below the hinted width the texts are
    // elided.
    return QSize(Ui::px(2 * ICON + ARROW + 2 * ARROW_GAP), sizeHint().height());
}

//   seller cut to its room  [place]           GAP   noch 2T 03:04:05
//   ─ GAP ─
//   caption (MUTED)                   ┌arrow┐   caption (MUTED)
//   ┌icon┐ amount (bold)              │ 36  │   ┌icon┐ amount (bold)
//   └ 40 ┘                            └─────┘   └ 40 ┘
//   (the two sides equally wide, ARROW_GAP either side of the arrow)
void MarketOfferView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const double gap = Ui::pxf(GAP);

    const QFontMetrics left_metrics(left_font());
    const double top = top_height();
    // The extra 2 keeps rounding from eliding a text that fits. The time may take half the width
    // at most, so the seller keeps some room.
    const double left_width = std::min<double>(left_metrics.horizontalAdvance(_view.left) + 2.0, area.width() / 2);
    p.setFont(left_font());
    p.setPen(Ui::MUTED);
    p.drawText(QRectF(area.right() - left_width, area.top(), left_width, top), Qt::AlignRight | Qt::AlignVCenter,
               elided(left_metrics, _view.left, left_width));

    // The place stays whole (up to half the room); the seller's name gives way.
    const QFontMetrics seller_metrics(seller_font());
    // At one pixel per unit, a width of 500 and a time 120 wide leave 500 - 122 - 12 = 366. A
    // place 60 wide then takes 61 and the seller's name gets 305.
    const double room = std::max(0.0, area.width() - left_width - gap);
    const double place_width = std::min<double>(seller_metrics.horizontalAdvance(_view.place) + 1.0, room / 2);
    const QString seller = elided(seller_metrics, _view.seller, room - (_view.place.isEmpty() ? 0.0 : place_width));
    const QString line = seller + elided(seller_metrics, _view.place, place_width);
    p.setFont(seller_font());
    p.setPen(Ui::TEXT);
    p.drawText(QRectF(area.left(), area.top(), room, top), Qt::AlignLeft | Qt::AlignVCenter, line);

    const double trade_top = area.top() + top + gap;
    const QRectF trade(area.left(), trade_top, area.width(), area.bottom() - trade_top);
    const double arrow = Ui::pxf(ARROW);
    // For a width of 500 each side gets (500 - 36) / 2 - 14 = 218. The sides span 0 to 218 and 282
    // to 500, and the arrow 232 to 268.
    const double side_width = std::max(0.0, (trade.width() - arrow) / 2 - Ui::pxf(ARROW_GAP));
    paint_side(p, QRectF(trade.left(), trade.top(), side_width, trade.height()), _view.give);
    paint_side(p, QRectF(trade.right() - side_width, trade.top(), side_width, trade.height()), _view.want);
    // The same caption height as in paint_side(), so the arrow is centred on the row of icons and
    // amounts and not on the whole trade area. The two must change together.
    const double caption = QFontMetrics(caption_font()).height() + Ui::pxf(CAPTION_GAP);
    const double row = trade.height() - caption;
    Ui::paint_icon(p, QRectF(trade.center().x() - arrow / 2, trade.top() + caption + (row - arrow) / 2, arrow, arrow),
                   QStringLiteral("nav_next"));
}
