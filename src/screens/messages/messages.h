#pragma once
// The messages screen ("messages"): the player's mailbox as the server keeps
// it, narrowed by category, one message at a time in a sheet (marked read on
// opening), reply, delete, mark everything read, and the compose sheet.
//
// It loads its own list and does not follow the planet state: it is built
// again when an answer to its newest load arrives. An older load's answer —
// a filter the player has already left, a list from before a deletion — is
// dropped, so the list shown is always the one last asked for. The unread
// badge of the shell follows the planet state, which is refreshed once the
// server has taken a mark-read.

#include "base/json.h"
#include "screens/screen_base.h"
#include "ui/row_list.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct ApiResult;
class MessageView;

class Messages : public ScreenBase {
    Q_OBJECT
public:
    struct Filter {
        const char* key; // the `kind` query; "" for none
        QString label;
    };
    // In the order of their buttons.
    static const std::array<Filter, 5>& FILTERS();
    // Every message of the list can be scrolled to; only the rows in sight
    // are widgets (ui/row_list.h). Beyond this many a hostile list is cut.
    static constexpr size_t MAX_ROWS = RowList::MAX_ROWS;

    static QString list_path(const QString& filter);
    static QString read_path();
    static QString delete_path(int64_t id);

    explicit Messages(QWidget* parent = nullptr);

    // Takes `compose_to`: a name opens the compose sheet to it once the
    // screen is in place; "" or anything else opens nothing.
    void setup(const Json& args) override;

    // The filter of the list shown.
    const QString& filter() const { return _filter; }
    const std::vector<Json>& messages() const { return _messages; }

    // A filter button: loads that filter's list (a key not in FILTERS is ignored).
    void set_filter(const QString& key);
    // Loads the shown filter's list again.
    void load();
    // Opens the message at that place of the list in its sheet, marking it
    // read first when it is not.
    void open_message(size_t index);
    // "Alle als gelesen markieren": locked until the server has answered.
    void mark_all();
    bool marking_all() const { return _marking_all; }

protected:
    void build() override;

private:
    void _load(const QString& filter);
    void _take(int seq, const QString& filter, ApiResult& result);
    void _head();
    void _filters();
    void _confirm_delete(MessageView* view);

    QString _filter;
    std::vector<Json> _messages;
    // Numbers every load; only the answer to the newest one is taken.
    int _seq = 0;
    bool _marking_all = false;
};
