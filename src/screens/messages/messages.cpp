/*
 * Keeps the list the server last sent for a filter and draws it as a scrolling list of reusable
 * rows. Each load takes a new number, and _take adopts the answer, its filter and its messages
 * together before it rebuilds the screen. A click on a row is turned into an id and run later
 * through open_message, which marks the message read locally and at the server and shows it in a
 * sheet. Deleting and marking everything read do not edit the list themselves; they load it again
 * once the server has answered.
 */
#include "screens/messages/messages.h"

#include "game/api.h"
#include "game/game.h"
#include "screens/messages/compose_sheet.h"
#include "screens/messages/message_row.h"
#include "screens/messages/message_view.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

// The place of the `occurrence`-th message with that id (a server may
// repeat an id), or the list's size when there is none.
size_t place_of(const std::vector<Json>& list, int64_t id, int occurrence)
{
    // The counter drops only on a matching id, because the comparison before it fails first
    // otherwise. With ids 7, 9, 7 and a search for 7 with occurrence 1, place 0 lowers it to 0,
    // place 1 is skipped and place 2 is returned.
    for (size_t i = 0; i < list.size(); ++i)
        if (json::integer(list[i], "id") == id && occurrence-- == 0)
            return i;
    return list.size();
}

} // namespace

const std::array<Messages::Filter, 5>& Messages::FILTERS()
{
    static const std::array<Filter, 5> filters = {{
        {"", QStringLiteral("Alle")},
        {"reports", QStringLiteral("Berichte")},
        {"player", QStringLiteral("Spieler")},
        {"alliance", QStringLiteral("Allianz")},
        {"system", QStringLiteral("System")},
    }};
    return filters;
}

QString Messages::list_path(const QString& filter)
{
    return filter.isEmpty() ? QStringLiteral("/api/messages") : QStringLiteral("/api/messages?kind=") + filter;
}

QString Messages::read_path() { return QStringLiteral("/api/messages/read"); }

QString Messages::delete_path(int64_t id) { return QStringLiteral("/api/messages/%1").arg(id); }

Messages::Messages(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("messages"));
    // Must be set before start() reads it. When false, the screen builds without a planet state
    // and is not rebuilt by its changes.
    listen_state = false;
    _load(QString());
}

void Messages::setup(const Json& args)
{
    const QString to = json::str(args.is_object() ? args : Json::object(), "compose_to");
    if (to.isEmpty())
        return;
    // After the shell has put the screen in place (it closes every sheet first).
    QMetaObject::invokeMethod(this, [to] { ComposeSheet::open(to); }, Qt::QueuedConnection);
}

// ---- loading ---------------------------------------------------------------------------

void Messages::set_filter(const QString& key)
{
    const auto& filters = FILTERS();
    if (std::none_of(filters.begin(), filters.end(), [&key](const Filter& f) { return key == QLatin1String(f.key); }))
        return;
    _load(key);
}

void Messages::load() { _load(_filter); }

void Messages::_load(const QString& filter)
{
    // The number travels with the request. If load 3 is sent while 2 is under way, _seq is 3 and
    // the answer numbered 2 is dropped, whichever arrives first.
    const int seq = ++_seq;
    Api::instance().api_get(list_path(filter), this,
                            [this, seq, filter](ApiResult& result) { _take(seq, filter, result); });
}

void Messages::_take(int seq, const QString& filter, ApiResult& result)
{
    // Tested before the result, so a failed load that has been overtaken shows no toast either.
    if (seq != _seq)
        return;
    if (!result.ok) {
        // The list and the filter shown stay; an expired session says so itself.
        if (result.status != 401)
            Game::instance().toast(result.message, QStringLiteral("error"));
        return;
    }
    // The filter changes here and not at the click, so the highlighted button and the list shown
    // belong together even when a load fails.
    _filter = filter;
    _messages.clear();
    // Entries that are not objects are dropped here; open_message writes into an entry by key and
    // needs an object.
    for (const Json& m : json::arr(result.data, "messages"))
        if (m.is_object())
            _messages.push_back(m);
    rebuild();
}

// ---- the list --------------------------------------------------------------------------

void Messages::build()
{
    _head();
    _filters();

    const bool any_unread =
        std::any_of(_messages.begin(), _messages.end(), [](const Json& m) { return !json::boolean(m, "read"); });
    if (any_unread) {
        Ui::Button* all = Ui::button(QStringLiteral("Alle als gelesen markieren"), QStringLiteral("ghost"), 60);
        all->setObjectName(QStringLiteral("mark_all"));
        // A rebuild can make this button anew while the request is under way, so the lock is taken
        // from the flag and not from the old button.
        all->setEnabled(!_marking_all);
        connect(all, &QAbstractButton::clicked, this, &Messages::mark_all);
        add(all);
    }

    if (_messages.empty()) {
        // The data is the same null each time, so the label of the last build is kept as long as
        // the list stays empty.
        kept(QStringLiteral("empty"), Json(), [] {
            Ui::Label* none = Ui::label(QStringLiteral("Keine Nachrichten."), 22, Ui::MUTED, Qt::AlignHCenter);
            none->setObjectName(QStringLiteral("no_messages"));
            return none;
        });
        return;
    }

    // One list for every filter and answer: rows are handed on, not rebuilt.
    RowList* list = Reuse::reuse<RowList>(Reuse::place(QStringLiteral("message_rows")), [] { return new RowList; });
    list->set_shape(0, Ui::columns(760.0), Ui::px(12));
    add(list);
    // The rows read through the member's address, which stays the same while _take replaces the
    // content. The bounds check in the fill function covers a list that has become shorter.
    const std::vector<Json>* messages = &_messages;
    list->set_rows(
        std::min(_messages.size(), MAX_ROWS),
        [this, list] {
            // A row starts with an empty message; the fill function gives it its content and does
            // so again when the row is handed on.
            auto* row = new MessageRow(Json::object());
            // The press comes from inside this build's widgets: opening rebuilds the list.
            connect(row, &QAbstractButton::clicked, this, [this, list, row] {
                // The place is asked for at the click, since the row may by then show another
                // message than when it was made.
                const std::optional<size_t> index = list->index_of(row);
                if (!index)
                    return;
                if (*index >= _messages.size())
                    return;
                // By id, as the list stands when the open runs.
                const int64_t id = json::integer(_messages[*index], "id");
                int occurrence = 0;
                // Counts the same id above the clicked row. For ids 7, 9, 7 and a click on the
                // last, the result is 1, which leads place_of back to place 2 and not to 0.
                for (size_t i = 0; i < *index; ++i)
                    occurrence += json::integer(_messages[i], "id") == id;
                QMetaObject::invokeMethod(
                    this, [this, id, occurrence] { open_message(place_of(_messages, id, occurrence)); },
                    Qt::QueuedConnection);
            });
            return row;
        },
        [messages](QWidget* row, size_t i) {
            if (i < messages->size())
                static_cast<MessageRow*>(row)->show_message((*messages)[i]);
        });
}

void Messages::_head()
{
    kept(QStringLiteral("head"), Json(), [this] {
        auto* head = new QWidget;
        head->setObjectName(QStringLiteral("messages_head"));
        auto* row = Ui::hbox(12);
        head->setLayout(row);
        Ui::Label* title = Ui::title(QStringLiteral("Nachrichten"), 32);
        row->addWidget(title, 1, Qt::AlignVCenter);
        Ui::Button* write = Ui::button(QStringLiteral("Schreiben"), QStringLiteral("secondary"), 60);
        write->setObjectName(QStringLiteral("compose_button"));
        connect(write, &QAbstractButton::clicked, this, [] { ComposeSheet::open(); });
        row->addWidget(write, 0, Qt::AlignVCenter);
        return head;
    });
}

void Messages::_filters()
{
    // The filter is the data compared: while it is unchanged the buttons are kept, and a new one
    // makes them again with the highlight moved.
    kept(QStringLiteral("filters"), Json(_filter.toStdString()), [this] {
        QWidget* row = Ui::flow_row(10, 10);
        row->setObjectName(QStringLiteral("filters"));
        for (const Filter& f : FILTERS()) {
            const QString key = QString::fromLatin1(f.key);
            Ui::Button* b =
                Ui::button(f.label, key == _filter ? QStringLiteral("primary") : QStringLiteral("ghost"), 60);
            b->setObjectName(QStringLiteral("filter_") + (key.isEmpty() ? QStringLiteral("all") : key));
            connect(b, &QAbstractButton::clicked, this, [this, key] { set_filter(key); });
            row->layout()->addWidget(b);
        }
        return row;
    });
}

// ---- actions ---------------------------------------------------------------------------

void Messages::open_message(size_t index)
{
    // Also catches a message that has gone since the click: place_of then returns the list's size,
    // and nothing opens.
    if (index >= _messages.size())
        return;
    // A reference into the list, so the mark below lands in the stored record. The rebuild does
    // not alter the list, which keeps the reference valid down to the sheet's title.
    Json& message = _messages[index];
    if (!json::boolean(message, "read")) {
        message["read"] = true;
        const Json body{{"ids", Json::array({json::integer(message, "id")})}};
        // The badge reads the planet state's count: fetched once the server
        // has taken the mark, so it cannot come back from before it. Also
        // when the screen was left meanwhile.
        Api::instance().api_post(read_path(), body, &Game::instance(),
                                 [](const ApiResult&) { Game::instance().refresh(); });
        rebuild();
    }

    // A decision opened from the notice can call this after the screen is gone; the guarded
    // pointer is null then and nothing is loaded.
    const QPointer<Messages> screen(this);
    auto* view = new MessageView(message, [screen] {
        if (screen)
            screen->load();
    });
    connect(view, &MessageView::reply_requested, this, [view](const QString& to, const QString& subject) {
        // Closes a sheet only if it is this message's own, so one lying above it is not taken
        // away.
        if (Overlay::instance().is_top(view))
            Overlay::instance().close_sheet();
        ComposeSheet::open(to, subject);
    });
    connect(view, &MessageView::delete_requested, this, [this, view] { _confirm_delete(view); });
    Overlay::instance().sheet(json::str(message, "title"), view, true);
}

void Messages::_confirm_delete(MessageView* view)
{
    // The view may go while the question or the request is open, so it is held by a guarded
    // pointer and its id is copied beforehand. The deleting flag stops a second request when two
    // confirmations are answered with yes.
    const QPointer<MessageView> asked(view);
    const int64_t id = json::integer(view->message(), "id");
    Overlay::instance().confirm(QStringLiteral("Diese Nachricht löschen?"), QStringLiteral("Löschen"),
                                QStringLiteral("danger"), this, [this, asked, id](bool yes) {
        if (!yes || !asked || asked->deleting())
            return;
        asked->set_deleting(true);
        // Whatever the answer says, the list shows what the server holds now.
        Api::instance().api_delete(delete_path(id), this, [this, asked](const ApiResult&) {
            // Unlocked on failure as well as success. The sheet closes in both cases, provided it
            // is still the top one.
            if (asked)
                asked->set_deleting(false);
            if (asked && Overlay::instance().is_top(asked))
                Overlay::instance().close_sheet();
            load();
        });
    });
}

void Messages::mark_all()
{
    if (_marking_all)
        return;
    // Set before the request goes out; a second call returns above until the answer clears it.
    _marking_all = true;
    if (auto* button = findChild<QAbstractButton*>(QStringLiteral("mark_all")))
        button->setEnabled(false);
    Api::instance().api_post(read_path(), Json{{"all", true}}, this, [this](const ApiResult&) {
        _marking_all = false;
        Game::instance().refresh();
        load();
        // Needed besides the load: its answer comes later, and a failed one does not rebuild. This
        // brings the button back unlocked in either case.
        rebuild();
    });
}
