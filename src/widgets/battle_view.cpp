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
// Height of the bands a frame's repaint is joined into (pixels): small
// enough that a band holds little besides what moved, large enough that a
// frame asks for a few rectangles, not one for each beam and star.
constexpr int BAND = 48;

// `areas` joined into one rectangle per band of BAND rows (as wide and as
// high as what it holds there), bands of the same width merged downwards.
std::vector<QRect> banded(const std::vector<QRectF>& areas, const QRect& bounds)
{
    std::vector<QRect> bands((bounds.height() + BAND - 1) / BAND);
    for (const QRectF& area : areas) {
        const QRect r = area.toAlignedRect() & bounds;
        if (r.isEmpty())
            continue;
        for (int b = (r.top() - bounds.top()) / BAND; b <= (r.bottom() - bounds.top()) / BAND; ++b) {
            const QRect band(bounds.left(), bounds.top() + b * BAND, bounds.width(), BAND);
            bands[b] |= r & band;
        }
    }
    std::vector<QRect> joined;
    for (const QRect& band : bands) {
        if (band.isEmpty())
            continue;
        if (!joined.empty() && joined.back().bottom() + 1 == band.top() && joined.back().left() == band.left() &&
            joined.back().right() == band.right())
            joined.back().setBottom(band.bottom());
        else
            joined.push_back(band);
    }
    return joined;
}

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
    _repaint_all();
    _update_frames();
}

void BattleView::restart()
{
    _sim.restart();
    _relayout();
    _repaint_all();
    _update_frames();
}

void BattleView::skip()
{
    _sim.skip();
    _repaint_all();
    _update_frames();
}

void BattleView::_repaint_all()
{
    _sim.scene_pieces(QRectF(rect()), devicePixelRatioF(), _fixed, _flying);
    _repaint.assign(1, rect());
    update();
}

// A piece in place is repainted where its look changed; what flies, where it
// was and where it is now.
void BattleView::_repaint_moved()
{
    std::vector<BattleSim::Piece> fixed;
    std::vector<QRectF> flying;
    _sim.scene_pieces(QRectF(rect()), devicePixelRatioF(), fixed, flying);
    if (fixed.size() != _fixed.size()) {
        _repaint_all();
        return;
    }
    std::vector<QRectF> changed;
    changed.reserve(flying.size() + _flying.size() + 16);
    for (size_t i = 0; i < fixed.size(); ++i) {
        if (fixed[i].look != _fixed[i].look || fixed[i].area != _fixed[i].area) {
            changed.push_back(_fixed[i].area);
            changed.push_back(fixed[i].area);
        }
    }
    changed.insert(changed.end(), _flying.begin(), _flying.end());
    changed.insert(changed.end(), flying.begin(), flying.end());
    _fixed = std::move(fixed);
    _flying = std::move(flying);
    _repaint = banded(changed, rect());
    for (const QRect& area : _repaint)
        update(area);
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
    _repaint_moved();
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
    // Each rectangle on its own, clipped: a piece across two of them is not
    // blended twice where they meet.
    for (const QRect& area : event->region()) {
        p.setClipRect(area);
        p.drawPixmap(area, _backdrop, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect());
        _sim.paint_scene(p, QRectF(rect()), QRectF(area));
    }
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
    _repaint_all();
}
