/*
 * Turns sizes in units into pixels and creates the themed widgets that screens are put together
 * from. Sizes are converted with the shared scale at the moment of the call, so a pixel size set
 * here does not follow a later change of scale. The widgets are made without a parent, and the
 * caller has to put them into a layout or give them an owner. Buttons differ: while a screen
 * builds, one from the last build may come back, so its state is reset first.
 */
#include "ui/ui.h"

#include "ui/accessible.h"
#include "ui/reuse.h"

#include <QFrame>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

namespace Ui {

// Rounds to the nearest pixel, halves away from zero: at a scale of 0.5, 5 units are 2.5 and
// become 3. Small sizes can round to 0.
int px(double units)
{
    return static_cast<int>(std::lround(units * scale));
}

double pxf(double units)
{
    return units * scale;
}

int columns(double minimum)
{
    // Written as a negation so that NaN is caught along with zero and negative values, before the
    // division.
    if (!(minimum > 0))
        return 1;
    // With a content_width of 1000, a minimum of 300 gives 3 columns, 200 gives 5 and is cut to 4,
    // and 1200 gives 0 and is raised to 1.
    const double n = std::floor(content_width / minimum);
    return static_cast<int>(std::clamp(n, 1.0, 4.0));
}

Box box(const QColor& fill, double radius, double margin, const QColor& border, double border_width)
{
    Box b;
    b.fill = fill;
    b.radius = radius;
    b.margin = QMarginsF(margin, margin, margin, margin);
    // Without a positive width the border colour is ignored and the Box keeps its default border.
    if (border_width > 0) {
        b.border = border;
        b.border_width = border_width;
    }
    return b;
}

Label* label(const QString& text, double size, const QColor& colour, Qt::Alignment align, bool wrap)
{
    auto* l = new Label(text);
    l->setFont(font(500, false, size));
    l->set_colour(colour);
    // An alignment that names only a horizontal side, such as AlignLeft, is centred vertically;
    // one with a vertical flag is kept.
    l->setAlignment((align & Qt::AlignVertical_Mask) ? align : (align | Qt::AlignVCenter));
    if (wrap) {
        l->setWordWrap(true);
        QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Lets the parent layout ask how tall the text gets at the width it really has; the small
        // minimum width below lets the label shrink and wrap.
        sp.setHeightForWidth(true);
        l->setSizePolicy(sp);
        l->setMinimumWidth(px(40));
    }
    return l;
}

Label* title(const QString& text, double size, const QColor& colour)
{
    Label* l = label(text, size, colour);
    l->setFont(font(700, true, size));
    return l;
}

QLabel* bold(QLabel* l, int weight)
{
    if (!l)
        return l;
    QFont f = font(weight);
    // The label's size is already in pixels, so it is set directly and not scaled again through
    // px. pixelSize() is -1 for a font sized in points, and then 26 units are used. Only the size
    // is carried over from the old font.
    f.setPixelSize(l->font().pixelSize() > 0 ? l->font().pixelSize() : px(26));
    l->setFont(f);
    return l;
}

Button* button(const QString& text, const QString& style, double height)
{
    return button(text, button_style(style), height);
}

Button* button(const QString& text, const ButtonStyle& style, double height)
{
    // While a screen builds, the button of the same place comes back as a
    // new one would be: its text, style and height, no icon, eliding, enabled, and
    // without the last build's receivers of `clicked`.
    const QString key = Reuse::place(QStringLiteral("button"));
    if (auto* kept = Reuse::take<Button>(key)) {
        QObject::disconnect(kept, &QAbstractButton::clicked, nullptr, nullptr);
        kept->set_text(text);
        // The size is compared on its own because set_font_size may have changed the button while
        // its style still matches.
        if (!(kept->button_style() == style) || kept->font_size() != style.font_size)
            kept->set_button_style(style);
        if (!kept->icon_name().isEmpty())
            kept->set_icon(QString());
        // Also clears the checked state, so a toggle left on in the last build does not come back
        // looking pressed.
        kept->setCheckable(false);
        kept->set_fit(Button::Fit::Elide);
        kept->setEnabled(true);
        // Resets the width too, or a minimum width from the last build would remain.
        kept->setMinimumSize(0, px(height));
        Reuse::keep(kept);
        return kept;
    }
    auto* b = new Button(text, style);
    b->setMinimumHeight(px(height));
    Reuse::set_key(b, key);
    Reuse::keep(b);
    return b;
}

IconButton* icon_button(const QString& icon_name, double size, const QColor& tint)
{
    return new IconButton(icon_name, size, tint);
}

Box panel_box(const QColor& fill, double radius, double margin)
{
    // Caps, not fixed values: in the wide layout a radius of 20 becomes 14, while 10 stays 10.
    if (wide) {
        radius = std::min(radius, 14.0);
        margin = std::min(margin, 14.0);
    }
    Box b = box(fill, radius, margin, BORDER, 1);
    b.shadow = at_alpha(BLACK, 0.35);
    b.shadow_size = 10;
    return b;
}

Panel* panel(const QColor& fill, double radius, double margin)
{
    return new Panel(panel_box(fill, radius, margin));
}

QHBoxLayout* hbox(double separation)
{
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(px(separation));
    return l;
}

QVBoxLayout* vbox(double separation)
{
    auto* l = new QVBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(px(separation));
    return l;
}

QWidget* spacer(double height, bool expand)
{
    auto* w = new QWidget;
    // Clicks on the gap go through to whatever lies beneath it.
    w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    w->setMinimumHeight(px(height));
    // Expanding takes up spare room with the height as its minimum. Otherwise the height stays at
    // that minimum, since an empty widget has no size hint of its own.
    if (expand)
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    else
        w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

ProgressBar* progress(double value, const QColor& colour, double height)
{
    return new ProgressBar(value, colour, height);
}

Badge* badge(const QString& text, const QColor& colour, double size)
{
    return new Badge(text, colour, size);
}

QWidget* flow_row(double h_gap, double v_gap)
{
    auto* w = new QWidget;
    // Given a parent widget, the layout installs itself there and is owned by it, so the pointer
    // need not be kept.
    new FlowLayout(h_gap, v_gap, w);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    w->setSizePolicy(sp);
    return w;
}

// Shows the resources in a fixed order, whatever the order in the JSON, and leaves out amounts
// that are missing or not above zero. A cost without any such amount gives an empty row.
QWidget* cost_row(const Json& cost, const Json& have, double size)
{
    QWidget* row = flow_row(12, 4);
    // The cast holds because flow_row installs a FlowLayout; change both together.
    auto* flow = static_cast<FlowLayout*>(row->layout());
    // An empty or non-object `have` means no comparison at all, not a stock of nothing.
    const bool check = have.is_object() && !have.empty();
    QStringList spoken;
    for (const char* res : {"ore", "silicon", "helium"}) {
        const double amount = json::num(cost, res, 0.0);
        if (!(amount > 0))
            continue;
        // With a cost of 100 ore and 60 in stock the amount turns BAD; exactly 100 is enough. A
        // resource missing from a non-empty `have` counts as 0.
        const bool short_of = check && json::num(have, res, 0.0) < amount;
        auto* entry = new QWidget;
        entry->setObjectName(QString::fromLatin1(res));
        auto* line = hbox(6);
        entry->setLayout(line);
        // The icon files are white; each resource shows in its own colour.
        IconView* picture = icon_rect(QStringLiteral("res_") + QString::fromLatin1(res), size + 8);
        picture->set_tint(res_color(QString::fromLatin1(res)));
        line->addWidget(picture);
        QLabel* amount_label = bold(label(format_num(amount), size, short_of ? BAD : TEXT), 600);
        line->addWidget(amount_label);
        flow->addWidget(entry);
        // The shortage is put into words as well, since the colour alone can't be heard. + binds
        // before <<, so amount and note form one list entry.
        spoken << spoken_amount(QString::fromLatin1(res), amount) + (short_of ? QStringLiteral(" (zu wenig)") : QString());
    }
    // Read as one: each amount with the resource it counts.
    row->setAccessibleName(spoken.join(QStringLiteral(", ")));
    read_as_one(row);
    return row;
}

QScrollArea* scroll_area(QWidget* content)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. As the horizontal bar is off, content with a wider
    // minimum is cut off at the side.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not a stop of its own on the way through with Tab: the keys that
    // scroll reach it from the focused control inside anyway.
    area->setFocusPolicy(Qt::NoFocus);
    // Transparent all the way down: QScrollArea::setWidget turns on the
    // content's background fill, which then paints a clear window colour.
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, CLEAR);
    pal.setColor(QPalette::Base, CLEAR);
    area->setPalette(pal);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    if (content) {
        area->setWidget(content);
        // Has to follow setWidget, which would switch the fill back on.
        content->setAutoFillBackground(false);
    }
    return area;
}

TextField* text_field(const QString& placeholder, FieldKind kind, int max_length, double height)
{
    auto* f = new TextField(placeholder, kind);
    // Zero or less leaves the field's own limit in place.
    if (max_length > 0)
        f->setMaxLength(max_length);
    f->setMinimumHeight(px(height));
    return f;
}

TextArea* text_area(const QString& placeholder, double height, int max_length)
{
    auto* a = new TextArea(placeholder);
    a->set_max_length(max_length);
    a->setMinimumHeight(px(height));
    return a;
}

SpinBox* spin_box(int minimum, int maximum, int step, int value, double height)
{
    auto* s = new SpinBox(minimum, maximum, step);
    s->set_value(value);
    s->setMinimumHeight(px(height));
    return s;
}

Dropdown* dropdown(const QStringList& items, int current, double height)
{
    auto* d = new Dropdown(items);
    read_as_choice(d);
    // An index outside the list is ignored, so -1 does not mean "nothing chosen": a filled
    // drop-down then stays on its first item.
    if (current >= 0 && current < d->count())
        d->setCurrentIndex(current);
    d->setMinimumHeight(px(height));
    return d;
}

Switch* toggle(bool on)
{
    return new Switch(on);
}

Slider* slider(int minimum, int maximum, int step, int value)
{
    auto* s = new Slider(minimum, maximum, step);
    // The slider is built first because the start value goes through its own snapped() before it
    // is set.
    s->setValue(s->snapped(value));
    return s;
}

} // namespace Ui
