/*
 * Shows the running events as panels: the pirate armada all players fight together, the weekly
 * challenge and the open anomalies. The constructor requests the record, _take() sorts out
 * failures, and take_record() stores it and rebuilds; until then build() shows a loading label.
 * Each panel's part of the record is first reduced to a small Json view, which is both the key
 * given to kept() and the data its builder reads, so whatever a panel shows has to be in that
 * view. Builders register their countdown labels in progress_refs, and tick_fast() rewrites those
 * from the server's clock without a rebuild.
 */
#include "screens/messages/events.h"

#include "game/api.h"
#include "game/game.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QColor ANNOUNCED_FILL = Ui::rgba(0.3, 0.05, 0.08, 0.85);
const QColor ANOMALY_FILL = Ui::rgba(0.12, 0.08, 0.24, 0.75);
const QColor ARMADA_TITLE = Ui::hex(0xff9a8a);
const QColor ANOMALY_COLOUR = Ui::hex(0xc9a2ff);
// The space at the end belongs to the text: write_countdown() appends the duration directly.
const QString DEFAULT_PREFIX = QStringLiteral("Ankunft in ");

// The value under `key`, or null when the key is missing.
const Json* member(const Json& j, const char* key)
{
    // Anything but an object has no keys and gives null, so callers may pass a value of any shape.
    // The pointer aims into j and is good only while j lives unchanged.
    if (!j.is_object())
        return nullptr;
    const auto it = j.find(key);
    return it != j.end() ? &*it : nullptr;
}

// The object under `key`, or null when there is none (an empty object is one).
const Json* object_at(const Json& j, const char* key)
{
    // A key that holds a JSON null is found by member() but fails is_object(), so it ends up the
    // same as a missing key.
    const Json* v = member(j, key);
    return v && v->is_object() ? v : nullptr;
}

// Countdowns subtract Api::server_now() from this, so both have to be on the same scale.
double moment(const Json& j, std::string_view key) { return Api::parse_time(json::str(j, key)); }

// Halves away from zero, clamped to what an int holds.
int rounded(double value)
{
    const double r = std::round(value);
    // Only NaN differs from itself. It would pass through the clamp, and converting it to int is
    // undefined.
    if (!(r == r))
        return 0;
    // The clamp comes before the conversion, because a double outside the range of int has no
    // defined result. 3e9 becomes 2147483647.
    return int(std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// "1.234 Punkte": a value and its unit, the unit left out when there is none.
QString with_unit(double value, const QString& unit)
{
    return unit.isEmpty() ? Ui::format_num(value) : QStringLiteral("%1 %2").arg(Ui::format_num(value), unit);
}

Ui::Panel* list_of(const QColor& fill, double gap = 12)
{
    Ui::Panel* panel = Ui::panel(fill);
    panel->setLayout(Ui::vbox(gap));
    return panel;
}

// Only for panels from list_of(), which gives them a vertical layout. The cast is not checked at
// run time, so a panel with another kind of layout must not be passed.
QVBoxLayout* column_of(QWidget* panel) { return static_cast<QVBoxLayout*>(panel->layout()); }

// The icon beside the panel's title.
void head(QWidget* panel, const QString& icon, QWidget* titles)
{
    // The titles widget may still grow after this call: _armada() adds its countdown or outcome
    // lines once the head is in place.
    auto* row = Ui::hbox(14);
    row->addWidget(Ui::icon_rect(icon, 56), 0, Qt::AlignVCenter);
    row->addWidget(titles, 1);
    column_of(panel)->addLayout(row);
}

Ui::Label* heading(const QString& text, const QColor& colour)
{
    Ui::Label* title = Ui::label(text, 28, colour, Qt::AlignLeft, true);
    title->setFont(Ui::font(700, true, 28));
    return title;
}

Ui::Label* muted(const QString& text, double size = 20)
{
    return Ui::label(text, size, Ui::MUTED, Qt::AlignLeft, true);
}

// One line that is cut off at its end instead of widening its row.
Ui::Label* clipped(Ui::Label* label)
{
    // Ignored makes the layout disregard the width the text asks for, so a long player name gives
    // way to the value beside it. The minimum of 0 clears any width set on the label before.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

QWidget* more_line(size_t all, size_t shown)
{
    // Callers check that all is greater than shown, since the difference of two size_t values
    // would wrap around below zero. 12 and 5 give "+7 weitere".
    return muted(QStringLiteral("+%1 weitere").arg(qsizetype(all - shown)), 19);
}

// The objects of a list, at most `cap` of them, and how many there are in all.
std::vector<const Json*> objects_of(const Json& list, size_t cap, size_t& all)
{
    std::vector<const Json*> out;
    all = 0;
    for (const Json& entry : list) {
        // Entries of another type are neither shown nor counted, so the "+n weitere" line speaks
        // of real objects only.
        if (!entry.is_object())
            continue;
        // The count goes up for each object, kept or not. With a cap of 2 and three objects, the
        // first two are kept (0 < 2, 1 < 2), the third is not, and all ends at 3. The kept
        // pointers aim into the list, which has to outlive them.
        if (all++ < cap)
            out.push_back(&entry);
    }
    return out;
}

// text_of() fills a view, as Json stores std::string; qtext() reads the view back for the labels.
std::string text_of(const Json& j, std::string_view key) { return json::str(j, key).toStdString(); }
QString qtext(const Json& j, std::string_view key) { return json::str(j, key); }

// A resource set as a resource row shows it.
Json resources_of(const Json& set)
{
    // Copies just the three resources, so another key in the set cannot change a view and with it
    // the panel's key.
    return Json{{"ore", json::num(set, "ore")}, {"silicon", json::num(set, "silicon")}, {"helium", json::num(set, "helium")}};
}

// What each panel shows, and nothing else: its kept key, and what it is
// built from. The record may list 100 000 defenders; the view holds the
// MAX_DEFENDERS shown and how many there are.
Json armada_view(const Json& armada)
{
    // The null view is how _armada() learns that no armada has been sighted.
    if (!armada.is_object())
        return nullptr;
    // The share is a fraction: 250 destroyed of 1000 sent gives 0.25. The lower bound of 1.0 on
    // the divisor keeps a sent value of 0 from dividing by zero. The arrival goes in as a moment
    // rather than as time left, which would make the key differ at each look.
    Json v{{"announced", json::str(armada, "status") == QLatin1String("announced")},
           {"arrive", moment(armada, "arriveAt")},
           {"targets", json::integer(armada, "targets")},
           {"success", json::boolean(armada, "success")},
           {"share", json::num(armada, "destroyedValue") / std::max(1.0, json::num(armada, "sentValue"))},
           {"goal", json::num(armada, "goalShare")}};
    const Json* mine = object_at(armada, "mine");
    // Null means that the armada sent nothing against this player's colony. A number, even 0,
    // means the player is a target, so the two must stay apart.
    v["sent"] = mine ? Json(json::num(*mine, "sent")) : Json(nullptr);
    const Json* reward = mine ? object_at(*mine, "reward") : nullptr;
    v["reward"] = reward ? resources_of(*reward) : Json(nullptr);
    size_t all = 0;
    Json defenders = Json::array();
    for (const Json* d : objects_of(json::arr(armada, "defenders"), Events::MAX_DEFENDERS, all))
        defenders.push_back(Json{{"name", text_of(*d, "name")},
                                 {"destroyed", json::num(*d, "destroyed")},
                                 {"me", json::boolean(*d, "me")},
                                 {"outcome", text_of(*d, "outcome")}});
    v["defenders"] = std::move(defenders);
    // Counted past the cap, so the view also changes when a defender joins who is not among those
    // shown.
    v["all"] = all;
    return v;
}

Json challenge_view(const Json& challenge)
{
    // Like the armada's arrival, the end is stored as a moment; the countdown works out what is
    // left.
    Json v{{"name", text_of(challenge, "name")},
           {"description", text_of(challenge, "description")},
           {"ends", moment(challenge, "endsAt")},
           {"reward", resources_of(json::obj(challenge, "reward"))},
           {"unit", text_of(challenge, "unit")},
           {"mine", json::num(challenge, "mine")}};
    size_t all = 0;
    Json leaders = Json::array();
    for (const Json* e : objects_of(json::arr(challenge, "leaderboard"), Events::MAX_LEADERS, all))
        leaders.push_back(Json{{"rank", json::integer(*e, "rank")},
                               {"name", text_of(*e, "name")},
                               {"value", json::num(*e, "value")},
                               {"me", json::boolean(*e, "me")}});
    v["leaders"] = std::move(leaders);
    v["all"] = all;
    // Last week's line only when it had a winner.
    const Json* last = object_at(challenge, "last");
    // Last week may be missing altogether or have no winner. A winner that is present but null
    // gets past member() and is turned away by is_string() below, so the panel leaves the line
    // out.
    const Json* winner = last ? member(*last, "winner") : nullptr;
    v["last"] = winner && winner->is_string() ? Json{{"name", text_of(*last, "name")},
                                                    {"winner", *winner},
                                                    {"value", json::num(*last, "value")},
                                                    {"unit", text_of(*last, "unit")}}
                                              : Json(nullptr);
    return v;
}

Json anomalies_view(const Json& anomalies)
{
    size_t all = 0;
    Json shown = Json::array();
    // Each entry carries its ready-made fleet arguments, so the button in the box needs nothing
    // from the record. That also puts the target's position into the key.
    for (const Json* a : objects_of(anomalies, Events::MAX_ANOMALIES, all))
        shown.push_back(Json{{"coords", text_of(*a, "coords")},
                             {"expires", moment(*a, "expiresAt")},
                             {"content", resources_of(json::obj(*a, "content"))},
                             {"share", json::num(*a, "share")},
                             {"args", Events::fleet_args(*a)}});
    return Json{{"shown", std::move(shown)}, {"all", all}};
}

void write_countdown(const Cards::Progress& ref, double now)
{
    // Needs the "at" and "prefix" that countdown() stores. An "at" of 1000 and a now of 940 leave
    // 60 to format after the prefix.
    const QString text = json::str(ref->data, "prefix") + Ui::format_duration(json::num(ref->data, "at") - now);
    // Several ticks can yield the same text; the label is left alone then.
    if (ref->eta->text() != text)
        ref->eta->setText(text);
}

// A label that the fast tick rewrites with the prefix and the time left.
Ui::Label* countdown(std::vector<Cards::Progress>& refs, QWidget* owner, double at, const QString& prefix,
                     const QColor& colour)
{
    Ui::Label* label = Ui::label(QString(), 20, colour);
    label->setObjectName(QStringLiteral("countdown"));
    // The bar stays unset, and by that tick_fast() recognises a plain countdown.
    auto ref = std::make_shared<Cards::ProgressRef>();
    ref->root = owner;
    ref->eta = label;
    ref->data = Json{{"at", at}, {"prefix", prefix.toStdString()}};
    // Written once right away, so the label is not empty until the next tick. The data and the
    // label have to be set before this.
    write_countdown(ref, Api::instance().server_now());
    refs.push_back(ref);
    return label;
}

} // namespace

QString Events::events_path() { return QStringLiteral("/api/events"); }

QString Events::outcome_text(const QString& outcome)
{
    if (outcome == QLatin1String("won"))
        return QStringLiteral("gehalten");
    if (outcome == QLatin1String("lost"))
        return QStringLiteral("überrannt");
    if (outcome == QLatin1String("draw"))
        return QStringLiteral("unentschieden");
    if (outcome == QLatin1String("absent"))
        return QStringLiteral("im Urlaub");
    // Any other word, an empty one included, reads as a fight still to come.
    return QStringLiteral("wartet");
}

Json Events::fleet_args(const Json& anomaly)
{
    // The argument object for the fleet screen: sector 2, system 14, position 7 become a "target"
    // object with these three numbers, next to the mission "anomaly".
    return Json{{"target",
                 {{"sector", json::integer(anomaly, "sector")},
                  {"system", json::integer(anomaly, "system")},
                  {"position", json::integer(anomaly, "position")}}},
                {"mission", "anomaly"}};
}

Events::Events(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("events"));
    listen_state = false;
    _load();
}

void Events::_load()
{
    Api::instance().api_get(events_path(), this, [this](ApiResult& result) { _take(result); });
}

void Events::_take(ApiResult& result)
{
    // The shell hides a screen it replaces before disposing of it.
    if (isHidden())
        return;
    // A failure leaves _record untouched and rebuilds nothing: before the first record the loading
    // label stays, later the panels do.
    if (!result.ok) {
        // An expired session says so itself.
        if (result.status != 401)
            Game::instance().toast(result.message, QStringLiteral("error"));
        return;
    }
    // The data is moved out, so the result must not be read for it after this.
    take_record(std::move(result.data));
}

void Events::take_record(Json record)
{
    // Stored before the rebuild, because build() reads _record to choose between the loading label
    // and the panels.
    _record = std::move(record);
    rebuild();
}

// ---- build ------------------------------------------------------------------------

void Events::build()
{
    header(QStringLiteral("Ereignisse"),
           QStringLiteral("Was gerade im Universum los ist – gemeinsam gegen die Piraten, Wettstreit der Woche, "
                          "Anomalien."));
    if (!_record) {
        const QString text = QStringLiteral("Lade …");
        kept(QStringLiteral("events_loading"), Json(text.toStdString()), [text] {
            Ui::Label* label = Ui::label(text, 22, Ui::MUTED, Qt::AlignCenter);
            label->setObjectName(QStringLiteral("events_loading"));
            return label;
        });
        return;
    }
    QWidget* panels = grid(560.0);
    // While the panels are made, target points at the grid; it goes back to the column at the end,
    // so that nothing added later lands among the panels.
    target = panels;
    const Json* armada = object_at(*_record, "armada");
    // Unlike the challenge, a missing armada still gets its panel: the null leads to the quiet
    // text and the explanation.
    _armada(armada ? *armada : Json(nullptr));
    // Always sent; a record without one has nothing to show for it.
    if (const Json* challenge = object_at(*_record, "challenge"))
        _challenge(*challenge);
    _anomalies(json::arr(*_record, "anomalies"));
    target = col;
}

// ---- the armada -------------------------------------------------------------------

void Events::_armada(const Json& armada)
{
    Json view = armada_view(armada);
    // The builder holds its own copy of the view, so it depends neither on this function's local
    // nor on the record. It needs this only to register countdowns.
    kept(QStringLiteral("armada"), view, [this, view] {
        const bool sighted = view.is_object();
        const bool announced = json::boolean(view, "announced");
        Ui::Panel* panel = list_of(sighted && announced ? ANNOUNCED_FILL : Ui::GLASS, 12);
        panel->setObjectName(QStringLiteral("armada_panel"));
        auto* titles = new QWidget;
        auto* lines = Ui::vbox(4);
        titles->setLayout(lines);
        lines->addWidget(heading(QStringLiteral("Piraten-Armada"), ARMADA_TITLE));
        head(panel, QStringLiteral("nav_event"), titles);

        if (!sighted) {
            lines->addWidget(muted(QStringLiteral("Ruhig – noch keine Armada gesichtet.")));
            Ui::Label* why = muted(QStringLiteral(
                "Alle paar Tage sammeln die Piraten eine Armada, die alle Heimatwelten gleichzeitig angreift. "
                "Zerstört ihr gemeinsam genug davon, bekommen alle Verteidiger eine Belohnung."),
                19);
            why->setObjectName(QStringLiteral("armada_explanation"));
            panel->layout()->addWidget(why);
            // Stretched to a taller neighbour in its grid row, the free room goes below.
            column_of(panel)->addStretch(1);
            return panel;
        }

        // The view is const in here, and operator[] on a const Json requires the key to exist.
        // armada_view() sets "sent" and "reward" in each object it returns, if only to null; the
        // null view has already returned above.
        const bool targeted = view["sent"].is_number();
        if (announced) {
            lines->addWidget(countdown(progress_refs, panel, json::num(view, "arrive"), DEFAULT_PREFIX, Ui::WARN));
            panel->layout()->addWidget(Ui::label(
                QStringLiteral("Die Armada greift %1 gleichzeitig an. Baue Verteidigung, hol deine "
                               "Flotte nach Hause oder schick sie rechtzeitig weg.")
                    .arg(Ui::count_text(json::integer(view, "targets"), QStringLiteral("Heimatwelt"),
                                        QStringLiteral("Heimatwelten"))),
                20, Ui::TEXT, Qt::AlignLeft, true));
            Ui::Label* against =
                targeted ? Ui::label(QStringLiteral("Gegen dich: Schiffe im Wert von %1 Rohstoffen")
                                         .arg(Ui::format_num(json::num(view, "sent"))),
                                     20, Ui::WARN, Qt::AlignLeft, true)
                         : muted(QStringLiteral("Deine Kolonie ist diesmal nicht im Visier."));
            against->setObjectName(QStringLiteral("armada_mine"));
            panel->layout()->addWidget(against);
        } else {
            // Any status other than "announced" lands here and is treated as fought: the arrival
            // becomes a date instead of a countdown.
            const bool smashed = json::boolean(view, "success");
            Ui::Label* outcome =
                Ui::label(smashed ? QStringLiteral("Zerschlagen!") : QStringLiteral("Hat das Universum überrannt"), 22,
                          smashed ? Ui::GOOD : Ui::BAD, Qt::AlignLeft, true);
            outcome->setObjectName(QStringLiteral("armada_outcome"));
            Ui::bold(outcome);
            lines->addWidget(outcome);
            lines->addWidget(muted(Ui::date_time(json::num(view, "arrive")), 19));
        }

        // The shared goal: how much of the armada all defenders destroyed together.
        const double share = json::num(view, "share");
        const double goal = json::num(view, "goal");
        // Decided on the exact fractions, not on the rounded percentages. A share of 0.499 against
        // a goal of 0.5 is displayed as 50 % but keeps the colour of an open goal.
        const bool reached = share >= goal;
        const QColor colour = reached ? Ui::GOOD : Ui::WARN;
        auto* goal_row = Ui::hbox(10);
        goal_row->addWidget(Ui::label(QStringLiteral("Gemeinsam zerstört"), 20, Ui::TEXT), 1);
        // A percent sign followed by a space is no place marker, so the literal ones survive both
        // arg() calls. 0.256 and 0.5 give "26 % von 50 %", and the bar below is filled to 0.512.
        const QString shares = QStringLiteral("%1 % von %2 %").arg(rounded(share * 100.0)).arg(rounded(goal * 100.0));
        Ui::Label* percent = Ui::label(shares, 20, reached ? Ui::GOOD : Ui::TEXT, Qt::AlignRight);
        percent->setObjectName(QStringLiteral("armada_percent"));
        Ui::bold(percent, 600);
        goal_row->addWidget(percent);
        column_of(panel)->addLayout(goal_row);
        // A goal of nothing is reached by nothing.
        Ui::ProgressBar* bar = Ui::progress(goal > 0.0 ? std::clamp(share / goal, 0.0, 1.0) : 1.0, colour, 14);
        bar->setObjectName(QStringLiteral("armada_goal"));
        panel->layout()->addWidget(bar);

        const Json& defenders = json::arr(view, "defenders");
        if (!defenders.empty()) {
            panel->layout()->addWidget(Cards::section(QStringLiteral("Verteidiger")));
            size_t place = 0;
            for (const Json& d : defenders) {
                // Places are counted from 1 in the order of the record; nothing is sorted here.
                ++place;
                const double destroyed = json::num(d, "destroyed");
                auto* line = new QWidget;
                line->setObjectName(QStringLiteral("defender"));
                auto* row = Ui::hbox(10);
                line->setLayout(row);
                // The number goes in first and the name last, so a name containing "%1" is not
                // filled in again. The first three places are highlighted only if they destroyed
                // something; before the battle nobody stands out.
                Ui::Label* name = clipped(Ui::label(QStringLiteral("%1. %2").arg(place).arg(qtext(d, "name")), 20,
                                                    place <= 3 && destroyed > 0 ? Ui::WARN : Ui::TEXT));
                name->setObjectName(QStringLiteral("defender_name"));
                Ui::bold(name, json::boolean(d, "me") ? 700 : 500);
                row->addWidget(name, 1);
                row->addWidget(Ui::label(Events::outcome_text(qtext(d, "outcome")), 19, Ui::MUTED));
                row->addWidget(Ui::bold(Ui::label(Ui::format_num(destroyed), 20, Ui::lightened(Ui::ACCENT, 0.3),
                                                  Qt::AlignRight),
                                        600));
                panel->layout()->addWidget(line);
            }
            // all counts at least the defenders in the view, so the difference in more_line()
            // stays positive after this check.
            const size_t all = size_t(json::integer(view, "all"));
            if (all > defenders.size())
                panel->layout()->addWidget(more_line(all, defenders.size()));
        }

        // Null without a reward for this player, and then there is no row.
        if (view["reward"].is_object()) {
            auto* row = Ui::hbox(10);
            Ui::Label* caption = Ui::label(QStringLiteral("Deine Belohnung:"), 20, Ui::GOOD);
            caption->setObjectName(QStringLiteral("armada_reward"));
            row->addWidget(caption, 0, Qt::AlignVCenter);
            row->addWidget(Ui::cost_row(view["reward"]), 1);
            column_of(panel)->addLayout(row);
        }
        column_of(panel)->addStretch(1);
        return panel;
    });
}

// ---- the weekly challenge ---------------------------------------------------------------

void Events::_challenge(const Json& challenge)
{
    Json view = challenge_view(challenge);
    // As with the armada, the panel is built from the copied view alone; a new text, value or
    // leader makes a different key.
    kept(QStringLiteral("challenge"), view, [this, view] {
        Ui::Panel* panel = list_of(Ui::GLASS, 12);
        panel->setObjectName(QStringLiteral("challenge_panel"));
        auto* titles = new QWidget;
        auto* lines = Ui::vbox(2);
        titles->setLayout(lines);
        lines->addWidget(Ui::label(QStringLiteral("Wochen-Herausforderung"), 18, Ui::lightened(Ui::ACCENT2, 0.3)));
        Ui::Label* name = heading(qtext(view, "name"), Ui::TEXT);
        name->setObjectName(QStringLiteral("challenge_name"));
        lines->addWidget(name);
        head(panel, QStringLiteral("nav_trophy"), titles);

        panel->layout()->addWidget(Ui::label(qtext(view, "description"), 20, Ui::TEXT, Qt::AlignLeft, true));
        panel->layout()->addWidget(
            countdown(progress_refs, panel, json::num(view, "ends"), QStringLiteral("Endet in "), Ui::MUTED));

        auto* prize = Ui::hbox(10);
        prize->addWidget(Ui::label(QStringLiteral("Siegprämie:"), 20, Ui::TEXT), 0, Qt::AlignVCenter);
        prize->addWidget(Ui::cost_row(json::obj(view, "reward")), 1);
        column_of(panel)->addLayout(prize);

        const QString unit = qtext(view, "unit");
        const Json& leaders = json::arr(view, "leaders");
        // With no leaders the loop below has nothing to do, so the hint stands alone.
        if (leaders.empty())
            panel->layout()->addWidget(muted(QStringLiteral("Noch hat niemand gepunktet – leg los!")));
        for (const Json& entry : leaders) {
            // Taken from the record rather than counted as for the defenders, so shared ranks or
            // gaps appear as sent. The lower bound in the colour test keeps a rank of 0 from being
            // highlighted.
            const int64_t rank = json::integer(entry, "rank");
            auto* line = new QWidget;
            line->setObjectName(QStringLiteral("leader"));
            auto* row = Ui::hbox(10);
            line->setLayout(row);
            Ui::Label* place =
                Ui::label(QStringLiteral("%1.").arg(rank), 20, rank >= 1 && rank <= 3 ? Ui::WARN : Ui::MUTED);
            place->setObjectName(QStringLiteral("leader_rank"));
            // One minimum width for the ranks keeps the names in a straight column, whether "1."
            // or "10." stands before them.
            place->setMinimumWidth(Ui::px(48));
            row->addWidget(place);
            Ui::Label* who = clipped(Ui::label(qtext(entry, "name"), 20, Ui::TEXT));
            who->setObjectName(QStringLiteral("leader_name"));
            Ui::bold(who, json::boolean(entry, "me") ? 700 : 500);
            row->addWidget(who, 1);
            row->addWidget(Ui::label(with_unit(json::num(entry, "value"), unit), 20, Ui::TEXT, Qt::AlignRight));
            panel->layout()->addWidget(line);
        }
        const size_t all = size_t(json::integer(view, "all"));
        if (all > leaders.size())
            panel->layout()->addWidget(more_line(all, leaders.size()));

        // Shown whether or not the player is among the leaders above.
        Ui::Label* own = Ui::label(QStringLiteral("Du: ") + with_unit(json::num(view, "mine"), unit), 20, Ui::TEXT);
        own->setObjectName(QStringLiteral("challenge_mine"));
        Ui::bold(own, 600);
        panel->layout()->addWidget(own);

        // A reference into the captured view, where challenge_view() always sets the key. Null
        // means there was no winner to name.
        if (const Json& last = view["last"]; last.is_object()) {
            // Uses last week's own unit, since that challenge may have counted something else. All
            // three texts go in with one arg() call, so names with place markers in them stay as
            // they came.
            Ui::Label* line = muted(QStringLiteral("Letzte Woche („%1“): %2 mit %3")
                                        .arg(qtext(last, "name"), qtext(last, "winner"),
                                             with_unit(json::num(last, "value"), qtext(last, "unit"))),
                                    19);
            line->setObjectName(QStringLiteral("challenge_last"));
            panel->layout()->addWidget(line);
        }
        column_of(panel)->addStretch(1);
        return panel;
    });
}

// ---- the anomalies ------------------------------------------------------------------

void Events::_anomalies(const Json& anomalies)
{
    Json view = anomalies_view(anomalies);
    kept(QStringLiteral("anomalies"), view, [this, view] {
        Ui::Panel* panel = list_of(Ui::GLASS, 12);
        panel->setObjectName(QStringLiteral("anomalies_panel"));
        auto* titles = new QWidget;
        auto* lines = Ui::vbox(4);
        titles->setLayout(lines);
        lines->addWidget(heading(QStringLiteral("Anomalien"), ANOMALY_COLOUR));
        lines->addWidget(
            muted(QStringLiteral("Rohstoff-Wirbel auf freien Positionen. Wer zuerst kommt, zapft zuerst."), 19));
        head(panel, QStringLiteral("nav_anomaly"), titles);

        const Json& shown = json::arr(view, "shown");
        // An empty list still gets its panel, with this line in place of the boxes.
        if (shown.empty())
            panel->layout()->addWidget(muted(QStringLiteral("Gerade keine aktiv – die Sensoren lauschen weiter.")));
        for (const Json& a : shown) {
            Ui::Panel* box = Ui::panel(ANOMALY_FILL, 16, 14.0);
            box->setObjectName(QStringLiteral("anomaly"));
            auto* inside = Ui::vbox(8);
            box->setLayout(inside);
            auto* top = Ui::hbox(10);
            Ui::Label* where = Ui::label(QStringLiteral("[%1]").arg(qtext(a, "coords")), 21, Ui::TEXT);
            where->setObjectName(QStringLiteral("anomaly_coords"));
            Ui::bold(where);
            top->addWidget(where);
            // The countdown belongs to its box, not to the whole panel; each anomaly runs out at
            // its own moment.
            top->addWidget(countdown(progress_refs, box, json::num(a, "expires"), QStringLiteral("erlischt in "),
                                     Ui::MUTED),
                           1);
            inside->addLayout(top);
            inside->addWidget(Ui::cost_row(json::obj(a, "content")));
            Ui::ProgressBar* bar = Ui::progress(json::num(a, "share"), ANOMALY_COLOUR, 8);
            bar->setObjectName(QStringLiteral("anomaly_share"));
            inside->addWidget(bar);
            Ui::Button* send = Ui::button(QStringLiteral("Flotte hinschicken"), QStringLiteral("primary"), 60);
            send->setObjectName(QStringLiteral("anomaly_send"));
            // A copy for the click handler, which runs long after this loop, when a reference into
            // the view might no longer hold.
            const Json args = json::obj(a, "args");
            // The button is also the context object, so the connection ends with it. The handler
            // captures just the arguments and does not touch this screen, which going to the fleet
            // screen may replace.
            connect(send, &QAbstractButton::clicked, send,
                    [args] { Game::instance().goto_(QStringLiteral("fleet"), args); });
            inside->addWidget(send);
            panel->layout()->addWidget(box);
        }
        const size_t all = size_t(json::integer(view, "all"));
        if (all > shown.size())
            panel->layout()->addWidget(more_line(all, shown.size()));
        column_of(panel)->addStretch(1);
        return panel;
    });
}

// ---- ticks ------------------------------------------------------------------------

void Events::tick_fast()
{
    // Read once, so all countdowns of one tick are worked out from the same moment.
    const double now = Api::instance().server_now();
    // Passes over entries with a bar: write_countdown() needs the "at" and "prefix" that
    // countdown() puts into its own entries.
    for (const Cards::Progress& ref : progress_refs)
        if (ref && !ref->bar && ref->eta)
            write_countdown(ref, now);
}
