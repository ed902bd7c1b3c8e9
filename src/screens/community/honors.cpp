/*
 * Shows the player's achievements, the choice of a title and emblem, and the hall of fame as three
 * tabs of one screen. The answers are first read into plain structs, _profile and _hall, and the
 * build methods work from those rather than from the JSON. The profile is loaded first and the
 * hall after it; each answer that changes something leads to a rebuild, which draws the tab named
 * by _tab. save() posts a new title or emblem and, once accepted, writes it into _profile. Pieces
 * of the page are handed to kept() with the values they show, so what a maker displays has to
 * appear in its data too.
 */
#include "screens/community/honors.h"

#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QGridLayout>

#include <algorithm>

namespace {

// Earned achievements and past seasons share this fill; DARK_FILL and LOCKED_EMBLEM mark
// achievements still locked.
const QColor WARM_FILL = Ui::rgba(0.2, 0.14, 0.04);
const QColor DARK_FILL = Ui::rgba(0.05, 0.06, 0.12);
const QColor LOCKED_EMBLEM = Ui::rgba(0.4, 0.4, 0.5, 0.6);
constexpr QColor GOLD = Ui::hex(0xffd166);
constexpr QColor SILVER = Ui::hex(0xc0c8d8);
constexpr QColor BRONZE = Ui::hex(0xd8925a);

std::string s(const QString& text) { return text.toStdString(); }

// A text the server may send as null (or anything else): none unless a non-empty text.
std::optional<QString> text_or_none(const Json& j, const char* key)
{
    if (!j.is_object())
        return std::nullopt;
    const auto it = j.find(key);
    // The order matters: the string may be read by reference only once the element is known to
    // exist and to be a string.
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return std::nullopt;
    return json::as_str(*it);
}

// None becomes null and so stays distinct from an empty text, which a title can be.
Json as_json(const std::optional<QString>& text) { return text ? Json(s(*text)) : Json(nullptr); }

// The objects of a list, at most `limit` of them.
std::vector<const Json*> objects(const Json& list, size_t limit)
{
    // These point into `list` and hold only as long as it does; the readers below copy the values
    // out at once.
    std::vector<const Json*> out;
    for (const Json& e : list) {
        // Elements that are not objects do not use up the limit: with a limit of 2, a list of one
        // number and three objects yields the first two objects.
        if (out.size() >= limit)
            break;
        if (e.is_object())
            out.push_back(&e);
    }
    return out;
}

HonorsScreen::Profile read_profile(const Json& data)
{
    HonorsScreen::Profile p;
    for (const Json* a : objects(json::arr(data, "achievements"), HonorsScreen::MAX_ACHIEVEMENTS)) {
        HonorsScreen::Achievement x;
        x.name = json::str(*a, "name");
        x.description = json::str(*a, "description");
        x.emblem = json::str(*a, "emblem");
        x.title = json::str(*a, "title");
        x.earned = json::boolean(*a, "earned");
        x.earned_at = json::str(*a, "earnedAt");
        x.universe = json::str(*a, "universe");
        // Progress is optional. has_progress keeps "none sent" apart from a progress of 0, and
        // value and goal are read only when it is set.
        const auto progress = a->find("progress");
        x.has_progress = progress != a->end() && progress->is_object();
        if (x.has_progress) {
            x.value = json::num(*progress, "value");
            x.goal = json::num(*progress, "goal");
        }
        p.achievements.push_back(std::move(x));
    }
    // Null and empty both mean that nothing is worn.
    p.emblem = text_or_none(data, "emblem");
    p.title = text_or_none(data, "title");
    return p;
}

HonorsScreen::Hall read_hall(const Json& data)
{
    HonorsScreen::Hall h;
    for (const Json* r : objects(json::arr(data, "records"), HonorsScreen::MAX_RECORDS)) {
        HonorsScreen::Record x;
        x.label = json::str(*r, "label");
        // A record without a number keeps `value` unset, which the hall of fame shows as still
        // open; a value of 0 is a record like others.
        const auto value = r->find("value");
        if (value != r->end() && value->is_number())
            x.value = json::as_num(*value);
        x.name = json::str(*r, "name");
        x.detail = json::str(*r, "detail");
        x.universe = json::str(*r, "universe");
        h.records.push_back(std::move(x));
    }
    for (const Json* c : objects(json::arr(data, "collectors"), HonorsScreen::MAX_COLLECTORS))
        h.collectors.push_back({json::str(*c, "name"), json::str(*c, "title"), json::str(*c, "emblem"),
                                json::integer(*c, "count")});
    h.total = json::integer(data, "totalAchievements");
    // The podium limit applies to each season separately, inside the limit on seasons.
    for (const Json* season : objects(json::arr(data, "seasons"), HonorsScreen::MAX_SEASONS)) {
        HonorsScreen::Season x{json::str(*season, "name"), json::str(*season, "endedAt"), {}};
        for (const Json* place : objects(json::arr(*season, "podium"), HonorsScreen::MAX_PODIUM))
            x.podium.push_back({json::integer(*place, "rank"), json::str(*place, "name"),
                                json::str(*place, "alliance"), json::num(*place, "points")});
        h.seasons.push_back(std::move(x));
    }
    return h;
}

// The look of an emblem choice: the worn one framed in WARN and lighter.
Ui::ButtonStyle choice_style(bool selected)
{
    const Ui::Box normal = Ui::box(Ui::at_alpha(Ui::WHITE, selected ? 0.12 : 0.04), 16, 8,
                                   selected ? Ui::WARN : Ui::BORDER, selected ? 3 : 1);
    // The states differ in the fill's alpha alone: 0.04, 0.08 and 0.2 for normal, hovered and
    // pressed, or 0.12, 0.16 and 0.2 when selected. The frame stays, so the worn choice remains
    // recognisable under the pointer.
    return Ui::GHOST_BUTTON.with_normal(normal)
        .with_hover(normal.with_fill(Ui::at_alpha(Ui::WHITE, selected ? 0.16 : 0.08)))
        .with_pressed(normal.with_fill(Ui::at_alpha(Ui::WHITE, 0.2)))
        .with_disabled(normal)
        .with_text(selected ? Ui::WARN : Ui::TEXT);
}

// Returns the label it was given, so that naming fits inside an addWidget() call.
Ui::Label* named(Ui::Label* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

size_t HonorsScreen::Profile::earned() const
{
    // Besides the summary, _style() relies on this count: at 0 there is nothing to choose from.
    return size_t(std::count_if(achievements.begin(), achievements.end(), [](const Achievement& a) { return a.earned; }));
}

// Used in both directions: _load_profile() reads from this path and save() posts to it.
QString HonorsScreen::profile_path() { return QStringLiteral("/api/profile"); }
QString HonorsScreen::hall_path() { return QStringLiteral("/api/halloffame"); }

QString HonorsScreen::day_month(const QString& stamp)
{
    // A time of 0 or less counts as no date and gives an empty text, which the callers test for to
    // leave the date out. "24.12. 18:30" gives "24.12.".
    const double at = Api::parse_time(stamp);
    // The first six characters of "DD.MM. HH:MM".
    return at > 0 ? Ui::date_time(at).left(6) : QString();
}

QColor HonorsScreen::place_colour(int64_t rank)
{
    // Ranks below 1 count as first, and whatever comes after second is bronze, so each rank has a
    // colour.
    if (rank <= 1)
        return GOLD;
    return rank == 2 ? SILVER : BRONZE;
}

HonorsScreen::HonorsScreen(QWidget* parent) : ScreenBase(parent), _tab(ACHIEVEMENTS)
{
    setObjectName(QStringLiteral("honors"));
    // Set before loading; what this screen shows comes from its own two requests, apart from the
    // player's name in the preview.
    listen_state = false;
    _load_profile();
}

void HonorsScreen::show_tab(const QString& tab)
{
    // An unknown name is ignored, as build() would take it for the hall of fame; the current tab
    // needs no rebuild.
    if (tab == _tab || (tab != ACHIEVEMENTS && tab != STYLE && tab != HALL))
        return;
    _tab = tab;
    rebuild();
}

// ---- loading ---------------------------------------------------------------------------

void HonorsScreen::_load_profile()
{
    // The hall is requested from inside this answer, so the two loads run one after the other and
    // the first tab does not wait for the second.
    Api::instance().api_get(profile_path(), this, [this](ApiResult& result) {
        if (result.ok)
            _profile = read_profile(result.data);
        else if (result.status != 401) // an expired session says so itself
            Game::instance().toast(result.message, QStringLiteral("error"));
        // Also after a failure: _profile is then still unset and build() stops below the tabs.
        rebuild();
        // Other failures of the profile do not hold back the hall, but with an expired session a
        // second request would be pointless.
        if (result.status != 401)
            _load_hall();
    });
}

void HonorsScreen::_load_hall()
{
    // A hall of fame that cannot be had leaves its tab empty, without a word.
    Api::instance().api_get(hall_path(), this, [this](ApiResult& result) {
        if (!result.ok)
            return;
        // Rebuilds whichever tab is open, since the player may have switched to the hall while it
        // was loading.
        _hall = read_hall(result.data);
        rebuild();
    });
}

// ---- saving ----------------------------------------------------------------------------

void HonorsScreen::save(const QString& key, const Json& value)
{
    // One save at a time; a click during it is dropped. The key has to be checked, as it becomes
    // the field name of the body and anything but "emblem" would be stored as the title below.
    // Null is a valid value and means wearing none.
    if (_saving || !_profile || (key != QLatin1String("emblem") && key != QLatin1String("title"))
        || !(value.is_string() || value.is_null()))
        return;
    _saving = true;
    Json body = Json::object();
    // Just the changed field is sent, so choosing a title says nothing about the emblem.
    body[s(key)] = value;
    Api::instance().api_post(profile_path(), body, this, [this, key, value](ApiResult& result) {
        // Unlocked before the result is looked at, so a refusal leaves the choices usable as well.
        _saving = false;
        if (!result.ok) {
            // The old choice stays worn and selected.
            if (result.status != 401)
                Game::instance().toast(result.message, QStringLiteral("error"));
            return;
        }
        // The accepted choice goes straight into the profile held here, without loading it again.
        // Null becomes none, while an empty title stays an empty text. The rebuild then moves the
        // selection and updates the preview.
        const std::optional<QString> chosen =
            value.is_string() ? std::optional<QString>(json::as_str(value)) : std::nullopt;
        (key == QLatin1String("emblem") ? _profile->emblem : _profile->title) = chosen;
        Game::instance().toast(QStringLiteral("Gespeichert"), QStringLiteral("good"));
        rebuild();
    });
}

// ---- build ------------------------------------------------------------------------

void HonorsScreen::build()
{
    header(QStringLiteral("Ehrenhalle"),
           QStringLiteral("Errungenschaften gehören deinem Konto und bleiben über jede Saison erhalten."));
    // Drawn before the profile is checked, so the tabs are there while it is still loading.
    _tabs();
    if (!_profile)
        return;
    // The last case covers the hall tab, which stays empty below the tabs until _hall has arrived.
    if (_tab == ACHIEVEMENTS)
        _achievements(*_profile);
    else if (_tab == STYLE)
        _style(*_profile);
    else if (_hall)
        _hall_of_fame(*_hall);
}

void HonorsScreen::_tabs()
{
    // The open tab is the data, because the maker reads _tab to decide which button is "primary".
    kept(QStringLiteral("tabs"), Json(s(_tab)), [this] {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("tab_row"));
        auto* line = Ui::hbox(8);
        line->setContentsMargins(0, 0, 0, 0);
        row->setLayout(line);
        for (const auto& [tab, text] : {std::pair{ACHIEVEMENTS, QStringLiteral("Erfolge")},
                                        std::pair{STYLE, QStringLiteral("Titel & Emblem")},
                                        std::pair{HALL, QStringLiteral("Ruhmeshalle")}}) {
            Ui::Button* b = Ui::button(text, tab == _tab ? QStringLiteral("primary") : QStringLiteral("secondary"), 60);
            b->setObjectName(QStringLiteral("tab_") + tab);
            b->set_font_size(22);
            // Equally wide, whatever their texts.
            b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
            // The click comes after the loop has ended, so the handler needs its own copy of the
            // tab's name.
            const QString chosen = tab;
            connect(b, &QAbstractButton::clicked, this, [this, chosen] { show_tab(chosen); });
            line->addWidget(b, 1);
        }
        return row;
    });
}

// ---- achievements ------------------------------------------------------------------

void HonorsScreen::_achievements(const Profile& profile)
{
    const qsizetype earned = qsizetype(profile.earned());
    const qsizetype all = qsizetype(profile.achievements.size());
    kept(QStringLiteral("summary"), Json::array({earned, all}), [earned, all] {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("honors_summary"));
        auto* list = Ui::vbox(6);
        box->setLayout(list);
        list->addWidget(named(Ui::label(QStringLiteral("%1 von %2 freigeschaltet").arg(earned).arg(all), 20, Ui::MUTED),
                              "honors_count"));
        // At least 1 as the divisor, so an empty list gives an empty bar instead of 0 / 0. With 3
        // of 12 earned the bar stands at 0.25.
        Ui::ProgressBar* bar = Ui::progress(double(earned) / double(std::max<qsizetype>(1, all)), Ui::WARN, 14);
        bar->setObjectName(QStringLiteral("honors_bar"));
        list->addWidget(bar);
        return box;
    });

    // Two passes put the earned ones first and keep the server's order within both groups: A
    // locked, B earned, C locked, D earned become B, D, A, C. The pointers refer to `profile`,
    // which outlives this method's use of them.
    std::vector<const Achievement*> order;
    for (const bool earned_first : {true, false})
        for (const Achievement& a : profile.achievements)
            if (a.earned == earned_first)
                order.push_back(&a);

    // Remembered so that the panels can go into a grid and whatever follows comes after it again.
    const QPointer<QWidget> outer = target;
    target = grid(560.0);
    for (const Achievement* a : order) {
        // Both parts may be missing. With the title "Admiral", the day "24.12." and the universe
        // "Nova" the line reads "Titel „Admiral“ · 24.12. in Nova"; without a day the dot goes
        // too.
        const QString in = a->universe.isEmpty() ? QString() : QStringLiteral(" in ") + a->universe;
        const QString day = day_month(a->earned_at);
        // One pass each: a title holding "%1" must not take the date.
        const QString line = day.isEmpty() ? QStringLiteral("Titel „%1“%2").arg(a->title, in)
                                           : QStringLiteral("Titel „%1“ · %2%3").arg(a->title, day, in);
        // An earned achievement shows no progress, even if the server sent some.
        const bool progress = !a->earned && a->has_progress;
        // A goal below 1 counts as 1, which avoids dividing by zero, and the result stays within
        // the bar: 30 of 40 gives 0.75, 50 of 40 gives 1.
        const double fraction = progress ? std::clamp(a->value / std::max(1.0, a->goal), 0.0, 1.0) : 0.0;
        const QString numbers = progress ? QStringLiteral("%1 / %2").arg(Ui::format_num(a->value), Ui::format_num(a->goal))
                                         : QString();
        // The line goes in only when earned, because a locked panel does not show it.
        const Json data = Json::array({s(a->name), s(a->description), s(a->emblem), a->earned,
                                       a->earned ? s(line) : std::string(), progress, fraction, s(numbers)});
        // A copy for the maker, so that it does not depend on the profile the pointer leads into.
        const Achievement shown = *a;
        kept(QStringLiteral("achievement"), data, [shown, line, progress, fraction, numbers] {
            const bool earned = shown.earned;
            Ui::Panel* panel = Ui::panel(earned ? WARM_FILL : DARK_FILL, 18, 16);
            panel->setObjectName(QStringLiteral("achievement"));
            panel->setProperty("earned", earned);
            auto* row = Ui::hbox(16);
            panel->setLayout(row);
            Ui::IconView* icon = Ui::icon_rect(shown.emblem, 72);
            icon->setObjectName(QStringLiteral("achievement_emblem"));
            if (!earned)
                icon->set_tint(LOCKED_EMBLEM);
            row->addWidget(icon, 0, Qt::AlignTop);

            auto* texts = Ui::vbox(4);
            Ui::Label* name = Ui::label(shown.name, 22, earned ? Ui::WARN : Ui::MUTED, Qt::AlignLeft, true);
            Ui::bold(name);
            texts->addWidget(named(name, "achievement_name"));
            texts->addWidget(named(Ui::label(shown.description, 19, earned ? Ui::TEXT : Ui::MUTED, Qt::AlignLeft, true),
                                   "achievement_description"));
            // A locked achievement without progress gets neither the line nor the bar, just its
            // name and description.
            if (earned) {
                texts->addWidget(named(Ui::label(line, 18, Ui::lightened(Ui::WARN, 0.35), Qt::AlignLeft, true),
                                       "achievement_line"));
            } else if (progress) {
                Ui::ProgressBar* bar = Ui::progress(fraction, Ui::ACCENT, 10);
                bar->setObjectName(QStringLiteral("achievement_progress"));
                texts->addSpacing(Ui::px(4));
                texts->addWidget(bar);
                texts->addWidget(named(Ui::label(numbers, 17, Ui::MUTED), "achievement_numbers"));
            }
            row->addLayout(texts, 1);
            return panel;
        });
    }
    // Back to the outer place, or later widgets would end up in the grid.
    target = outer;
}

// ---- title and emblem -----------------------------------------------------------------

void HonorsScreen::_style(const Profile& profile)
{
    // Choices come from earned achievements alone, so without one a hint replaces the preview and
    // both selections.
    if (profile.earned() == 0) {
        const QString text = QStringLiteral("Schalte Errungenschaften frei, um Titel und Embleme zu bekommen. Sie stehen "
                                            "dann neben deinem Namen in Rangliste und Galaxie.");
        kept(QStringLiteral("style_empty"), Json(s(text)), [text] {
            return named(Ui::label(text, 21, Ui::MUTED, Qt::AlignLeft, true), "style_empty");
        });
        return;
    }

    const QString player = PlanetState::player(Game::instance().state).name;
    const std::optional<QString> emblem = profile.emblem, title = profile.title;
    // Null stands for nothing worn, so taking off a title or emblem changes the data and the
    // preview with it.
    kept(QStringLiteral("preview"), Json::array({as_json(emblem), s(player), as_json(title)}), [emblem, player, title] {
        Ui::Panel* panel = Ui::panel(Ui::GLASS_LIGHT);
        panel->setObjectName(QStringLiteral("style_preview"));
        auto* row = Ui::hbox(18);
        panel->setLayout(row);
        // Without an emblem the icon is left out altogether and the name moves to the left edge.
        if (emblem) {
            Ui::IconView* icon = Ui::icon_rect(*emblem, 96);
            icon->setObjectName(QStringLiteral("preview_emblem"));
            row->addWidget(icon, 0, Qt::AlignVCenter);
        }
        auto* texts = Ui::vbox(4);
        texts->addWidget(named(Ui::title(player, 30), "preview_name"));
        texts->addWidget(named(title ? Ui::label(*title, 22, Ui::WARN) : Ui::label(QStringLiteral("ohne Titel"), 22, Ui::MUTED),
                               "preview_title"));
        row->addLayout(texts, 1);
        return panel;
    });

    add(Cards::section(QStringLiteral("Emblem")));
    _emblem_choices(profile);
    add(Cards::section(QStringLiteral("Titel")));
    _title_choices(profile);
}

void HonorsScreen::_emblem_choices(const Profile& profile)
{
    // "kein" first, then one per earned achievement in the profile's order;
    // equal emblems give equal choices.
    std::vector<QString> choices{QString()};
    // Locked achievements are left out, so their emblems cannot be picked here.
    for (const Achievement& a : profile.achievements)
        if (a.earned)
            choices.push_back(a.emblem);
    // None turns into the empty text that also stands for "kein", so a single comparison finds the
    // selected choice.
    const QString worn = profile.emblem.value_or(QString());
    // The worn emblem comes before the choices: a change of either alters the data, and both
    // decide how the grid looks.
    Json data = Json::array({s(worn)});
    for (const QString& c : choices)
        data.push_back(s(c));
    kept(QStringLiteral("emblems"), data, [this, choices, worn] {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("emblem_grid"));
        auto* cells = new QGridLayout(box);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(Ui::px(12));
        cells->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (size_t i = 0; i < choices.size(); ++i) {
            const QString& emblem = choices[i];
            const bool selected = emblem == worn;
            Ui::Button* b = Ui::button(emblem.isEmpty() ? QStringLiteral("kein") : QString(), choice_style(selected),
                                       EMBLEM_SIZE);
            b->setObjectName(QStringLiteral("emblem_choice"));
            b->setProperty("emblem", emblem);
            b->setProperty("selected", selected);
            b->setFixedSize(Ui::px(EMBLEM_SIZE), Ui::px(EMBLEM_SIZE));
            if (!emblem.isEmpty())
                b->set_icon(emblem, 64, QColor(Qt::white));
            // "kein" is sent as null, not as an empty text.
            const Json value = emblem.isEmpty() ? Json(nullptr) : Json(s(emblem));
            connect(b, &QAbstractButton::clicked, this, [this, value] { save(QStringLiteral("emblem"), value); });
            // Fills row by row: if there were four columns, choice 5 would sit in row 1, column 1,
            // both counted from 0.
            cells->addWidget(b, int(i) / EMBLEM_COLUMNS, int(i) % EMBLEM_COLUMNS);
        }
        return box;
    });
}

void HonorsScreen::_title_choices(const Profile& profile)
{
    // The first element only holds the place of "ohne Titel"; below it is recognised by its index,
    // not by its empty text.
    std::vector<QString> choices{QString()};
    for (const Achievement& a : profile.achievements)
        if (a.earned)
            choices.push_back(a.title);
    // Kept optional, unlike the emblem, because an earned title may itself be empty and must not
    // be confused with wearing none.
    const std::optional<QString> worn = profile.title;
    Json data = Json::array({as_json(worn)});
    for (const QString& c : choices)
        data.push_back(s(c));
    kept(QStringLiteral("titles"), data, [this, choices, worn] {
        QWidget* row = Ui::flow_row(12, 12);
        row->setObjectName(QStringLiteral("title_row"));
        for (size_t i = 0; i < choices.size(); ++i) {
            // The first is "ohne Titel"; after it each earned title, also an empty one.
            const bool none = i == 0;
            // With nothing worn, only the first is selected. With an empty title worn, the choice
            // with the empty text is selected and the first is not.
            const bool selected = none ? !worn : worn && *worn == choices[i];
            Ui::Button* b = Ui::button(none ? QStringLiteral("ohne Titel") : choices[i],
                                       selected ? QStringLiteral("primary") : QStringLiteral("ghost"), 60);
            b->setObjectName(QStringLiteral("title_choice"));
            // An invalid QVariant for none, an empty string for an empty title: the same
            // distinction as in the value that is sent.
            b->setProperty("title", none ? QVariant() : QVariant(choices[i]));
            b->setProperty("selected", selected);
            b->set_font_size(22);
            const Json value = none ? Json(nullptr) : Json(s(choices[i]));
            connect(b, &QAbstractButton::clicked, this, [this, value] { save(QStringLiteral("title"), value); });
            row->layout()->addWidget(b);
        }
        return row;
    });
}

// ---- hall of fame ---------------------------------------------------------------------

void HonorsScreen::_hall_of_fame(const Hall& hall)
{
    const QPointer<QWidget> outer = target;

    add(Cards::section(QStringLiteral("Rekorde")));
    target = grid(520.0);
    for (const Record& r : hall.records) {
        // Joining only the parts that are present avoids a stray dot when the detail or the
        // universe is missing.
        QStringList under;
        for (const QString& part : {r.detail, r.universe})
            if (!part.isEmpty())
                under << part;
        const QString detail = under.join(QStringLiteral(" · "));
        const QString value = r.value ? Ui::format_num(*r.value) : QString();
        // Whether there is a value goes in by itself, because the maker chooses between two
        // layouts by it.
        const Json data = Json::array({s(r.label), r.value.has_value(), s(r.name), s(value), s(detail)});
        kept(QStringLiteral("record"), data, [r, value, detail] {
            Ui::Panel* panel = Ui::panel(Ui::GLASS, 18, 16);
            panel->setObjectName(QStringLiteral("record"));
            auto* list = Ui::vbox(6);
            panel->setLayout(list);
            list->addWidget(named(Ui::label(r.label, 19, Ui::MUTED, Qt::AlignLeft, true), "record_label"));
            // An open record has no holder, value or detail to show, so the panel ends after the
            // invitation.
            if (!r.value) {
                list->addWidget(named(Ui::label(QStringLiteral("noch offen – sei der Erste!"), 21, Ui::MUTED, Qt::AlignLeft,
                                                true),
                                      "record_open"));
                return panel;
            }
            auto* line = Ui::hbox(12);
            Ui::Label* holder = Ui::label(r.name, 22, Ui::TEXT, Qt::AlignLeft, true);
            Ui::bold(holder);
            line->addWidget(named(holder, "record_holder"), 1, Qt::AlignVCenter);
            line->addWidget(named(Ui::title(value, 28, Ui::WARN), "record_value"), 0, Qt::AlignVCenter);
            list->addLayout(line);
            if (!detail.isEmpty())
                list->addWidget(named(Ui::label(detail, 18, Ui::MUTED, Qt::AlignLeft, true), "record_detail"));
            return panel;
        });
    }
    // The following sections belong below the grid, not inside it.
    target = outer;

    add(Cards::section(QStringLiteral("Größte Sammler")));
    if (hall.collectors.empty()) {
        const QString none = QStringLiteral("Noch hat niemand eine Errungenschaft.");
        kept(QStringLiteral("no_collectors"), Json(s(none)),
             [none] { return named(Ui::label(none, 20, Ui::MUTED, Qt::AlignLeft, true), "no_collectors"); });
    } else {
        QWidget* panel = list_panel(Ui::GLASS, 10);
        panel->setObjectName(QStringLiteral("collectors"));
        // The rows go into this one panel until the loop is done; `target` is set back right after
        // it.
        target = panel;
        const int64_t total = hall.total;
        for (size_t i = 0; i < hall.collectors.size(); ++i) {
            const Collector c = hall.collectors[i];
            // The place is the position in the server's list, counted from 1; the answer's order
            // is taken as the ranking.
            const int place = int(i) + 1;
            const QString name = c.title.isEmpty() ? c.name : c.name + QStringLiteral("  · ") + c.title;
            const QString count = QStringLiteral("%1 / %2").arg(c.count).arg(total);
            // The place is part of the data, so a collector who moves up gets a row with the new
            // number.
            const Json data = Json::array({place, s(c.emblem), s(name), s(count)});
            kept(QStringLiteral("collector"), data, [c, place, name, count] {
                auto* line = new QWidget;
                line->setObjectName(QStringLiteral("collector"));
                auto* row = Ui::hbox(12);
                row->setContentsMargins(0, 0, 0, 0);
                line->setLayout(row);
                Ui::Label* number = Ui::title(QString::number(place), 24, place <= 3 ? Ui::WARN : Ui::MUTED);
                // A common minimum width keeps what follows the number in line for one and two
                // digits.
                number->setMinimumWidth(Ui::px(40));
                row->addWidget(named(number, "collector_place"), 0, Qt::AlignVCenter);
                // Without an emblem its place stays free, so the names stand in one column.
                if (!c.emblem.isEmpty()) {
                    Ui::IconView* icon = Ui::icon_rect(c.emblem, 44);
                    icon->setObjectName(QStringLiteral("collector_emblem"));
                    row->addWidget(icon, 0, Qt::AlignVCenter);
                } else {
                    QWidget* gap = Ui::spacer();
                    gap->setFixedWidth(Ui::px(44));
                    row->addWidget(gap);
                }
                row->addWidget(named(Ui::label(name, 21, Ui::TEXT, Qt::AlignLeft, true), "collector_name"), 1,
                               Qt::AlignVCenter);
                row->addWidget(named(Ui::label(count, 20, Ui::MUTED), "collector_count"), 0, Qt::AlignVCenter);
                return line;
            });
        }
        target = outer;
    }

    add(Cards::section(QStringLiteral("Vergangene Saisons")));
    if (hall.seasons.empty()) {
        const QString none = QStringLiteral("Die erste Saison läuft noch. Hier stehen bald die Sieger.");
        kept(QStringLiteral("no_seasons"), Json(s(none)),
             [none] { return named(Ui::label(none, 20, Ui::MUTED, Qt::AlignLeft, true), "no_seasons"); });
        return;
    }
    for (const Season& season : hall.seasons) {
        const QString day = day_month(season.ended_at);
        // Both texts go in with one arg() call, so a season name containing "%2" is not replaced
        // by the date.
        const QString head = day.isEmpty() ? season.name : QStringLiteral("%1 · %2").arg(season.name, day);
        Json data = Json::array({s(head)});
        // Texts and colours are worked out before the panel, since the data needs them as well as
        // the maker.
        std::vector<std::pair<QString, QColor>> lines;
        for (const Place& p : season.podium) {
            const QString tag = p.alliance.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(p.alliance);
            // Filled in a single pass, as player and alliance names may contain "%" and a digit.
            // Rank 1, the name "Nova" and the alliance "ABC" give "1. Nova [ABC] – " followed by
            // the points; without an alliance the brackets are gone.
            const QString text =
                QStringLiteral("%1. %2%3 – %4")
                    .arg(QString::number(p.rank), p.name, tag,
                         Ui::count_text_num(p.points, QStringLiteral("Punkt"), QStringLiteral("Punkte")));
            lines.emplace_back(text, place_colour(p.rank));
            // The colour goes in beside the text because the maker uses both.
            data.push_back(Json::array({s(text), s(lines.back().second.name())}));
        }
        // The maker owns copies of the heading and the lines, which are local to this turn of the
        // loop. A season with an empty podium still gets its panel, with the heading alone.
        kept(QStringLiteral("season"), data, [head, lines] {
            Ui::Panel* panel = Ui::panel(WARM_FILL, 18, 16);
            panel->setObjectName(QStringLiteral("season"));
            auto* list = Ui::vbox(6);
            panel->setLayout(list);
            Ui::Label* title = Ui::label(head, 22, Ui::TEXT, Qt::AlignLeft, true);
            Ui::bold(title);
            list->addWidget(named(title, "season_head"));
            for (const auto& [text, colour] : lines)
                list->addWidget(named(Ui::label(text, 20, colour, Qt::AlignLeft, true), "podium_line"));
            return panel;
        });
    }
}
