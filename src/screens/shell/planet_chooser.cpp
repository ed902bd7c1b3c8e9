/*
 * Builds the sheet for switching to another planet or renaming the current one. open reads the
 * planets and the player from the game state once, lets listed choose which planets appear, turns
 * each into a button through planet_entry and hands the finished column to the overlay. The
 * entries are a snapshot and do not follow later state changes. The planet list is local to open,
 * so the click handlers carry their own copies of the id and the current flag.
 */
#include "screens/shell/planet_chooser.h"

#include "game/game.h"
#include "game/planet_state.h"
#include "screens/shell/layout_button.h"
#include "screens/shell/shell.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/planet_view.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>

namespace {

// A sheet shows about ten entries at a time and each entry renders a
// planet: a few screens' worth is what a player can use, building one per
// planet of a list of thousands took seconds.
constexpr std::size_t MAX_ENTRIES = 50;

Ui::ButtonStyle entry_style(bool current)
{
    // The other states start from this box. The fill grows stronger from normal over hover to
    // pressed: 0.04, 0.07, 0.16, or 0.10, 0.13, 0.16 for the current planet.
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
    // An ignored width keeps a long text from widening the entry; the label takes what the layout
    // leaves it.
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
    // Equal stretches above and below the two lines centre them in the entry's fixed height.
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
    // This comes after the labels are in place, because set_content names the button for screen
    // readers from the texts it finds in the face.
    button->set_content(face);
    return button;
}

// The planets that get an entry: the first MAX_ENTRIES in the server's
// order, the current one always among them.
std::vector<const PlanetState::PlanetSummary*> listed(const std::vector<PlanetState::PlanetSummary>& planets,
                                                      int64_t current_id)
{
    const auto current = std::find_if(planets.begin(), planets.end(),
                                      [current_id](const PlanetState::PlanetSummary& p) { return p.id == current_id; });
    // This is also false when no planet has the current id; the result is then simply the first
    // MAX_ENTRIES planets.
    const bool current_later = current != planets.end() && std::size_t(current - planets.begin()) >= MAX_ENTRIES;
    // One place is kept free for a current planet further down. With 80 planets and the current
    // one at index 60, the entries are 0 to 48 and then 60, 50 in all. At index 49 it is already
    // among the first 50 and nothing is appended.
    const std::size_t first = std::min(planets.size(), current_later ? MAX_ENTRIES - 1 : MAX_ENTRIES);
    // The pointers lead into `planets`, which must outlive the result and stay unchanged
    // meanwhile.
    std::vector<const PlanetState::PlanetSummary*> out;
    out.reserve(first + 1);
    for (std::size_t i = 0; i < first; ++i)
        out.push_back(&planets[i]);
    if (current_later)
        out.push_back(&*current);
    return out;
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
    const std::vector<const PlanetState::PlanetSummary*> entries = listed(planets, game.planet_id);
    for (const PlanetState::PlanetSummary* p : entries) {
        const bool current = p->id == game.planet_id;
        LayoutButton* entry = planet_entry(*p, current);
        const int64_t id = p->id;
        QObject::connect(entry, &QAbstractButton::clicked, entry, [id, current] {
            Overlay::instance().close_sheet();
            if (!current)
                Game::instance().switch_planet(id);
        });
        list->addWidget(entry);
    }
    // 80 planets with 50 entries leave 30 for this line.
    if (entries.size() < planets.size()) {
        QLabel* more = Ui::label(QStringLiteral("+%1 weitere").arg(planets.size() - entries.size()), 20, Ui::MUTED);
        more->setObjectName(QStringLiteral("planet_more"));
        list->addWidget(more);
    }

    Ui::Button* rename = Ui::button(QStringLiteral("Aktuellen Planeten umbenennen"), QStringLiteral("secondary"));
    rename->setObjectName(QStringLiteral("rename_button"));
    // The guard turns null when the shell is destroyed, so a click after that does nothing.
    const QPointer<Shell> guard(shell);
    QObject::connect(rename, &QAbstractButton::clicked, rename, [guard] {
        if (guard)
            guard->_rename();
    });
    list->addWidget(rename);
    list->addStretch(1);

    // The first number counts all planets, also those without an entry.
    const QString title = QStringLiteral("Deine Planeten (%1/%2)").arg(planets.size()).arg(player.max_planets);
    return Overlay::instance().sheet(title, content, false);
}

} // namespace PlanetChooser
