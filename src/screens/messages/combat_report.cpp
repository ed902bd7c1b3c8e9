/*
 * Turns the record of one battle into a column of widgets. view() reads the report from top to
 * bottom and adds the banner, the playback button, the place, a table for each side and the
 * rounds, followed by those results the battle had. banner(), damage() and damage_scale() work out
 * values without touching any widget. No state is kept between calls: what is shown follows from
 * the record passed in, and the playback button holds a copy of its own. Long lists are cut at a
 * limit and closed with a line that counts the rest.
 */
#include "screens/messages/combat_report.h"

#include "screens/messages/reports.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/battle_playback.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace CombatReport {

namespace {

const QColor STATION_COLOUR = Ui::hex(0x7fe3ff);
const QColor STATION_FILL = Ui::rgba(0.05, 0.20, 0.28, 0.85);
// The divisor of rounds in which nobody dealt damage: their bars stay empty.
constexpr double MIN_SCALE = 1.0;
constexpr double BAR_HEIGHT = 14;
// A minimum and not a fixed width: a longer figure widens its own line.
constexpr double LOSS_WIDTH = 90;
// Types named in "Wieder aufgebaut: …" before "und N weitere".
constexpr int MAX_REBUILT = 12;

QString unit_name(const QString& type) { return Reports::type_name(QStringLiteral("U_"), type); }

// The Ignored policy makes the layout disregard the text's own width, so a long unit name is cut
// off instead of pushing the figures out of the panel. The label needs a stretch in its row to get
// any room; it is returned so that the call can stand inside addWidget().
QLabel* clipped(QLabel* label)
{
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

//   ┌ side colour at 0.12 ─────────────────────────┐
//   │ Angreifer: name                  (bold)      │
//   │ [icon] unit name ............ 1.200  −300    │
//   │ …                                            │
//   └──────────────────────────────────────────────┘
QWidget* units_table(const QString& title, const Json& start, const Json& losses, const QColor& side)
{
    Ui::Panel* panel = Ui::panel(Ui::at_alpha(side, 0.12), 18, 14.0);
    auto* list = Ui::vbox(8);
    panel->setLayout(list);
    Ui::Label* head = Ui::label(title, 22, Ui::lightened(side, 0.35), Qt::AlignLeft, true);
    Ui::bold(head, 700);
    head->setObjectName(QStringLiteral("table_title"));
    list->addWidget(head);
    // A side without units still gets its titled panel, with a line that says so.
    if (start.empty()) {
        Ui::Label* none = Ui::label(QStringLiteral("keine Einheiten"), 20, Ui::MUTED);
        none->setObjectName(QStringLiteral("no_units"));
        list->addWidget(none);
        return panel;
    }
    int shown = 0;
    for (const auto& [key, count] : start.items()) {
        // Bounds the number of widgets whatever the record holds; the types left out are counted
        // below the loop.
        if (shown == Reports::MAX_ENTRIES)
            break;
        ++shown;
        const QString type = QString::fromStdString(key);
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("unit_line"));
        // The lines share one object name, so the type is what tells them apart.
        line->setProperty("type", type);
        auto* row = Ui::hbox(10);
        line->setLayout(row);
        row->addWidget(Ui::icon_rect(type, 36), 0, Qt::AlignVCenter);
        Ui::Label* name = Ui::label(unit_name(type), 20);
        name->setObjectName(QStringLiteral("unit_name"));
        // The stretch hands the name the room that the two figures leave over.
        row->addWidget(clipped(name), 1);
        Ui::Label* figure = Ui::label(Ui::format_num(json::as_num(count)), 20, Ui::TEXT, Qt::AlignRight);
        figure->setObjectName(QStringLiteral("unit_count"));
        Ui::bold(figure, 600);
        row->addWidget(figure);
        // The losses stand in one column, also where a line has none.
        QWidget* slot = nullptr;
        // Losses are looked up under the same key as the starting count. A type that appears among
        // the losses alone gets no line.
        const double lost = json::num(losses, key);
        if (lost > 0) {
            // U+2212, the minus sign: a hyphen would read as a dash.
            slot = Ui::label(QStringLiteral("\u2212") + Ui::format_num(lost), 20, Ui::BAD, Qt::AlignRight);
            slot->setObjectName(QStringLiteral("unit_loss"));
        } else {
            // An empty widget with the same minimum width as a loss, so that the counts of all
            // lines end at the same edge.
            slot = new QWidget;
        }
        slot->setMinimumWidth(Ui::px(LOSS_WIDTH));
        row->addWidget(slot);
        list->addWidget(line);
    }
    // Zero as long as the loop was not cut short, and then no closing line is added.
    const qsizetype more = qsizetype(start.size()) - shown;
    if (more > 0)
        list->addWidget(Reports::more_line(more, QStringLiteral("weiterer Einheitentyp"), QStringLiteral("weitere Einheitentypen")));
    return panel;
}

// The rounds in a panel of their own, so that their bars keep to the
// painted edges of the tables above them.
QWidget* rounds_block(const Json& rounds)
{
    Ui::Panel* block = Ui::panel(Ui::GLASS, 18, 14.0);
    block->setObjectName(QStringLiteral("combat_rounds"));
    auto* list = Ui::vbox(8);
    block->setLayout(list);
    list->addWidget(Ui::bold(Ui::label(QStringLiteral("Verlauf"), 22, Ui::TEXT), 700));
    // One divisor for both sides and all rounds, so the bars can be compared with one another. It
    // also looks at rounds beyond the display limit, so the longest bar shown need not be full.
    const double scale = damage_scale(rounds);
    int n = 0;
    for (const Json& round : rounds) {
        if (n == Reports::MAX_ENTRIES)
            break;
        // Raised before the label is made, so the numbering starts at R1; after the loop it is the
        // number of lines shown.
        ++n;
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("round_line"));
        auto* row = Ui::hbox(10);
        line->setLayout(row);
        Ui::Label* number = Ui::label(QStringLiteral("R%1").arg(n), 19, Ui::MUTED);
        number->setMinimumWidth(Ui::px(44));
        row->addWidget(number, 0, Qt::AlignVCenter);
        // A share between 0 and 1: with 1200 as the largest damage, 300 fills a quarter of the
        // bar. It cannot exceed 1, because the divisor is the maximum over these same values.
        Ui::ProgressBar* attacker = Ui::progress(damage(round, "attackerDamage") / scale, Ui::ACCENT, BAR_HEIGHT);
        attacker->setObjectName(QStringLiteral("attacker_damage"));
        Ui::ProgressBar* defender = Ui::progress(damage(round, "defenderDamage") / scale, Ui::BAD, BAR_HEIGHT);
        defender->setObjectName(QStringLiteral("defender_damage"));
        row->addWidget(attacker, 1, Qt::AlignVCenter);
        row->addWidget(defender, 1, Qt::AlignVCenter);
        list->addWidget(line);
    }
    // Here n still holds the number of rounds shown, so the difference is what the limit cut off.
    if (qsizetype(rounds.size()) > n)
        list->addWidget(Reports::more_line(qsizetype(rounds.size()) - n, QStringLiteral("weitere Runde"),
                                            QStringLiteral("weitere Runden")));
    list->addWidget(Ui::label(QStringLiteral("blau = Schaden des Angreifers, rot = des Verteidigers"), 18, Ui::MUTED,
                              Qt::AlignLeft, true));
    return block;
}

// Names up to MAX_REBUILT types with their counts and sums up the others: 15 types give twelve
// names and "und 3 weitere". The caller leaves out the line when nothing was rebuilt.
QString rebuilt_text(const Json& rebuilt)
{
    QStringList parts;
    int shown = 0;
    for (const auto& [key, count] : rebuilt.items()) {
        if (shown == MAX_REBUILT)
            break;
        ++shown;
        // Both values go into one arg() call, so a percent sign in a unit's name is not taken for
        // a placeholder.
        parts << QStringLiteral("%1× %2").arg(QString::number(json::as_int(count)), unit_name(QString::fromStdString(key)));
    }
    QString text = QStringLiteral("Wieder aufgebaut: ") + parts.join(QStringLiteral(", "));
    const qsizetype more = qsizetype(rebuilt.size()) - shown;
    if (more > 0)
        text += QStringLiteral(" und %1 weitere").arg(QString::number(more));
    return text;
}

} // namespace

// The record names the winning side and not the player, so the name is fetched from the field of
// that side. If it is empty a "?" takes its place, which keeps the sentence whole.
Banner banner(const Json& report)
{
    const QString winner = json::str(report, "winner");
    if (winner == QLatin1String("attacker") || winner == QLatin1String("defender")) {
        const QString name = json::str(report, winner == QLatin1String("attacker") ? "attacker" : "defender");
        return {QStringLiteral("Sieg für %1").arg(name.isEmpty() ? QStringLiteral("?") : name), Ui::GOOD};
    }
    return {QStringLiteral("Unentschieden"), Ui::WARN};
}

double damage(const Json& round, const char* key)
{
    const double d = json::num(round, key);
    // NaN needs its own test, as it would slip through d < 0.
    if (std::isnan(d) || d < 0)
        return 0.0;
    // An infinite damage would also become the divisor, and infinity divided by infinity is NaN.
    // Capped, it divides by itself to 1 and fills the bar.
    return std::min(d, std::numeric_limits<double>::max());
}

double damage_scale(const Json& rounds)
{
    // Starting at MIN_SCALE rules out a division by zero. It also keeps tiny damage small: if the
    // largest is 0.5, its bar is half full.
    double largest = MIN_SCALE;
    // Anything but an array leaves the scale at its minimum.
    if (rounds.is_array())
        for (const Json& round : rounds)
            largest = std::max({largest, damage(round, "attackerDamage"), damage(round, "defenderDamage")});
    return largest;
}

// Returns the widget without a parent, so the caller has to put it into a layout or delete it. The
// tables and blocks belong to it through its layout.
QWidget* view(const Json& report)
{
    // Stays in scope until the view is returned, so it covers the widgets made by the helper
    // functions as well.
    const Reuse::Suspend own_parts;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("combat_report"));
    auto* list = Ui::vbox(14);
    view->setLayout(list);

    const Banner head = banner(report);
    Ui::Label* title = Ui::label(head.text, 30, head.colour, Qt::AlignHCenter, true);
    title->setFont(Ui::font(800, true, 30));
    title->setObjectName(QStringLiteral("combat_banner"));
    list->addWidget(title);
    // An extra line under the banner; the winner is told the same way with or without it.
    if (json::boolean(report, "armada")) {
        Ui::Label* armada = Ui::label(QStringLiteral("Angriff der Piraten-Armada"), 22, Ui::BAD, Qt::AlignHCenter, true);
        armada->setObjectName(QStringLiteral("combat_armada"));
        Ui::bold(armada, 700);
        list->addWidget(armada);
    }

    Ui::Button* play = Ui::button(QStringLiteral("Kampf abspielen"), QStringLiteral("secondary"), 68);
    play->setObjectName(QStringLiteral("playback_button"));
    play->set_icon(QStringLiteral("weaponsTech"), 32);
    // Captures the report by value, since the click may come long after the caller's record is
    // gone. With the button as context the connection ends together with it.
    QObject::connect(play, &QAbstractButton::clicked, play, [report] { BattlePlayback::open(report); });
    list->addWidget(play);

    const Json& rounds = json::arr(report, "rounds");
    // One pass, so a planet named "%3" stays as it came.
    Ui::Label* place = Ui::label(QStringLiteral("%1 [%2] · %3")
                                     .arg(json::str(report, "planet"), json::str(report, "coords"),
                                          Ui::count_text(int64_t(rounds.size()), QStringLiteral("Runde"),
                                                         QStringLiteral("Runden"))),
                                 20, Ui::MUTED, Qt::AlignHCenter, true);
    place->setObjectName(QStringLiteral("combat_place"));
    list->addWidget(place);

    // The starting units decide which lines there are, the losses merely fill in the last column.
    // The side's colour matches its bars in the rounds below.
    QWidget* attacker = units_table(QStringLiteral("Angreifer: %1").arg(json::str(report, "attacker")),
                                    json::obj(report, "attackerStart"), json::obj(report, "attackerLosses"), Ui::ACCENT);
    attacker->setObjectName(QStringLiteral("attacker_table"));
    list->addWidget(attacker);
    QWidget* defender = units_table(QStringLiteral("Verteidiger: %1").arg(json::str(report, "defender")),
                                    json::obj(report, "defenderStart"), json::obj(report, "defenderLosses"), Ui::BAD);
    defender->setObjectName(QStringLiteral("defender_table"));
    list->addWidget(defender);

    // Without rounds the block is dropped, since it would hold nothing but its heading and the
    // colour key; the place line above still states the number.
    if (!rounds.empty())
        list->addWidget(rounds_block(rounds));

    if (json::boolean(report, "stationCreated")) {
        Ui::Panel* station = Ui::panel(STATION_FILL, 16, 14.0);
        station->setObjectName(QStringLiteral("station_created"));
        auto* inside = Ui::vbox(0);
        station->setLayout(inside);
        inside->addWidget(Ui::bold(Ui::label(QStringLiteral("Aus den Trümmern ist eine Orbitalstation entstanden!"), 21,
                                             STATION_COLOUR, Qt::AlignLeft, true),
                                   700));
        list->addWidget(station);
    }

    // Holds unit types with the number rebuilt; an empty set adds no line.
    const Json& rebuilt = json::obj(report, "defenseRebuilt");
    if (!rebuilt.empty()) {
        Ui::Label* line = Ui::label(rebuilt_text(rebuilt), 20, Ui::TEXT, Qt::AlignLeft, true);
        line->setObjectName(QStringLiteral("defense_rebuilt"));
        list->addWidget(line);
    }

    // Describes the three resource blocks so that one loop can build them. The key serves twice,
    // as the field in the report and as the block's object name.
    struct Gain {
        const char* key;
        QString caption;
        QColor colour;
        bool with_helium;
    };
    // Helium alone makes no debris field: wreckage is ore and silicon.
    const Gain gains[] = {{"loot", QStringLiteral("Beute:"), Ui::GOOD, true},
                          {"bounty", QStringLiteral("Kopfgeld:"), Ui::GOOD, true},
                          {"debris", QStringLiteral("Wrackfeld:"), Ui::WARN, false}};
    for (const Gain& gain : gains) {
        const Json& set = json::obj(report, gain.key);
        // The negated test skips a sum of zero and one that is not a number alike, so a battle
        // without loot shows no empty "Beute:".
        if (!(Reports::resource_sum(set, gain.with_helium) > 0))
            continue;
        auto* block = new QWidget;
        block->setObjectName(QString::fromLatin1(gain.key));
        auto* lines = Ui::vbox(4);
        block->setLayout(lines);
        lines->addWidget(Ui::bold(Ui::label(gain.caption, 21, gain.colour), 700));
        lines->addWidget(Ui::cost_row(set, Json::object(), 21));
        list->addWidget(block);
    }
    return view;
}

} // namespace CombatReport
