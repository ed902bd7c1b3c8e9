#include "ui/label.h"

#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Ui {

namespace {

// The widths whose lines a label keeps: a layout pass asks for the size
// hint's width and the real one, a resize adds one more.
constexpr std::size_t KEPT_WIDTHS = 4;

// An unbreakable run longer than this never fits a line. Breaking at word
// boundaries first measures the whole run for every line it fills, which is
// quadratic in the run; breaking anywhere is linear.
constexpr int LONG_RUN = Label::MAX_LINE;

bool has_long_run(const QString& text)
{
    if (text.size() <= LONG_RUN)
        return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype last = 0;
    for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
        if (at - last > LONG_RUN)
            return true;
        last = at;
    }
    return false;
}

// Lays the text out at `width` pixels, breaking inside a word only when the
// word alone is wider than a line. Returns the height used.
double lay_out(QTextLayout& layout, int width, Qt::Alignment align, bool anywhere)
{
    QTextOption option(align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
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

// What measuring a text found, for every label: screens show the same texts
// in the same fonts again and again (every visit of a tab, every new state),
// and shaping them for their size was most of building a screen. Painting
// still lays out the label's own lines, and only for labels in view.
class Measures {
public:
    static Measures& instance()
    {
        static Measures m;
        return m;
    }
    std::optional<double> find(const QString& key) const
    {
        const auto it = _values.constFind(key);
        return it == _values.constEnd() ? std::nullopt : std::optional<double>(*it);
    }
    void keep(const QString& key, double value)
    {
        // A text longer than a few lines is rarely shown again the same: it
        // would only crowd out the short ones that are.
        if (key.size() > MAX_KEY)
            return;
        // Bounded by forgetting everything at once: cheap, and what is in use
        // comes back with the next pass. Counted in characters too, since the
        // texts are the keys: hostile texts that are never the same must
        // not keep megabytes.
        if (_values.size() >= MAX_ENTRIES || _chars + key.size() > MAX_CHARS) {
            _values.clear();
            _chars = 0;
        }
        if (!_values.contains(key))
            _chars += key.size();
        _values.insert(key, value);
    }

private:
    static constexpr qsizetype MAX_ENTRIES = 8192;
    static constexpr qsizetype MAX_KEY = 600;
    static constexpr qsizetype MAX_CHARS = 512 * 1024;
    QHash<QString, double> _values;
    qsizetype _chars = 0;
};

QString measure_key(QChar kind, const QString& font_key, int width, int flags, const QString& text)
{
    return kind + font_key + QLatin1Char('\x1f') + QString::number(width) + QLatin1Char('\x1f') +
           QString::number(flags) + QLatin1Char('\x1f') + text;
}

int line_measures_done = 0;

// The widths a label keeps heights for.
constexpr std::size_t KEPT_HEIGHTS = 8;

} // namespace

int Label::line_measures() { return line_measures_done; }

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

int Label::max_length() const
{
    return wordWrap() ? MAX_WRAPPED : MAX_LINE;
}

QString Label::shown_text() const
{
    return _shown().text;
}

Label::Shown& Label::_shown() const
{
    Shown& s = _cache;
    const QString t = text();
    const int limit = max_length();
    // An unchanged text shares its data with the one kept: no comparison of
    // a long text on every pass.
    const bool same = t.size() == s.source.size() && (t.constData() == s.source.constData() || t == s.source);
    if (!same || s.limit != limit) {
        s.source = t;
        s.limit = limit;
        s.text = cut_text(t, limit);
        s.anywhere = has_long_run(s.text);
        s.natural_width = -1;
        s.text_size = QSize();
        s.line_width = -1;
        s.lines.clear();
        s.heights.clear();
    }
    const Qt::Alignment align = alignment();
    if (s.font != font() || s.align != align) {
        s.font = font();
        s.font_key = s.font.key();
        s.align = align;
        s.natural_width = -1;
        s.text_size = QSize();
        s.line_width = -1;
        s.lines.clear();
        s.heights.clear();
    }
    return s;
}

Label::Lines Label::_lines(int width) const
{
    Shown& s = _shown();
    auto& kept = s.lines;
    const auto hit = std::find_if(kept.begin(), kept.end(), [width](const Lines& l) { return l.width == width; });
    if (hit != kept.end()) {
        std::rotate(kept.begin(), hit, hit + 1);
        return kept.front();
    }
    Lines l;
    l.width = width;
    // A line break in the text starts a new line, as a plain QLabel does.
    QString laid = s.text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    l.layout = std::make_shared<QTextLayout>(laid, s.font);
    l.height = lay_out(*l.layout, width, s.align, s.anywhere);
    ++_layouts;
    kept.insert(kept.begin(), l);
    if (kept.size() > KEPT_WIDTHS)
        kept.pop_back();
    return l;
}

bool Label::_cut() const
{
    const Shown& s = _shown();
    return s.text.size() != s.source.size();
}

bool Label::_overflows(int room) const
{
    Shown& s = _shown();
    if (s.line_width < 0)
        s.line_width = s.text.contains(QLatin1Char('\n')) ? 0 : QFontMetrics(s.font).horizontalAdvance(s.text);
    return s.line_width > room;
}

bool Label::hasHeightForWidth() const
{
    return wordWrap() || QLabel::hasHeightForWidth();
}

int Label::heightForWidth(int width) const
{
    if (!wordWrap()) {
        // QLabel would measure the whole text.
        if (_cut())
            return sizeHint().height();
        return QLabel::heightForWidth(width);
    }
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    Shown& s = _shown();
    auto& heights = s.heights;
    if (const auto hit = std::find_if(heights.begin(), heights.end(), [inner](const auto& wh) { return wh.first == inner; });
        hit != heights.end()) {
        std::rotate(heights.begin(), hit, hit + 1);
        return heights.front().second + m.top() + m.bottom();
    }
    double h = 0.0;
    if (const auto kept = std::find_if(s.lines.begin(), s.lines.end(), [inner](const Lines& l) { return l.width == inner; });
        kept != s.lines.end()) {
        h = kept->height;
    } else {
        const QString key = measure_key(u'h', s.font_key, inner, int(s.align) | (s.anywhere ? 1 << 30 : 0), s.text);
        if (const auto known = Measures::instance().find(key)) {
            h = *known;
        } else {
            h = _lines(inner).height;
            Measures::instance().keep(key, h);
        }
    }
    const int text_height = static_cast<int>(std::ceil(h));
    heights.insert(heights.begin(), {inner, text_height});
    if (heights.size() > KEPT_HEIGHTS)
        heights.pop_back();
    return text_height + m.top() + m.bottom();
}

QSize Label::_line_size() const
{
    // QLabel's own measure of a plain text without wrapping (its size hint
    // and, for such a text, its minimum too), with the bounding box of the
    // text shared by every label that shows it in that font: QLabel shapes
    // the text three times for every new label, and a screen shows the same
    // texts on every visit.
    ensurePolished();
    Shown& s = _shown();
    const int flags = QStyle::visualAlignment(s.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment())
                      & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    if (!s.text_size.isValid()) {
        const QString key = measure_key(u'b', s.font_key, 0, flags, s.text);
        if (const auto known = Measures::instance().find(key)) {
            const auto packed = static_cast<qint64>(*known);
            s.text_size = QSize(int(packed >> 20), int(packed & 0xfffff));
        } else {
            ++line_measures_done;
            const QRect br = QFontMetrics(s.font).boundingRect(0, 0, 2000, 2000, flags, s.text);
            s.text_size = br.size().expandedTo(QSize(0, 0));
            if (s.text_size.width() < (1 << 20) && s.text_size.height() < (1 << 20))
                Measures::instance().keep(key, double((qint64(s.text_size.width()) << 20) | s.text_size.height()));
        }
    }
    int hextra = 2 * margin();
    int vextra = hextra;
    int m = indent();
    if (m < 0 && frameWidth())
        m = QFontMetrics(s.font).horizontalAdvance(u'x') - margin() * 2;
    if (m > 0) {
        if (flags & (Qt::AlignLeft | Qt::AlignRight))
            hextra += m;
        if (flags & (Qt::AlignTop | Qt::AlignBottom))
            vextra += m;
    }
    const QMargins cm = contentsMargins();
    return QSize(s.text_size.width() + hextra + cm.left() + cm.right(),
                 s.text_size.height() + vextra + cm.top() + cm.bottom())
        .expandedTo(minimumSize());
}

// Only a plain text (no picture, no shortcut to a buddy) is measured here;
// QLabel gives an empty one a character's room of its own.
static bool plain_text(const QLabel* label)
{
    return !label->text().isEmpty() && label->pixmap().isNull() && label->picture().isNull() && !label->movie() && !label->buddy();
}

QSize Label::sizeHint() const
{
    if (!wordWrap()) {
        // Of the part shown, when the text is cut.
        if (plain_text(this))
            return _line_size();
        return QLabel::sizeHint();
    }
    const QMargins m = contentsMargins();
    Shown& s = _shown();
    if (s.natural_width < 0) {
        const QString key = measure_key(u'w', s.font_key, 0, 0, s.text);
        if (const auto known = Measures::instance().find(key)) {
            s.natural_width = int(*known);
        } else {
            const QFontMetrics fm(font());
            s.natural_width = 0;
            for (const QString& line : s.text.split(QLatin1Char('\n')))
                s.natural_width = std::max(s.natural_width, fm.horizontalAdvance(line));
            Measures::instance().keep(key, s.natural_width);
        }
    }
    // A wrapping label asks for its one-line width, up to a column's worth;
    // the layout narrows it and heightForWidth gives the height.
    int w = std::min(s.natural_width, QFontMetrics(font()).averageCharWidth() * 40) + m.left() + m.right();
    w = std::max(w, minimumWidth());
    return QSize(w, heightForWidth(w));
}

QSize Label::minimumSizeHint() const
{
    if (!wordWrap())
        return plain_text(this) ? _line_size() : QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    return QSize(std::max(minimumWidth(), m.left() + m.right() + 1),
                 QFontMetrics(font()).height() + m.top() + m.bottom());
}

void Label::paintEvent(QPaintEvent* e)
{
    if (!wordWrap()) {
        const int mg = margin();
        const QRect r = contentsRect().adjusted(mg, mg, -mg, -mg);
        const bool overflows = _overflows(r.width());
        if (!_cut() && !overflows) {
            QLabel::paintEvent(e);
            return;
        }
        // QLabel's paint of a plain text, with the part shown, ending in "…"
        // where the label is narrower than the text.
        QPainter p(this);
        drawFrame(&p);
        QStyleOption opt;
        opt.initFrom(this);
        const QString& text = _shown().text;
        const QString shown = overflows ? QFontMetrics(font()).elidedText(text, Qt::ElideRight, r.width()) : text;
        style()->drawItemText(&p, r, QStyle::visualAlignment(layoutDirection(), alignment()), opt.palette,
                              isEnabled(), shown, foregroundRole());
        return;
    }
    QPainter p(this);
    const QRect r = contentsRect();
    const Lines lines = _lines(r.width());
    const double h = lines.height;
    double top = r.top();
    if (alignment() & Qt::AlignVCenter)
        top += std::max(0.0, (r.height() - h) / 2.0);
    else if (alignment() & Qt::AlignBottom)
        top += std::max(0.0, r.height() - h);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             foregroundRole()));
    lines.layout->draw(&p, QPointF(r.left(), top));
}

} // namespace Ui
