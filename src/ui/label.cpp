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

QString measure_key(QChar kind, const QFont& font, int width, int flags, const QString& text)
{
    return kind + font.key() + QLatin1Char('\x1f') + QString::number(width) + QLatin1Char('\x1f') +
           QString::number(flags) + QLatin1Char('\x1f') + text;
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
        s.line_size = QSize();
        s.line_width = -1;
        s.lines.clear();
    }
    const Qt::Alignment align = alignment();
    if (s.font != font() || s.align != align) {
        s.font = font();
        s.align = align;
        s.natural_width = -1;
        s.line_size = QSize();
        s.line_width = -1;
        s.lines.clear();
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
    double h = 0.0;
    if (const auto kept = std::find_if(s.lines.begin(), s.lines.end(), [inner](const Lines& l) { return l.width == inner; });
        kept != s.lines.end()) {
        h = kept->height;
    } else {
        const QString key = measure_key(u'h', s.font, inner, int(s.align) | (s.anywhere ? 1 << 30 : 0), s.text);
        if (const auto known = Measures::instance().find(key)) {
            h = *known;
        } else {
            h = _lines(inner).height;
            Measures::instance().keep(key, h);
        }
    }
    return static_cast<int>(std::ceil(h)) + m.top() + m.bottom();
}

QSize Label::sizeHint() const
{
    if (!wordWrap()) {
        if (!_cut())
            return QLabel::sizeHint();
        // QLabel's measure of a plain single-line text, of the part shown.
        Shown& s = _shown();
        if (!s.line_size.isValid()) {
            const int flags = QStyle::visualAlignment(layoutDirection(), alignment())
                              & ~(Qt::AlignVCenter | Qt::AlignHCenter);
            const QRect br = QFontMetrics(font()).boundingRect(0, 0, 2000, 2000, flags, s.text);
            const int extra = 2 * margin();
            const QMargins m = contentsMargins();
            s.line_size = QSize(br.width() + extra + m.left() + m.right(),
                                br.height() + extra + m.top() + m.bottom())
                              .expandedTo(minimumSize());
        }
        return s.line_size;
    }
    const QMargins m = contentsMargins();
    Shown& s = _shown();
    if (s.natural_width < 0) {
        const QString key = measure_key(u'w', s.font, 0, 0, s.text);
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
        return _cut() ? sizeHint() : QLabel::minimumSizeHint();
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
