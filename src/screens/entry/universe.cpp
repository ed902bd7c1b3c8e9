/*
 * Loads the open universes and past seasons, lists them, and lets the player join a universe under
 * a chosen name. The constructor builds the frame and starts _load; its reply fills the list and
 * only then asks for the seasons, whose podiums are appended below. The loaded records, the error
 * text and the set of pending joins are kept in members, apart from the widgets. relayout can
 * therefore delete and rebuild every widget without another fetch, and replies look up the current
 * buttons by universe id instead of holding on to old ones.
 */
#include "screens/entry/universe.h"

#include "game/api.h"
#include "game/game.h"
#include "ui/accessible.h"
#include "ui/touch_scroll.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// View margins and row spacing, units.
constexpr double SIDE = 28.0;
constexpr double TOP = 70.0;
constexpr double BOTTOM = 30.0;
constexpr double ROW_GAP = 18.0;
// The list keeps a phone column's width in a wide window.
constexpr double MAX_LIST = 704.0;
constexpr double SECONDS_PER_DAY = 86400.0;

const QColor SILVER = Ui::hex(0xc0c8d8);
const QColor BRONZE = Ui::hex(0xd8925a);

QString speed_text(double speed)
{
    // German decimal comma, up to six significant digits and no thousands dots: 1.5 becomes "1,5",
    // 2.0 becomes "2" and 1234.5 becomes "1234,5".
    QLocale german(QLocale::German, QLocale::Germany);
    german.setNumberOptions(QLocale::OmitGroupSeparator);
    return german.toString(speed, 'g', 6);
}

} // namespace

// _build has to come first, because the reply to _load writes into the list and the error line.
Universe::Universe(QWidget* parent)
    : TopView(parent)
{
    setObjectName(QStringLiteral("universes"));
    _build();
    _load();
}

QString Universe::days_part(const Json& universe, double now)
{
    // An end that is missing or not a string is treated like an empty one and yields no text.
    const QString ends_at = universe.is_object() && universe.contains("endsAt") && universe["endsAt"].is_string()
                                ? json::str(universe, "endsAt")
                                : QString();
    const double end = ends_at.isEmpty() ? 0.0 : Api::parse_time(ends_at);
    // An unreadable time stamp counts as no end rather than as long over.
    if (!(end > 0))
        return {};
    // Only full days count: 250000 seconds left are 2.89 days and show as 2. An end already past
    // gives 0 rather than a negative number.
    const double days = std::max(0.0, std::trunc((end - now) / SECONDS_PER_DAY));
    return QStringLiteral(" · noch ") + Ui::count_text(static_cast<qint64>(days), QStringLiteral("Tag"), QStringLiteral("Tage"));
}

QString Universe::info_line(const Json& universe, double now)
{
    // A record without a speed counts as normal speed 1, and a negative player count is shown as
    // 0.
    const double speed = json::num(universe, "speed", 1.0);
    const int64_t players = std::max<int64_t>(0, json::integer(universe, "playerCount", 0));
    return QStringLiteral("Tempo ×%1 · %2 Spieler%3")
        .arg(speed_text(speed), QString::number(players), days_part(universe, now));
}

QColor Universe::medal_colour(int64_t rank)
{
    switch (rank) {
    case 1:
        return Ui::WARN;
    case 2:
        return SILVER;
    case 3:
        return BRONZE;
    default:
        return Ui::TEXT;
    }
}

void Universe::relayout()
{
    // Built anew at the new scale from what was loaded; nothing is fetched again.
    const QString name = _name->text();
    // The position is kept as a share of the range, because the range changes with the scale: 100
    // of 400 is 0.25 and becomes 150 of 600. A maximum of 0 means nothing to scroll and would
    // divide by zero.
    auto* scroll = findChild<QScrollArea*>();
    const double scrolled = scroll && scroll->verticalScrollBar()->maximum() > 0
                                ? double(scroll->verticalScrollBar()->value()) / scroll->verticalScrollBar()->maximum()
                                : 0.0;
    // As the widgets die, the QPointers in _join_buttons turn null, but their entries remain;
    // hence the clear below, before _fill_list enters the new buttons.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    _join_buttons.clear();
    _build();
    _name->setText(name);
    // While loading or after a failure there are no rows to restore; the error line comes back
    // through _build.
    if (_listing == Listing::Shown)
        _fill_list();
    // Settle the new layout now so the scroll range is known, then go back
    // to the same share of it.
    if (auto* again = findChild<QScrollArea*>(); again && scrolled > 0) {
        // The outer layout goes first, since it gives the scroll area the size that its content is
        // then laid out in. The event makes the area update its scroll range at once instead of on
        // the next turn of the event loop, when setValue would already have been clamped to the
        // old range.
        layout()->activate();
        again->widget()->layout()->activate();
        QEvent settle(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(again, &settle);
        QScrollBar* bar = again->verticalScrollBar();
        bar->setValue(int(std::lround(scrolled * bar->maximum())));
    }
}

void Universe::_build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* scroll = Ui::scroll_area(content);
    TouchScroll::attach(scroll);
    outer->addWidget(scroll);

    _column = Ui::vbox(ROW_GAP);
    content->setLayout(_column);
    _fit_column();

    auto* head = Ui::hbox(16);
    auto* title = Ui::title(QStringLiteral("Universum wählen"));
    title->setObjectName(QStringLiteral("title"));
    head->addWidget(title, 1);
    auto* logout = Ui::button(QStringLiteral("Abmelden"), QStringLiteral("ghost"), 56);
    logout->setObjectName(QStringLiteral("logout"));
    connect(logout, &QAbstractButton::clicked, this, &Universe::logout_requested);
    head->addWidget(logout, 0, Qt::AlignVCenter);
    _column->addLayout(head);

    // Read while building, so a later change of the flag shows only after the next rebuild.
    if (Game::instance().is_admin) {
        auto* admin = Ui::button(QStringLiteral("Admin-Bereich öffnen"), QStringLiteral("secondary"), 64);
        admin->setObjectName(QStringLiteral("admin"));
        connect(admin, &QAbstractButton::clicked, this, [] { Game::instance().open_admin(); });
        _column->addWidget(admin);
    }

    _column->addWidget(Ui::label(QStringLiteral("Wähle deinen Gouverneursnamen – er ist für alle Mitspieler sichtbar."),
                                 24, Ui::MUTED, Qt::AlignLeft, true));

    _name = Ui::text_field(QStringLiteral("Gouverneursname"), Ui::FieldKind::Text, MAX_NAME);
    _name->setObjectName(QStringLiteral("name"));
    Ui::set_name(_name, QStringLiteral("Gouverneursname"));
    _column->addWidget(_name);

    _error = Ui::label(QString(), 22, Ui::BAD, Qt::AlignLeft, true);
    _error->setObjectName(QStringLiteral("error"));
    _column->addWidget(_error);
    // Puts the last error back after a rebuild and hides the line if there was none.
    _set_error(_error_text);

    // The rows have a layout of their own, so _fill_list can empty it without touching the name
    // field and the head above.
    _list = Ui::vbox(ROW_GAP);
    _column->addLayout(_list);
    _column->addStretch(1);
}

void Universe::resizeEvent(QResizeEvent* e)
{
    TopView::resizeEvent(e);
    _fit_column();
}

void Universe::_fit_column()
{
    if (!_column)
        return;
    // Centres the list in a wide window. At one pixel per unit, a width of 1000 gives margins of
    // (1000 - 704) / 2 = 148; from 760 downwards the fixed 28 applies.
    const int side = std::max(Ui::px(SIDE), (width() - Ui::px(MAX_LIST)) / 2);
    _column->setContentsMargins(side, Ui::px(TOP), side, Ui::px(BOTTOM));
}

void Universe::_set_error(const QString& text)
{
    // Kept beside the label because the label is deleted in relayout.
    _error_text = text;
    _error->setText(text);
    // An empty line takes no room above the list.
    _error->setVisible(!text.isEmpty());
}

void Universe::_load()
{
    Api::instance().api_get(QStringLiteral("/api/universes"), this, [this](const ApiResult& r) {
        // Both lists are emptied before the outcome is known, so a failure leaves no old records
        // for a later rebuild to show.
        _universes = Json::array();
        _seasons = Json::array();
        if (!r.ok) {
            // Set before _fill_list, which then only clears the rows and does not claim that no
            // universe is open.
            _listing = Listing::Failed;
            _fill_list();
            _set_error(r.message);
            return;
        }
        _listing = Listing::Shown;
        // An entry that is no record names no universe to join.
        for (const Json& universe : json::arr(r.data, "universes"))
            if (universe.is_object())
                _universes.push_back(universe);
        // The universes appear without waiting for the seasons. _seasons is still empty here, so
        // _fill_list adds no podiums and _load_seasons can append them without doubling them.
        _fill_list();
        _load_seasons();
    });
}

void Universe::_load_seasons()
{
    Api::instance().api_get(QStringLiteral("/api/seasons"), this, [this](const ApiResult& r) {
        // A failure here shows nothing: the podiums are an extra.
        if (!r.ok)
            return;
        // Stored as well as shown, so that _fill_list can add the podiums again after a relayout.
        _seasons = json::arr(r.data, "seasons");
        // Appended below the universes: their buttons stay as they are.
        _add_seasons();
    });
}

void Universe::_fill_list()
{
    // takeAt hands the item over to the caller, and deleting an item does not delete its widget,
    // so both are deleted here.
    while (QLayoutItem* item = _list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Keeps the map in step with the list: it holds buttons of the present rows only.
    _join_buttons.clear();
    if (_listing != Listing::Shown)
        return;

    if (_universes.empty())
        _list->addWidget(Ui::label(QStringLiteral("Gerade ist kein Universum offen. Bald startet die nächste Saison – "
                                                  "oder der Admin lädt dich in ein Universum ein."),
                                   24, Ui::MUTED, Qt::AlignLeft, true));
    for (const Json& universe : _universes)
        _list->addWidget(_universe_panel(universe));
    _add_seasons();
}

void Universe::_add_seasons()
{
    // Without seasons there is no heading either, and the list ends with the universes.
    if (_seasons.empty())
        return;
    _list->addWidget(Ui::spacer(10));
    auto* heading = Ui::title(QStringLiteral("Siegerehrung"), 30, Ui::WARN);
    heading->setObjectName(QStringLiteral("podiums"));
    _list->addWidget(heading);
    for (const Json& season : _seasons)
        _list->addWidget(_season_panel(season));
}

QWidget* Universe::_universe_panel(const Json& universe)
{
    // Records without an id all get 0 and so share one entry in _joining and one key in
    // _join_buttons.
    const int64_t id = json::integer(universe, "id", 0);
    const bool already_joined = json::boolean(universe, "joined", false);

    Ui::Panel* panel = Ui::panel();
    panel->setObjectName(QStringLiteral("universe_%1").arg(id));
    auto* row = Ui::hbox(14);
    panel->setLayout(row);

    auto* icon = Ui::icon_rect(QStringLiteral("nav_galaxy"), 64);
    icon->set_tint(Ui::ACCENT);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* text = Ui::vbox(6);
    auto* name = Ui::bold(Ui::label(json::str(universe, "name"), 28, Ui::TEXT, Qt::AlignLeft, true));
    name->setObjectName(QStringLiteral("name"));
    text->addWidget(name);

    QWidget* badges = Ui::flow_row(8, 6);
    badges->setObjectName(QStringLiteral("badges"));
    if (json::boolean(universe, "isTest", false))
        badges->layout()->addWidget(Ui::badge(QStringLiteral("Test"), Ui::WARN));
    if (json::boolean(universe, "inviteOnly", false))
        badges->layout()->addWidget(Ui::badge(QStringLiteral("Auf Einladung"), Ui::ACCENT2));
    // An empty row would still cost the spacing of the text column. It has no parent yet at this
    // point, so it has to be deleted by hand.
    if (badges->layout()->count() > 0)
        text->addWidget(badges);
    else
        delete badges;

    // The days left are worked out when the panel is built and stay as they are until the next
    // rebuild.
    auto* info = Ui::label(info_line(universe, Api::instance().server_now()), 21, Ui::MUTED, Qt::AlignLeft, true);
    info->setObjectName(QStringLiteral("info"));
    text->addWidget(info);
    row->addLayout(text, 1);

    Ui::Button* go = Ui::button(already_joined ? QStringLiteral("Weiter") : QStringLiteral("Beitreten"),
                                QStringLiteral("primary"), 64);
    go->setObjectName(QStringLiteral("go"));
    go->setMinimumWidth(Ui::px(170));
    // A rebuild can happen while a join is out; the new button must then start disabled like the
    // one it replaces.
    go->setEnabled(!_joining.contains(id));
    // The multimap adds the button beside any other of the same id instead of replacing it.
    _join_buttons.insert(id, go);
    connect(go, &QAbstractButton::clicked, this, [this, id, already_joined, go] { _join(id, already_joined, go); });
    row->addWidget(go, 0, Qt::AlignVCenter);
    return panel;
}

QWidget* Universe::_season_panel(const Json& season)
{
    Ui::Panel* panel = Ui::panel();
    panel->setObjectName(QStringLiteral("season"));
    auto* lines = Ui::vbox(8);
    panel->setLayout(lines);

    auto* name = Ui::bold(Ui::label(json::str(season, "name"), 26, Ui::TEXT, Qt::AlignLeft, true));
    name->setObjectName(QStringLiteral("name"));
    lines->addWidget(name);

    const Json& top = json::arr(season, "top");
    // Shorter lists show what they have; longer ones are cut after three places.
    const size_t shown = std::min<size_t>(top.size(), PODIUM_PLACES);
    for (size_t i = 0; i < shown; ++i) {
        const Json& entry = top[i];
        // Without a rank of its own, an entry's place in the list is its rank.
        const int64_t rank = json::integer(entry, "rank", int64_t(i) + 1);
        // The multi-argument arg fills all places in one pass, so a player name that contains "%3"
        // stays plain text. Chained calls would replace it.
        const QString text = QStringLiteral("%1. %2 – %3")
                                 .arg(QString::number(rank), json::str(entry, "name"),
                                      Ui::count_text_num(json::num(entry, "points", 0.0), QStringLiteral("Punkt"),
                                                         QStringLiteral("Punkte")));
        // The colour follows the rank, not the position: two entries with rank 1 are both gold.
        auto* line = Ui::label(text, 24, medal_colour(rank), Qt::AlignLeft, true);
        line->setObjectName(QStringLiteral("place"));
        lines->addWidget(line);
    }
    return panel;
}

void Universe::_join(int64_t id, bool already_joined, Ui::Button* button)
{
    // A member needs no request and goes straight on; the name field is ignored in this case.
    if (already_joined) {
        emit joined();
        return;
    }
    // One request per universe at a time, while joins of other ids may run alongside.
    if (_joining.contains(id))
        return;
    _set_error(QString());
    _joining.insert(id);
    button->setEnabled(false);
    // Covers further rows with the same id. A QPointer is null once its button has been deleted,
    // hence the check.
    for (const QPointer<Ui::Button>& b : _join_buttons.values(id))
        if (b)
            b->setEnabled(false);
    // Sent trimmed and even when empty; if the request is refused, its message appears in the
    // error line.
    const Json body{{"playerName", _name->text().trimmed().toStdString()}};
    Api::instance().api_post(QStringLiteral("/api/universes/%1/join").arg(id), body, this,
                             [this, id](const ApiResult& r) {
                                 // Removed on success and failure alike; otherwise _join would
                                 // ignore this id from then on and rebuilt buttons would stay
                                 // disabled.
                                 _joining.remove(id);
                                 // The list may have been rebuilt meanwhile: enable
                                 // the buttons that stand for this universe now.
                                 for (const QPointer<Ui::Button>& b : _join_buttons.values(id))
                                     if (b)
                                         b->setEnabled(true);
                                 if (r.ok)
                                     emit joined();
                                 else
                                     _set_error(r.message);
                             });
}
