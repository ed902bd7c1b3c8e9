// Screenshot pages of the orbit rings around the overview's planet: the
// hero (430 units high, the planet at 360 between the far and the near ring)
// with a moon and with a station, at phases that show the body on the far
// half, in front of the planet and behind it; and both in landscape.

#include "layout_scope.h"
#include "shots.h"

#include "ui/ui.h"
#include "widgets/orbit.h"
#include "widgets/planet_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <iterator>
#include <numbers>

namespace {

constexpr double HERO_HEIGHT = 430;
constexpr double PLANET_SIZE = 360;

// Right end (far half), near right, nearest, near left, far left, behind.
const double PHASES[] = {0.0, 0.9, std::numbers::pi / 2, 2.4, 3.6, 3 * std::numbers::pi / 2};

// Back ring, planet, front ring over each other, both rings at `phase`.
class Hero : public QWidget {
public:
    Hero(bool station, double phase, int temperature, double seed)
    {
        setFixedHeight(Ui::px(HERO_HEIGHT));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _back = new Orbit(this);
        _back->setup(false, station);
        _planet = new PlanetView(this);
        _planet->spin = 0.05;
        _planet->setup(temperature, seed, false, PLANET_SIZE);
        _front = new Orbit(this);
        _front->setup(true, station);
        for (Orbit* o : {_back, _front})
            o->ring().t = phase;
        auto* caption = Ui::label(QStringLiteral("%1 · Phase %2").arg(station ? "Station" : "Mond").arg(phase, 0, 'f', 2),
                                  18, Ui::MUTED);
        caption->setParent(this);
        caption->move(Ui::px(12), Ui::px(8));
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        _back->setGeometry(rect());
        _front->setGeometry(rect());
        const int side = Ui::px(PLANET_SIZE);
        _planet->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
    }

private:
    Orbit* _back;
    PlanetView* _planet;
    Orbit* _front;
};

QWidget* column_of(bool station, int temperature)
{
    auto* root = new QWidget;
    auto* col = Ui::vbox(0);
    root->setLayout(col);
    int i = 0;
    for (double phase : PHASES)
        col->addWidget(new Hero(station, phase, temperature, 11.0 + 7 * i++));
    col->addStretch();
    return root;
}

void shoot_column(const ShotContext& ctx, bool station, int temperature, const QString& name)
{
    QWidget* root = column_of(station, temperature);
    const int tall = Ui::px(HERO_HEIGHT) * int(std::size(PHASES));
    save_shot(ctx, root, name, QSize(ctx.portrait.width(), tall));
    delete root;
}

} // namespace

SHOT_PAGE(orbit_shots)
{
    shoot_column(ctx, false, 60, QStringLiteral("orbit_moon"));
    shoot_column(ctx, true, -60, QStringLiteral("orbit_station"));

    // Landscape: moon and station side by side at the wide layout's scale.
    LayoutScope wide(ctx.landscape);
    auto* root = new QWidget;
    auto* col = Ui::vbox(0);
    root->setLayout(col);
    for (double phase : {0.9, 2.4, 3.6}) {
        auto* row = Ui::hbox(0);
        row->addWidget(new Hero(false, phase, 130, 5.0));
        row->addWidget(new Hero(true, phase, 200, 9.0));
        col->addLayout(row);
    }
    col->addStretch();
    save_shot(ctx, root, QStringLiteral("orbit_landscape"), ctx.landscape);
    delete root;
}
