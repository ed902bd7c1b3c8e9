#include "ui/label.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Ui {

namespace {

// Lays the text out at `width` pixels, breaking inside a word only when the
// word alone is wider than a line. Returns the height used.
double lay_out(QTextLayout& layout, int width, Qt::Alignment align)
{
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    const double leading = QFontMetricsF(layout.font()).leading();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
    }
    layout.endLayout();
    return std::max(0.0, y - leading);
}

} // namespace

Label::Label(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

void Label::set_colour(const QColor& c)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::Text, c);
    setPalette(pal);
}

QColor Label::colour() const
{
    return palette().color(QPalette::WindowText);
}

const Label::Laid& Label::_laid(int width) const
{
    const QString t = text();
    const QFont f = font();
    const Qt::Alignment a = alignment();
    Laid& l = _cache;
    if (!l.layout || l.align != a || l.text != t || l.font != f) {
        l.text = t;
        l.font = f;
        l.align = a;
        l.layout = std::make_shared<QTextLayout>(t, f);
        l.width = -1;
    }
    if (l.width != width) {
        l.width = width;
        l.height = lay_out(*l.layout, width, a);
    }
    return l;
}

bool Label::hasHeightForWidth() const
{
    return wordWrap() || QLabel::hasHeightForWidth();
}

int Label::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    const QMargins m = contentsMargins();
    const double h = _laid(width - m.left() - m.right()).height;
    return static_cast<int>(std::ceil(h)) + m.top() + m.bottom();
}

QSize Label::sizeHint() const
{
    if (!wordWrap())
        return QLabel::sizeHint();
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    // A wrapping label asks for its one-line width, up to a column's worth;
    // the layout narrows it and heightForWidth gives the height.
    int w = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    w = std::min(w, fm.averageCharWidth() * 40) + m.left() + m.right();
    w = std::max(w, minimumWidth());
    return QSize(w, heightForWidth(w));
}

QSize Label::minimumSizeHint() const
{
    if (!wordWrap())
        return QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    return QSize(std::max(minimumWidth(), m.left() + m.right() + 1),
                 QFontMetrics(font()).height() + m.top() + m.bottom());
}

void Label::paintEvent(QPaintEvent* e)
{
    if (!wordWrap()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    const QRect r = contentsRect();
    const Laid& laid = _laid(r.width());
    const double h = laid.height;
    double top = r.top();
    if (alignment() & Qt::AlignVCenter)
        top += std::max(0.0, (r.height() - h) / 2.0);
    else if (alignment() & Qt::AlignBottom)
        top += std::max(0.0, r.height() - h);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             foregroundRole()));
    laid.layout->draw(&p, QPointF(r.left(), top));
}

} // namespace Ui
