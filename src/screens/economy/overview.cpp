/*
 * Builds the start screen of a planet from the game state and keeps its countdowns running.
 * build() reads the state once and runs the section methods from top to bottom; the member target,
 * switched between groups, decides which list a section lands in. Each section boils the state
 * down to plain values, hands kept() a name, the data that stands for what the panel shows, and a
 * builder that captures copies of those values. Anything a builder shows or acts on must therefore
 * be covered by that data, or an old panel could stay up. Builders with running times also add to
 * progress_refs, which tick_fast() walks.
 */
#include "screens/economy/overview.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/community/chronicle_row.h"
#include "screens/economy/overview_hero.h"
#include "screens/economy/specialization.h"
#include "screens/economy/stat_tile.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/decision_ui.h"
#include "widgets/planet_view.h"
#include "widgets/points_menu.h"
#include "widgets/station_ui.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// _notice() puts the name of its fill into its data, so VACATION_FILL and SHORTAGE_FILL are part
// of what tells its two messages apart.
const QColor VACATION_FILL = Ui::rgba(0.10, 0.20, 0.35, 0.85);
const QColor SHORTAGE_FILL = Ui::rgba(0.35, 0.25, 0.02, 0.80);
const QColor HOSTILE_FILL = Ui::rgba(0.35, 0.04, 0.07, 0.85);
const QColor ARMADA_FILL = Ui::rgba(0.32, 0.05, 0.10, 0.90);
const QColor DECISION_FILL = Ui::rgba(0.08, 0.20, 0.18, 0.90);
const QColor STATION_FILL = Ui::rgba(0.05, 0.14, 0.26, 0.85);
const QColor MISSION_FILL = Ui::rgba(0.12, 0.08, 0.25, 0.85);
const QColor SHIPYARD_COLOUR = Ui::hex(0x2bc4d8);

// Upper limits for the rows in the two progress panels. The jobs panel can reach five rows: two
// buildings, the current research and two shipyard jobs. Whatever lies beyond a limit is left out
// without a hint, except that the title of the fleet panel still counts all fleets.
constexpr int BUILD_ROWS = 2;
constexpr int SHIPYARD_ROWS = 2;
constexpr int FLEET_ROWS = 3;

// Turns server seconds into the same kind of text the state's own times are passed on as, so that
// a start computed here can stand beside an arrival from the server. The fraction is cut off and
// the result is in UTC: 0.9 gives "1970-01-01T00:00:00Z".
QString stamp_text(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// A panel of that fill holding a vertical list.
Ui::Panel* list_of(const QColor& fill, double gap = 12)
{
    Ui::Panel* panel = Ui::panel(fill);
    panel->setLayout(Ui::vbox(gap));
    return panel;
}

// The cast is unchecked. It holds for panels from list_of(), which installs a vertical layout; a
// panel with another kind of layout, or with none, must not be passed here. It is needed because
// QWidget::layout() returns the base class, which has no addLayout().
QVBoxLayout* column_of(QWidget* panel) { return static_cast<QVBoxLayout*>(panel->layout()); }

// Icon beside a column of texts, the row a panel of the overview begins with.
QVBoxLayout* icon_head(QVBoxLayout* into, const QString& icon, double size)
{
    // The icon is pinned to the top so that it stays beside the first line when the texts wrap.
    // The texts take all the spare width. The returned column already sits in the panel, so
    // callers just add their labels to it.
    auto* row = Ui::hbox(14);
    row->addWidget(Ui::icon_rect(icon, size), 0, Qt::AlignTop);
    auto* texts = Ui::vbox(4);
    row->addLayout(texts, 1);
    into->addLayout(row);
    return texts;
}

Ui::Label* bold_label(const QString& text, double size, const QColor& colour = Ui::WHITE)
{
    Ui::Label* label = Ui::label(text, size, colour, Qt::AlignLeft, true);
    Ui::bold(label);
    return label;
}

// One progress row of a panel, as the screen's fast tick needs it.
struct Row {
    QString icon, text, starts, finishes;
    QColor colour = Ui::ACCENT;

    // All five fields go in, because all five are handed to Cards::progress_row(). A field added
    // to Row that changes the look has to be added here too, or two rows that look different would
    // count as equal.
    Json data() const
    {
        return Json::array({icon.toStdString(), text.toStdString(), starts.toStdString(), finishes.toStdString(),
                            colour.name(QColor::HexArgb).toStdString()});
    }
};

// Order counts: the same rows in another order give other data. No rows give an empty array, which
// stands for the panel without jobs.
Json rows_data(const std::vector<Row>& rows)
{
    Json out = Json::array();
    for (const Row& r : rows)
        out.push_back(r.data());
    return out;
}

// Halves away from zero, clamped to what an int holds.
int rounded(double value)
{
    // Only NaN differs from itself, so the test below catches it and yields 0. The clamp has to
    // come before the cast, since converting a double outside the range of int is undefined.
    // Examples: 72.5 gives 73, -2.5 gives -3, 1e20 gives the largest int.
    const double r = std::round(value);
    if (!(r == r))
        return 0;
    return int(std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

Overview::Overview(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("overview"));
}

// The table is built on the first call and shared afterwards. A kind that is not listed gives an
// empty string, and the line in _names() then begins with its separator instead of a name.
QString Overview::kind_name(const QString& kind)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("lava"), QStringLiteral("Vulkanwelt")},
        {QStringLiteral("desert"), QStringLiteral("Wüstenwelt")},
        {QStringLiteral("terran"), QStringLiteral("Gemäßigte Welt")},
        {QStringLiteral("ocean"), QStringLiteral("Ozeanwelt")},
        {QStringLiteral("ice"), QStringLiteral("Eiswelt")},
    };
    return names.value(kind);
}

// An id "a/b" becomes "a%2Fb", so its slash cannot start a new path segment. The encoded id must
// go in with the last arg() call: a further one would take the "%2" of "%2F" for a place marker
// and garble the path.
QString Overview::claim_path(const QString& mission_id)
{
    // The id is the server's text: encoded, it names one mission and nothing else.
    return QStringLiteral("/api/tutorial/%1/claim").arg(QString::fromLatin1(QUrl::toPercentEncoding(mission_id)));
}

// The order matters in three ways. _planet_id is set first because _mission() and
// _specialization() read it. target is set before each group of sections, and goes back to col at
// the end so that it does not keep pointing into one of the lists. Within a list, the order of the
// calls is the order on the screen. The time is read once, so the season tile and the hostile
// fleets count from the same moment.
void Overview::build()
{
    const Json& state = Game::instance().state;
    _planet_id = PlanetState::planet(state).id;
    const double now = Api::instance().server_now();

    const std::array<QWidget*, 3> lists = _lists();
    target = lists[0];
    _hero(state);
    _names(state);
    _tiles(state, now);
    _notice(state);
    target = lists[1];
    _hostile(state, now);
    _armada(state);
    _decisions(state);
    _station(state);
    _mission(state);
    _jobs(state);
    _fleets(state);
    target = lists[2];
    _specialization(state);
    _news(state);
    _stores(state);
    target = col;
}

// Returns three targets however many lists exist, so build() needs no cases of its own. On a
// narrow screen all three are col, and the groups simply follow one another. A wide screen gets
// three lists from a content width of 1400, otherwise two: at 1200 the result is first, second,
// second, and the third group continues below the second.
std::array<QWidget*, 3> Overview::_lists()
{
    if (!Ui::wide)
        return {col, col, col};
    const int count = Ui::content_width >= 1400.0 ? 3 : 2;
    const int gap = Ui::px(14);
    // The count and the gap are part of the key because the builder bakes both into the row. A
    // change in either one asks for a different row instead of returning one with the wrong number
    // of lists or the old spacing.
    auto* row = Reuse::reuse<QWidget>(Reuse::place(QStringLiteral("overview_lists:%1:%2").arg(count).arg(gap)),
                                      [count, gap] {
        const Reuse::Suspend own_parts;
        auto* made = new QWidget;
        made->setObjectName(QStringLiteral("overview_lists"));
        auto* line = Ui::hbox(18);
        made->setLayout(line);
        for (int i = 0; i < count; ++i) {
            auto* list = new QWidget;
            list->setObjectName(QStringLiteral("overview_list"));
            auto* v = Ui::vbox(14);
            v->setSpacing(gap);
            list->setLayout(v);
            // The first list takes 0.8 of the share of each other one.
            line->addWidget(list, i == 0 ? 4 : 5, Qt::AlignTop);
        }
        return made;
    });
    add(row);
    // The lists became children of the row in the order they were added, as its layout was already
    // installed, so index 0 is the leftmost. Looking at direct children only keeps the search out
    // of the sections inside the lists. The fallbacks give a usable target when a list is not
    // found: col for the first two, the second list for the third.
    QList<QWidget*> found = row->findChildren<QWidget*>(QStringLiteral("overview_list"), Qt::FindDirectChildrenOnly);
    QWidget* first = found.value(0, col);
    QWidget* second = found.value(1, col);
    return {first, second, found.value(2, second)};
}

// ---- 1–4: the planet and its figures ------------------------------------------------

void Overview::_hero(const Json& state)
{
    const PlanetState::Planet planet = PlanetState::planet(state);
    const bool station = PlanetState::station(state).has_value();
    // Ui::scale is in the data although the builder does not take it: a change of scale then
    // counts as a change of the hero even when the planet is the same.
    const Json data = Json::array({planet.temperature, planet.id, station, Ui::scale});
    // The state holds 64 bits, the hero takes an int. Clamping first keeps the narrowing from
    // wrapping an absurd value round to a plausible one.
    const int temperature = int(std::clamp<int64_t>(planet.temperature, -100000, 100000));
    const int64_t id = planet.id;
    kept(QStringLiteral("hero"), data, [temperature, id, station] { return new OverviewHero(temperature, id, station); });
}

void Overview::_names(const Json& state)
{
    const PlanetState::Planet planet = PlanetState::planet(state);
    // The clamped value serves only to choose the kind; the text below shows the number as the
    // state has it. A temperature of 250000 would pick the kind for 100000 and still read "250000
    // °C".
    const int temperature = int(std::clamp<int64_t>(planet.temperature, -100000, 100000));
    const QString kind = kind_name(PlanetView::kind_for(temperature));
    const QString line = QStringLiteral("%1 · [%2] · %3 °C").arg(kind, planet.coords).arg(planet.temperature);
    const QString name = planet.name;
    kept(QStringLiteral("names"), Json::array({name.toStdString(), line.toStdString()}), [name, line] {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("overview_names"));
        auto* column = Ui::vbox(4);
        box->setLayout(column);
        Ui::Label* title = Ui::title(name, 36);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        column->addWidget(title);
        column->addWidget(Ui::label(line, 20, Ui::MUTED, Qt::AlignCenter, true));
        return box;
    });
}

void Overview::_tiles(const Json& state, double now)
{
    const PlanetState::Player player = PlanetState::player(state);
    const PlanetState::Universe universe = PlanetState::universe(state);
    const QString rank = QStringLiteral("#%1").arg(player.rank);
    const QString points = Ui::format_num(player.points);
    // The dash stays when the state has no valid end of the season.
    QString days = QStringLiteral("–");
    if (universe.ends.valid()) {
        // Whole days that are left, rounded down: 36 hours are 1.5 days and show as 1, the last 24
        // hours show as 0, and so does a season that is over. The limit of 1e15 keeps the
        // conversion to qint64 within its range.
        const double left = std::max(0.0, std::trunc((universe.ends.at - now) / 86400.0));
        days = Ui::count_text(qint64(std::min(left, 1e15)), QStringLiteral("Tag"), QStringLiteral("Tage"));
    }
    // The finished texts are compared, not the raw numbers. The time left differs at each build,
    // but its text changes once a day, so the tiles need not be made anew in between.
    const Json data = Json::array({rank.toStdString(), points.toStdString(), days.toStdString()});
    kept(QStringLiteral("tiles"), data, [rank, points, days] {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("overview_tiles"));
        auto* line = Ui::hbox(10);
        row->setLayout(line);
        line->addWidget(new StatTile(QStringLiteral("Rang"), rank, Ui::WARN,
                                     [] { Game::instance().goto_(QStringLiteral("ranking")); }),
                        1);
        line->addWidget(new StatTile(QStringLiteral("Punkte"), points, Ui::ACCENT, [] { PointsMenu::open(); }), 1);
        line->addWidget(new StatTile(QStringLiteral("Saisonende"), days, Ui::ACCENT2), 1);
        return row;
    });
}

void Overview::_notice(const Json& state)
{
    QString text;
    QColor fill, colour = Ui::TEXT;
    // One notice at most, and vacation goes first: a shortage of energy is not mentioned while it
    // is on. The ratio is a fraction where 1.0 means full supply, so 0.734 reads "73 %". Without
    // either condition the text stays empty and no panel is made.
    if (PlanetState::player(state).on_vacation) {
        text = QStringLiteral("Urlaubsmodus aktiv – Produktion pausiert, deine Planeten sind vor Angriffen geschützt.");
        fill = VACATION_FILL;
    } else if (const double ratio = PlanetState::energy(state).ratio; ratio < 1.0) {
        text = QStringLiteral("Energiemangel! Die Minen laufen nur mit %1 %. Baue das Solarkraftwerk aus oder drossle "
                              "Minen in der Energieverwaltung (Energieanzeige oben antippen).")
                   .arg(rounded(ratio * 100.0));
        fill = SHORTAGE_FILL;
        colour = Ui::WARN;
    }
    if (text.isEmpty())
        return;
    // The text colour is missing from the data because it follows from the fill: the shortage fill
    // goes with the warning colour, the vacation fill with the normal one. A new notice that
    // breaks this pairing would have to add its colour here.
    kept(QStringLiteral("notice"), Json::array({text.toStdString(), fill.name(QColor::HexArgb).toStdString()}),
         [text, fill, colour] {
        Ui::Panel* panel = list_of(fill);
        panel->setObjectName(QStringLiteral("overview_notice"));
        panel->layout()->addWidget(Ui::label(text, 20, colour, Qt::AlignLeft, true));
        return panel;
    });
}

// ---- 5–11: what needs attention -------------------------------------------------------

void Overview::_hostile(const Json& state, double now)
{
    // The bars fill from the moment of this build to the arrival.
    const QString starts = stamp_text(std::floor(now) - 1.0);
    // Past the limit the loop goes on counting instead of stopping, so the closing line can tell
    // how many were left out. With a limit of 3, five hostile fleets would give three panels and
    // "+2". Fleets that are not hostile count towards neither number.
    size_t shown = 0, more = 0;
    for (const PlanetState::Incoming& fleet : PlanetState::incoming(state)) {
        if (!fleet.hostile())
            continue;
        if (shown == MAX_HOSTILE) {
            ++more;
            continue;
        }
        ++shown;
        // All four texts go in with one arg() call, which replaces the markers in a single pass.
        // With chained calls, a player name containing "%3" would have the next text put into it.
        const QString head =
            QStringLiteral("%1 von %2 [%3] » %4")
                .arg(fleet.mission == QLatin1String("attack") ? QStringLiteral("Angriff") : QStringLiteral("Spionage"),
                     fleet.owner, fleet.origin, fleet.target);
        const QString ships = Ui::count_text(fleet.ship_count, QStringLiteral("Schiff"), QStringLiteral("Schiffe"));
        const QString arrives = fleet.arrives.text;
        // The start is part of the data since the bar is drawn from it. As it follows the clock in
        // whole seconds, builds in different seconds give different data for the same fleet.
        const Json data =
            Json::array({head.toStdString(), ships.toStdString(), arrives.toStdString(), starts.toStdString()});
        kept(QStringLiteral("hostile"), data, [this, head, ships, starts, arrives] {
            Ui::Panel* panel = list_of(HOSTILE_FILL, 10);
            panel->setObjectName(QStringLiteral("overview_hostile"));
            auto* row = Ui::hbox(12);
            row->addWidget(Ui::icon_rect(QStringLiteral("nav_alert"), 40), 0, Qt::AlignTop);
            row->addWidget(bold_label(head, 21), 1);
            column_of(panel)->addLayout(row);
            const Cards::Progress bar =
                Cards::progress_row(QStringLiteral("nav_fleet"), ships, starts, arrives, Ui::BAD);
            panel->layout()->addWidget(bar->root);
            progress_refs.push_back(bar);
            return panel;
        });
    }
    if (more > 0) {
        const QString text = QLatin1Char('+') + Ui::count_text(int64_t(more), QStringLiteral("weitere feindliche Flotte"),
                                                               QStringLiteral("weitere feindliche Flotten"));
        kept(QStringLiteral("hostile_more"), Json(text.toStdString()),
             [text] { return Ui::label(text, 20, Ui::BAD, Qt::AlignCenter); });
    }
}

void Overview::_armada(const Json& state)
{
    const std::optional<PlanetState::Armada> armada = PlanetState::armada(state);
    if (!armada)
        return;
    const double arrives = armada->arrives.at;
    // The arrival time alone is enough as data, because the rest of the panel is fixed text.
    kept(QStringLiteral("armada"), Json(arrives), [this, arrives] {
        Ui::Panel* panel = list_of(ARMADA_FILL, 12);
        panel->setObjectName(QStringLiteral("overview_armada"));
        QVBoxLayout* texts = icon_head(column_of(panel), QStringLiteral("nav_event"), 48);
        texts->addWidget(bold_label(QStringLiteral("Piraten-Armada im Anmarsch!"), 22));
        Ui::Label* eta = Ui::label(QString(), 19, Ui::WARN, Qt::AlignLeft, true);
        eta->setObjectName(QStringLiteral("armada_eta"));
        texts->addWidget(eta);
        // An entry without a bar: it carries just a label and the arrival time. That is the shape
        // tick_fast() looks for, and the label stays empty until that method first fills it. The
        // key "arrive" must match the one read there.
        auto countdown = std::make_shared<Cards::ProgressRef>();
        countdown->root = panel;
        countdown->eta = eta;
        countdown->data = Json{{"arrive", arrives}};
        progress_refs.push_back(countdown);
        Ui::Button* details = Ui::button(QStringLiteral("Details"), QStringLiteral("secondary"), 58);
        connect(details, &QAbstractButton::clicked, details, [] { Game::instance().goto_(QStringLiteral("events")); });
        panel->layout()->addWidget(details);
        return panel;
    });
}

void Overview::_decisions(const Json& state)
{
    size_t shown = 0;
    for (const Json& decision : PlanetState::decisions(state)) {
        // Taken before the increment, so it is the position of this decision in the state's list,
        // counted from 0. The loop ends when the limit is reached, and no line tells of further
        // decisions.
        const size_t place = shown;
        if (shown++ == MAX_DECISIONS)
            break;
        const QString title = json::str(decision, "title");
        const int64_t id = json::integer(decision, "id");
        // Keyed by what the panel shows, not by the record (its options may
        // be many); the button opens the record the state holds when pressed.
        kept(QStringLiteral("decision"), Json::array({id, title.toStdString()}), [id, place, title] {
            Ui::Panel* panel = list_of(DECISION_FILL, 12);
            panel->setObjectName(QStringLiteral("overview_decision"));
            QVBoxLayout* texts = icon_head(column_of(panel), QStringLiteral("astrophysics"), 48);
            texts->addWidget(Ui::label(QStringLiteral("Expedition wartet auf dich"), 17, Ui::GOOD));
            texts->addWidget(bold_label(title, 22));
            Ui::Button* decide = Ui::button(QStringLiteral("Entscheiden"), QStringLiteral("good"), 60);
            // The list may have changed since the panel was built, so the state is read again on
            // the press. The old position is tried first, which also keeps two decisions with the
            // same id apart while the list stands still. If the position now holds another id, the
            // whole list is searched, and if the decision is gone, the press does nothing.
            connect(decide, &QAbstractButton::clicked, decide, [id, place] {
                const std::vector<Json> now = PlanetState::decisions(Game::instance().state);
                const auto same = [id](const Json& d) { return json::integer(d, "id") == id; };
                if (place < now.size() && same(now[place]))
                    DecisionUi::open(now[place]);
                else if (const auto it = std::find_if(now.begin(), now.end(), same); it != now.end())
                    DecisionUi::open(*it);
            });
            panel->layout()->addWidget(decide);
            return panel;
        });
    }
}

void Overview::_station(const Json& state)
{
    const std::optional<PlanetState::Station> station = PlanetState::station(state);
    if (!station)
        return;
    const int64_t phalanx = station->phalanx_level;
    const int64_t gate = station->jump_gate_level;
    // The two levels decide both the text and which buttons exist, so together they describe the
    // panel fully.
    kept(QStringLiteral("station"), Json::array({phalanx, gate}), [phalanx, gate] {
        Ui::Panel* panel = list_of(STATION_FILL, 12);
        panel->setObjectName(QStringLiteral("overview_station"));
        QVBoxLayout* texts = icon_head(column_of(panel), QStringLiteral("nav_station"), 48);
        texts->addWidget(Ui::title(QStringLiteral("Orbitalstation"), 24, Ui::lightened(Ui::ACCENT, 0.35)));
        texts->addWidget(
            Ui::label(QStringLiteral("Sensorphalanx Stufe %1 · Sprungtor Stufe %2").arg(phalanx).arg(gate), 19,
                      Ui::MUTED, Qt::AlignLeft, true));
        auto* buttons = Ui::hbox(8);
        // Three buttons share the width in a smaller text; each keeps its
        // words whole, a longer one taking more of the row than a third.
        const auto station_button = [](const QString& text, const char* style) {
            Ui::Button* b = Ui::button(text, QString::fromLatin1(style), 62);
            b->set_font_size(21);
            b->set_fit(Ui::Button::Fit::Whole);
            return b;
        };
        // Level 0 means the module is not there yet, and its button is left out. The button for
        // extending modules is added in any case, so the row is never empty.
        if (phalanx > 0) {
            Ui::Button* b = station_button(QStringLiteral("Phalanx"), "primary");
            connect(b, &QAbstractButton::clicked, b, [] { StationUi::open_phalanx(); });
            buttons->addWidget(b, 1);
        }
        if (gate > 0) {
            Ui::Button* b = station_button(QStringLiteral("Sprungtor"), "primary");
            connect(b, &QAbstractButton::clicked, b, [] { StationUi::open_jump(); });
            buttons->addWidget(b, 1);
        }
        Ui::Button* modules = station_button(QStringLiteral("Module ausbauen"), "secondary");
        connect(modules, &QAbstractButton::clicked, modules,
                [] { Game::instance().goto_(QStringLiteral("buildings")); });
        buttons->addWidget(modules, 1);
        column_of(panel)->addLayout(buttons);
        return panel;
    });
}

void Overview::_mission(const Json& state)
{
    const PlanetState::Tutorial tutorial = PlanetState::tutorial(state);
    if (!tutorial.next)
        return;
    const PlanetState::TutorialMission mission = *tutorial.next;
    const int64_t planet_id = _planet_id;
    // The number shown is that of the mission in progress, one more than those already claimed: 3
    // claimed of 10 reads "Mission 4/10". At the largest int64_t the addition is skipped, as
    // signed overflow is undefined.
    const QString caption = QStringLiteral("Mission %1/%2")
                                .arg(tutorial.claimed < std::numeric_limits<int64_t>::max() ? tutorial.claimed + 1
                                                                                             : tutorial.claimed)
                                .arg(tutorial.total);
    // mission.done is included because it chooses between the two buttons, and the planet because
    // the claim is sent for it. Without the planet, a panel kept after a switch to another one
    // would still claim for the old one. The title needs no entry, as it is looked up by the
    // mission's id.
    const Json data = Json::array({caption.toStdString(), mission.id.toStdString(), mission.done,
                                   mission.reward.to_json(), planet_id});
    kept(QStringLiteral("mission"), data, [mission, caption, planet_id] {
        Ui::Panel* panel = list_of(MISSION_FILL, 12);
        panel->setObjectName(QStringLiteral("overview_mission"));
        QVBoxLayout* texts = icon_head(column_of(panel), QStringLiteral("nav_missions"), 44);
        texts->addWidget(Ui::label(caption, 17, Ui::lightened(Ui::ACCENT2, 0.3)));
        texts->addWidget(bold_label(tr_key(QStringLiteral("Q_") + mission.id), 23, Ui::TEXT));
        auto* reward = Ui::hbox(10);
        reward->addWidget(Ui::label(QStringLiteral("Belohnung:"), 18, Ui::MUTED), 0, Qt::AlignVCenter);
        reward->addWidget(Ui::cost_row(mission.reward.to_json(), Json::object(), 18), 1, Qt::AlignVCenter);
        if (mission.done) {
            Ui::Button* claim = Ui::button(QStringLiteral("Abholen"), QStringLiteral("good"), 60);
            claim->setObjectName(QStringLiteral("claim_button"));
            claim->setMinimumWidth(Ui::px(170));
            const QString path = claim_path(mission.id);
            // The path is built beforehand and captured by value along with the planet, so a press
            // claims the mission this panel shows, even if the state has moved on.
            connect(claim, &QAbstractButton::clicked, claim, [claim, path, planet_id] {
                // Once: a second press while the first is on its way would claim twice.
                claim->setEnabled(false);
                // Free again with any answer: a success without a planet state
                // (or with an equal one) keeps this very panel and its button.
                Game::instance().act(path, Json{{"planetId", planet_id}}, QStringLiteral("Belohnung erhalten!"), claim,
                                     [claim](bool) { claim->setEnabled(true); });
            });
            reward->addWidget(claim, 0, Qt::AlignVCenter);
        } else {
            Ui::Button* all = Ui::button(QStringLiteral("Alle"), QStringLiteral("ghost"), 56);
            all->setObjectName(QStringLiteral("missions_button"));
            connect(all, &QAbstractButton::clicked, all, [] { Game::instance().goto_(QStringLiteral("missions")); });
            reward->addWidget(all, 0, Qt::AlignVCenter);
        }
        column_of(panel)->addLayout(reward);
        return panel;
    });
}

void Overview::_jobs(const Json& state)
{
    // Rows appear in the order they are collected: buildings, then the research, then the
    // shipyard. A building row sets no colour and keeps the accent default of Row.
    std::vector<Row> rows;
    const std::vector<PlanetState::BuildJob> builds = PlanetState::build_queue(state);
    for (size_t i = 0; i < builds.size() && i < size_t(BUILD_ROWS); ++i)
        rows.push_back({builds[i].building,
                        QStringLiteral("%1 » %2").arg(tr_key(QStringLiteral("B_") + builds[i].building)).arg(builds[i].level),
                        builds[i].starts.text, builds[i].finishes.text});
    if (const std::optional<PlanetState::ResearchJob> research = PlanetState::current_research(state))
        rows.push_back({research->research,
                        QStringLiteral("%1 » %2").arg(tr_key(QStringLiteral("R_") + research->research)).arg(research->level),
                        research->starts.text, research->finishes.text, Ui::ACCENT2});
    const std::vector<PlanetState::ShipyardJob> yard = PlanetState::shipyard_queue(state);
    for (size_t i = 0; i < yard.size() && i < size_t(SHIPYARD_ROWS); ++i) {
        // Units still to be delivered: 10 ordered with 3 delivered leaves 7. More delivered than
        // ordered, such as 12 of 10, is cut to the order first and gives 0 instead of a negative
        // count.
        const int64_t left = std::max<int64_t>(0, yard[i].count - std::min(yard[i].count, yard[i].delivered));
        rows.push_back({yard[i].unit, QStringLiteral("%1× %2").arg(left).arg(tr_key(QStringLiteral("U_") + yard[i].unit)),
                        yard[i].starts.text, yard[i].finishes.text, SHIPYARD_COLOUR});
    }
    // Called even without rows, unlike in _fleets(): the empty panel invites the player to build
    // and offers the button for it.
    kept(QStringLiteral("jobs"), rows_data(rows), [this, rows] {
        Ui::Panel* panel = list_of(Ui::GLASS, 10);
        panel->setObjectName(QStringLiteral("overview_jobs"));
        panel->layout()->addWidget(Cards::section(QStringLiteral("Aufträge")));
        for (const Row& r : rows) {
            const Cards::Progress row = Cards::progress_row(r.icon, r.text, r.starts, r.finishes, r.colour);
            panel->layout()->addWidget(row->root);
            progress_refs.push_back(row);
        }
        if (rows.empty()) {
            panel->layout()->addWidget(Ui::label(QStringLiteral("Keine laufenden Aufträge – deine Bautrupps warten!"),
                                                 20, Ui::MUTED, Qt::AlignLeft, true));
            Ui::Button* build = Ui::button(QStringLiteral("Jetzt bauen"), QStringLiteral("secondary"), 64);
            build->setObjectName(QStringLiteral("build_now_button"));
            connect(build, &QAbstractButton::clicked, build, [] { Game::instance().goto_(QStringLiteral("buildings")); });
            panel->layout()->addWidget(build);
        }
        return panel;
    });
}

void Overview::_fleets(const Json& state)
{
    const std::vector<PlanetState::Fleet> fleets = PlanetState::fleets(state);
    if (fleets.empty())
        return;
    const QString title = QStringLiteral("Flotten unterwegs (%1/%2)")
                              .arg(qsizetype(fleets.size()))
                              .arg(PlanetState::player(state).max_fleets);
    std::vector<Row> rows;
    for (size_t i = 0; i < fleets.size() && i < size_t(FLEET_ROWS); ++i) {
        const PlanetState::Fleet& f = fleets[i];
        const bool returning = f.status == QLatin1String("returning");
        const bool holding = f.status == QLatin1String("holding");
        // Picks the stretch of the flight the bar covers. Take departure at 10:00, arrival at
        // 11:00 and return at 12:00. On the way out the bar runs from 10:00 to 11:00; returning or
        // holding, from 11:00 to 12:00. A returning expedition keeps its departure as the start
        // and runs from 10:00 to 12:00.
        QString start = f.departs.text, end = f.arrives.text;
        if (returning && f.mission == QLatin1String("expedition")) {
            end = f.returns.text;
        } else if (returning || holding) {
            start = f.arrives.text;
            end = f.returns.text;
        }
        const QString suffix = returning ? QStringLiteral(" (Rückflug)")
                               : holding ? QStringLiteral(" (wartet)")
                                         : QString();
        rows.push_back({QStringLiteral("nav_fleet"),
                        QStringLiteral("%1 » %2%3").arg(tr_key(QStringLiteral("M_") + f.mission), f.target, suffix),
                        start, end, returning ? Ui::GOOD : Ui::ACCENT});
    }
    Json data = rows_data(rows);
    // The title has to count as well: a fourth fleet, or a higher limit of fleets, changes its
    // numbers while the three rows stay the same.
    data.push_back(title.toStdString());
    kept(QStringLiteral("fleets"), data, [this, rows, title] {
        Ui::Panel* panel = list_of(Ui::GLASS, 10);
        panel->setObjectName(QStringLiteral("overview_fleets"));
        panel->layout()->addWidget(Cards::section(title));
        for (const Row& r : rows) {
            const Cards::Progress row = Cards::progress_row(r.icon, r.text, r.starts, r.finishes, r.colour);
            panel->layout()->addWidget(row->root);
            progress_refs.push_back(row);
        }
        Ui::Button* go = Ui::button(QStringLiteral("Zur Flotte"), QStringLiteral("ghost"), 56);
        go->setObjectName(QStringLiteral("fleet_button"));
        connect(go, &QAbstractButton::clicked, go, [] { Game::instance().goto_(QStringLiteral("fleet")); });
        panel->layout()->addWidget(go);
        return panel;
    });
}

// ---- 12–14: the planet's character, the universe, the stores ---------------------------

void Overview::_specialization(const Json& state)
{
    // A reference into the state, but the builder's capture by value makes a copy of the record,
    // so the builder does not depend on the state staying as it is. The whole record is used as
    // data because the panel is built from it elsewhere. An empty record means no panel.
    const Json& record = json::obj(state, "specialization");
    if (record.empty())
        return;
    const int64_t planet_id = _planet_id;
    kept(QStringLiteral("specialization"), Json::array({record, planet_id}),
         [record, planet_id] { return Specialization::panel(record, planet_id); });
}

void Overview::_news(const Json& state)
{
    // A copy, so cutting it down leaves the state alone. The entries kept are the first ones in
    // the state's order; nothing is sorted here.
    std::vector<Json> entries = PlanetState::chronicle(state);
    if (entries.size() > MAX_NEWS)
        entries.resize(MAX_NEWS);
    // What each line shows, not the whole entry.
    Json data = Json::array();
    for (const Json& e : entries)
        data.push_back(Json::array({json::str(e, "kind").toStdString(), json::str(e, "text").toStdString(),
                                    json::str(e, "at").toStdString()}));
    kept(QStringLiteral("news"), data, [entries] {
        Ui::Panel* panel = list_of(Ui::GLASS, 10);
        panel->setObjectName(QStringLiteral("overview_news"));
        panel->layout()->addWidget(Cards::section(QStringLiteral("Neues aus dem Universum")));
        if (entries.empty())
            panel->layout()->addWidget(Ui::label(QStringLiteral("Noch ist es still im All."), 20, Ui::MUTED));
        for (const Json& e : entries)
            panel->layout()->addWidget(Chronicle::row(e));
        auto* buttons = Ui::hbox(8);
        Ui::Button* chronicle = Ui::button(QStringLiteral("Chronik"), QStringLiteral("ghost"), 56);
        connect(chronicle, &QAbstractButton::clicked, chronicle,
                [] { Game::instance().goto_(QStringLiteral("chronicle")); });
        buttons->addWidget(chronicle, 1);
        Ui::Button* events = Ui::button(QStringLiteral("Ereignisse"), QStringLiteral("ghost"), 56);
        connect(events, &QAbstractButton::clicked, events, [] { Game::instance().goto_(QStringLiteral("events")); });
        buttons->addWidget(events, 1);
        column_of(panel)->addLayout(buttons);
        return panel;
    });
}

void Overview::_stores(const Json& state)
{
    struct Store {
        QString id, amounts;
        double fill = 0.0;
    };
    // The amounts come from resources_now(), not from the state passed in, while the capacities do
    // come from the state.
    const PlanetState::ResourceSet have = Game::instance().resources_now();
    const PlanetState::ResourceSet capacity = PlanetState::capacity(state);
    std::vector<Store> stores;
    Json data = Json::array();
    for (const char* id : {"ore", "silicon", "helium"}) {
        const double amount = have.value(id);
        const double cap = capacity.value(id);
        // The divisor is at least 1, so a capacity of 0 cannot divide by zero. 500 of 2000 gives
        // 0.25; 2500 of 2000 gives 1.25, which the clamp below turns into 1.0. The comparison of
        // share with itself sends NaN to 0, as std::clamp would let it through.
        const double share = amount / std::max(1.0, cap);
        Store s{QString::fromLatin1(id), QStringLiteral("%1 / %2").arg(Ui::format_num(amount), Ui::format_num(cap)),
                share == share ? std::clamp(share, 0.0, 1.0) : 0.0};
        // The fill goes in unrounded, so a small change of the amount counts as a change even
        // while the formatted text stays the same; the bar is drawn from it.
        data.push_back(Json::array({s.amounts.toStdString(), s.fill}));
        stores.push_back(s);
    }
    kept(QStringLiteral("stores"), data, [stores] {
        Ui::Panel* panel = list_of(Ui::GLASS, 12);
        panel->setObjectName(QStringLiteral("overview_stores"));
        panel->layout()->addWidget(Cards::section(QStringLiteral("Lager")));
        for (const Store& s : stores) {
            auto* row = Ui::hbox(12);
            row->addWidget(Ui::icon_rect(QStringLiteral("res_") + s.id, 36), 0, Qt::AlignVCenter);
            auto* column = Ui::vbox(6);
            auto* texts = Ui::hbox(8);
            texts->addWidget(Ui::label(tr_key(QStringLiteral("RES_") + s.id), 19, Ui::MUTED), 1);
            Ui::Label* amounts = Ui::label(s.amounts, 19, Ui::TEXT, Qt::AlignRight);
            amounts->setObjectName(QStringLiteral("store_") + s.id);
            texts->addWidget(amounts);
            column->addLayout(texts);
            // The clamp makes an overfull store exactly 1.0, so this holds from the moment the
            // capacity is reached. The bar then turns red in place of the resource's own colour,
            // with the accent as fallback for a resource without one.
            const bool full = s.fill >= 1.0;
            column->addWidget(Ui::progress(s.fill, full ? Ui::BAD : Ui::RES_COLORS.value(s.id, Ui::ACCENT), 8));
            row->addLayout(column, 1);
            column_of(panel)->addLayout(row);
        }
        return panel;
    });
}

// ---- ticks ------------------------------------------------------------------------------

void Overview::tick_fast()
{
    const double now = Api::instance().server_now();
    for (const Cards::Progress& ref : progress_refs) {
        // Leaves out empty entries, those with a bar and those without a label. What remains is
        // the kind of entry _armada() makes.
        if (!ref || ref->bar || !ref->eta)
            continue;
        // With the arrival at 5000, a clock of 4940 gives a duration of 60 seconds. Once the
        // moment has passed, the duration stays at 0 instead of going negative, while the time of
        // day goes on naming the arrival.
        const double arrive = json::num(ref->data, "arrive");
        const QString text = QStringLiteral("Ankunft in %1 (%2 Uhr)")
                                 .arg(Ui::format_duration(std::max(0.0, arrive - now)), Ui::clock(arrive));
        // The label is touched only when its text differs, which spares it needless updates on a
        // tick that runs often.
        if (ref->eta->text() != text)
            ref->eta->setText(text);
    }
}
