// Gallery pages of the planet view: every kind at the sizes the screens use
// (76 in the top bar and galaxy, 200 in the galaxy, 360 on the overview).

#include "shots.h"

#include "ui/ui.h"
#include "widgets/planet_view.h"

#include <QGridLayout>
#include <QLabel>

namespace {

struct Sample {
    QString kind;
    int temperature;
    bool npc;
};

// One planet of each kind, reached the way the game reaches it: through a
// temperature, the NPC flag, or (gas) a kind set directly.
const QList<Sample> SAMPLES = {
    {QStringLiteral("lava"), 240, false},  {QStringLiteral("desert"), 130, false},
    {QStringLiteral("terran"), 60, false}, {QStringLiteral("ocean"), 0, false},
    {QStringLiteral("ice"), -90, false},   {QStringLiteral("gas"), 40, false},
    {QStringLiteral("toxic"), 40, true},
};

// A planet with its caption below it.
QWidget* cell(const Sample& s, int index, double size)
{
    auto* box = new QWidget;
    auto* col = Ui::vbox(6);
    col->setContentsMargins(0, 0, 0, 0);
    box->setLayout(col);
    auto* planet = new PlanetView;
    planet->setup(s.temperature, 11.0 + index * 7.0, s.npc, size);
    if (s.kind == QLatin1String("gas"))
        planet->kind = s.kind;
    col->addWidget(planet, 0, Qt::AlignHCenter);
    col->addWidget(Ui::label(QStringLiteral("%1 · %2").arg(s.kind).arg(size), 18, Ui::MUTED, Qt::AlignHCenter),
                   0, Qt::AlignHCenter);
    return box;
}

QWidget* page(QVBoxLayout** out, double margin = 24)
{
    auto* root = new QWidget;
    auto* col = Ui::vbox(18);
    col->setContentsMargins(Ui::px(margin), Ui::px(margin), Ui::px(margin), Ui::px(margin));
    root->setLayout(col);
    *out = col;
    return root;
}

QGridLayout* grid_of(double size, int columns, int first = 0, int count = -1)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Ui::px(16));
    grid->setVerticalSpacing(Ui::px(16));
    const int last = count < 0 ? SAMPLES.size() : std::min<int>(SAMPLES.size(), first + count);
    for (int i = first; i < last; ++i)
        grid->addWidget(cell(SAMPLES[i], i, size), (i - first) / columns, (i - first) % columns);
    return grid;
}

} // namespace

// Portrait: every kind at 76 in one row, then at 200.
SHOT_PAGE(planets_small)
{
    QVBoxLayout* col;
    QWidget* root = page(&col);
    col->addWidget(Ui::title(QStringLiteral("Planeten · 76 und 200")));
    col->addLayout(grid_of(76, 7));
    col->addLayout(grid_of(200, 3));
    col->addStretch();
    save_shot(ctx, root, QStringLiteral("planets_small"), ctx.portrait);
    delete root;
}

// The overview's hero size, three to a row.
SHOT_PAGE(planets_large)
{
    QVBoxLayout* col;
    QWidget* root = page(&col);
    col->addWidget(Ui::title(QStringLiteral("Planeten · 360")));
    col->addLayout(grid_of(360, 3));
    col->addStretch();
    save_shot(ctx, root, QStringLiteral("planets_large"), QSize(ctx.landscape.width(), 1340));
    delete root;
}

// Landscape at the wide layout's scale: a hero beside galaxy-sized planets.
SHOT_PAGE(planets_landscape)
{
    const double old_scale = Ui::scale;
    const bool old_wide = Ui::wide;
    Ui::wide = true;
    Ui::scale = 0.8;
    QVBoxLayout* col;
    QWidget* root = page(&col, 30);
    col->addWidget(Ui::title(QStringLiteral("Planeten · Querformat")));
    auto* row = Ui::hbox(24);
    row->addWidget(cell(SAMPLES[2], 2, 360), 0, Qt::AlignTop);
    auto* side = Ui::vbox(18);
    side->addLayout(grid_of(200, 3, 3, 3));
    side->addLayout(grid_of(76, 7));
    row->addLayout(side, 1);
    col->addLayout(row);
    col->addStretch();
    save_shot(ctx, root, QStringLiteral("planets_landscape"), ctx.landscape);
    delete root;
    Ui::scale = old_scale;
    Ui::wide = old_wide;
}
