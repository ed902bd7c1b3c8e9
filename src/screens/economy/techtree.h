#pragma once
// The tech tree screen ("techtree"): what builds on what, for the current
// planet and the player's research, as a layered graph (TreeCanvas). A
// filter narrows it to one kind and everything that kind needs; a tapped
// node lights up its chain both ways and opens its details sheet.
//
// It loads its tree once per visit and does not follow the planet state; it
// is built again on a filter, a selection and a new layout. A selection
// keeps the canvas and its layout: only the highlight changes, so nothing
// moves and the scroll position stays. An answer that comes after the screen
// was left is dropped; a failed load toasts and leaves "Lade …".

#include "screens/screen_base.h"
#include "widgets/tree_canvas.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>

struct ApiResult;

class TechTreeScreen : public ScreenBase {
    Q_OBJECT
public:
    // The game has a few dozen types; a hostile server could send any number,
    // and every one is laid out and may be tapped.
    static constexpr size_t MAX_NODES = 2000;
    static constexpr size_t MAX_REQUIRES = 32;

    struct Filter {
        const char* id;
        const char* label;
    };
    static constexpr std::array<Filter, 5> FILTERS = {{{"all", "Alles"},
                                                       {"building", "Gebäude"},
                                                       {"research", "Forschung"},
                                                       {"ship", "Schiffe"},
                                                       {"defense", "Verteidigung"}}};

    static QString tree_path(int64_t planet_id);

    explicit TechTreeScreen(QWidget* parent = nullptr);

    // The whole tree as loaded (empty until then) and what the filter shows of it.
    const TreeCanvas::Nodes& nodes() const { return *_all; }
    const TreeCanvas::Nodes& shown() const { return *_shown; }
    // Nodes of the answer beyond MAX_NODES, left out.
    size_t dropped() const { return _dropped; }
    const QString& filter() const { return _filter; }
    const QString& selected() const { return _selected; }
    TreeCanvas* canvas() const { return _canvas; }

    // Shows one kind (an id of FILTERS) and clears the selection; no new load.
    void set_filter(const QString& id);
    // Highlights the node with that key and opens its details sheet.
    void select(const QString& key);

protected:
    void build() override;

private:
    void _load();
    void _take(ApiResult& result);
    void _filters();
    void _legend();

    std::shared_ptr<const TreeCanvas::Nodes> _all;
    std::shared_ptr<const TreeCanvas::Nodes> _shown;
    size_t _dropped = 0;
    QString _filter = QStringLiteral("all");
    QString _selected;
    QPointer<TreeCanvas> _canvas;
};
