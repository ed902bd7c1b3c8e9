/*
 * Builds the sheet for one position and turns its buttons into screen changes. content() picks one
 * of three bodies (anomaly, free place, planet), adds the debris line, then a button for each
 * mission slot_actions() returns. Mission buttons go through send(), the planet's other buttons
 * through away(); both close the sheets before asking Game for the next screen. The click handlers
 * hold copies of what they need, so the slot has to live only until content() returns.
 */
#include "screens/fleet/position_sheet.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/planet_view.h"

#include <QAbstractButton>

#include <functional>

namespace PositionSheet {

namespace {

constexpr double PICTURE = 200.0;

// The object name is set only when one is given; it is how a line can be found in the finished
// sheet.
Ui::Label* text(const QString& line, const QColor& colour = Ui::TEXT, const char* name = nullptr)
{
    Ui::Label* label = Ui::label(line, 22, colour, Qt::AlignLeft, true);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A button that leaves the galaxy: every sheet closes first.
Ui::Button* away(const QString& caption, const char* style, const char* name, std::function<void()> go)
{
    Ui::Button* b = Ui::button(caption, QString::fromLatin1(style), 64);
    b->setObjectName(QString::fromLatin1(name));
    // The handler owns `go`, which runs long after the caller has returned. Whatever `go` captures
    // must therefore be held by value.
    QObject::connect(b, &QAbstractButton::clicked, b, [go = std::move(go)] {
        Overlay::instance().close_all();
        go();
    });
    return b;
}

// Two early returns shape the sheet: an own planet ends with the switch button, and a computer's
// planet ends before the buttons for writing to the owner and for a bounty.
void add_planet(QVBoxLayout* list, const GalaxyPlanet& p)
{
    auto* picture = new PlanetView;
    picture->setObjectName(QStringLiteral("sheet_planet"));
    // The same temperature, id and npc flag as in the row's picture, with a size of its own.
    // Change the arguments in both places, or row and sheet may show different planets.
    picture->setup(p.temperature, double(p.id), p.npc, PICTURE);
    list->addWidget(picture, 0, Qt::AlignHCenter);

    // The title carries its own leading space and brackets, so without one nothing is left behind.
    // Name "Terra", 18 degrees, player "Mira" and title "Admiral" give: Terra · 18 °C · Besitzer:
    // Mira („Admiral“).
    const QString title = p.title ? QStringLiteral(" („%1“)").arg(*p.title) : QString();
    // In one pass: a name holding "%2" stays as it is.
    const QString about = QStringLiteral("%1 · %2 °C · Besitzer: %3%4")
                              .arg(p.name, QString::number(p.temperature), p.player, title);
    list->addWidget(text(about, Ui::TEXT, "sheet_owner"));
    if (p.specialization)
        list->addWidget(text(tr_key(QStringLiteral("SPEC_") + *p.specialization), Ui::lightened(Ui::ACCENT, 0.3),
                             "sheet_specialization"));
    if (p.bounty > 0.0)
        list->addWidget(text(QStringLiteral("Kopfgeld: %1 Rohstoffe").arg(Ui::format_num(p.bounty)), Ui::BAD,
                             "sheet_bounty"));

    if (p.own) {
        // Copied out because `p` is a reference into the caller's slot, which may be gone by the
        // time of the click.
        const int64_t id = p.id;
        list->addWidget(away(QStringLiteral("Zu diesem Planeten wechseln"), "secondary", "switch_button", [id] {
            Game::instance().switch_planet(id);
            Game::instance().goto_(QStringLiteral("overview"));
        }));
        return;
    }
    if (p.attack_blocked)
        list->addWidget(text(QStringLiteral("Angriff nicht möglich: %1").arg(blocked_reason(*p.attack_blocked)),
                             Ui::WARN, "sheet_blocked"));
    if (p.npc)
        return;
    const std::string owner = p.player.toStdString();
    list->addWidget(away(QStringLiteral("Nachricht schreiben"), "ghost", "message_button", [owner] {
        Game::instance().goto_(QStringLiteral("messages"), Json{{"compose_to", owner}});
    }));
    list->addWidget(away(QStringLiteral("Kopfgeld aussetzen"), "ghost", "bounty_button", [owner] {
        Game::instance().goto_(QStringLiteral("bounties"), Json{{"target", owner}});
    }));
}

} // namespace

// The widget is returned without a parent, so the caller has to place it somewhere or delete it;
// open() hands it to the overlay.
QWidget* content(int sector, int system, const GalaxySlot& slot)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("position_sheet"));
    auto* list = Ui::vbox(14);
    view->setLayout(list);

    if (!slot.planet && slot.anomaly) {
        const GalaxyAnomaly& a = *slot.anomaly;
        // The stamp is still the text the server sent. A parsed time that is not above zero counts
        // as unknown and shows a dash instead of a clock time.
        const double expires = Api::parse_time(a.expires_at);
        const QString about = QStringLiteral("Eine Anomalie wirbelt hier Rohstoffe auf. Schick Schiffe mit Laderaum – "
                                             "wer zuerst kommt, zapft zuerst. Sie erlischt um %1 Uhr.")
                                  .arg(expires > 0.0 ? Ui::clock(expires) : QStringLiteral("–"));
        list->addWidget(text(about, Ui::TEXT, "sheet_anomaly"));
        const Json holds{{"ore", a.ore}, {"silicon", a.silicon}, {"helium", a.helium}};
        list->addWidget(Ui::cost_row(holds, Json::object(), 22));
    } else if (!slot.planet) {
        // Chained arg() calls are fine here because the inserted values are all numbers and cannot
        // bring in a new place marker.
        list->addWidget(text(QStringLiteral("Freie Position %1:%2:%3 – hier kann eine Kolonie entstehen.")
                                 .arg(sector)
                                 .arg(system)
                                 .arg(slot.position),
                             Ui::MUTED, "sheet_free"));
    } else {
        add_planet(list, *slot.planet);
    }
    // Outside the three cases above, since debris can lie at a free place, beside an anomaly or at
    // a planet.
    if (slot.debris)
        list->addWidget(text(QStringLiteral("Wrackfeld: %1 Erz, %2 Silizium")
                                 .arg(Ui::format_num(slot.debris->ore), Ui::format_num(slot.debris->silicon)),
                             Ui::WARN, "sheet_debris"));

    const int position = slot.position;
    for (const SlotAction& action : slot_actions(slot)) {
        const bool attack = action.mission == QLatin1String("attack");
        Ui::Button* b = Ui::button(action.label, attack ? QStringLiteral("danger") : QStringLiteral("primary"), 68);
        b->setObjectName(QStringLiteral("action_") + action.mission);
        const QString mission = action.mission;
        // The button is also the context object, so the connection ends with it. Everything is
        // captured by value, including the position taken from the slot above.
        QObject::connect(b, &QAbstractButton::clicked, b,
                         [sector, system, position, mission] { send(sector, system, position, mission); });
        list->addWidget(b);
    }
    list->addWidget(Ui::spacer(8));
    return view;
}

QWidget* open(int sector, int system, const GalaxySlot& slot)
{
    QWidget* view = content(sector, system, slot);
    Overlay::instance().sheet(QStringLiteral("Position %1:%2:%3").arg(sector).arg(system).arg(slot.position), view);
    return view;
}

void send(int sector, int system, int position, const QString& mission)
{
    Overlay::instance().close_all();
    // Sector 1, system 7, position 4 with "espionage" is passed on as {"target": {"sector": 1,
    // "system": 7, "position": 4}, "mission": "espionage"}. The key names are what the fleet
    // screen is handed, so renaming one here means changing its reader as well.
    Game::instance().goto_(QStringLiteral("fleet"),
                           Json{{"target", {{"sector", sector}, {"system", system}, {"position", position}}},
                                {"mission", mission.toStdString()}});
}

} // namespace PositionSheet
