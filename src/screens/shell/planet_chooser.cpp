#include "screens/shell/planet_chooser.h"

#include "core/game.h"
#include "core/overlay.h"
#include "core/planet_state.h"
#include "screens/shell/layout_button.h"
#include "screens/shell/shell.h"
#include "ui/ui.h"
#include "widgets/planet_view.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace {

Ui::ButtonStyle entry_style(bool current)
{
    const Ui::Box normal = current ? Ui::box(Ui::at_alpha(Ui::WHITE, 0.10), 16, 10, Ui::ACCENT, 2)
                                   : Ui::box(Ui::at_alpha(Ui::WHITE, 0.04), 16, 10, Ui::BORDER, 1);
    Ui::ButtonStyle s;
    s.normal = normal;
    s.hover = normal.with_fill(Ui::at_alpha(Ui::WHITE, current ? 0.13 : 0.07));
    s.pressed = normal.with_fill(Ui::at_alpha(Ui::WHITE, 0.16));
    s.disabled = normal;
    return s;
}

QLabel* clipped(QLabel* label)
{
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

LayoutButton* planet_entry(const PlanetState::PlanetSummary& p, bool current)
{
    auto* button = new LayoutButton(entry_style(current));
    button->setObjectName(current ? QStringLiteral("planet_current") : QStringLiteral("planet_entry"));
    button->setFixedHeight(Ui::px(100));
    auto* face = Ui::hbox(16);
    auto* view = new PlanetView;
    // Temperatures far outside any world would only overflow the planet's maths.
    view->setup(int(std::clamp<int64_t>(p.temperature, -10000, 10000)), double(p.id), false, 80);
    face->addWidget(view, 0, Qt::AlignVCenter);
    auto* lines = Ui::vbox(2);
    lines->addStretch(1);
    QLabel* name = clipped(Ui::title(p.name, 24));
    name->setObjectName(QStringLiteral("planet_entry_name"));
    lines->addWidget(name);
    // One pass, so coordinates holding "%2" stay as they came.
    QLabel* sub = clipped(Ui::label(QStringLiteral("[%1] · %2 °C%3")
                                        .arg(p.coords, QString::number(p.temperature),
                                             p.station ? QStringLiteral(" · Orbitalstation") : QString()),
                                    19, Ui::MUTED));
    sub->setObjectName(QStringLiteral("planet_entry_sub"));
    lines->addWidget(sub);
    lines->addStretch(1);
    face->addLayout(lines, 1);
    button->set_content(face);
    return button;
}

} // namespace

namespace PlanetChooser {

QWidget* open(Shell* shell)
{
    const Game& game = Game::instance();
    const std::vector<PlanetState::PlanetSummary> planets = PlanetState::planets(game.state);
    const PlanetState::Player player = PlanetState::player(game.state);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("planet_chooser"));
    auto* list = Ui::vbox(12);
    content->setLayout(list);
    for (const PlanetState::PlanetSummary& p : planets) {
        const bool current = p.id == game.planet_id;
        LayoutButton* entry = planet_entry(p, current);
        const int64_t id = p.id;
        QObject::connect(entry, &QAbstractButton::clicked, entry, [id, current] {
            Overlay::instance().close_sheet();
            if (!current)
                Game::instance().switch_planet(id);
        });
        list->addWidget(entry);
    }

    Ui::Button* rename = Ui::button(QStringLiteral("Aktuellen Planeten umbenennen"), QStringLiteral("secondary"));
    rename->setObjectName(QStringLiteral("rename_button"));
    const QPointer<Shell> guard(shell);
    QObject::connect(rename, &QAbstractButton::clicked, rename, [guard] {
        if (guard)
            guard->_rename();
    });
    list->addWidget(rename);
    list->addStretch(1);

    const QString title = QStringLiteral("Deine Planeten (%1/%2)").arg(planets.size()).arg(player.max_planets);
    return Overlay::instance().sheet(title, content, false);
}

} // namespace PlanetChooser
