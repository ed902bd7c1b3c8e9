/*
 * Draws an on/off button as a pill with a disc in it. One number, _knob, from 0 (off) to 1 (on),
 * sets both the disc's place and the track's colour. A toggle animates that number, each step asks
 * for a repaint, and painting reads it instead of the checked state.
 */
#include "ui/switch.h"

#include "ui/ui.h"

#include <QPainter>
#include <QVariantAnimation>

namespace Ui {

//   ┌──────────────────┐
//   │ (knob)           │   track: pill, knob: disc inset by 4 units
//   └──────────────────┘
Switch::Switch(bool on, QWidget* parent) : QAbstractButton(parent), _slide(new QVariantAnimation(this))
{
    setCheckable(true);
    setChecked(on);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The toggled handler is not connected yet, so setChecked above did not move the knob; it is
    // placed here without a slide.
    _knob = on ? 1.0 : 0.0;
    _slide->setDuration(120);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _knob = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        _slide->stop();
        // Out of sight there is nothing to animate, so the knob jumps to its end.
        if (!isVisible()) {
            _knob = checked ? 1.0 : 0.0;
            update();
            return;
        }
        // Starting from the current place keeps a toggle in mid-slide, say at 0.4, from jumping.
        _slide->setStartValue(_knob);
        _slide->setEndValue(checked ? 1.0 : 0.0);
        _slide->start();
    });
}

QSize Switch::sizeHint() const
{
    return QSize(px(84), px(44));
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QSize hint = sizeHint();
    QRectF track(0, 0, hint.width(), hint.height());
    track.moveCenter(QRectF(rect()).center());
    const double r = track.height() / 2.0 / scale;
    const QColor on_fill = isEnabled() ? ACCENT : at_alpha(MUTED, 0.5);
    const QColor off_fill = at_alpha(BLACK, 0.45);
    auto mix = [this](double a, double b) { return float(a + (b - a) * _knob); };
    const QColor fill = QColor::fromRgbF(mix(off_fill.redF(), on_fill.redF()),
                                         mix(off_fill.greenF(), on_fill.greenF()),
                                         mix(off_fill.blueF(), on_fill.blueF()),
                                         mix(off_fill.alphaF(), on_fill.alphaF()));
    const Box track_box = box(fill, r, 0, BORDER, 1);
    paint_box(p, track, track_box);
    const double inset = pxf(4);
    const double d = track.height() - 2 * inset;
    // With a track of 84 by 44 and an inset of 4, d is 36 and the travel 40, so x runs from 4 to
    // 44.
    const double x = track.left() + inset + (track.width() - 2 * inset - d) * _knob;
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? WHITE : MUTED);
    p.drawEllipse(QRectF(x, track.top() + inset, d, d));
}

} // namespace Ui
