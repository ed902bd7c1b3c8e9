/*
 * Draws a mailbox entry as a pressable row and fills the same row again for another message. The
 * constructor lays out icon, title and time once; show_message later changes those parts in place,
 * so both must derive style, font weight and texts by the same rules. They share kind_icon,
 * time_line and row_style for that, and _unread remembers which look is on.
 */
#include "screens/messages/message_row.h"

#include "game/api.h"
#include "ui/ui.h"

#include <QHash>
#include <QPainter>

namespace {

const QColor UNREAD_FILL = Ui::rgba(0.06, 0.09, 0.2, 0.85);
const QColor READ_FILL = Ui::rgba(0.06, 0.09, 0.2, 0.6);

// Hover and press lighten the row's own fill by 0.06 and 0.12, so both start from the read or the
// unread look. Disabled equals normal, so a locked row keeps its look.
Ui::ButtonStyle row_style(bool unread)
{
    const Ui::Box normal = Ui::box(unread ? UNREAD_FILL : READ_FILL, 16, 12, unread ? Ui::ACCENT : Ui::BORDER, 1);
    Ui::ButtonStyle s;
    s.normal = normal;
    s.hover = normal.with_fill(Ui::lightened(normal.fill, 0.06));
    s.pressed = normal.with_fill(Ui::lightened(normal.fill, 0.12));
    s.disabled = normal;
    return s;
}

// One line that ends in "…" where the row is too narrow for it, instead of
// widening the row.
class ElidedLabel : public Ui::Label {
public:
    explicit ElidedLabel(const QString& text) : Ui::Label(text)
    {
        // The ignored horizontal policy keeps the text's length out of the layout: the label takes
        // the width it is given, down to 0.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }

protected:
    // Draws the text without the base class and shortens it to the current width at each paint.
    // The label's own text stays complete, which show_message relies on when it compares texts.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(colour());
        const QRect r = contentsRect();
        p.drawText(r, int(alignment()), fontMetrics().elidedText(shown_text(), Qt::ElideRight, r.width()));
    }
};

ElidedLabel* line_label(const QString& text, double size, const QColor& colour, int weight)
{
    auto* label = new ElidedLabel(text);
    label->setFont(Ui::font(weight, false, size));
    label->set_colour(colour);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

QString MessageRow::kind_icon(const QString& kind)
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("combat"), QStringLiteral("weaponsTech")},
        {QStringLiteral("espionage"), QStringLiteral("espionageTech")},
        {QStringLiteral("fleet"), QStringLiteral("nav_fleet")},
        {QStringLiteral("expedition"), QStringLiteral("astrophysics")},
        {QStringLiteral("player"), QStringLiteral("nav_mail")},
        {QStringLiteral("alliance"), QStringLiteral("nav_alliance")},
        {QStringLiteral("system"), QStringLiteral("nav_star")},
    };
    return icons.value(kind, QStringLiteral("nav_mail"));
}

QString MessageRow::time_line(const Json& message)
{
    // A stamp that cannot be read shows no time rather than 1970.
    const double at = Api::parse_time(json::str(message, "createdAt"));
    // Time and sender give "<time> · von Ada", a sender alone "von Ada", neither an empty line.
    QString line = at != 0.0 ? Ui::date_time(at) : QString();
    const QString from = json::str(message, "from");
    if (!from.isEmpty())
        line += (line.isEmpty() ? QStringLiteral("von ") : QStringLiteral(" · von ")) + from;
    return line;
}

// The flag is read from the message twice because the base class is built before _unread has its
// value.
MessageRow::MessageRow(const Json& message, QWidget* parent)
    : LayoutButton(row_style(!json::boolean(message, "read")), parent), _unread(!json::boolean(message, "read"))
{
    setObjectName(QStringLiteral("message_row"));
    setMinimumHeight(Ui::px(MIN_HEIGHT));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* face = Ui::hbox(14);
    _icon = Ui::icon_rect(kind_icon(json::str(message, "kind")), ICON);
    face->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* lines = Ui::vbox(2);
    lines->addStretch(1);
    ElidedLabel* title = line_label(json::str(message, "title"), 23, _unread ? Ui::TEXT : Ui::MUTED, _unread ? 700 : 500);
    title->setObjectName(QStringLiteral("row_title"));
    lines->addWidget(title);
    _title = title;
    ElidedLabel* time = line_label(time_line(message), 18, Ui::MUTED, 500);
    time->setObjectName(QStringLiteral("row_time"));
    lines->addWidget(time);
    _time = time;
    lines->addStretch(1);
    face->addLayout(lines, 1);
    set_content(face);
}

void MessageRow::show_message(const Json& message)
{
    const bool unread = !json::boolean(message, "read");
    // Style and title font change only when the flag flips; a row handed on between two unread
    // messages keeps them.
    if (unread != _unread) {
        _unread = unread;
        set_button_style(row_style(unread));
        _title->setFont(Ui::font(unread ? 700 : 500, false, 23));
        _title->set_colour(unread ? Ui::TEXT : Ui::MUTED);
    }
    _icon->set_icon_name(kind_icon(json::str(message, "kind")));
    const QString title = json::str(message, "title");
    if (_title->text() != title)
        _title->setText(title);
    const QString time = time_line(message);
    if (_time->text() != time)
        _time->setText(time);
    // Named from its texts, as a new row is.
    QStringList texts;
    // A text that is empty or blank is left out, so the name has no stray comma.
    for (const QString& t : {title.trimmed(), time.trimmed()})
        if (!t.isEmpty())
            texts << t;
    setAccessibleName(texts.join(QStringLiteral(", ")));
    update();
}
