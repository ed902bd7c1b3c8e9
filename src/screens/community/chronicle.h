#pragma once
// The chronicle screen ("chronicle"): the universe's public news, newest
// first, under day headings ("Heute", "Gestern", else day and month), paged
// back in time with "Ältere laden".
//
// It loads its own records and does not follow the planet state: the first
// page when created, an older page on request (appended), built again after
// each answer. Only the answer to the newest load is taken, and none after
// the screen was left. A failed load toasts and changes nothing.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct ApiResult;

class ChronicleScreen : public ScreenBase {
    Q_OBJECT
public:
    // A full page from the server; fewer means the oldest entry is held.
    static constexpr size_t PAGE = 40;
    // The server sends at most a page per answer; a hostile one could send
    // thousands, and every entry is a panel.
    static constexpr size_t MAX_PER_ANSWER = 200;

    // The first page without `before`, else the page older than that entry.
    static QString list_path(std::optional<int64_t> before = {});
    // "Heute", "Gestern" or "DD.MM." of a moment, by the server's today.
    static QString day_heading(double unix_seconds);

    explicit ChronicleScreen(QWidget* parent = nullptr);

    const std::vector<Json>& entries() const { return _entries; }
    bool more() const { return _more; }
    // "Ältere laden": the page before the oldest entry held (the first page
    // when none is held). Ignored while a load is on its way, so one page
    // is never asked for twice.
    void load_older();

protected:
    void build() override;

private:
    void _load(bool older);
    void _take(int seq, bool older, ApiResult& result);
    void _entries_by_day();
    void _older_button();

    std::vector<Json> _entries;
    bool _more = true;
    bool _loading = false;
    // Numbers every load; only the answer to the newest one is taken.
    int _seq = 0;
};
