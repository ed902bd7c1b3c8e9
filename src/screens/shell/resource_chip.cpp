#include "screens/shell/resource_chip.h"

#include "core/overlay.h"
#include "ui/ui.h"

#include <QLabel>
#include <QMouseEvent>

namespace {

Ui::Box chip_box(const QString& key)
{
    return Ui::box(Ui::at_alpha(Ui::WHITE, 0.04), 12, 8, Ui::at_alpha(Ui::res_color(key), 0.35), 1);
}

// One line that is cut off instead of widening the chip.
QLabel* clipped(QLabel* label)
{
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

} // namespace

ResourceChip::ResourceChip(const QString& key, QWidget* parent)
    : Ui::Panel(chip_box(key), parent), _key(key)
{
    setObjectName(QStringLiteral("chip_") + key);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = Ui::hbox(8);
    setLayout(row);
    Ui::IconView* icon = Ui::icon_rect(QStringLiteral("res_") + key, 34);
    icon->set_tint(Ui::res_color(key));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* lines = Ui::vbox(0);
    _value = Ui::label(QStringLiteral("–"), 21);
    clipped(Ui::bold(_value, 700));
    _value->setObjectName(QStringLiteral("chip_value"));
    lines->addWidget(_value);
    _sub = Ui::label(QString(), 14, Ui::MUTED);
    clipped(_sub);
    _sub->setObjectName(QStringLiteral("chip_sub"));
    lines->addWidget(_sub);
    row->addLayout(lines, 1);
}

void ResourceChip::set_value(const QString& text, const QColor& colour)
{
    _value->setText(text);
    _value->set_colour(colour);
}

void ResourceChip::set_sub(const QString& text) { _sub->setText(text); }

void ResourceChip::mousePressEvent(QMouseEvent* e)
{
    if (_pressable && e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    Ui::Panel::mousePressEvent(e);
}

void ResourceChip::mouseReleaseEvent(QMouseEvent* e)
{
    if (!_pressable || e->button() != Qt::LeftButton) {
        Ui::Panel::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    if (!rect().contains(e->position().toPoint()) || Overlay::instance().has_sheet())
        return;
    Ui::press_fx(this);
    emit activated();
}
