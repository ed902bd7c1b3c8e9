/*
 * Loads the tech tree once and shows it through a TreeCanvas. The constructor sends the request;
 * _take() stores the answer in _all and derives _shown, the part the filter lets through.
 * set_filter() and select() change only the choice and call rebuild(), which leads to build(). The
 * canvas draws _shown, while lookups and the details sheet work on _all. Both lists are immutable
 * and are replaced whole.
 */
#include "screens/economy/techtree.h"

#include "game/api.h"
#include "game/game.h"
#include "screens/economy/techtree_details.h"
#include "ui/ui.h"

#include <QAbstractButton>

namespace {

// The pointer leads into the given list and ends with it. If a key occurs twice, the first node
// wins.
const TreeCanvas::Node* find_node(const TreeCanvas::Nodes& nodes, const QString& key)
{
    for (const TreeCanvas::Node& n : nodes)
        if (n.key == key)
            return &n;
    return nullptr;
}

bool known_filter(const QString& id)
{
    for (const TechTreeScreen::Filter& f : TechTreeScreen::FILTERS)
        if (id == QLatin1String(f.id))
            return true;
    return false;
}

} // namespace

QString TechTreeScreen::tree_path(int64_t planet_id)
{
    return QStringLiteral("/api/techtree?planetId=%1").arg(planet_id);
}

// _shown is initialised from _all, so _all must stay declared before it. Both start on one empty
// list, which lets nodes() and shown() dereference them before the answer is in.
TechTreeScreen::TechTreeScreen(QWidget* parent)
    : ScreenBase(parent), _all(std::make_shared<const TreeCanvas::Nodes>()), _shown(_all)
{
    setObjectName(QStringLiteral("techtree"));
    listen_state = false;
    _load();
}

// ---- loading ---------------------------------------------------------------------------

void TechTreeScreen::_load()
{
    Api::instance().api_get(tree_path(Game::instance().planet_id), this, [this](ApiResult& result) { _take(result); });
}

void TechTreeScreen::_take(ApiResult& result)
{
    // The shell hides a screen it replaces before disposing of it.
    if (isHidden())
        return;
    if (!result.ok) {
        // An expired session says so itself.
        if (result.status != 401)
            Game::instance().toast(result.message, QStringLiteral("error"));
        return;
    }
    // read() stops at the two limits and leaves the number of omitted nodes in _dropped, which
    // build() reports under the canvas.
    _all = std::make_shared<const TreeCanvas::Nodes>(
        TreeCanvas::read(json::arr(result.data, "nodes"), MAX_NODES, MAX_REQUIRES, &_dropped));
    _selected.clear();
    // A filter may be picked while the answer is on its way; set_filter then narrowed an empty
    // list, so the narrowing has to be done here as well. "all" shares the list instead of copying
    // it.
    _shown = _filter == QLatin1String("all") ? _all
                                             : std::make_shared<const TreeCanvas::Nodes>(TreeCanvas::visible(*_all, _filter));
    rebuild();
}

// ---- choices ---------------------------------------------------------------------------

void TechTreeScreen::set_filter(const QString& id)
{
    if (!known_filter(id))
        return;
    // Cleared before the comparison: tapping the active filter again removes the highlight, though
    // the list stays as it is.
    _selected.clear();
    if (id != _filter) {
        _filter = id;
        _shown = id == QLatin1String("all") ? _all
                                            : std::make_shared<const TreeCanvas::Nodes>(TreeCanvas::visible(*_all, id));
    }
    rebuild();
}

void TechTreeScreen::select(const QString& key)
{
    // Looks in the whole tree, so a key that the filter hides still opens its details.
    const TreeCanvas::Node* node = find_node(*_all, key);
    if (!node)
        return;
    _selected = key;
    // The canvas keeps its layout: the scroll position the rebuild keeps is
    // still the same place in the tree.
    rebuild();
    // rebuild() doesn't touch _all, so node still points into it. The sheet gets the whole tree,
    // because what a node unlocks may be of a kind the filter hides.
    TechTreeDetails::open(*node, *_all);
}

// ---- build ------------------------------------------------------------------------------

void TechTreeScreen::build()
{
    header(QStringLiteral("Technikbaum"),
           QStringLiteral("Was worauf aufbaut – für diesen Planeten und deine Forschung. Tippe ein Feld an."));
    _filters();
    _legend();
    // Asks _all, not _shown: a filter that matches nothing still gets its canvas instead of the
    // loading line.
    if (_all->empty()) {
        _canvas = nullptr;
        kept(QStringLiteral("loading"), Json(), [] {
            Ui::Label* loading = Ui::label(QStringLiteral("Lade …"), 22, Ui::MUTED, Qt::AlignHCenter);
            loading->setObjectName(QStringLiteral("techtree_loading"));
            return loading;
        });
        return;
    }

    // The signal is connected where the canvas is made, not on each build; a reused canvas would
    // otherwise call select() several times per tap.
    auto* canvas = Reuse::reuse<TreeCanvas>(Reuse::place(QStringLiteral("tree_canvas")), [this] {
        auto* made = new TreeCanvas;
        connect(made, &TreeCanvas::node_pressed, this, &TechTreeScreen::select);
        return made;
    });
    // Runs on every build, for a new and a reused canvas alike, to pass on the current list, width
    // and selection.
    canvas->setup(_shown, Ui::content_width, _selected);
    _canvas = canvas;
    add(canvas);

    if (_dropped > 0) {
        const QString more = Ui::count_text_num(double(_dropped), QStringLiteral("weiteres Feld"),
                                                QStringLiteral("weitere Felder")) +
                             QStringLiteral(" nicht gezeigt");
        kept(QStringLiteral("dropped"), Json(more.toStdString()), [more] {
            Ui::Label* label = Ui::label(more, 20, Ui::MUTED, Qt::AlignHCenter, true);
            label->setObjectName(QStringLiteral("techtree_dropped"));
            return label;
        });
    }
}

void TechTreeScreen::_filters()
{
    QWidget* row = kept(QStringLiteral("filters"), Json(), [this] {
        QWidget* made = Ui::flow_row(10, 10);
        made->setObjectName(QStringLiteral("techtree_filters"));
        for (const Filter& f : FILTERS) {
            Ui::Button* b = Ui::button(QString::fromUtf8(f.label), QStringLiteral("ghost"), 60);
            b->setObjectName(QStringLiteral("filter_") + QLatin1String(f.id));
            b->setFocusPolicy(Qt::NoFocus);
            const QString id = QString::fromLatin1(f.id);
            connect(b, &QAbstractButton::clicked, this, [this, id] { set_filter(id); });
            made->layout()->addWidget(b);
        }
        return made;
    });
    // The row is made without regard to the filter, all buttons as "ghost", so the active one is
    // marked here on each build. Buttons that already have the right style are left alone.
    for (const Filter& f : FILTERS)
        if (auto* b = row->findChild<Ui::Button*>(QStringLiteral("filter_") + QLatin1String(f.id))) {
            const Ui::ButtonStyle& style =
                Ui::button_style(_filter == QLatin1String(f.id) ? QStringLiteral("primary") : QStringLiteral("ghost"));
            if (!(b->button_style() == style))
                b->set_button_style(style);
        }
}

void TechTreeScreen::_legend()
{
    kept(QStringLiteral("legend"), Json(), [] {
        QWidget* row = Ui::flow_row(16, 6);
        row->setObjectName(QStringLiteral("techtree_legend"));
        // Names and colours come from TreeCanvas, so a kind added to KINDS shows up here by
        // itself. The filter buttons don't follow: they have their own list, FILTERS.
        for (const QString& kind : TreeCanvas::KINDS) {
            auto* entry = new QWidget;
            auto* line = Ui::hbox(6);
            line->setContentsMargins(0, 0, 0, 0);
            entry->setLayout(line);
            auto* square = new Ui::Panel(Ui::box(TreeCanvas::kind_color(kind), 4, 0));
            square->setFixedSize(Ui::px(18), Ui::px(18));
            line->addWidget(square, 0, Qt::AlignVCenter);
            line->addWidget(Ui::label(TreeCanvas::kind_name(kind), 19, Ui::MUTED), 0, Qt::AlignVCenter);
            row->layout()->addWidget(entry);
        }
        row->layout()->addWidget(Ui::label(QStringLiteral("· hell = vorhanden, blass = noch gesperrt"), 19, Ui::MUTED));
        return row;
    });
}
