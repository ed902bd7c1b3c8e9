#include "widgets/planet_view.h"

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace {

// Views below this size (units) are small on screen and get one noise
// octave less.
constexpr double SMALL_VIEW = 120.0;
// Size a view asks for before `setup` gave it one (units): a top-bar planet.
constexpr double DEFAULT_SIZE = 76.0;
// Far beyond any screen; keeps a wild size from overflowing the pixel maths.
constexpr double MAX_SIZE = 4000.0;
// How often a planet out of sight looks whether it is back (seconds); it
// turns slowly, so a late start does not show.
constexpr double SIGHT_CHECK = 0.5;
// Device pixels the middle of the disc moves from one step to the next.
constexpr double MIN_STEP_PIXELS = 1.0;

using Ui::rgba;

} // namespace

const std::map<QString, PlanetView::Look> PlanetView::LOOKS = {
    {QStringLiteral("lava"),
     {rgba(0.12, 0.03, 0.02), rgba(0.45, 0.12, 0.04), rgba(0.90, 0.50, 0.15), rgba(1.00, 0.45, 0.15),
      0.42, 0.08, 1.0, 0.0}},
    {QStringLiteral("desert"),
     {rgba(0.42, 0.24, 0.12), rgba(0.72, 0.50, 0.28), rgba(0.95, 0.83, 0.60), rgba(1.00, 0.72, 0.42),
      0.38, 0.15, 0.0, 0.0}},
    {QStringLiteral("terran"),
     {rgba(0.04, 0.20, 0.48), rgba(0.14, 0.45, 0.20), rgba(0.62, 0.56, 0.40), rgba(0.42, 0.72, 1.00),
      0.50, 0.50, 0.0, 0.0}},
    {QStringLiteral("ocean"),
     {rgba(0.02, 0.12, 0.38), rgba(0.12, 0.45, 0.55), rgba(0.75, 0.88, 0.85), rgba(0.35, 0.65, 1.00),
      0.62, 0.60, 0.0, 0.0}},
    {QStringLiteral("ice"),
     {rgba(0.35, 0.50, 0.68), rgba(0.72, 0.84, 0.95), rgba(0.98, 0.99, 1.00), rgba(0.70, 0.88, 1.00),
      0.45, 0.30, 0.0, 0.0}},
    {QStringLiteral("gas"),
     {rgba(0.55, 0.35, 0.20), rgba(0.85, 0.65, 0.42), rgba(0.98, 0.90, 0.75), rgba(1.00, 0.80, 0.55),
      0.50, 0.00, 0.0, 1.0}},
    {QStringLiteral("toxic"),
     {rgba(0.10, 0.02, 0.12), rgba(0.42, 0.06, 0.38), rgba(0.85, 0.25, 0.50), rgba(1.00, 0.30, 0.70),
      0.45, 0.20, 0.6, 0.0}},
};

QString PlanetView::kind_for(int temperature, bool npc)
{
    if (npc)
        return QStringLiteral("toxic");
    if (temperature > 170)
        return QStringLiteral("lava");
    if (temperature > 95)
        return QStringLiteral("desert");
    if (temperature > 25)
        return QStringLiteral("terran");
    if (temperature > -40)
        return QStringLiteral("ocean");
    return QStringLiteral("ice");
}

double PlanetView::seed_shift(double seed)
{
    if (!std::isfinite(seed))
        return -0.04;
    return std::fmod(seed * 0.137, 1.0) * 0.08 - 0.04;
}

PlanetView::PlanetView(QWidget* parent) : QWidget(parent), _look_again(SIGHT_CHECK)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(&_look_again, &Ticker::tick, this, &PlanetView::_update_frames);
    connect(&_step, &Ticker::tick, this, [this] {
        _on_frame(_step.period());
        // The first paint tells how long a step takes.
        if (_step.active() && std::fabs(_step.period() - _step_period()) > 1e-6)
            _update_frames();
    });
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, &PlanetView::_update_frames);
}

PlanetView::~PlanetView() = default;

void PlanetView::setup(int temperature_c, double seed, bool npc, double size)
{
    temperature = temperature_c;
    seed_value = seed;
    kind = kind_for(temperature_c, npc);
    if (size > 0.0) {
        const int side = std::max(1, Ui::px(std::min(size, MAX_SIZE)));
        setMinimumSize(side, side);
        detail = size < SMALL_VIEW ? 4 : 5;
    }
    if (_ready) {
        apply();
        update();
    }
}

void PlanetView::apply()
{
    // An unknown kind (a caller's typo) falls back to the temperature's look
    // rather than painting nothing.
    auto found = LOOKS.find(kind);
    if (found == LOOKS.end())
        found = LOOKS.find(kind_for(temperature));
    const Look& look = found->second;

    const double shift = seed_shift(seed_value);
    const double seed = std::isfinite(seed_value) ? std::fmod(seed_value * 1.618, 10.0) : 0.0;
    _shader.set_param(QStringLiteral("seed"), seed);
    _shader.set_param(QStringLiteral("color_low"), Ui::lightened(look.low, shift));
    _shader.set_param(QStringLiteral("color_mid"), Ui::lightened(look.mid, shift));
    _shader.set_param(QStringLiteral("color_high"), look.high);
    _shader.set_param(QStringLiteral("atmosphere"), look.atmosphere);
    _shader.set_param(QStringLiteral("sea_level"), look.sea_level);
    _shader.set_param(QStringLiteral("clouds"), look.clouds);
    _shader.set_param(QStringLiteral("lava"), look.lava);
    _shader.set_param(QStringLiteral("bands"), look.bands);
    _shader.set_param(QStringLiteral("rotation_speed"), spin);
    _shader.set_param(QStringLiteral("octaves"), detail);
    _turning = std::isfinite(spin) ? spin : 0.0;
    _update_frames();
}

QSize PlanetView::sizeHint() const
{
    if (minimumWidth() > 0 && minimumHeight() > 0)
        return minimumSize();
    const int side = std::max(1, Ui::px(DEFAULT_SIZE));
    return {side, side};
}

// Fields set between construction and the first show (or first paint, for
// a view rendered without being shown) take effect here.
void PlanetView::_ensure_ready()
{
    if (_ready)
        return;
    _ready = true;
    apply();
}

void PlanetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _ensure_ready();
    _update_frames();
}

void PlanetView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _update_frames();
}

// Under a sheet's dimming (or a lower sheet under the top one) it would
// repaint the sheet over it with every step.
bool PlanetView::_in_sight() const
{
    const Overlay& overlay = Overlay::instance();
    const bool under_sheet = overlay.holds(this) ? !overlay.is_top(this) : overlay.has_sheet();
    return !under_sheet && !visibleRegion().isEmpty();
}

// A step turns the surface by a whole number of the shader's steps, as many
// as move the disc's middle by about a device pixel: a smaller step does not
// show, and the top bar's small planet would repaint seven times a second
// for it.
double PlanetView::_step_period() const
{
    // Until the first paint has made the surface, steps come quickly.
    const double known = _shader.seconds_per_step();
    if (!(known > 0.0))
        return 1.0 / 30.0;
    const double radius = std::min(width(), height()) * devicePixelRatioF() / 2.0;
    const double speed = std::fabs(_turning) * radius;  // device pixels a second at the middle
    const double pixel = speed > 0.0 ? MIN_STEP_PIXELS / speed : known;
    const double steps = std::max(1.0, std::round(pixel / known));
    return std::clamp(known * steps, 1.0 / 60.0, 0.5);
}

void PlanetView::_update_frames()
{
    const bool turning = _ready && isVisible() && _turning != 0.0;
    const bool wanted = turning && _in_sight();
    if (wanted) {
        const double period = _step_period();
        if (!_step.active() || std::fabs(_step.period() - period) > 1e-6) {
            _step.set_period(period);
            _step.start();
        }
    } else {
        _step.stop();
    }
    if (turning && !wanted) {
        if (!_look_again.active())
            _look_again.start();
    } else {
        _look_again.stop();
    }
}

void PlanetView::_on_frame(double dt)
{
    if (!isVisible() || !_in_sight()) {
        _update_frames();
        return;
    }
    if (!_shader.advance(dt))
        return;
    // The part under a toast's box stays as it is (the box hides it but for
    // a trace): repainting it would repaint the toast too. Its glow and
    // rounded corners show the planet, so those are repainted.
    QRegion area(rect());
    const QPoint at = mapTo(window(), QPoint(0, 0));
    for (const QWidget* toast : Overlay::instance().toasts()) {
        const auto* panel = qobject_cast<const Ui::Panel*>(toast);
        if (!panel || !toast->isVisible() || toast->window() != window())
            continue;
        const QRect box = Ui::box_rect(QRectF(toast->rect()), panel->box())
                              .toAlignedRect()
                              .translated(toast->mapTo(window(), QPoint(0, 0)) - at);
        const int corner = int(std::ceil(Ui::pxf(panel->box().radius)));
        area -= QRegion(box.adjusted(corner, 0, -corner, 0)) + box.adjusted(0, corner, 0, -corner);
    }
    if (!area.isEmpty())
        update(area);
}

void PlanetView::paintEvent(QPaintEvent*)
{
    _ensure_ready();
    QPainter p(this);
    _shader.paint(p, QRectF(rect()));
}
