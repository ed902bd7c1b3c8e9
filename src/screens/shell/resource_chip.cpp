#include "screens/shell/resource_chip.h"

#include "game/forecast.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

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

// The value over the sub line, placed by hand at fixed sizes. The bar
// rewrites both four times a second; a label of fixed size that changes its
// text only repaints, where one in a layout would have the whole bar laid
// out and its texts measured again on every change. The room is split as a
// column of the two would split it: each line its height, the rest in halves.
class Lines : public QWidget {
public:
    Lines(QLabel* value, QLabel* sub)
        : _value(value), _sub(sub)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        value->setParent(this);
        sub->setParent(this);
    }
    QSize sizeHint() const override { return {0, _line(_value) + _line(_sub)}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        const int v = _line(_value), s = _line(_sub);
        const int extra = std::max(0, height() - v - s);
        const int top_h = v + extra / 2;
        _value->setFixedSize(width(), top_h);
        _value->move(0, 0);
        _sub->setFixedSize(width(), height() - top_h);
        _sub->move(0, top_h);
    }

private:
    // A line's height does not depend on its text.
    static int _line(const QLabel* label) { return label->sizeHint().height(); }
    QLabel* _value;
    QLabel* _sub;
};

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
    _value = Ui::label(QStringLiteral("–"), 21);
    clipped(Ui::bold(_value, 700));
    _value->setObjectName(QStringLiteral("chip_value"));
    _sub = Ui::label(QString(), 14, Ui::MUTED);
    clipped(_sub);
    _sub->setObjectName(QStringLiteral("chip_sub"));
    row->addWidget(new Lines(_value, _sub), 1);
    Ui::read_as_one(this);
    _write_name();
}

void ResourceChip::set_value(const QString& text, const QColor& colour)
{
    _value->setText(text);
    _value->set_colour(colour);
    _write_name();
}

void ResourceChip::set_sub(const QString& text, std::optional<double> full_in, const QString& spoken)
{
    _sub_text = text;
    _sub_spoken = spoken.isEmpty() ? text : spoken;
    _full_in = full_in;
    _write_sub();
    _write_name();
}

// What the figures count, and the warning too: a reader cannot hold the
// chip down to see it.
void ResourceChip::_write_name()
{
    QStringList parts;
    const QString resource = Ui::icon_meaning(QStringLiteral("res_") + _key);
    const QString value = _value->text();
    parts << (value == QLatin1String("–") ? resource : resource + QLatin1Char(' ') + value);
    if (!_sub_spoken.isEmpty())
        parts << _sub_spoken;
    if (_full_in && *_full_in > 0.0)
        parts << Forecast::full_text(_full_in);
    Ui::set_name(this, parts.join(QStringLiteral(", ")));
}

// Runs on the resource bar's tick: it only sets the text, and only when it
// changed.
void ResourceChip::_write_sub()
{
    const QString warning = Forecast::full_text(_full_in);
    QString text = _sub_text;
    if (_held && !warning.isEmpty()) {
        text = warning;
    } else if (_full_in && *_full_in > 0.0) {
        // A full store says so already ("Lager voll"); a filling one adds
        // its warning where the line has room for both.
        const QString both = _sub_text + QStringLiteral(" · ") + warning;
        // Measured once per text and width, not on every tick.
        const int room = _sub->contentsRect().width();
        if (both != _measured || room != _measured_room) {
            _measured = both;
            _measured_room = room;
            _measured_fits = _sub->fontMetrics().horizontalAdvance(both) <= room;
        }
        if (_measured_fits)
            text = both;
    }
    if (_sub->text() != text)
        _sub->setText(text);
}

void ResourceChip::resizeEvent(QResizeEvent* e)
{
    Ui::Panel::resizeEvent(e);
    // The layout has placed the sub line by now: whether both fit may have changed.
    _write_sub();
}

void ResourceChip::mousePressEvent(QMouseEvent* e)
{
    if (_pressable && e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        // Held down, a store chip shows its warning in the sub line's place.
        _held = true;
        _write_sub();
        e->accept();
        return;
    }
    Ui::Panel::mousePressEvent(e);
}

void ResourceChip::hideEvent(QHideEvent* e)
{
    // A release that never comes (the chip went away under the pointer) must
    // not leave the warning in place.
    if (_held) {
        _held = false;
        _write_sub();
    }
    Ui::Panel::hideEvent(e);
}

void ResourceChip::mouseReleaseEvent(QMouseEvent* e)
{
    if (_held && e->button() == Qt::LeftButton) {
        _held = false;
        _write_sub();
        e->accept();
        return;
    }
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
