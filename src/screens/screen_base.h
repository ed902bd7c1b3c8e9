#pragma once
// ScreenBase: the frame of every full screen the shell hosts. One vertically
// scrolling column that is built again whenever the planet state or the
// layout changes (keeping the scroll position), a fast tick that moves
// progress rows four times a second and a slow tick that re-checks card
// buttons once a second. A concrete screen only says what goes into the
// column (`build`), top to bottom, every time.
//
// A build describes the whole column, but what it shows is reconciled with
// the last build: the factories hand back the last build's widgets by key
// (ui/reuse.h) with the new values set, `add` and `grid_add` leave a widget
// that is already in its place alone, and what the build no longer asks for
// goes. The outcome is that of a build from scratch; the cost is only what
// changed. A new scale or column count (`relayout`) builds from scratch, the
// scroll column itself too, and the screen stays the same object: its own
// fields (tab, filter, loaded records, typed texts) carry over, and the view
// shows the same share of the content at its top.
//
// Start-up needs the subclass complete (build is virtual, and a screen may
// switch `listen_state` off first), so it runs in `start`: the shell calls it
// after `setup`; a screen shown without it starts on its first show.

#include "base/json.h"
#include "base/ticker.h"
#include "ui/reuse.h"
#include "widgets/cards.h"

#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;

class ScreenBase : public QWidget {
    Q_OBJECT
public:
    static constexpr double FAST_TICK = 0.25; // seconds
    static constexpr double SLOW_TICK = 1.0;

    explicit ScreenBase(QWidget* parent = nullptr);
    ~ScreenBase() override;

    // The arguments of `goto` (compose_to, target, …); empty in the base.
    virtual void setup(const Json& args);
    // Makes the scroll column, follows `changed` (when listen_state) and
    // `layout_changed`, and builds once. Later calls do nothing.
    void start();
    bool started() const { return _started; }

    // Builds the column again, keeping the widgets that stay and the scroll
    // position (clamped to the new content). Without a planet state a screen
    // that follows the state keeps what it shows.
    void rebuild();
    // Builds the scroll column and its content from scratch (nothing of the
    // last build fits a new scale or column count) and scrolls so that the
    // same share of the content is at the top of the view, or to the end
    // when it was there. Run on layout_changed, and by the shell when the
    // scale changes.
    void relayout();

    // Appends to `target` (the column when unset) and returns the widget.
    QWidget* add(QWidget* widget);
    // A grid of Ui::columns(min_column_width) equal columns, appended with add.
    QWidget* grid(double min_column_width = 520.0, double gap = 12);
    // Appends to the grid's next cell, the widget taking the cell's width.
    static QWidget* grid_add(QWidget* grid, QWidget* widget);
    // Title (size 32) over an optional muted subtitle, appended with add.
    void header(const QString& text, const QString& subtitle = {});
    // A panel holding a vertical list (gap in units), appended with add;
    // point `target` at it to fill it.
    QWidget* list_panel(const QColor& fill, double gap = 12);
    // The widget the last build made at the next place of `kind` from equal
    // `data`, left as it is, or a new one from `make` when the data differ
    // (null from `make` adds nothing). Either way appended with add. The
    // progress rows and cards `make` entered in progress_refs and cost_refs
    // come back with the kept widget. For composites that are cheap to
    // describe by their values and not worth updating part by part.
    // `data` is what the widget shows (the entries in view, the texts), not
    // the record they come from: it is kept and compared on every build, so
    // a record of 100 000 entries of which 50 are shown must not be it.
    QWidget* kept(const QString& kind, Json data, const std::function<QWidget*()>& make);

    QScrollArea* scroll = nullptr;
    QWidget* col = nullptr;
    // Where add puts widgets; back to col at the start of every rebuild.
    QPointer<QWidget> target;
    std::vector<Cards::Card> cost_refs;
    std::vector<Cards::Progress> progress_refs;
    // Set false before start by screens that load their own records.
    bool listen_state = true;

protected:
    virtual void build();
    // After the progress rows on every fast tick.
    virtual void tick_fast();

    void showEvent(QShowEvent* event) override;

private:
    void _make_column();
    // Remembers where the view stands in the content. Only a scroll and a
    // rebuild move it: a resize before a relayout must not.
    void _note_scroll();
    void _tick_fast();
    void _tick_slow();

    bool _started = false;
    // The top of the view as a share of the content's height, and whether
    // the view was at the end, as of the last scroll or rebuild.
    double _scroll_share = 0.0;
    bool _scroll_at_end = false;
    // Started with the screen; a rebuild leaves them alone.
    Ticker* _fast = nullptr;
    Ticker* _slow = nullptr;
    Reuse::Pool _pool;
    struct Kept {
        Json data;
        std::vector<Cards::Card> cards;
        std::vector<Cards::Progress> progress;
    };
    QHash<QString, Kept> _kept_last;
    QHash<QString, Kept> _kept_now;
};
