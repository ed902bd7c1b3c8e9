/*
 * Draws a caption over a value and, if given an action, acts as a button. The press is accepted to
 * get the release, and a left release inside the tile runs the action. Events that don't qualify
 * go on to Ui::Panel.
 */
#include "screens/economy/stat_tile.h"

#include "ui/overlay.h"
#include "ui/ui.h"

#include <QMouseEvent>

StatTile::StatTile(const QString& caption, const QString& value, const QColor& colour, std::function<void()> action)
    : Ui::Panel(Ui::panel_box(Ui::GLASS, 16, 12)), _action(std::move(action))
{
    setObjectName(QStringLiteral("stat_tile"));
    auto* column = Ui::vbox(4);
    setLayout(column);
    // Tests the member, not the parameter: the initialiser list has already moved from that one.
    column->addWidget(Ui::label(_action ? caption + QStringLiteral(" ›") : caption, 17, Ui::MUTED, Qt::AlignCenter));
    _value = Ui::label(value, 26, colour, Qt::AlignCenter);
    _value->setFont(Ui::font(800, false, 26));
    column->addWidget(_value);
    if (_action)
        setCursor(Qt::PointingHandCursor);
}

QString StatTile::value() const { return _value->text(); }

void StatTile::mousePressEvent(QMouseEvent* event)
{
    // Taken, so the release comes here too.
    if (_action && event->button() == Qt::LeftButton)
        event->accept();
    else
        Ui::Panel::mousePressEvent(event);
}

// A failed condition hands the release to the base class unaccepted, without press effect or
// action.
void StatTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_action || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) ||
        Overlay::instance().has_sheet()) {
        Ui::Panel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    Ui::press_fx(this);
    // A copy: the action may rebuild the screen and this tile with it.
    const std::function<void()> action = _action;
    action();
}
