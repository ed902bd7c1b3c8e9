/*
 * Loads the chronicle page by page and shows it as rows grouped by day. The constructor and
 * load_older() both go through _load(), whose answer reaches _take(); that replaces or extends
 * _entries and rebuilds the screen. _entries keeps the order of the answers, so its last element
 * marks where the next older page begins. _seq tells the newest answer from outdated ones, while
 * _loading blocks further requests and disables the button.
 */
#include "screens/community/chronicle.h"

#include "base/format.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/community/chronicle_row.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QPointer>

namespace {

constexpr double DAY = 86400.0;

// Read as the row reads it, so heading and clock agree; 0 when unreadable.
double moment_of(const Json& entry)
{
    return PlanetState::Stamp::from(json::from_qstring(json::str(entry, "at"))).at;
}

// What a row shows: equal values make equal rows.
Json row_data(const Json& e)
{
    // The id is missing here because it is already part of the row's key.
    return Json::array({json::str(e, "kind").toStdString(), json::str(e, "text").toStdString(),
                        json::str(e, "at").toStdString()});
}

} // namespace

QString ChronicleScreen::list_path(std::optional<int64_t> before)
{
    // Asks whether an id is present, not whether it is nonzero, so an id of 0 still goes into the
    // query.
    return before ? QStringLiteral("/api/chronicle?before=%1").arg(*before) : QStringLiteral("/api/chronicle");
}

QString ChronicleScreen::day_heading(double unix_seconds)
{
    // Day and month only: the first six characters of "DD.MM. HH:MM".
    const auto day = [](double t) { return Ui::date_time(t).left(6); };
    // Days are compared as formatted text: with the server at "25.12. 09:00", one day less gives
    // "24.12.", so an entry of "24.12." reads "Gestern".
    const double now = Api::instance().server_now();
    const QString of = day(unix_seconds);
    if (of == day(now))
        return QStringLiteral("Heute");
    if (of == day(now - DAY))
        return QStringLiteral("Gestern");
    return of;
}

ChronicleScreen::ChronicleScreen(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("chronicle"));
    listen_state = false;
    _load(false);
}

// ---- loading ---------------------------------------------------------------------------

void ChronicleScreen::load_older()
{
    if (_loading)
        return;
    // An older page needs a last entry to start from, and _load(true) reads it unchecked, so an
    // empty list must ask for the first page.
    _load(!_entries.empty());
}

void ChronicleScreen::_load(bool older)
{
    const int seq = ++_seq;
    _loading = true;
    // With the entries 90 down to 51 held, this asks for "/api/chronicle?before=51".
    const std::optional<int64_t> before =
        older ? std::optional<int64_t>(json::integer(_entries.back(), "id")) : std::nullopt;
    Api::instance().api_get(list_path(before), this,
                            [this, seq, older](ApiResult& result) { _take(seq, older, result); });
    // Not a rebuild: the press that got here may come from the button itself.
    if (auto* button = findChild<QAbstractButton*>(QStringLiteral("chronicle_older")))
        button->setEnabled(false);
}

void ChronicleScreen::_take(int seq, bool older, ApiResult& result)
{
    // Checked before _loading is cleared: an outdated answer must not unlock the button while a
    // newer load is still running.
    if (seq != _seq)
        return;
    _loading = false;
    if (!result.ok) {
        // What is shown stays, the button too, to try again; an expired
        // session says so itself.
        if (result.status != 401)
            Game::instance().toast(result.message, QStringLiteral("error"));
        rebuild();
        return;
    }
    if (!older)
        _entries.clear();
    const Json page = json::arr(result.data, "entries");
    // Counts objects alone; anything else in the list is skipped without using up the limit.
    size_t taken = 0;
    for (const Json& e : page)
        if (e.is_object() && taken++ < MAX_PER_ANSWER)
            _entries.push_back(e);
    // Judged by the page as sent, before filtering: 40 elements promise more, 39 do not. If the
    // last page happens to be full, the next answer is empty and ends the paging then.
    _more = page.size() >= PAGE;
    rebuild();
}

// ---- the list --------------------------------------------------------------------------

void ChronicleScreen::build()
{
    header(QStringLiteral("Chronik"), QStringLiteral("Was im Universum passiert – Kämpfe, Kolonien, Allianzen, Ereignisse."));
    if (_entries.empty()) {
        kept(QStringLiteral("empty"), Json(), [] {
            Ui::Label* none = Ui::label(QStringLiteral("Noch ist es still im All."), 22, Ui::MUTED, Qt::AlignHCenter);
            none->setObjectName(QStringLiteral("chronicle_empty"));
            return none;
        });
        return;
    }
    _entries_by_day();
    if (_more)
        _older_button();
}

void ChronicleScreen::_entries_by_day()
{
    // `target` is where new widgets go. It switches between this outer place for headings and a
    // grid for the rows of a day.
    const QPointer<QWidget> outer = target;
    QString day;
    for (size_t i = 0; i < _entries.size(); ++i) {
        const Json& e = _entries[i];
        const QString heading = day_heading(moment_of(e));
        // The test for the first entry gives it a heading and a grid even if its heading were as
        // empty as the initial `day`.
        if (i == 0 || heading != day) {
            day = heading;
            target = outer;
            kept(QStringLiteral("day"), Json(heading.toStdString()), [heading] {
                Ui::Label* label = Ui::title(heading, 24, Ui::lightened(Ui::ACCENT, 0.35));
                label->setObjectName(QStringLiteral("chronicle_day"));
                return label;
            });
            target = grid(640.0);
            target->setProperty("chronicle_day", heading);
        }
        // The maker holds its own copy of the entry, independent of _entries, which _take() clears
        // and extends.
        kept(QStringLiteral("row:%1").arg(json::integer(e, "id")), row_data(e), [e] { return Chronicle::row(e); });
    }
    // Without this the button for older entries would land in the last day's grid.
    target = outer;
}

void ChronicleScreen::_older_button()
{
    QWidget* older = kept(QStringLiteral("older"), Json(), [this] {
        Ui::Button* made = Ui::button(QStringLiteral("Ältere laden"), QStringLiteral("ghost"), 60);
        made->setObjectName(QStringLiteral("chronicle_older"));
        connect(made, &QAbstractButton::clicked, this, &ChronicleScreen::load_older);
        return made;
    });
    // Set outside the maker, because a button kept from the previous build may still be disabled
    // by _load().
    older->setEnabled(!_loading);
}
