/*
 * Builds the fleet screen from the game's state JSON and starts the actions its buttons offer.
 * build() draws the header and the tab row, then hands the state to _here or _all, which both end
 * in _fleet_cards for the fleets under way. Cards go through kept() together with a JSON value of
 * what they show, and parts are placed inside a row or grid by pointing the shared target at it
 * for a while and then putting it back. Countdown labels start empty and are registered in
 * progress_refs, from which tick_fast writes them. Recalls and pulls run through callbacks that
 * hold copies, so they don't depend on the card that started them.
 */
#include "screens/fleet/fleet.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/fleet/fleet_send.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/decision_ui.h"
#include "widgets/fleet_track.h"
#include "widgets/planet_view.h"

#include <QGridLayout>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

const QColor SHIPS_FILL = Ui::rgba(0.04, 0.14, 0.24, 0.85);
const QColor HOSTILE_FILL = Ui::rgba(0.35, 0.04, 0.07, 0.85);
const QColor FRIENDLY_FILL = Ui::rgba(0.05, 0.2, 0.12, 0.85);
const QColor CURRENT_FILL = Ui::rgba(0.08, 0.16, 0.32, 0.9);

QString unit_name(const QString& type) { return tr_key(QStringLiteral("U_") + type); }

QString mission_name(const QString& mission) { return tr_key(QStringLiteral("M_") + mission); }

// Adds without signed overflow at the upper end: the test compares a with max - b, so the test
// itself can't overflow either. There is no guard at the lower end, and the callers here need none
// because they pass values clamped to 0 or more.
int64_t saturating_add(int64_t a, int64_t b)
{
    if (b > 0 && a > std::numeric_limits<int64_t>::max() - b)
        return std::numeric_limits<int64_t>::max();
    return a + b;
}

// Serves two purposes: it is the ship part of the values that tell cards apart, and it is the
// "ships" object of a pull order. A type listed twice would keep its last count.
Json counts_json(const PlanetState::UnitCounts& counts)
{
    Json out = Json::object();
    for (const auto& [type, n] : counts.entries)
        out[type.toStdString()] = n;
    return out;
}

// The types of which there is at least one: a count of 0 is no ship to show or send.
PlanetState::UnitCounts present(PlanetState::UnitCounts counts)
{
    std::erase_if(counts.entries, [](const auto& entry) { return entry.second <= 0; });
    return counts;
}

// The panel gets its vertical layout here, which is what column_of relies on.
Ui::Panel* list_of(const QColor& fill, double gap = 10)
{
    Ui::Panel* panel = Ui::panel(fill);
    panel->setLayout(Ui::vbox(gap));
    return panel;
}

// The cast holds only for panels made by list_of, whose layout is a vertical box. It is needed
// because a plain QLayout offers neither addLayout nor addStretch.
QVBoxLayout* column_of(QWidget* panel) { return static_cast<QVBoxLayout*>(panel->layout()); }

// "%s× %s" per type in a wrapping row, each with its icon.
QWidget* ship_row(const PlanetState::UnitCounts& counts, bool bold, const QColor& colour = Ui::TEXT)
{
    QWidget* row = Ui::flow_row(16, 6);
    for (const auto& [type, n] : counts.entries) {
        auto* entry = new QWidget;
        auto* line = Ui::hbox(6);
        entry->setLayout(line);
        line->addWidget(Ui::icon_rect(type, 36), 0, Qt::AlignVCenter);
        Ui::Label* text = Ui::label(QStringLiteral("%1× %2").arg(Ui::format_num(double(n)), unit_name(type)), 20, colour);
        if (bold)
            Ui::bold(text);
        line->addWidget(text, 0, Qt::AlignVCenter);
        row->layout()->addWidget(entry);
    }
    return row;
}

// What a fleet card shows: equal values make equal cards.
Json fleet_data(const PlanetState::Fleet& f)
{
    // Has to carry each field of the fleet that a card draws or acts on, the id included, since
    // the recall button uses it. A field newly shown on a card must be added here too, or a change
    // in it would leave the value equal.
    return Json::array({f.id, f.status.toStdString(), f.mission.toStdString(), f.origin_coords.toStdString(),
                        f.target.toStdString(), f.departs.at, f.arrives.at, f.returns.at, counts_json(f.ships),
                        f.cargo.to_json()});
}

// A countdown label the fast tick writes: prefix, time left, clock.
Cards::Progress countdown(QWidget* owner, Ui::Label* label, double at, const QString& prefix)
{
    // The time and the prefix travel in the ref's data, so tick_fast can write the whole text
    // without knowing which card it belongs to. It passes over refs that have a bar, so none is
    // set here.
    auto ref = std::make_shared<Cards::ProgressRef>();
    ref->root = owner;
    ref->eta = label;
    ref->data = Json{{"at", at}, {"prefix", prefix.toStdString()}};
    return ref;
}

} // namespace

Fleet::Fleet(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("fleet"));
}

// Arguments that aren't an object are replaced by an empty one, so _args is an object whatever the
// caller handed over. The form opens only for a target that is a non-empty object; its fields
// aren't checked here.
void Fleet::setup(const Json& args)
{
    _args = args.is_object() ? args : Json::object();
    // Only a target that names a position: anything else would open a form
    // aimed at nowhere in particular.
    if (!json::obj(_args, "target").is_object() || json::obj(_args, "target").empty())
        return;
    // After the shell has put the screen in place (it closes every sheet first).
    const Json preset = _args;
    // The lambda holds its own copy because _args may have been replaced by a further setup()
    // before the queued call runs. With this as the context, Qt drops the call if the screen is
    // destroyed first.
    QMetaObject::invokeMethod(this, [preset] { FleetSend::open(preset); }, Qt::QueuedConnection);
}

// Pressing the tab that is already open returns early and rebuilds nothing. The id isn't checked:
// build() treats whatever isn't "all" as the planet tab, but with an unknown id neither button
// would be marked as the current one.
void Fleet::set_tab(const QString& tab)
{
    if (tab == _tab)
        return;
    _tab = tab;
    rebuild();
}

QString Fleet::recall_path(int64_t fleet_id) { return QStringLiteral("/api/fleets/%1/recall").arg(fleet_id); }

// Three missions have a noun of their own as seen from the receiving side, for example "transport"
// becomes "Lieferung". Other missions fall back to the same translated name that the player's own
// fleets carry.
QString Fleet::incoming_noun(const QString& mission)
{
    if (mission == QLatin1String("attack"))
        return QStringLiteral("Angriff");
    if (mission == QLatin1String("espionage"))
        return QStringLiteral("Spionage");
    if (mission == QLatin1String("transport"))
        return QStringLiteral("Lieferung");
    return mission_name(mission);
}

void Fleet::build()
{
    // A reference into the game's state, passed on to the tab's method. The card lambdas below
    // capture parsed copies or single values instead of this reference, because their button
    // handlers run long after build() has returned.
    const Json& state = Game::instance().state;
    const PlanetState::Player player = PlanetState::player(state);
    header(QStringLiteral("Flotten"),
           QStringLiteral("Slots %1/%2 · mehr mit Computertechnik").arg(player.fleets_used).arg(player.max_fleets));
    _tabs();
    if (_tab == QLatin1String("all"))
        _all(state);
    else
        _here(state);
}

void Fleet::_tabs()
{
    auto* row = Reuse::reuse<QWidget>(Reuse::place(QStringLiteral("fleet_tabs")), [] {
        const Reuse::Suspend own_parts;
        auto* made = new QWidget;
        made->setObjectName(QStringLiteral("fleet_tabs"));
        made->setLayout(Ui::hbox(8));
        return made;
    });
    add(row);
    // add() places widgets into target, so target points at the row while the buttons are made. It
    // must be put back before returning, or the tab's content would land among the buttons. The
    // QPointer turns null if the outer widget is deleted meanwhile, so no dangling pointer is
    // restored.
    const QPointer<QWidget> outer = target;
    target = row;
    const std::pair<const char*, const char*> tabs[] = {{"here", "Dieser Planet"}, {"all", "Flottenmanager"}};
    for (const auto& [id_text, label] : tabs) {
        // The ids are plain ASCII and double as object names and as the values compared with _tab.
        // The labels are shown to the player and are read as UTF-8.
        const QString id = QString::fromLatin1(id_text);
        Ui::Button* b = Ui::button(QString::fromUtf8(label),
                                   id == _tab ? QStringLiteral("primary") : QStringLiteral("secondary"), 60);
        b->setObjectName(QStringLiteral("tab_") + id);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The press comes from inside this build's widgets: the rebuild follows it.
        connect(b, &QAbstractButton::clicked, this,
                [this, id] { QMetaObject::invokeMethod(this, [this, id] { set_tab(id); }, Qt::QueuedConnection); });
        add(b);
    }
    target = outer;
}

// ---- "Dieser Planet" -----------------------------------------------------------------

void Fleet::_here(const Json& state)
{
    const PlanetState::Planet planet = PlanetState::planet(state);
    // Zero counts are dropped before the card's value is made, so 3 of one type and 0 of another
    // give the same value as the 3 alone. It also lets here.empty() below mean that there is
    // nothing to send.
    const PlanetState::UnitCounts here = present(PlanetState::ships_here(state));
    const Json ships_data = Json::array({planet.name.toStdString(), counts_json(here)});
    // The value in the second argument stands for the card's content. The lambda may draw only
    // what that value covers, here the planet's name and its counts; anything else it showed could
    // change without the value changing.
    kept(QStringLiteral("ships_here"), ships_data, [planet, here] {
        Ui::Panel* panel = list_of(SHIPS_FILL, 12);
        panel->setObjectName(QStringLiteral("ships_panel"));
        panel->layout()->addWidget(Cards::section(QStringLiteral("Schiffe auf %1").arg(planet.name)));
        // With no ships the panel ends after the hint, so the button that opens the dispatch form
        // is never offered for an empty planet.
        if (here.empty()) {
            panel->layout()->addWidget(Ui::label(QStringLiteral("Hier liegen keine Schiffe. Baue welche in der Werft."),
                                                 20, Ui::MUTED, Qt::AlignLeft, true));
            return panel;
        }
        panel->layout()->addWidget(ship_row(here, true));
        Ui::Button* send = Ui::button(QStringLiteral("Flotte losschicken"), QStringLiteral("primary"), 64);
        send->setObjectName(QStringLiteral("send_button"));
        connect(send, &QAbstractButton::clicked, send, [] { FleetSend::open(Json::object()); });
        panel->layout()->addWidget(send);
        return panel;
    });

    size_t shown = 0;
    for (const PlanetState::Incoming& fleet : PlanetState::incoming(state)) {
        // The post-increment compares the old count: with a limit of 60, fleets 1 to 60 get a card
        // and the 61st ends the loop.
        if (shown++ == MAX_CARDS)
            break;
        // The strings go into one arg() call, which fills the places in a single pass. Chained
        // calls would search the owner's name again, so a name containing "%3" would swallow a
        // later value.
        const QString text =
            QStringLiteral("%1 von %2 [%3] » %4 · %5")
                .arg(incoming_noun(fleet.mission), fleet.owner, fleet.origin, fleet.target,
                     Ui::count_text(fleet.ship_count, QStringLiteral("Schiff"), QStringLiteral("Schiffe")));
        const bool hostile = fleet.hostile();
        const double at = fleet.arrives.at;
        // The text already covers mission, owner, places and ship count. Hostility is added
        // because it picks the fill colour, and the arrival time because the countdown needs it
        // and the text doesn't contain it.
        kept(QStringLiteral("incoming"), Json::array({text.toStdString(), hostile, at}), [this, text, hostile, at] {
            Ui::Panel* panel = list_of(hostile ? HOSTILE_FILL : FRIENDLY_FILL, 8);
            panel->setObjectName(QStringLiteral("incoming_panel"));
            Ui::Label* head = Ui::label(text, 21, Ui::WHITE, Qt::AlignLeft, true);
            Ui::bold(head);
            panel->layout()->addWidget(head);
            Ui::Label* eta = Ui::label(QString(), 19, Ui::WARN);
            eta->setObjectName(QStringLiteral("countdown"));
            panel->layout()->addWidget(eta);
            // Registering happens while the card is being built, since the label exists only from
            // here on. Without the ref the label would stay empty.
            progress_refs.push_back(countdown(panel, eta, at, QStringLiteral("Ankunft in ")));
            return panel;
        });
    }

    if (!PlanetState::fleets(state).empty()) {
        add(Cards::section(QStringLiteral("Unterwegs")));
        _fleet_cards(state, false);
    }
}

// ---- fleet cards ------------------------------------------------------------------------

void Fleet::_fleet_cards(const Json& state, bool in_grid)
{
    const std::vector<PlanetState::Fleet> fleets = PlanetState::fleets(state);
    const std::vector<Json> decisions = PlanetState::decisions(state);
    // Read once, so the cards of one build judge their recall against the same moment.
    const double now = Api::instance().server_now();
    // Without a grid the cards go straight into the current target. With one, target is moved into
    // it for the loop and put back at the end.
    QWidget* cards = in_grid ? grid(520.0) : nullptr;
    const QPointer<QWidget> outer = target;
    if (cards)
        target = cards;
    size_t shown = 0;
    for (const PlanetState::Fleet& f : fleets) {
        // The count goes up only after this check, unlike the post-increment in the other loops.
        // So shown is exactly the number of cards made even when the limit ends the loop, and the
        // "+N" line below depends on that.
        if (shown == MAX_CARDS)
            break;
        ++shown;
        const Json record = fleet_data(f);
        if (f.status == QLatin1String("holding")) {
            Json decision = Json(nullptr);
            // The first match wins, so the order of the decisions matters. A decision without a
            // fleetId fits any waiting fleet: with one for fleet 4 followed by one without an id,
            // fleet 7 gets the second, while fleet 4 gets the first.
            for (const Json& d : decisions) {
                const bool any = !d.contains("fleetId") || d["fleetId"].is_null();
                if (any || json::integer(d, "fleetId") == f.id) {
                    decision = d;
                    break;
                }
            }
            const QString mission = mission_name(f.mission);
            const QString target_text = f.target;
            // The decision is part of the value because it can arrive, change or vanish while the
            // fleet's own record stays the same.
            kept(QStringLiteral("holding"), Json::array({record, decision}), [mission, target_text, decision] {
                Ui::Panel* panel = list_of(Ui::GLASS, 10);
                panel->setObjectName(QStringLiteral("holding_card"));
                auto* head = Ui::hbox(10);
                head->addWidget(Ui::badge(mission, Ui::WARN), 0, Qt::AlignVCenter);
                Ui::Label* text =
                    Ui::label(QStringLiteral("[%1] · wartet auf deine Entscheidung").arg(target_text), 21, Ui::TEXT,
                              Qt::AlignLeft, true);
                Ui::bold(text);
                head->addWidget(text, 1);
                column_of(panel)->addLayout(head);
                // When no decision matched, it is still null and the card shows only that the
                // fleet is waiting, with no button.
                if (decision.is_object()) {
                    panel->layout()->addWidget(
                        Ui::label(json::str(decision, "title"), 20, Ui::TEXT, Qt::AlignLeft, true));
                    Ui::Button* decide = Ui::button(QStringLiteral("Entscheiden"), QStringLiteral("good"), 60);
                    decide->setObjectName(QStringLiteral("decide_button"));
                    connect(decide, &QAbstractButton::clicked, decide, [decision] { DecisionUi::open(decision); });
                    panel->layout()->addWidget(decide);
                }
                return panel;
            });
            continue;
        }
        const bool returning = f.status == QLatin1String("returning");
        // Depends on the server's clock as well as on the record: an outbound fleet loses its
        // recall in the first build after its arrival time, even if its status hasn't changed yet.
        // That is why it stands beside the record in the card's value.
        const bool can_recall = f.status == QLatin1String("outbound") && f.arrives.at > now;
        kept(QStringLiteral("fleet"), Json::array({record, can_recall}), [this, f, returning, can_recall] {
            Ui::Panel* panel = list_of(Ui::GLASS, 10);
            panel->setObjectName(QStringLiteral("fleet_card"));
            const QColor colour = returning ? Ui::GOOD : Ui::ACCENT;
            auto* head = Ui::hbox(10);
            head->addWidget(Ui::badge(mission_name(f.mission), colour), 0, Qt::AlignVCenter);
            // An unknown origin leaves the place before the arrow blank rather than showing empty
            // brackets.
            const QString origin = f.origin_coords.isEmpty() ? QString() : QStringLiteral("[%1]").arg(f.origin_coords);
            Ui::Label* route = Ui::label(QStringLiteral("%1 » [%2]%3")
                                             .arg(origin, f.target, returning ? QStringLiteral("  · Rückflug") : QString()),
                                         21, Ui::TEXT, Qt::AlignLeft, true);
            route->setObjectName(QStringLiteral("fleet_route"));
            Ui::bold(route);
            head->addWidget(route, 1);
            column_of(panel)->addLayout(head);

            // Without a valid return time the arrival stands in for it, both as the end of the
            // track and as the goal of a returning fleet's countdown.
            const double back = f.returns.valid() ? f.returns.at : f.arrives.at;
            auto* track = new FleetTrack;
            track->set(f.departs.at, f.arrives.at, back, returning, colour);
            panel->layout()->addWidget(track);

            Ui::Label* eta = Ui::label(QString(), 19, Ui::TEXT);
            eta->setObjectName(QStringLiteral("countdown"));
            panel->layout()->addWidget(eta);
            // A returning fleet counts down to its return, any other to its arrival. Counting to
            // the arrival on the way back would show a time already past.
            progress_refs.push_back(returning ? countdown(panel, eta, back, QStringLiteral("Zurück in "))
                                              : countdown(panel, eta, f.arrives.at, QStringLiteral("Ankunft in ")));

            QStringList ships;
            for (const auto& [type, n] : f.ships.entries)
                ships << QStringLiteral("%1× %2").arg(Ui::format_num(double(n)), unit_name(type));
            panel->layout()->addWidget(Ui::label(ships.join(QStringLiteral(", ")), 19, Ui::MUTED, Qt::AlignLeft, true));
            // An empty hold gets no cargo row.
            if (f.cargo.ore + f.cargo.silicon + f.cargo.helium > 0)
                panel->layout()->addWidget(Ui::cost_row(f.cargo.to_json(), Json::object(), 19));
            if (can_recall) {
                Ui::Button* recall = Ui::button(QStringLiteral("Zurückrufen"), QStringLiteral("secondary"), 56);
                recall->setObjectName(QStringLiteral("recall_button"));
                const int64_t id = f.id;
                // Only the id is captured, and the game object is passed along with the question
                // instead of the button. The answer therefore needs neither this card nor the
                // screen, and a rebuild may remove both while the question is open.
                connect(recall, &QAbstractButton::clicked, recall, [id] {
                    Overlay::instance().confirm(
                        QStringLiteral("Flotte zurückrufen? Sie kehrt um, der Treibstoff ist verbraucht."),
                        QStringLiteral("Zurückrufen"), QStringLiteral("primary"), &Game::instance(), [id](bool yes) {
                            if (yes)
                                Game::instance().act(recall_path(id), Json::object(),
                                                     QStringLiteral("Flotte kehrt um"));
                        });
                });
                panel->layout()->addWidget(recall);
            }
            return panel;
        });
    }
    // With 75 fleets and a limit of 60, shown is 60 and the line reads 15 more. The line is placed
    // before target is put back, so in the manager it sits inside the grid.
    if (fleets.size() > shown) {
        const QString more = QLatin1Char('+') + Ui::count_text(int64_t(fleets.size() - shown),
                                                               QStringLiteral("weitere Flotte"),
                                                               QStringLiteral("weitere Flotten"));
        kept(QStringLiteral("more_fleets"), Json(more.toStdString()), [more] { return Ui::label(more, 20, Ui::MUTED); });
    }
    target = outer;
}

// ---- "Flottenmanager" ----------------------------------------------------------------------

void Fleet::_all(const Json& state)
{
    const std::vector<PlanetState::PlanetSummary> planets = PlanetState::planets(state);
    const std::vector<PlanetState::Fleet> fleets = PlanetState::fleets(state);
    const std::vector<std::pair<int64_t, PlanetState::UnitCounts>> overview = PlanetState::fleet_overview(state);

    // Totals per type: stationed over all planets, flying over all fleets.
    QHash<QString, int64_t> stationed, flying;
    // Negative counts are taken as 0, so they can't reduce another planet's ships: 3 and -2 add up
    // to 3. The sums stop at the largest 64-bit value instead of wrapping.
    for (const auto& [id, counts] : overview)
        for (const auto& [type, n] : counts.entries)
            stationed[type] = saturating_add(stationed.value(type), std::max<int64_t>(0, n));
    for (const PlanetState::Fleet& f : fleets)
        for (const auto& [type, n] : f.ships.entries)
            flying[type] = saturating_add(flying.value(type), std::max<int64_t>(0, n));
    struct Total {
        QString type;
        int64_t all = 0, flying = 0;
    };
    std::vector<Total> totals;
    // The state's "ships" list sets the order of the totals and decides which types are listed; a
    // type counted above but absent from that list gets no cell. Repeated and empty types are
    // skipped. With 5 stationed and 2 flying, an entry holds 7 in all, 2 of them flying.
    for (const Json& item : json::arr(state, "ships")) {
        const QString type = json::str(item, "type");
        if (type.isEmpty() || std::any_of(totals.begin(), totals.end(), [&](const Total& t) { return t.type == type; }))
            continue;
        const int64_t here = stationed.value(type), away = flying.value(type);
        if (here > 0 || away > 0)
            totals.push_back({type, saturating_add(here, away), away});
    }
    // Counts of 0 are no ships: an overview holding only those has none to list.
    const auto positive = [](const QHash<QString, int64_t>& counts) {
        return std::any_of(counts.cbegin(), counts.cend(), [](int64_t n) { return n > 0; });
    };
    // Judged by the counts and not by the totals, so ships of a type missing from the "ships" list
    // still keep the "no ships" text away.
    const bool none = !positive(stationed) && !positive(flying);
    // One column per 330 units of width, within 1 to 5: 1000 gives 3, 200 gives 0 and is raised to
    // 1, 2000 gives 6 and is cut to 5. The lower limit also keeps the division by columns below
    // from dividing by zero.
    const int columns = std::clamp(int(Ui::content_width / 330.0), 1, 5);
    // The column count belongs to the value because the cells are laid out by it, so a new width
    // that changes it needs a new panel even if the ships are the same.
    Json summary = Json::array({qsizetype(planets.size()), qsizetype(fleets.size()), none, columns});
    for (const Total& t : totals)
        summary.push_back(Json::array({t.type.toStdString(), t.all, t.flying}));
    const int64_t planet_count = int64_t(planets.size()), fleet_count = int64_t(fleets.size());
    kept(QStringLiteral("summary"), summary, [totals, none, columns, planet_count, fleet_count] {
        Ui::Panel* panel = list_of(SHIPS_FILL, 12);
        panel->setObjectName(QStringLiteral("summary_panel"));
        panel->layout()->addWidget(Cards::section(
            QStringLiteral("Gesamtbestand"),
            QStringLiteral("%1 · %2 unterwegs")
                .arg(Ui::count_text(planet_count, QStringLiteral("Planet"), QStringLiteral("Planeten")),
                     Ui::count_text(fleet_count, QStringLiteral("Flotte"), QStringLiteral("Flotten")))));
        if (none)
            panel->layout()->addWidget(Ui::label(QStringLiteral("Du hast noch keine Schiffe."), 20, Ui::MUTED));
        auto* cells = new QWidget;
        auto* g = new QGridLayout(cells);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(Ui::px(12));
        g->setVerticalSpacing(Ui::px(8));
        // Equal stretch keeps the columns evenly wide, also those left without a cell in a short
        // row.
        for (int c = 0; c < columns; ++c)
            g->setColumnStretch(c, 1);
        int n = 0;
        for (const Total& t : totals) {
            auto* cell = new QWidget;
            cell->setObjectName(QStringLiteral("total_") + t.type);
            auto* line = Ui::hbox(8);
            cell->setLayout(line);
            line->addWidget(Ui::icon_rect(t.type, 40), 0, Qt::AlignVCenter);
            auto* texts = Ui::vbox(0);
            texts->addWidget(Ui::label(unit_name(t.type), 18, Ui::TEXT));
            auto* numbers = Ui::hbox(6);
            Ui::Label* sum = Ui::label(Ui::format_num(double(t.all)), 20, Ui::TEXT);
            Ui::bold(sum);
            numbers->addWidget(sum);
            if (t.flying > 0)
                numbers->addWidget(Ui::label(QStringLiteral("(%1 unterwegs)").arg(Ui::format_num(double(t.flying))), 17,
                                             Ui::MUTED));
            numbers->addStretch(1);
            texts->addLayout(numbers);
            line->addLayout(texts, 1);
            // Fills row by row: with 3 columns, the fifth cell has n = 4 and lands in row 1,
            // column 1, both counted from 0.
            g->addWidget(cell, n / columns, n % columns);
            ++n;
        }
        panel->layout()->addWidget(cells);
        return panel;
    });

    add(Cards::section(QStringLiteral("Nach Planeten")));
    QWidget* cards = grid(480.0);
    const QPointer<QWidget> outer = target;
    target = cards;
    const int64_t current = Game::instance().planet_id;
    const PlanetState::Planet here_planet = PlanetState::planet(state);
    size_t shown = 0;
    for (const PlanetState::PlanetSummary& p : planets) {
        if (shown++ == MAX_CARDS)
            break;
        const PlanetState::UnitCounts counts = present(PlanetState::ships_on(state, p.id));
        const bool is_here = p.id == current;
        // The current planet's name and position are included although the card doesn't show them,
        // because the pull button's order and question are made from them. Left out, a card could
        // keep sending ships to the planet that was current before a switch.
        const Json data = Json::array({p.id, p.name.toStdString(), p.coords.toStdString(), p.temperature, is_here,
                                       counts_json(counts), here_planet.name.toStdString(), here_planet.sector,
                                       here_planet.system, here_planet.position});
        kept(QStringLiteral("planet_card"), data, [p, counts, is_here, here_planet] {
            Ui::Panel* panel = list_of(is_here ? CURRENT_FILL : Ui::GLASS, 10);
            panel->setObjectName(QStringLiteral("planet_card"));
            auto* head = Ui::hbox(12);
            auto* picture = new PlanetView;
            // Clamped while still 64 bits wide, so an extreme temperature can't turn into an
            // unrelated number when narrowed to int.
            picture->setup(int(std::clamp<int64_t>(p.temperature, -100000, 100000)), double(p.id), false, 52);
            head->addWidget(picture, 0, Qt::AlignVCenter);
            auto* texts = Ui::vbox(2);
            Ui::Label* name = Ui::label(is_here ? p.name + QStringLiteral("  (hier)") : p.name, 21, Ui::TEXT);
            Ui::bold(name);
            texts->addWidget(name);
            texts->addWidget(Ui::label(
                QStringLiteral("[%1] · %2")
                    .arg(p.coords, Ui::count_text_num(double(counts.total()), QStringLiteral("Schiff"),
                                                      QStringLiteral("Schiffe"))),
                18, Ui::MUTED));
            head->addLayout(texts, 1);
            column_of(panel)->addLayout(head);
            if (counts.empty())
                panel->layout()->addWidget(Ui::label(QStringLiteral("keine Schiffe"), 19, Ui::MUTED));
            else
                panel->layout()->addWidget(ship_row(counts, false, Ui::TEXT));
            auto* buttons = Ui::hbox(8);
            // Another planet gets the switch, plus the pull if ships are stationed there. The
            // current planet gets the dispatch button if it has ships, and no button at all if it
            // has none.
            if (!is_here) {
                Ui::Button* go = Ui::button(QStringLiteral("Wechseln"), QStringLiteral("ghost"), 56);
                go->setObjectName(QStringLiteral("switch_button"));
                const int64_t id = p.id;
                connect(go, &QAbstractButton::clicked, go, [id] { Game::instance().switch_planet(id); });
                buttons->addWidget(go, 1);
                if (!counts.empty()) {
                    Ui::Button* pull = Ui::button(QStringLiteral("Alle hierher"), QStringLiteral("secondary"), 56);
                    pull->setObjectName(QStringLiteral("pull_button"));
                    // Made when the card is built, so a tap orders exactly the counts the card
                    // shows, with zero counts already removed.
                    const Json order = pull_order(p.id, counts_json(counts), here_planet);
                    const QString from = p.name, to = here_planet.name;
                    connect(pull, &QAbstractButton::clicked, pull,
                            [id, from, to, order] { pull_all(id, from, to, order); });
                    buttons->addWidget(pull, 1);
                }
            } else if (!counts.empty()) {
                Ui::Button* send = Ui::button(QStringLiteral("Flotte losschicken"), QStringLiteral("primary"), 56);
                send->setObjectName(QStringLiteral("send_button"));
                connect(send, &QAbstractButton::clicked, send, [] { FleetSend::open(Json::object()); });
                buttons->addWidget(send, 1);
            }
            // Stretched to a taller neighbour in its grid row, the free room goes above the buttons.
            column_of(panel)->addStretch(1);
            // A layout has no owner until it is added to another one, so an unused row has to be
            // deleted by hand.
            if (buttons->count() > 0)
                column_of(panel)->addLayout(buttons);
            else
                delete buttons;
            return panel;
        });
    }
    target = outer;

    if (!fleets.empty()) {
        add(Cards::section(QStringLiteral("Unterwegs")));
        _fleet_cards(state, true);
    }
}

// ---- pull all -------------------------------------------------------------------------------

Json Fleet::pull_order(int64_t from, const Json& ships, const PlanetState::Planet& here)
{
    // The same object is sent to the preview and to the launch, so what the player confirms is
    // what gets ordered. The ships are taken as given, which leaves filtering out zero counts to
    // the caller. The fleet carries no cargo, stated as explicit zeros.
    return Json{{"originPlanetId", from},
                {"mission", "deploy"},
                {"target", {{"sector", here.sector}, {"system", here.system}, {"position", here.position}}},
                {"ships", ships},
                {"cargo", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

namespace {
// One pull at a time, from its preview to the launch's answer: a second tap
// meanwhile would stack a second question and could send two fleets.
bool pulling = false;
}

bool Fleet::pull_running() { return pulling; }

// Runs in three steps, each started from the answer to the one before: preview, question, launch.
// The flag is set before the first request and must be cleared wherever the chain ends, which is
// after a refused preview, after a "no" and on the launch's answer. An exit added without clearing
// it would block further pulls. Being static and holding copies of the names and the order, the
// chain doesn't need the screen to stay alive.
void Fleet::pull_all(int64_t, const QString& from_name, const QString& here_name, const Json& order)
{
    if (pulling)
        return;
    pulling = true;
    Api& api = Api::instance();
    api.api_post(QStringLiteral("/api/fleets/preview"), order, &Game::instance(),
                 [from_name, here_name, order](ApiResult& r) {
        const QString message = json::str(r.data, "message");
        // Two things can fail: the request itself, or the check of the order, which a successful
        // request reports in its own "ok". The message inside the data is preferred, with the
        // request's message as the fallback when it is empty.
        if (!r.ok || !json::boolean(r.data, "ok")) {
            pulling = false;
            Game::instance().toast(!message.isEmpty() ? message : r.message, QStringLiteral("error"));
            return;
        }
        // %1 stands in the text twice, and the one argument fills both: the ships leave that
        // planet and the fuel is taken from it.
        const QString question =
            QStringLiteral("Alle Schiffe von %1 nach %2 holen?\nFlugzeit %3, Treibstoff %4 Helium-3 (von %1).")
                .arg(from_name, here_name, Ui::format_duration(json::num(r.data, "flightSeconds")),
                     Ui::format_num(json::num(r.data, "fuel")));
        Overlay::instance().confirm(question, QStringLiteral("Losfliegen"), QStringLiteral("primary"),
                                    &Game::instance(), [from_name, order](bool yes) {
            if (!yes) {
                pulling = false;
                return;
            }
            Api::instance().api_post(QStringLiteral("/api/fleets"), order, &Game::instance(),
                                     [from_name](ApiResult& launched) {
                // Cleared before the toast and the refresh and whatever the result, so a failed
                // launch can be tried again at once.
                pulling = false;
                if (launched.ok)
                    Game::instance().toast(QStringLiteral("Flotte von %1 ist unterwegs").arg(from_name),
                                           QStringLiteral("good"));
                else
                    Game::instance().toast(launched.message, QStringLiteral("error"));
                // Runs after a failure too, so the screen doesn't go on showing ships from before
                // the attempt.
                Game::instance().refresh();
            });
        });
    });
}

// ---- ticks ----------------------------------------------------------------------------------

void Fleet::tick_fast()
{
    // Reads the clock once for the whole pass, so the countdowns agree with each other.
    const double now = Api::instance().server_now();
    for (const Cards::Progress& ref : progress_refs) {
        // Leaves out empty refs, those with a bar and those without a label; what remains has the
        // data written by countdown().
        if (!ref || ref->bar || !ref->eta)
            continue;
        const double at = json::num(ref->data, "at");
        // The time left stops at zero while the clock part keeps the planned time: with at = 1000,
        // a now of 940 gives 60 seconds, and a now of 1005 gives 0 instead of -5.
        const QString text = QStringLiteral("%1%2 (%3 Uhr)")
                                 .arg(json::str(ref->data, "prefix"), Ui::format_duration(std::max(0.0, at - now)),
                                      Ui::clock(at));
        // The tick comes far more often than the text changes, so the label is touched only when
        // there is something new to show.
        if (ref->eta->text() != text)
            ref->eta->setText(text);
    }
}
