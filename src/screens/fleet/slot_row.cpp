/*
 * Shows one position of the system as a button-like row: number, picture, texts and, where there
 * is some, debris. The constructor builds all child widgets once from the slot and prepares three
 * background boxes. After that only the background changes: paintEvent asks current_box() for the
 * one that fits the mouse state, and entering or leaving asks for a repaint. The children let the
 * mouse through, so hovering and pressing reach the row wherever the pointer is.
 */
#include "screens/fleet/slot_row.h"

#include "screens/fleet/anomaly_icon.h"
#include "ui/ui.h"
#include "widgets/planet_view.h"

#include <QPainter>

namespace {

// Opacity sets the kinds apart at rest: a row without a planet is half as opaque (0.4) as one with
// a planet (0.8). The hover and pressed fills are shared by both kinds.
const QColor PLANET_FILL = Ui::rgba(0.05, 0.08, 0.18, 0.8);
const QColor EMPTY_FILL = Ui::rgba(0.05, 0.08, 0.18, 0.4);
const QColor HOVER_FILL = Ui::rgba(0.1, 0.14, 0.28, 0.9);
const QColor PRESSED_FILL = Ui::rgba(0.14, 0.2, 0.36, 0.95);
const QColor STATION = Ui::hex(0x7fe3ff);
const QColor ANOMALY = Ui::hex(0xc9a2ff);

// The mark of a free position: a thin circle in the picture's square.
class FreeMark : public QWidget {
public:
    FreeMark()
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Takes the full picture square although the circle is smaller, so the texts of free rows
        // start level with those of the others.
        setFixedSize(Ui::px(SlotRow::PICTURE), Ui::px(SlotRow::PICTURE));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Ui::at_alpha(Ui::WHITE, 0.15), Ui::pxf(2)));
        p.setBrush(Qt::NoBrush);
        const double r = Ui::pxf(20);
        p.drawEllipse(QRectF(rect()).center(), r, r);
    }
};

// One line that is cut off at its end instead of widening the row.
Ui::Label* clipped(Ui::Label* label)
{
    // With Ignored the layout disregards the label's preferred width, so a long text cannot push
    // the row wider. The label then needs stretch from its layout to get any room.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

Ui::Label* bold(Ui::Label* label)
{
    Ui::bold(label);
    return label;
}

} // namespace

SlotRow::SlotRow(const GalaxySlot& slot, QWidget* parent) : QAbstractButton(parent), _slot(slot)
{
    setObjectName(QStringLiteral("slot_row"));
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(Ui::px(MIN_HEIGHT));

    const QColor border = owner_colour(slot);
    const QColor full = Ui::at_alpha(border, 1.0);
    // Hover and pressed are derived from the normal box, so corner radius and margins are set in
    // one place. Only fill and border differ, with the border at full opacity and 2 wide instead
    // of 1 while pressed.
    _normal = Ui::box(slot.planet ? PLANET_FILL : EMPTY_FILL, 16, 10.0, border, 1).with_margin({14, 8, 14, 8});
    _hover = _normal.with_fill(HOVER_FILL).with_border(full, 1);
    _pressed = _normal.with_fill(PRESSED_FILL).with_border(full, 2);

    auto* row = Ui::hbox(14);
    // Taken once from the normal box, which must exist by now. The margins do not follow the
    // state, so the thicker pressed border does not shift the content.
    row->setContentsMargins(Ui::content_margins(_normal));
    setLayout(row);
    Ui::Label* number = Ui::title(QString::number(slot.position), 26, Ui::MUTED);
    number->setObjectName(QStringLiteral("slot_position"));
    number->setAlignment(Qt::AlignCenter);
    // Room for one or two digits alike, which keeps the pictures of positions 1 to 15 in one
    // column.
    number->setMinimumWidth(Ui::px(40));
    row->addWidget(number, 0, Qt::AlignVCenter);
    row->addWidget(_picture(), 0, Qt::AlignVCenter);
    // The texts are the only part with stretch: they take the width left over, and the debris
    // stays at the right edge.
    row->addLayout(_texts(), 1);
    if (QLayout* debris = _debris())
        row->addLayout(debris);
    QStringList texts;
    // This has to come after the last child is added. The nested layouts have by then given their
    // widgets to the row, and findChildren also reaches widgets inside other widgets, such as the
    // badges. A child added later would catch the mouse and be missing from the accessible name.
    // An empty place at position 4 reads "4, freie Position".
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (const auto* l = qobject_cast<const QLabel*>(child); l && !l->text().isEmpty())
            texts << l->text();
    }
    // Read out as it shows: the position, then what lies there.
    setAccessibleName(texts.join(QStringLiteral(", ")));
}

// Own is tested before npc and wins if both are set. Another player's planet, an anomaly and a
// free place share the neutral border.
QColor SlotRow::owner_colour(const GalaxySlot& slot)
{
    if (slot.planet && slot.planet->own)
        return Ui::GOOD;
    if (slot.planet && slot.planet->npc)
        return Ui::BAD;
    return Ui::BORDER;
}

// Pressed is tested first because the pointer is normally over the row while it is held down; the
// other way round the pressed box would hardly show.
const Ui::Box& SlotRow::current_box() const
{
    if (isDown())
        return _pressed;
    if (underMouse())
        return _hover;
    return _normal;
}

// Planet, then anomaly, then free mark, the same precedence as in _texts(), so picture and words
// agree. The widget has no parent until the constructor adds it to the row's layout.
QWidget* SlotRow::_picture() const
{
    if (_slot.planet) {
        auto* planet = new PlanetView;
        planet->setObjectName(QStringLiteral("slot_planet"));
        planet->spin = PLANET_SPIN;
        planet->setup(_slot.planet->temperature, double(_slot.planet->id), _slot.planet->npc, PICTURE);
        return planet;
    }
    if (_slot.anomaly) {
        auto* anomaly = new AnomalyIcon(PICTURE, ANOMALY);
        anomaly->setObjectName(QStringLiteral("slot_anomaly"));
        return anomaly;
    }
    auto* free = new FreeMark;
    free->setObjectName(QStringLiteral("slot_free"));
    return free;
}

// Returns a column that belongs to nobody until the constructor adds it. An anomaly and a free
// place return early, so everything after that may rely on a planet.
QLayout* SlotRow::_texts() const
{
    auto* column = Ui::vbox(4);
    column->setAlignment(Qt::AlignVCenter);
    if (!_slot.planet && _slot.anomaly) {
        column->addWidget(bold(Ui::label(QStringLiteral("Anomalie"), 24, ANOMALY)));
        // One sum for all three materials: 300 ore, 200 silicon and 100 helium count as 600. The
        // sheet lists them separately.
        column->addWidget(Ui::label(QStringLiteral("%1 Rohstoffe").arg(Ui::format_num(_slot.anomaly->total(), true)),
                                    19, Ui::MUTED));
        return column;
    }
    if (!_slot.planet) {
        column->addWidget(Ui::label(QStringLiteral("freie Position"), 22, Ui::at_alpha(Ui::MUTED, 0.6)));
        return column;
    }
    const GalaxyPlanet& p = *_slot.planet;

    auto* head = Ui::hbox(8);
    if (p.emblem)
        head->addWidget(Ui::icon_rect(*p.emblem, 30), 0, Qt::AlignVCenter);
    // The stretch given below is what makes the name visible at all, since its own width is
    // ignored.
    Ui::Label* name = clipped(bold(Ui::label(p.name, 24, Ui::TEXT)));
    name->setObjectName(QStringLiteral("slot_name"));
    head->addWidget(name, 1);
    column->addLayout(head);

    auto* owner_line = Ui::hbox(6);
    // The same order of tests as owner_colour(), but another player's name is muted text rather
    // than the border colour.
    const QColor colour = p.own ? Ui::GOOD : p.npc ? Ui::BAD : Ui::MUTED;
    QString owner = p.player;
    if (p.alliance)
        owner += QStringLiteral(" [%1]").arg(*p.alliance);
    Ui::Label* who = Ui::label(owner, 19, colour);
    who->setObjectName(QStringLiteral("slot_owner"));
    // Shrinks to cut off a long name rather than widen the row.
    who->setMinimumWidth(1);
    owner_line->addWidget(who);
    // A computer's planet shows no points, even if the server sent some.
    if (!p.npc) {
        Ui::Label* points = Ui::label(QStringLiteral("· %1 P").arg(Ui::format_num(p.points)), 19, Ui::MUTED);
        points->setObjectName(QStringLiteral("slot_points"));
        owner_line->addWidget(points);
    }
    owner_line->addStretch(1);
    column->addLayout(owner_line);

    std::vector<std::pair<QString, QColor>> badges;
    if (p.station)
        badges.emplace_back(QStringLiteral("Station"), STATION);
    if (p.vacation)
        badges.emplace_back(QStringLiteral("Urlaub"), Ui::ACCENT);
    if (p.inactive)
        badges.emplace_back(QStringLiteral("inaktiv"), Ui::MUTED);
    // Only the reason "newbie" on a planet that is not the player's own gives this badge. A planet
    // blocked for "alliance" gets none, and "vacation" as a reason does not set the vacation
    // badge, which follows its own flag.
    if (p.newbie_protected())
        badges.emplace_back(QStringLiteral("Schutz"), Ui::WARN);
    if (p.bounty > 0.0)
        badges.emplace_back(QStringLiteral("Kopfgeld"), Ui::BAD);
    // Without badges the flow row is left out entirely, so it adds no spacing to the column.
    if (!badges.empty()) {
        QWidget* flow = Ui::flow_row(6, 4);
        flow->setObjectName(QStringLiteral("slot_badges"));
        for (const auto& [text, tint] : badges)
            flow->layout()->addWidget(Ui::badge(text, tint, 15));
        column->addWidget(flow);
    }
    return column;
}

// Null when there is no debris, and the constructor then adds nothing. Otherwise the figure is ore
// and silicon together: 1200 and 300 count as 1500.
QLayout* SlotRow::_debris() const
{
    if (!_slot.debris)
        return nullptr;
    auto* line = Ui::hbox(6);
    Ui::IconView* icon = Ui::icon_rect(QStringLiteral("nav_debris"), 30);
    icon->set_tint(Ui::WARN);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    Ui::Label* amount = Ui::label(Ui::format_num(_slot.debris->total(), true), 19, Ui::WARN);
    amount->setObjectName(QStringLiteral("slot_debris"));
    line->addWidget(amount, 0, Qt::AlignVCenter);
    return line;
}

// Paints the background only; the child widgets draw themselves on top. The box is chosen anew at
// each paint, so a change of state needs no more than a repaint.
void SlotRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ui::Box& box = current_box();
    Ui::paint_box(p, Ui::box_rect(QRectF(rect()), box), box);
}

// The box depends on underMouse(), so a repaint is requested once the base class has handled the
// event.
void SlotRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

// The counterpart of enterEvent: without this request the hover box could stay on screen after the
// pointer has left.
void SlotRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}
