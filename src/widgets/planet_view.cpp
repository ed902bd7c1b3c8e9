#include "widgets/planet_view.h"

#include "core/frame_clock.h"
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

PlanetView::PlanetView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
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
    if (!_frame_link)
        _frame_link = connect(&FrameClock::instance(), &FrameClock::frame, this, &PlanetView::_on_frame);
}

void PlanetView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    disconnect(_frame_link);
    _frame_link = {};
}

void PlanetView::_on_frame(double dt)
{
    if (!isVisible())
        return;
    // A view scrolled out of sight (or covered by its clip) keeps turning
    // but is not repainted.
    if (_shader.advance(dt) && !visibleRegion().isEmpty())
        update();
}

void PlanetView::paintEvent(QPaintEvent*)
{
    _ensure_ready();
    QPainter p(this);
    _shader.paint(p, QRectF(rect()));
}
