#include "widgets/battle_view.h"

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// How often a view out of sight looks whether it is back (seconds).
constexpr double SIGHT_CHECK = 0.5;
constexpr double HINT_WIDTH = 720.0;  // units

} // namespace

BattleView::BattleView(QWidget* parent) : QWidget(parent), _look_again(SIGHT_CHECK)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every pixel is painted: nothing below needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setMinimumHeight(Ui::px(MIN_HEIGHT));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Ui::font(700));
    _sim.on_finished = [this] { emit finished(); };
    connect(&_look_again, &Ticker::tick, this, &BattleView::_update_frames);
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, &BattleView::_update_frames);
}

void BattleView::setup(const Json& report)
{
    ++_setups;
    _sim.setup(report);
    _relayout();
    update();
    _update_frames();
}

void BattleView::restart()
{
    _sim.restart();
    _relayout();
    update();
    _update_frames();
}

void BattleView::skip()
{
    _sim.skip();
    update();
    _update_frames();
}

void BattleView::set_speed(double speed) { _sim.speed = speed; }

bool BattleView::wants_frames() const { return FrameClock::instance().wants_frames(this); }

QSize BattleView::sizeHint() const { return {Ui::px(HINT_WIDTH), Ui::px(MIN_HEIGHT)}; }

QSize BattleView::minimumSizeHint() const { return {0, Ui::px(MIN_HEIGHT)}; }

void BattleView::_relayout()
{
    if (Ui::scale > 0.0)
        _sim.layout(QSizeF(size()) / Ui::scale);
}

// Under a sheet's dimming (or a lower sheet under the top one) it would
// repaint the sheet over it with every frame.
bool BattleView::_in_sight() const
{
    const Overlay& overlay = Overlay::instance();
    const bool under_sheet = overlay.holds(this) ? !overlay.is_top(this) : overlay.has_sheet();
    return !under_sheet && !visibleRegion().isEmpty();
}

void BattleView::_update_frames()
{
    const bool shown = isVisible();
    const bool moving = _sim.animating();
    const bool wanted = shown && moving && _in_sight();
    if (wanted != wants_frames()) {
        FrameClock::instance().want_frames(this, wanted);
        // It listens only while it plays: paused, it keeps its moment.
        if (wanted)
            connect(&FrameClock::instance(), &FrameClock::frame, this, &BattleView::_on_frame, Qt::UniqueConnection);
        else
            disconnect(&FrameClock::instance(), &FrameClock::frame, this, &BattleView::_on_frame);
    }
    if (shown && moving && !wanted) {
        if (!_look_again.active())
            _look_again.start();
    } else {
        _look_again.stop();
    }
}

void BattleView::_on_frame(double dt)
{
    if (!isVisible() || !_in_sight()) {
        _update_frames();
        return;
    }
    _sim.advance(dt);
    update();
    if (!_sim.animating())
        _update_frames();
}

void BattleView::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    const BackdropKey key{size(), ratio, Ui::scale, _setups};
    if (key != _backdrop_key) {
        _backdrop_key = key;
        ++_backdrop_builds;
        _backdrop = QPixmap((QSizeF(size()) * ratio).toSize());
        _backdrop.setDevicePixelRatio(ratio);
        QPainter into(&_backdrop);
        _sim.paint_backdrop(into, QRectF(rect()));
    }
    QPainter p(this);
    const QRect area = event->rect();
    p.drawPixmap(area, _backdrop, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect());
    _sim.paint_scene(p, QRectF(rect()));
}

void BattleView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _update_frames();
}

void BattleView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _update_frames();
}

void BattleView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _relayout();
}
