/*
 * Turns a planet's specialization record into widgets and sends the player's choice. panel()
 * parses the record and shares it with the click handler of its button, which hands it to
 * show_sheet(); open_sheet() gets there directly from raw JSON. The sheet draws a notice and one
 * panel per option, and their buttons share one Choosing, the lock that choose() takes before it
 * confirms or sends. The answer from Game::act releases the lock and, on success, closes the
 * sheets. Nothing here changes the record: panel and sheet are snapshots.
 */
#include "screens/economy/specialization.h"

#include "base/tr.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Specialization {

namespace {

using Record = PlanetState::Specialization;
using Option = PlanetState::SpecializationOption;

const QColor ACTIVE_FILL = Ui::rgba(0.10, 0.18, 0.36, 0.90);
// The real minus sign, not a hyphen. spec_effects prints the sign itself and then the absolute
// value, so no second minus can appear.
const QChar MINUS(0x2212);
// Far beyond any real effect; keeps a hostile fraction from overflowing the
// whole-number percent.
constexpr double MAX_PERCENT = 1e9;

struct EffectKey {
    const char* key;
    const char* caption;
    bool lower_is_better; // the two times: a shorter time is the gain
};

// The order here is the order within each effect line, and a key of the effect map that is not
// listed stays invisible. The captions go through fromLatin1, so keep them plain ASCII: an umlaut
// stored as UTF-8 would come out as two characters.
constexpr EffectKey EFFECT_KEYS[] = {
    {"mine", "Minen", false},
    {"defense", "Verteidigung", false},
    {"bunker", "Bunker", false},
    {"shipyardTime", "Werft-Bauzeit", true},
    {"researchTime", "Forschungszeit", true},
};

QString name_of(const QString& type) { return tr_key(QStringLiteral("SPEC_") + type); }

// Points into record.options, so the result is good only as long as the record. Null when the type
// is not among the options; panel() then shows the name without effects.
const Option* option_of(const Record& record, const QString& type)
{
    const auto it = std::find_if(record.options.begin(), record.options.end(),
                                 [&type](const Option& o) { return o.type == type; });
    return it == record.options.end() ? nullptr : &*it;
}

Ui::Label* wrapping(const QString& text, double size, const QColor& colour)
{
    return Ui::label(text, size, colour, Qt::AlignLeft, true);
}

// The one line above the options: the waiting time while a change is barred,
// else the cost of a change, else the word that the first choice is free.
QWidget* notice(const Record& record)
{
    // Tested first, so a running wait hides the cost. option_panel disables its choose buttons on
    // the same condition; change both together.
    if (record.ready.valid()) {
        Ui::Label* l = wrapping(QStringLiteral("Umbau erst wieder ab %1 möglich.").arg(Ui::date_time(record.ready.at)),
                                26, Ui::WARN);
        l->setObjectName(QStringLiteral("spec_notice"));
        return l;
    }
    // The presence of a cost, not its amount, marks a change as paid. option_panel uses the same
    // test to decide whether choose() asks first.
    if (record.change_cost) {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("spec_notice"));
        auto* row = Ui::hbox(10);
        w->setLayout(row);
        row->addWidget(Ui::label(QStringLiteral("Umbau kostet:"), 19, Ui::MUTED), 0, Qt::AlignVCenter);
        row->addWidget(Ui::cost_row(record.change_cost->to_json(), Game::instance().resources_now().to_json(), 19), 1,
                       Qt::AlignVCenter);
        return w;
    }
    Ui::Label* l = wrapping(QStringLiteral("Die erste Wahl ist kostenlos. Danach kostet jeder Umbau Rohstoffe und ist "
                                           "nur alle 24 Stunden möglich."),
                            26, Ui::MUTED);
    l->setObjectName(QStringLiteral("spec_notice"));
    return l;
}

// The choose buttons of one open sheet. One order at a time: while a choice
// is asked for or on its way, no button of the sheet sends another.
struct Choosing {
    // QPointers, because an answer can arrive after the sheet and its buttons are gone; hold()
    // skips those that have become null.
    std::vector<QPointer<Ui::Button>> buttons;
    bool busy = false;

    // Releasing enables every button without looking at the waiting time. That holds because
    // choose() is reached only from an enabled button, and all buttons of a sheet are enabled or
    // disabled by the same record.
    void hold(bool on)
    {
        busy = on;
        for (const QPointer<Ui::Button>& b : buttons)
            if (b)
                b->setEnabled(!on);
    }
};

// Takes the lock, then either sends at once (costs is false) or asks first. Each way out has to
// release it: a "no" in the dialog, or the server's answer, whether good or bad. A path that
// forgets this leaves all the sheet's buttons dead.
void choose(const std::shared_ptr<Choosing>& choosing, QWidget* sheet, const QString& type, bool costs,
            int64_t planet_id)
{
    if (choosing->busy)
        return;
    choosing->hold(true);
    const QString name = name_of(type);
    // Captures by value, since it may run long after choose() has returned. The shared pointer
    // keeps the lock alive until the answer is in.
    auto send = [choosing, sheet, type, name, planet_id] {
        Json body = Json::object();
        body["type"] = json::from_qstring(type);
        Game::instance().act(choose_path(planet_id), body, QStringLiteral("%1 eingerichtet").arg(name), sheet,
                             [choosing](bool ok) {
                                 // Released before the result is looked at, so after a refusal the
                                 // player can pick again in the sheet that is still open.
                                 choosing->hold(false);
                                 if (ok)
                                     Overlay::instance().close_all();
                             });
    };
    if (!costs) {
        send();
        return;
    }
    Overlay::instance().confirm(QStringLiteral("Planet zur %1 umbauen? Das kostet Rohstoffe.").arg(name),
                                QStringLiteral("Umbauen"), QStringLiteral("primary"), sheet,
                                [choosing, send](bool yes) {
                                    // On "yes" the lock stays held: send() hands it on to the
                                    // answer's callback.
                                    if (yes)
                                        send();
                                    else
                                        choosing->hold(false);
                                });
}

// One option: icon, name, description and effects, then "aktiv" for the
// current type or the choose button for any other.
Ui::Panel* option_panel(const Option& option, const Record& record, const std::shared_ptr<Choosing>& choosing,
                        QWidget* sheet, int64_t planet_id)
{
    // With no current type nothing matches here, because show_sheet has already skipped options
    // with an empty type.
    const bool current = option.type == record.current;
    Ui::Panel* p = Ui::panel(current ? ACTIVE_FILL : Ui::GLASS, 16, 12);
    p->setObjectName(QStringLiteral("spec_option"));
    p->setProperty("spec_type", option.type);
    auto* row = Ui::hbox(12);
    p->setLayout(row);
    row->addWidget(Ui::icon_rect(icon_for(option.type), 64), 0, Qt::AlignVCenter);

    auto* column = Ui::vbox(4);
    column->addWidget(Ui::bold(wrapping(name_of(option.type), 22, Ui::TEXT)));
    column->addWidget(wrapping(tr_key(QStringLiteral("SPECD_") + option.type), 17, Ui::MUTED));
    column->addWidget(spec_effects(option.effect));
    row->addLayout(column, 1);

    // Returns before a button is made, so the current type can't be ordered again and adds nothing
    // to the lock's list.
    if (current) {
        Ui::Badge* active = Ui::badge(QStringLiteral("aktiv"), Ui::GOOD);
        active->setObjectName(QStringLiteral("spec_active"));
        row->addWidget(active, 0, Qt::AlignVCenter);
        return p;
    }
    Ui::Button* pick = Ui::button(QStringLiteral("Wählen"), QStringLiteral("primary"), 60);
    pick->setObjectName(QStringLiteral("spec_choose"));
    pick->setEnabled(!record.ready.valid());
    choosing->buttons.emplace_back(pick);
    // Copied out for the click handler: the option belongs to a record that may be a temporary of
    // open_sheet and is gone when the click comes.
    const QString type = option.type;
    const bool costs = record.change_cost.has_value();
    QObject::connect(pick, &QAbstractButton::clicked, pick, [choosing, sheet, type, costs, planet_id] {
        choose(choosing, sheet, type, costs, planet_id);
    });
    row->addWidget(pick, 0, Qt::AlignVCenter);
    return p;
}

QWidget* show_sheet(const Record& record, int64_t planet_id)
{
    // While this object lives, the widgets made below stay out of the screen's reuse pool. They
    // belong to the overlay, not to a screen's build.
    const Reuse::Suspend own_parts;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("spec_sheet"));
    auto* list = Ui::vbox(12);
    content->setLayout(list);
    list->addWidget(notice(record));

    auto choosing = std::make_shared<Choosing>();
    int shown = 0;
    for (const Option& option : record.options) {
        // Without a type there is nothing to send.
        if (option.type.isEmpty())
            continue;
        // Compares the count before raising it: options 1 to 20 see 0 to 19 and are shown, the
        // 21st sees 20 and ends the loop. Options without a type were skipped above and don't
        // count.
        if (shown++ == MAX_OPTIONS)
            break;
        list->addWidget(option_panel(option, record, choosing, content, planet_id));
    }
    // Takes up the spare height, so that a few options stay at the top of the full-height sheet.
    list->addStretch(1);
    return Overlay::instance().sheet(QStringLiteral("Spezialisierung"), content, true);
}

} // namespace

QString icon_for(const QString& type)
{
    static const QHash<QString, QString> SPEC_ICON = {
        {QStringLiteral("mining"), QStringLiteral("oreMine")},
        {QStringLiteral("shipyard"), QStringLiteral("shipyard")},
        {QStringLiteral("fortress"), QStringLiteral("laserTurret")},
        {QStringLiteral("research"), QStringLiteral("researchLab")},
    };
    return SPEC_ICON.value(type, QStringLiteral("nav_planet"));
}

QWidget* spec_effects(const Json& effect)
{
    QStringList good;
    QStringList bad;
    for (const EffectKey& k : EFFECT_KEYS) {
        // NaN stands for "no number here". Zero would not do as the default, as it is a value the
        // map may hold.
        const double fraction = json::num(effect, k.key, std::numeric_limits<double>::quiet_NaN());
        if (std::isnan(fraction))
            continue;
        // std::round sends halves away from zero.
        const double v = std::round(std::clamp(fraction * 100.0, -MAX_PERCENT, MAX_PERCENT));
        // For example, "mine" at 0.25 gives v = 25 and "Minen +25 %", while "researchTime" at -0.1
        // gives v = -10 and "Forschungszeit −10 %". Both are gains: for the two times the test
        // below is turned round.
        const QString text = QStringLiteral("%1 %2%3 %").arg(QString::fromLatin1(k.caption),
                                                             v > 0 ? QStringLiteral("+") : QString(MINUS),
                                                             QString::number(int64_t(std::fabs(v))));
        const bool gain = k.lower_is_better ? v < 0 : v > 0;
        (gain ? good : bad) << text;
    }

    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("spec_effects"));
    auto* lines = Ui::vbox(0);
    w->setLayout(lines);
    const QString joint = QStringLiteral(" · ");
    if (!good.isEmpty()) {
        Ui::Label* l = wrapping(good.join(joint), 18, Ui::GOOD);
        l->setObjectName(QStringLiteral("spec_good"));
        lines->addWidget(l);
    }
    if (!bad.isEmpty()) {
        Ui::Label* l = wrapping(bad.join(joint), 18, Ui::WARN);
        l->setObjectName(QStringLiteral("spec_bad"));
        lines->addWidget(l);
    }
    return w;
}

QWidget* panel(const Json& record, int64_t planet_id)
{
    // Parsed once; the button's sheet shows the record as it was when the
    // panel was made.
    auto spec = std::make_shared<const Record>(Record::from(record));
    if (!spec->present)
        return nullptr;
    const Reuse::Suspend own_parts;

    Ui::Panel* box = Ui::panel();
    box->setObjectName(QStringLiteral("spec_panel"));
    auto* list = Ui::vbox(12);
    box->setLayout(list);
    list->addWidget(Cards::section(QStringLiteral("Spezialisierung")));

    auto* row = Ui::hbox(12);
    row->addWidget(Ui::icon_rect(icon_for(spec->current), 56), 0, Qt::AlignVCenter);
    auto* column = Ui::vbox(4);
    // Three cases: nothing chosen but possible (an invitation), nothing chosen and still locked
    // (the level needed), or a chosen type with its name and effects.
    if (spec->current.isEmpty()) {
        column->addWidget(Ui::bold(Ui::label(QStringLiteral("Noch keine"), 22)));
        const QString hint =
            spec->available
                ? QStringLiteral("Mach diesen Planeten zur Bergbau-, Werft-, Festungs- oder Forschungswelt.")
                : QStringLiteral("Ab Kommandozentrale Stufe %1 kannst du den Planeten spezialisieren.")
                      .arg(spec->requires_command_center);
        Ui::Label* l = wrapping(hint, 18, Ui::MUTED);
        l->setObjectName(QStringLiteral("spec_hint"));
        column->addWidget(l);
    } else {
        Ui::Label* name = wrapping(name_of(spec->current), 22, Ui::lightened(Ui::ACCENT, 0.35));
        name->setObjectName(QStringLiteral("spec_name"));
        column->addWidget(Ui::bold(name));
        if (const Option* option = option_of(*spec, spec->current))
            column->addWidget(spec_effects(option->effect));
    }
    row->addLayout(column, 1);

    // Offered during a waiting time too: the sheet then opens with its buttons disabled and says
    // when a change is possible.
    if (spec->available) {
        Ui::Button* open = Ui::button(spec->current.isEmpty() ? QStringLiteral("Wählen") : QStringLiteral("Ändern"),
                                      QStringLiteral("secondary"), 58);
        open->setObjectName(QStringLiteral("spec_open"));
        // Holding spec in the handler keeps the parsed record alive after panel() has returned.
        QObject::connect(open, &QAbstractButton::clicked, open, [spec, planet_id] { show_sheet(*spec, planet_id); });
        row->addWidget(open, 0, Qt::AlignVCenter);
    }
    list->addLayout(row);
    return box;
}

QWidget* open_sheet(const Json& record, int64_t planet_id)
{
    return show_sheet(Record::from(record), planet_id);
}

QString choose_path(int64_t planet_id)
{
    return QStringLiteral("/api/planets/%1/specialization").arg(planet_id);
}

} // namespace Specialization
