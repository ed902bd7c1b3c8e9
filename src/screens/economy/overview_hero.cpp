/*
 * Layers three child widgets by creation order and gives both orbits the same rectangle, so their
 * halves line up.
 */
#include "screens/economy/overview_hero.h"

#include "ui/ui.h"
#include "widgets/orbit.h"
#include "widgets/planet_view.h"

OverviewHero::OverviewHero(int temperature, int64_t planet_id, bool station, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("overview_hero"));
    // Mouse events pass through the hero and its children to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(Ui::px(HEIGHT));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Back to front: far half of the orbit, planet, near half.
    _back = new Orbit(this);
    _back->setup(false, station);
    _planet = new PlanetView(this);
    _planet->spin = 0.05;
    _planet->setup(temperature, double(planet_id), false, PLANET_SIZE);
    _front = new Orbit(this);
    _front->setup(true, station);
}

void OverviewHero::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect area = rect();
    _back->setGeometry(area);
    _front->setGeometry(area);
    const int side = Ui::px(PLANET_SIZE);
    // Centres the square by halving what is left over: a width of 400 with a side of 360 puts its
    // left edge at 20.
    _planet->setGeometry((area.width() - side) / 2, (area.height() - side) / 2, side, side);
}
