/*
 * Shows the player's own alliance with its members and projects, or, without one, the alliances to
 * join and a form for founding one. A load fetches one record, _take drops outdated or failed
 * replies, and take_record stores the rest in _record and rebuilds, so the layout is drawn from
 * _record and the texts typed into the form. Panels go through kept with data that describes them;
 * values expected to change often stay out of that data and are written into the panel afterwards.
 * A join, leave, removal or successful founding ends in another load, so the lists follow the
 * server's answer instead of being edited locally.
 */
#include "screens/community/alliance.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/community/alliance_donate.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// Marks the viewer's own row among the members; the other rows use Ui::GLASS.
const QColor OWN_ROW_FILL = Ui::rgba(0.10, 0.16, 0.32, 0.85);
const QColor FORM_FILL = Ui::rgba(0.09, 0.08, 0.24, 0.85);

// A whole percentage of a fraction; nonsense from the server reads 0.
int64_t percent(double fraction)
{
    // Halves round away from zero, so 0.125 gives 12.5 and reads 13.
    const double p = fraction * 100.0;
    if (!std::isfinite(p))
        return 0;
    // The clamp comes before the rounding because llround has no defined result for a value
    // outside the int64 range; 1e15 lies well inside it.
    return std::llround(std::clamp(p, -1e15, 1e15));
}

// A level as the badge shows it, whatever the server sent.
int64_t level_of(const Json& j, const char* key)
{
    // The bound also keeps the arithmetic in effect_line small: the level is multiplied by
    // perLevel there, once as it is and once raised by one.
    return std::clamp<int64_t>(json::integer(j, key), -1'000'000, 1'000'000);
}

// Collects pointers to the entries that are objects, in list order, so callers can index and count
// them without checking types again. The pointers lead into the list itself and are good only
// while that list lives unchanged; whatever a click handler needs later has to be copied out.
std::vector<const Json*> objects_in(const Json& list)
{
    std::vector<const Json*> out;
    for (const Json& e : list)
        if (e.is_object())
            out.push_back(&e);
    return out;
}

// Sets a child label's text where it differs: the values a kept panel
// takes in place.
void set_text(QWidget* panel, const QString& name, const QString& text)
{
    // A null panel or a label that is not found is passed over silently, so callers need not check
    // what kept returned. The search goes through nested children, and the name must match the one
    // the label was given when the panel was made.
    auto* label = panel ? panel->findChild<QLabel*>(name) : nullptr;
    if (label && label->text() != text)
        label->setText(text);
}

// Adds a muted line for the entries beyond a display limit: with 130 entries and 100 shown it
// reads "+30 weitere". The text is also the data given to kept, so a different remainder counts as
// a different line.
void more_line(ScreenBase& screen, const QString& kind, size_t all, size_t shown)
{
    // Besides leaving the line out when nothing is hidden, this keeps the unsigned subtraction
    // below from wrapping round.
    if (all <= shown)
        return;
    const QString more = QStringLiteral("+%1 weitere").arg(qsizetype(all - shown));
    screen.kept(kind, Json(more.toStdString()), [more] { return Ui::label(more, 20, Ui::MUTED); });
}

} // namespace

QString AllianceScreen::alliance_path() { return QStringLiteral("/api/alliance"); }
QString AllianceScreen::kick_path() { return QStringLiteral("/api/alliance/kick"); }
QString AllianceScreen::leave_path() { return QStringLiteral("/api/alliance/leave"); }
QString AllianceScreen::found_path() { return QStringLiteral("/api/alliances"); }
// The id goes into the path as it is; _list offers the join button only for ids above 0.
QString AllianceScreen::join_path(int64_t alliance_id)
{
    return QStringLiteral("/api/alliances/%1/join").arg(alliance_id);
}
// A type of plain letters such as navNet passes unchanged, while "a/b" becomes "a%2Fb" and stays a
// single path segment.
QString AllianceScreen::contribute_path(const QString& project_type)
{
    // The type is the server's text: encoded, it names one project and nothing else.
    return QStringLiteral("/api/alliance/projects/%1/contribute")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(project_type)));
}

// Names the bonus a project gives, for use in effect_line. The match is case-sensitive, and an
// unknown type gives an empty text, which leaves effect_line with its percentages alone.
QString AllianceScreen::effect_word(const QString& project_type)
{
    if (project_type == QLatin1String("beacon"))
        return QStringLiteral("Minenproduktion");
    if (project_type == QLatin1String("drydock"))
        return QStringLiteral("kürzere Werft-Bauzeit");
    if (project_type == QLatin1String("navNet"))
        return QStringLiteral("Flottentempo");
    return {};
}

// Unlike effect_word, an unknown type still gets something to show: the general alliance icon.
QString AllianceScreen::project_icon(const QString& project_type)
{
    if (project_type == QLatin1String("beacon"))
        return QStringLiteral("nav_star");
    if (project_type == QLatin1String("drydock"))
        return QStringLiteral("nav_shipyard");
    if (project_type == QLatin1String("navNet"))
        return QStringLiteral("nav_galaxy");
    return QStringLiteral("nav_alliance");
}

// Compares the bonus at the current level with the one a level higher, both growing linearly with
// perLevel. A beacon with perLevel 0.05 at level 3 reads "Jetzt: Minenproduktion 15 % · nächste
// Stufe: 20 %". The line does not look at maxLevel, so a finished project still names a next step.
QString AllianceScreen::effect_line(const Json& project)
{
    const double per_level = json::num(project, "perLevel");
    const double level = double(level_of(project, "level"));
    return QStringLiteral("Jetzt: %1 %2 % · nächste Stufe: %3 %")
        .arg(effect_word(json::str(project, "type")))
        .arg(percent(per_level * level))
        .arg(percent(per_level * (level + 1.0)));
}

AllianceScreen::AllianceScreen(QWidget* parent) : ScreenBase(parent)
{
    // Until the first reply arrives _record is empty, and build shows just the plain "Allianz"
    // header.
    setObjectName(QStringLiteral("alliance"));
    listen_state = false;
    load();
}

// ---- loading ---------------------------------------------------------------------------

void AllianceScreen::load()
{
    // Numbers the request so that only the newest reply counts: if loads 4 and 5 are both under
    // way, reply 4 finds _seq at 5 and is dropped, even when it comes in last.
    const int seq = ++_seq;
    Api::instance().api_get(alliance_path(), this, [this, seq](ApiResult& result) { _take(seq, result); });
}

void AllianceScreen::_take(int seq, ApiResult& result)
{
    // A newer load is on its way, or the shell has put another screen up
    // (it hides the one it replaces before disposing of it).
    if (seq != _seq || isHidden())
        return;
    // A failed load keeps what is shown, without a word.
    if (!result.ok || !result.data.is_object())
        return;
    // The reply is handed over by non-const reference, so its data can be moved out instead of
    // copied; result.data must not be read after this.
    take_record(std::move(result.data));
}

// Replaces the whole record before rebuilding. Pointers and references into the previous record
// end here, which is why the panels' handlers hold copies or look things up again on a click.
void AllianceScreen::take_record(Json record)
{
    _record = std::move(record);
    rebuild();
}

// ---- build ------------------------------------------------------------------------

void AllianceScreen::build()
{
    if (!_record) {
        header(QStringLiteral("Allianz"));
        return;
    }
    // Membership is decided by the record alone: an "alliance" that is missing, null or not an
    // object leads to the list and the founding form.
    if (json::has(*_record, "alliance") && _record->at("alliance").is_object()) {
        _own(*_record);
        _projects(*_record);
    } else {
        _list(*_record);
        _form();
    }
}

// ---- the own alliance ------------------------------------------------------------------

void AllianceScreen::_own(const Json& record)
{
    const Json& alliance = json::obj(record, "alliance");
    // Both texts go into one arg call, which fills the places in a single pass. With two chained
    // calls, a tag containing "%2" would have the name inserted into it.
    header(QStringLiteral("[%1] %2").arg(json::str(alliance, "tag"), json::str(alliance, "name")),
           json::str(alliance, "description"));
    // The empty Json stands for content that does not depend on the record, so there is nothing
    // here that would call for a new label. The mail and leave buttons work the same way.
    kept(QStringLiteral("peace"), Json(), [] {
        return Ui::label(QStringLiteral("Allianzmitglieder können sich nicht gegenseitig angreifen."), 20, Ui::MUTED,
                         Qt::AlignLeft, true);
    });
    kept(QStringLiteral("mail"), Json(), [] {
        Ui::Button* mail = Ui::button(QStringLiteral("Rundmail an alle"), QStringLiteral("secondary"));
        mail->setObjectName(QStringLiteral("alliance_mail"));
        // The message list; the compose sheet's switch writes to every member.
        connect(mail, &QAbstractButton::clicked, &Game::instance(),
                [] { Game::instance().goto_(QStringLiteral("messages"), Json{{"compose_to", ""}}); });
        return mail;
    });
    _members(record, alliance);
    kept(QStringLiteral("leave"), Json(), [this] {
        Ui::Button* leave_button = Ui::button(QStringLiteral("Allianz verlassen"), QStringLiteral("danger"));
        leave_button->setObjectName(QStringLiteral("alliance_leave"));
        connect(leave_button, &QAbstractButton::clicked, this, &AllianceScreen::leave);
        return leave_button;
    });
}

void AllianceScreen::_members(const Json& record, const Json& alliance)
{
    const std::vector<const Json*> members = objects_in(json::arr(record, "members"));
    // The heading counts the member objects received, including those beyond MAX_MEMBERS that
    // more_line sums up below.
    add(Cards::section(QStringLiteral("Mitglieder (%1)").arg(qsizetype(members.size()))));
    const bool founder_views = json::boolean(alliance, "isFounder");
    const int64_t founder_id = json::integer(alliance, "founderId");

    // The grid becomes the target for the rows that follow, and the previous target is put back
    // after the loop. Without that, the "more" line and the leave button would end up inside the
    // grid. _projects and _list follow the same pattern.
    const QPointer<QWidget> outer = target;
    target = grid(480.0);
    const size_t shown = std::min(members.size(), MAX_MEMBERS);
    for (size_t i = 0; i < shown; ++i) {
        const Json& m = *members[i];
        const int64_t id = json::integer(m, "id");
        // The founder's own row is the viewer's too, whatever `me` says.
        const bool me = json::boolean(m, "me") || (founder_views && id == founder_id);
        const bool founder = id == founder_id;
        const QString name = json::str(m, "name");
        const QString shown_name = name + (founder ? QStringLiteral("  (Gründer)") : QString());
        const QString points = Ui::format_num(json::num(m, "points")) + QStringLiteral(" P");
        // Only the founder gets remove buttons, and not on their own row.
        const bool removable = founder_views && !me;
        // Points change with every load; the row takes them in place.
        const Json data = Json::array({id, shown_name.toStdString(), me, removable});
        // The maker captures copies because the remove button can be clicked long after this
        // record has been replaced.
        QWidget* row_panel = kept(QStringLiteral("member"), data, [=, this] {
            Ui::Panel* panel = Ui::panel(me ? OWN_ROW_FILL : Ui::GLASS, 18, 14);
            panel->setObjectName(QStringLiteral("member_row"));
            auto* row = Ui::hbox(12);
            panel->setLayout(row);
            auto* texts = Ui::vbox(2);
            Ui::Label* who = Ui::label(shown_name, 22, Ui::TEXT, Qt::AlignLeft, true);
            who->setObjectName(QStringLiteral("member_name"));
            Ui::bold(who, me ? 700 : 500);
            texts->addWidget(who);
            // Starts empty: set_text fills it after kept returns, so a new row and a kept one get
            // their points by the same step.
            Ui::Label* score = Ui::label(QString(), 19, Ui::MUTED);
            score->setObjectName(QStringLiteral("member_points"));
            texts->addWidget(score);
            row->addLayout(texts, 1);
            if (removable) {
                Ui::Button* remove = Ui::button(QStringLiteral("Entfernen"), QStringLiteral("ghost"), 60);
                remove->setObjectName(QStringLiteral("member_remove"));
                // Passes the bare name, without the "(Gründer)" suffix, since it goes into the
                // confirmation question.
                connect(remove, &QAbstractButton::clicked, this, [this, id, name] { remove_member(id, name); });
                row->addWidget(remove, 0, Qt::AlignVCenter);
            }
            return panel;
        });
        set_text(row_panel, QStringLiteral("member_points"), points);
    }
    target = outer;
    more_line(*this, QStringLiteral("more_members"), members.size(), shown);
}

// ---- projects --------------------------------------------------------------------------

void AllianceScreen::_projects(const Json& record)
{
    add(Cards::section(QStringLiteral("Allianz-Projekte"),
                       QStringLiteral("Gemeinsam finanziert, der Bonus gilt für alle Mitglieder.")));
    const std::vector<const Json*> projects = objects_in(json::arr(record, "projects"));
    const QPointer<QWidget> outer = target;
    target = grid(520.0);
    const size_t shown = std::min(projects.size(), MAX_PROJECTS);
    for (size_t i = 0; i < shown; ++i)
        _project(*projects[i]);
    target = outer;
    more_line(*this, QStringLiteral("more_projects"), projects.size(), shown);
    _donors(record);
}

void AllianceScreen::_project(const Json& project)
{
    const QString type = json::str(project, "type");
    // A missing cost and a null cost mean different things here. Missing reads as an empty object,
    // so the project is not full and shows a donate button without bars; null makes it full, with
    // the closing line and no button.
    const Json& cost_value = project.contains("cost") ? project.at("cost") : json::empty_object();
    // Null (or anything but a resource set): nothing more to fund.
    const bool full = !cost_value.is_object();
    const Json& cost = full ? json::empty_object() : cost_value;
    const Json& funded = json::obj(project, "funded");
    // What is funded changes with every donation; the panel takes it in place.
    const Json data = Json::array({type.toStdString(), level_of(project, "level"), level_of(project, "maxLevel"),
                                   json::num(project, "perLevel"), full, cost, Ui::content_width});
    // project and cost are copied into the maker, so the panel is built from the same values that
    // went into data. The bars and amounts inside start empty and are filled below.
    QWidget* made = kept(QStringLiteral("project"), data, [this, project, type, full, cost] {
        Ui::Panel* panel = Ui::panel();
        panel->setObjectName(QStringLiteral("project"));
        panel->setProperty("project_type", type);
        auto* list = Ui::vbox(10);
        panel->setLayout(list);

        auto* head = Ui::hbox(14);
        head->addWidget(Ui::icon_rect(project_icon(type), 64), 0, Qt::AlignTop);
        auto* texts = Ui::vbox(4);
        auto* title_row = Ui::hbox(10);
        Ui::Label* title = Ui::label(tr_key(QStringLiteral("AP_") + type), 24, Ui::TEXT, Qt::AlignLeft, true);
        title->setObjectName(QStringLiteral("project_title"));
        Ui::bold(title);
        title_row->addWidget(title, 1);
        Ui::Badge* level = Ui::badge(QStringLiteral("Stufe %1/%2")
                                         .arg(level_of(project, "level"))
                                         .arg(level_of(project, "maxLevel")));
        level->setObjectName(QStringLiteral("project_level"));
        title_row->addWidget(level, 0, Qt::AlignVCenter);
        texts->addLayout(title_row);
        texts->addWidget(Ui::label(tr_key(QStringLiteral("APD_") + type), 19, Ui::MUTED, Qt::AlignLeft, true));
        Ui::Label* effect = Ui::label(effect_line(project), 20, Ui::GOOD, Qt::AlignLeft, true);
        effect->setObjectName(QStringLiteral("project_effect"));
        texts->addWidget(effect);
        head->addLayout(texts, 1);
        list->addLayout(head);

        if (full) {
            Ui::Label* done = Ui::label(QStringLiteral("Voll ausgebaut!"), 22, Ui::GOOD);
            done->setObjectName(QStringLiteral("project_full"));
            Ui::bold(done);
            list->addWidget(done);
            // A grid row as tall as its neighbours keeps the text at the top.
            list->addStretch(1);
            return panel;
        }
        for (std::string_view r : Game::RESOURCES) {
            // Written as a negated comparison so that a NaN is skipped along with zero and
            // negative costs. The fill loop below uses the same test, so it looks only for bars
            // that were made here.
            if (!(json::num(cost, r) > 0.0))
                continue;
            const QString res = QString::fromLatin1(r.data(), qsizetype(r.size()));
            auto* line = Ui::hbox(12);
            Ui::IconView* icon = Ui::icon_rect(QStringLiteral("res_") + res, 36);
            icon->set_tint(Ui::res_color(res));
            line->addWidget(icon, 0, Qt::AlignVCenter);
            Ui::ProgressBar* bar = Ui::progress(0.0, Ui::res_color(res), 14);
            bar->setObjectName(QStringLiteral("fund_bar_") + res);
            line->addWidget(bar, 1, Qt::AlignVCenter);
            Ui::Label* amounts = Ui::label(QString(), 19, Ui::TEXT);
            amounts->setObjectName(QStringLiteral("fund_text_") + res);
            amounts->setMinimumWidth(Ui::px(170));
            amounts->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(amounts, 0, Qt::AlignVCenter);
            list->addLayout(line);
        }
        // Buttons of a grid row on one line, however many resources each lists.
        list->addStretch(1);
        Ui::Button* donate = Ui::button(QStringLiteral("Spenden"), QStringLiteral("primary"), 64);
        donate->setObjectName(QStringLiteral("project_donate"));
        // The project as the last load has it, not as it was when the panel was made.
        connect(donate, &QAbstractButton::clicked, this, [this, type] {
            // The handler holds just the type and finds the project again in the current record,
            // so the donation opens with the latest cost and funding. If that type is no longer
            // listed, the click does nothing.
            if (_record)
                for (const Json* p : objects_in(json::arr(*_record, "projects")))
                    if (json::str(*p, "type") == type) {
                        open_donation(*p);
                        return;
                    }
        });
        list->addWidget(donate);
        return panel;
    });
    // A full project has no bars or amounts to fill.
    if (!made || full)
        return;
    for (std::string_view r : Game::RESOURCES) {
        const double need = json::num(cost, r);
        if (!(need > 0.0))
            continue;
        const double have = json::num(funded, r);
        const QString res = QString::fromLatin1(r.data(), qsizetype(r.size()));
        // need is above 0 here, so the division is defined. 50000 of 200000 sets the bar to 0.25;
        // 250000 of 200000 is held at 1.0, while the text still shows the real amount.
        if (auto* bar = made->findChild<Ui::ProgressBar*>(QStringLiteral("fund_bar_") + res))
            bar->set_value(std::clamp(have / need, 0.0, 1.0));
        set_text(made, QStringLiteral("fund_text_") + res,
                 QStringLiteral("%1 / %2").arg(Ui::format_num(have, true), Ui::format_num(need, true)));
    }
}

void AllianceScreen::_donors(const Json& record)
{
    // Takes the first MAX_DONORS entries in the order the server sent them, without sorting, and
    // adds no line when there are none.
    QStringList names;
    for (const Json* d : objects_in(json::arr(record, "donors"))) {
        if (size_t(names.size()) >= MAX_DONORS)
            break;
        names << QStringLiteral("%1 (%2)").arg(json::str(*d, "name"), Ui::format_num(json::num(*d, "amount"), true));
    }
    if (names.isEmpty())
        return;
    const QString text = QStringLiteral("Größte Spender: ") + names.join(QStringLiteral(", "));
    kept(QStringLiteral("donors"), Json(text.toStdString()), [text] {
        Ui::Label* line = Ui::label(text, 20, Ui::MUTED, Qt::AlignLeft, true);
        line->setObjectName(QStringLiteral("alliance_donors"));
        return line;
    });
}

// ---- without an alliance ---------------------------------------------------------------

void AllianceScreen::_list(const Json& record)
{
    header(QStringLiteral("Allianzen"),
           QStringLiteral("Gemeinsam stark: Tritt einer Allianz bei oder gründe deine eigene."));
    const std::vector<const Json*> alliances = objects_in(json::arr(record, "alliances"));
    if (alliances.empty()) {
        kept(QStringLiteral("none"), Json(), [] {
            Ui::Label* none = Ui::label(QStringLiteral("Noch gibt es keine Allianz."), 21, Ui::MUTED);
            none->setObjectName(QStringLiteral("alliances_empty"));
            return none;
        });
    }
    const QPointer<QWidget> outer = target;
    // An empty list gets no grid; the loop and more_line then have nothing to do, and the hint
    // above stands alone.
    if (!alliances.empty())
        target = grid(520.0);
    const size_t shown = std::min(alliances.size(), MAX_ALLIANCES);
    for (size_t i = 0; i < shown; ++i) {
        const Json& a = *alliances[i];
        const int64_t id = json::integer(a, "id");
        const QString tag = json::str(a, "tag");
        const QString title = QStringLiteral("[%1] %2").arg(tag, json::str(a, "name"));
        const QString counts =
            QStringLiteral("%1 · %2")
                .arg(Ui::count_text(json::integer(a, "members"), QStringLiteral("Mitglied"), QStringLiteral("Mitglieder")),
                     Ui::count_text_num(json::num(a, "points"), QStringLiteral("Punkt"), QStringLiteral("Punkte")));
        const QString description = json::str(a, "description");
        // Member count and points are part of the data here, so a change in either makes a new
        // entry. Member rows instead keep their panel and take new points in place.
        const Json data = Json::array({id, title.toStdString(), counts.toStdString(), description.toStdString()});
        kept(QStringLiteral("alliance_entry"), data, [=, this] {
            Ui::Panel* panel = Ui::panel();
            panel->setObjectName(QStringLiteral("alliance_entry"));
            auto* row = Ui::hbox(14);
            panel->setLayout(row);
            row->addWidget(Ui::icon_rect(QStringLiteral("nav_alliance"), 56), 0, Qt::AlignTop);
            auto* texts = Ui::vbox(4);
            Ui::Label* name = Ui::label(title, 22, Ui::TEXT, Qt::AlignLeft, true);
            name->setObjectName(QStringLiteral("alliance_title"));
            Ui::bold(name);
            texts->addWidget(name);
            texts->addWidget(Ui::label(counts, 19, Ui::MUTED, Qt::AlignLeft, true));
            if (!description.isEmpty())
                texts->addWidget(Ui::label(description, 19, Ui::MUTED, Qt::AlignLeft, true));
            row->addLayout(texts, 1);
            // Without an id there is nothing to join.
            if (id > 0) {
                Ui::Button* join_button = Ui::button(QStringLiteral("Beitreten"), QStringLiteral("primary"), 60);
                join_button->setObjectName(QStringLiteral("alliance_join"));
                connect(join_button, &QAbstractButton::clicked, this, [this, id, tag] { join(id, tag); });
                row->addWidget(join_button, 0, Qt::AlignVCenter);
            }
            return panel;
        });
    }
    target = outer;
    more_line(*this, QStringLiteral("more_alliances"), alliances.size(), shown);
}

void AllianceScreen::_form()
{
    add(Cards::section(QStringLiteral("Allianz gründen")));
    // _form_round changes only after a successful founding, so an ordinary reload keeps the form
    // being typed into. A new content width also makes a new form, which is why the typed texts
    // live in the screen and not just in the fields.
    const Json data = Json::array({_form_round, Ui::content_width});
    // A new form starts from what the player had typed into the last one.
    kept(QStringLiteral("found_form"), data, [this] {
        Ui::Panel* panel = Ui::panel(FORM_FILL);
        panel->setObjectName(QStringLiteral("found_form"));
        auto* list = Ui::vbox(14);
        panel->setLayout(list);
        // Ties an input field to the member that stores its text, so the loop below can set up the
        // three fields alike.
        struct Field {
            const char* name;
            QString spoken;
            QString placeholder;
            int max;
            QString* text;
        };
        const Field fields[] = {
            {"found_tag", QStringLiteral("Kürzel der Allianz"), QStringLiteral("Kürzel (2–5 Zeichen)"), MAX_TAG, &_tag},
            {"found_name", QStringLiteral("Name der Allianz"), QStringLiteral("Name"), MAX_NAME, &_name},
            {"found_description", QStringLiteral("Beschreibung der Allianz"), QStringLiteral("Beschreibung (optional)"),
             MAX_DESCRIPTION, &_description},
        };
        for (const Field& f : fields) {
            Ui::TextField* field = Ui::text_field(f.placeholder, Ui::FieldKind::Text, f.max);
            field->setObjectName(QLatin1String(f.name));
            Ui::set_name(field, f.spoken);
            // Set before the signal is connected, so restoring the text does not write it straight
            // back.
            field->setText(*f.text);
            QString* into = f.text;
            // The pointer leads to a member of this screen. With the screen as the connection's
            // context, the handler goes away together with it.
            connect(field, &QLineEdit::textChanged, this, [into](const QString& text) { *into = text; });
            list->addWidget(field);
        }
        Ui::Button* found_button = Ui::button(QStringLiteral("Gründen"), QStringLiteral("primary"));
        found_button->setObjectName(QStringLiteral("found_button"));
        connect(found_button, &QAbstractButton::clicked, this, &AllianceScreen::found);
        list->addWidget(found_button);
        _found_button = found_button;
        return panel;
    });
    // Done outside the maker so that it holds for a kept form and a new one alike: a form remade
    // while a founding request is under way must come up with its button disabled.
    if (_found_button)
        _found_button->setEnabled(!_founding);
}

// ---- actions ---------------------------------------------------------------------------

void AllianceScreen::remove_member(int64_t member_id, const QString& name)
{
    Overlay::instance().confirm(
        QStringLiteral("%1 aus der Allianz entfernen?").arg(name), QStringLiteral("Entfernen"),
        QStringLiteral("danger"), this, [this, member_id](bool yes) {
            if (yes)
                _act(kick_path(), Json{{"playerId", member_id}}, QStringLiteral("Entfernt"), false);
        });
}

void AllianceScreen::leave()
{
    Overlay::instance().confirm(
        QStringLiteral("Willst du die Allianz wirklich verlassen?"), QStringLiteral("Verlassen"),
        QStringLiteral("danger"), this, [this](bool yes) {
            if (yes)
                _act(leave_path(), Json::object(), QStringLiteral("Allianz verlassen"), true);
        });
}

void AllianceScreen::join(int64_t alliance_id, const QString& tag)
{
    // Ignores further clicks, on any alliance, while a join is under way. _act clears the flag
    // when the reply comes, whether the join worked or not, so a refused player can try again.
    if (_joining)
        return;
    _joining = true;
    _act(join_path(alliance_id), Json::object(), QStringLiteral("Willkommen in [%1]!").arg(tag), true);
}

// Posts an action and reports the outcome as a toast, leaving out a message for status 401. The
// list is loaded again after a failure too, since it may be out of date. Leaving and joining also
// ask for a game refresh, because they change the player's own membership; removing another member
// does not.
void AllianceScreen::_act(const QString& path, const Json& body, const QString& success_text, bool refresh)
{
    const QPointer<AllianceScreen> screen(this);
    // The request is tied to the Game and not to this screen, so the toast and the refresh still
    // come when the player has moved on. The guarded pointer then keeps the reply from touching a
    // screen that is gone.
    Api::instance().api_post(path, body, &Game::instance(), [screen, success_text, refresh](const ApiResult& result) {
        Game& game = Game::instance();
        if (result.ok)
            game.toast(success_text, QStringLiteral("good"));
        else if (result.status != 401)
            game.toast(result.message, QStringLiteral("error"));
        if (refresh)
            game.refresh();
        if (screen) {
            screen->_joining = false;
            screen->load();
        }
    });
}

void AllianceScreen::open_donation(const Json& project)
{
    const QPointer<AllianceScreen> screen(this);
    // The callback may run after this screen has been destroyed, so it checks the guarded pointer
    // before loading the new funding.
    AllianceDonate::open(project, this, [screen] {
        if (screen)
            screen->load();
    });
}

void AllianceScreen::found()
{
    if (_founding)
        return;
    // Only the copies being sent are trimmed; the members keep exactly what was typed, and after a
    // refusal the form still matches them.
    const Json body{{"tag", _tag.trimmed().toStdString()},
                    {"name", _name.trimmed().toStdString()},
                    {"description", _description.trimmed().toStdString()}};
    // Set before the request goes out, so a second click in the meantime is stopped by the check
    // above as well as by the disabled button.
    _set_founding(true);
    const QPointer<AllianceScreen> screen(this);
    Api::instance().api_post(found_path(), body, &Game::instance(), [screen](const ApiResult& result) {
        Game& game = Game::instance();
        if (!result.ok) {
            if (result.status != 401)
                game.toast(result.message, QStringLiteral("error"));
            // The form stays as it is, with what was typed.
            if (screen)
                screen->_set_founding(false);
            return;
        }
        game.toast(QStringLiteral("Allianz gegründet!"), QStringLiteral("good"));
        game.refresh();
        if (screen)
            screen->_founded();
    });
}

// Keeps the flag and the button in step. The flag is set even when no form exists, and _form
// applies it to the next button it makes.
void AllianceScreen::_set_founding(bool on)
{
    _founding = on;
    if (_found_button)
        _found_button->setEnabled(!on);
}

// The texts are cleared and the round is raised before loading, so that if the next build shows
// the form again, it is a new and empty one. Raising the round alone would bring the old texts
// back, since a new form starts from them.
void AllianceScreen::_founded()
{
    _tag.clear();
    _name.clear();
    _description.clear();
    ++_form_round;
    _set_founding(false);
    load();
}
