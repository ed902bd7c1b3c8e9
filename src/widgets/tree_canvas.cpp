/*
 * Turns a JSON list of nodes with requirements into a layered tree, paints it and reports which
 * node was pressed. Data runs from read through visible to setup, which has lay_out compute
 * positions in units; scale and centring come in only when rectangles and edges are turned into
 * pixels. The layout vectors, the highlight, the pressed node and the sprite keys share one node
 * index, so setup replaces or clears them together. Painting stacks cached tiles (bands and
 * edges), then the coloured edges of a selection, then cached node sprites. A press only emits the
 * node's key; the highlight changes through select or setup.
 */
#include "widgets/tree_canvas.h"

#include "base/format.h"
#include "base/tr.h"
#include "ui/label.h"
#include "ui/palette.h"
#include "ui/ui.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Enough tiles for a few screens of scrolling per look, and sprites for
// every node of a large tree in each border look it showed.
constexpr int TILES_KEPT = 8;
constexpr int SPRITES_KEPT = 400;
constexpr double DOT_RADIUS = 3.5;
constexpr double NAME_SIZE = 17.0;
constexpr double STATUS_SIZE = 15.0;
constexpr double BAND_TITLE_SIZE = 18.0;

// A requirement of this kind is never matched to a node: visible and lay_out give it index -1, so
// it draws no edge and adds no depth. Its met flag still counts in Node::open.
const QString STATION = QStringLiteral("station");

// Whether an edge shows in colour under the selection: on the path to it or below it.
bool on_chain(const TreeCanvas::Edge& e, const TreeCanvas::Highlight& h)
{
    // Must come first: ancestor and descendant are filled only for a valid selection, and the
    // lines below index them unchecked.
    if (!h.active())
        return false;
    const auto chain = [&h](int i) { return i == h.selected || h.ancestor[size_t(i)]; };
    if (chain(e.from) && chain(e.to))
        return true;
    // Below the selection both ends must belong to the chain. With A selected and B needing A and
    // C, the edge A to B is coloured while C to B stays faint, because C is neither selected nor a
    // descendant.
    return h.descendant[size_t(e.to)] && (h.descendant[size_t(e.from)] || e.from == h.selected);
}

int pixels_of(double units)
{
    // Rounds up so that a fraction of a pixel at the edge is not cut off. The clamp to Qt's
    // largest widget size happens while the value is still a double, since converting one beyond
    // int's range is undefined.
    return int(std::min(double(QWIDGETSIZE_MAX), std::ceil(std::max(0.0, units) * Ui::scale)));
}

} // namespace

// ---- records ------------------------------------------------------------------------------

bool TreeCanvas::Node::open() const
{
    // A node without requirements is open, as all_of is true for an empty list.
    return std::all_of(needs.begin(), needs.end(), [](const Requirement& r) { return r.met; });
}

bool TreeCanvas::Node::counts_units() const
{
    // For these kinds the level is an amount: node_look writes 5 as "5×" instead of "Stufe 5".
    return kind == QLatin1String("ship") || kind == QLatin1String("defense");
}

TreeCanvas::Metrics TreeCanvas::metrics(bool wide) { return wide ? WIDE : NARROW; }

// An unknown kind still draws: it gets the muted colour here, its raw kind as name and an empty
// prefix for the translation key.
QColor TreeCanvas::kind_color(const QString& kind) { return KIND_COLOR.value(kind, Ui::MUTED); }
QString TreeCanvas::kind_name(const QString& kind) { return KIND_NAME.value(kind, kind); }
QString TreeCanvas::kind_prefix(const QString& kind) { return KIND_PREFIX.value(kind); }

QString TreeCanvas::key_of(const QString& kind, const QString& type)
{
    // Ships and defences share one key space, so a requirement finds its node even if the two
    // disagree on which of both kinds it is. The price is that a ship and a defence of the same
    // type count as duplicates, and read keeps the first.
    if (kind == QLatin1String("ship") || kind == QLatin1String("defense"))
        return QStringLiteral("unit:") + type;
    return kind + QLatin1Char(':') + type;
}

QString TreeCanvas::name_of(const Node& node) { return tr_key(kind_prefix(node.kind) + node.type); }

// Skips entries that are not objects, have no type or repeat a key. Anything but an array gives an
// empty result. The order of the list is kept, and lay_out later relies on it to break ties.
TreeCanvas::Nodes TreeCanvas::read(const Json& list, size_t max_nodes, size_t max_requires, size_t* dropped)
{
    Nodes out;
    size_t beyond = 0;
    QSet<QString> seen;
    if (list.is_array()) {
        for (const Json& n : list) {
            if (!n.is_object())
                continue;
            Node node;
            node.kind = json::str(n, "kind");
            node.type = json::str(n, "type");
            if (node.type.isEmpty())
                continue;
            node.key = key_of(node.kind, node.type);
            if (seen.contains(node.key))
                continue;
            // Remembered before the limit is checked, so a surplus node listed twice is counted
            // once. With max_nodes 2 the keys a, b, c, a, c give a and b, and dropped becomes 1.
            seen.insert(node.key);
            if (out.size() >= max_nodes) {
                ++beyond;
                continue;
            }
            node.level = json::integer(n, "level");
            for (const Json& r : json::arr(n, "requires")) {
                // Requirements past the limit are not kept, so they affect neither the edges nor
                // Node::open, and they are not part of the dropped count.
                if (node.needs.size() >= max_requires)
                    break;
                if (!r.is_object())
                    continue;
                Requirement need;
                need.kind = json::str(r, "kind");
                need.type = json::str(r, "type");
                need.key = key_of(need.kind, need.type);
                need.level = json::integer(r, "level");
                need.met = json::boolean(r, "met");
                node.needs.push_back(std::move(need));
            }
            out.push_back(std::move(node));
        }
    }
    if (dropped)
        *dropped = beyond;
    return out;
}

// Keeps the nodes of the filter's kind and whatever they need, directly or through others, so the
// result usually holds other kinds too. Nodes keep their order but get new indices; a kind that
// does not occur gives an empty list.
TreeCanvas::Nodes TreeCanvas::visible(const Nodes& all, const QString& filter)
{
    if (filter == QLatin1String("all"))
        return all;
    QHash<QString, int> index;
    // The first node wins when a key occurs twice, the same rule as in lay_out.
    for (size_t i = 0; i < all.size(); ++i)
        if (!index.contains(all[i].key))
            index.insert(all[i].key, int(i));
    std::vector<char> reached(all.size(), 0);
    std::vector<int> stack;
    for (size_t start = 0; start < all.size(); ++start) {
        if (all[start].kind != filter || reached[start])
            continue;
        // Marked when pushed, not when popped: each node enters the stack at most once, and a
        // cycle of requirements ends.
        reached[start] = 1;
        stack.push_back(int(start));
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            for (const Requirement& need : all[size_t(at)].needs) {
                const int next = need.kind == STATION ? -1 : index.value(need.key, -1);
                if (next >= 0 && !reached[size_t(next)]) {
                    reached[size_t(next)] = 1;
                    stack.push_back(next);
                }
            }
        }
    }
    Nodes out;
    for (size_t i = 0; i < all.size(); ++i)
        if (reached[i])
            out.push_back(all[i]);
    return out;
}

// ---- layout -------------------------------------------------------------------------------

std::vector<int> TreeCanvas::depths(const std::vector<std::vector<int>>& up)
{
    // The walk of "depth = 1 + deepest requirement", remembered per node,
    // with its own stack: a chain of thousands must not exhaust the real one.
    std::vector<int> depth(up.size(), -1);
    // One suspended call of the walk: `next` is the requirement to look at when control comes back
    // to `node`.
    struct Frame {
        int node;
        size_t next;
        int deepest; // among the requirements seen so far; -1: none yet
    };
    std::vector<Frame> stack;
    for (size_t start = 0; start < up.size(); ++start) {
        if (depth[start] >= 0)
            continue;
        depth[start] = 0; // entered: a cycle back to it reads 0 and ends there
        stack.push_back({int(start), 0, -1});
        while (!stack.empty()) {
            Frame& top = stack.back();
            const std::vector<int>& needs = up[size_t(top.node)];
            if (top.next < needs.size()) {
                // Advanced before anything is pushed, so the frame resumes at the following
                // requirement instead of entering the same one again.
                const int need = needs[top.next++];
                if (need < 0 || size_t(need) >= up.size())
                    continue;
                if (depth[size_t(need)] < 0) {
                    depth[size_t(need)] = 0;
                    // This push may move the stack's memory and leave `top` dangling, hence the
                    // immediate continue; the next round fetches the frame anew.
                    stack.push_back({need, 0, -1});
                    continue;
                }
                // The requirement is either finished or still on the stack, as part of a cycle,
                // where it reads 0. If a and b need each other and a comes first, b sees 0 and
                // gets depth 1, then a gets 2.
                top.deepest = std::max(top.deepest, depth[size_t(need)]);
                continue;
            }
            // Requirements at depths 0 and 2 give 3; no usable requirement gives 0.
            const int d = top.deepest < 0 ? 0 : top.deepest + 1;
            depth[size_t(top.node)] = d;
            stack.pop_back();
            // The parent has already stepped past this requirement and will not read its depth
            // again, so the result is handed up here.
            if (!stack.empty())
                stack.back().deepest = std::max(stack.back().deepest, d);
        }
    }
    return depth;
}

// Works purely in units: nodes are grouped by depth into bands, each band is sorted to sit near
// its requirements and broken into centred lines. The bands must be placed from the top down,
// because the sorting reads positions already given.
TreeCanvas::Layout TreeCanvas::lay_out(const Nodes& nodes, double width, const Metrics& m)
{
    Layout l;
    l.m = m;
    // Leaves room for at least one node with 10 units on either side, so no line starts at a
    // negative x.
    l.width = std::max(width, m.w + 20.0);
    const size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i)
        if (!l.index.contains(nodes[i].key))
            l.index.insert(nodes[i].key, int(i));

    l.up.resize(n);
    l.down.resize(n);
    for (size_t i = 0; i < n; ++i) {
        for (const Requirement& need : nodes[i].needs) {
            const int from = need.kind == STATION ? -1 : l.index.value(need.key, -1);
            if (from < 0)
                continue;
            // `up` and `down` mirror each other, with one entry each per edge; an edge runs from
            // the requirement to the node that needs it. highlight walks both directions.
            l.up[i].push_back(from);
            l.down[size_t(from)].push_back(int(i));
            l.edges.push_back({from, int(i), need.met});
        }
    }
    l.depth = depths(l.up);

    // Starts at -1 so that an empty list makes zero layers and a height of 0.
    int deepest = -1;
    for (int d : l.depth)
        deepest = std::max(deepest, d);
    std::vector<std::vector<int>> layers(size_t(deepest + 1));
    for (size_t i = 0; i < n; ++i)
        layers[size_t(l.depth[i])].push_back(int(i));

    // k nodes need k widths but only k - 1 gaps, so one gap is added before dividing. With nodes
    // 100 wide and gaps of 14, a width of 328 gives (328 + 14) / 114 = 3.
    l.per_line = std::max(1, int(std::floor((l.width + GAP_X) / (m.w + GAP_X))));
    l.pos.assign(n, QPointF());
    l.placed.reserve(n);
    std::vector<char> placed(n, 0);
    double y = 0.0;
    for (size_t d = 0; d < layers.size(); ++d) {
        std::vector<int>& layer = layers[d];
        // A cycle can leave a depth without nodes: two nodes that need each other land at 1 and 2,
        // and no band is drawn for 0.
        if (layer.empty())
            continue;
        const double top = y;
        y += BAND_HEAD;
        // The first layer has nothing above it and keeps the list's order. Later ones are sorted
        // by the mean x of their requirements, which keeps edges short; left edges serve as well
        // as centres because the nodes are equally wide.
        if (d > 0) {
            std::vector<double> centre(n, 0.0);
            for (int i : layer) {
                double sum = 0.0;
                int count = 0;
                for (int need : l.up[size_t(i)])
                    if (placed[size_t(need)]) {
                        sum += l.pos[size_t(need)].x();
                        ++count;
                    }
                // Only a node in a cycle can get here with no requirement placed yet; it takes the
                // fixed value NO_BARYCENTRE.
                centre[size_t(i)] = count > 0 ? sum / count : NO_BARYCENTRE;
            }
            // Stable, so nodes with the same mean stay in list order and the picture does not
            // shuffle between layouts.
            std::stable_sort(layer.begin(), layer.end(),
                             [&centre](int a, int b) { return centre[size_t(a)] < centre[size_t(b)]; });
        }
        for (size_t first = 0; first < layer.size(); first += size_t(l.per_line)) {
            const size_t count = std::min(size_t(l.per_line), layer.size() - first);
            const double line = double(count) * m.w + double(count - 1) * GAP_X;
            const double x0 = (l.width - line) / 2.0;
            for (size_t j = 0; j < count; ++j) {
                const int i = layer[first + j];
                l.pos[size_t(i)] = QPointF(x0 + double(j) * (m.w + GAP_X), y);
                placed[size_t(i)] = 1;
                // Filled line by line, so y never decreases along `placed`. The binary searches in
                // _rows depend on that order.
                l.placed.push_back(i);
            }
            y += m.h + LINE_GAP;
        }
        y += BAND_FOOT;
        l.bands.push_back({top, y, int(d)});
        // The last line has already added LINE_GAP, so only the rest of GAP_Y follows. This space
        // is also added after the last band and is part of the height.
        y += GAP_Y - LINE_GAP;
    }
    l.height = y;
    return l;
}

QString TreeCanvas::band_title(int depth)
{
    return depth == 0 ? QStringLiteral("Grundstufe") : QStringLiteral("Ebene %1").arg(depth);
}

// The order of the tests matters in a cycle, where a node can be ancestor and descendant at once,
// and the selected node can be marked as either: selected wins, then ancestor. A bad index gives
// None.
TreeCanvas::Relation TreeCanvas::Highlight::of(int node) const
{
    if (!active() || node < 0 || size_t(node) >= ancestor.size())
        return Relation::None;
    if (node == selected)
        return Relation::Selected;
    if (ancestor[size_t(node)])
        return Relation::Ancestor;
    if (descendant[size_t(node)])
        return Relation::Descendant;
    return Relation::None;
}

// An index outside the layout gives an inactive highlight with its vectors unfilled, so callers
// check active() before indexing them.
TreeCanvas::Highlight TreeCanvas::highlight(const Layout& layout, int selected)
{
    Highlight h;
    const size_t n = layout.up.size();
    if (selected < 0 || size_t(selected) >= n)
        return h;
    h.selected = selected;
    // The selected node starts the walk without being marked; only a cycle leading back to it sets
    // its own flag. Marking before pushing keeps cycles finite.
    const auto walk = [selected, n](const std::vector<std::vector<int>>& next, std::vector<char>& reached) {
        reached.assign(n, 0);
        std::vector<int> stack{selected};
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            for (int to : next[size_t(at)])
                if (!reached[size_t(to)]) {
                    reached[size_t(to)] = 1;
                    stack.push_back(to);
                }
        }
    };
    walk(layout.up, h.ancestor);
    walk(layout.down, h.descendant);
    return h;
}

// ---- looks --------------------------------------------------------------------------------

TreeCanvas::NodeLook TreeCanvas::node_look(const Node& node, Relation relation, bool selection)
{
    const QColor kind = kind_color(node.kind);
    const bool have = node.have();
    const bool open = node.open();
    QColor border = Ui::at_alpha(kind, have ? 0.75 : 0.4);
    double border_width = 1.0;
    switch (relation) {
    case Relation::Selected:
        border = Ui::WARN;
        border_width = 3.0;
        break;
    case Relation::Ancestor:
        border = Ui::at_alpha(Ui::WARN, 0.9);
        border_width = 3.0;
        break;
    case Relation::Descendant:
        border = Ui::at_alpha(Ui::ACCENT, 0.9);
        border_width = 3.0;
        break;
    case Relation::None:
        break;
    }
    NodeLook look;
    look.box = Ui::box(Ui::at_alpha(Ui::darkened(kind, 0.55), have ? 0.95 : 0.75), 12, 6, border, border_width);
    // `selection` affects nothing but this opacity. While something is selected, unrelated nodes
    // drop to 0.3, but a related node that is locked keeps its 0.62.
    look.opacity = selection && relation == Relation::None ? 0.3 : (have || open ? 1.0 : 0.62);
    if (have) {
        // Having the node is tested before open(), so one with an unmet requirement still shows
        // its level and not "gesperrt".
        look.status = node.counts_units() ? Ui::format_num(double(node.level)) + QStringLiteral("×")
                                          : QStringLiteral("Stufe %1").arg(node.level);
        look.status_colour = Ui::GOOD;
    } else if (open) {
        look.status = QStringLiteral("verfügbar");
        look.status_colour = Ui::TEXT;
    } else {
        look.status = QStringLiteral("gesperrt");
        look.status_colour = Ui::MUTED;
    }
    return look;
}

TreeCanvas::EdgeLook TreeCanvas::edge_look(const Edge& edge, const Highlight& highlight)
{
    if (!highlight.active())
        return edge.met ? EdgeLook{Ui::at_alpha(Ui::GOOD, 0.45), 2.0} : EdgeLook{Ui::at_alpha(Ui::MUTED, 0.3), 2.0};
    const auto chain = [&highlight](int i) { return i == highlight.selected || highlight.ancestor[size_t(i)]; };
    if (chain(edge.from) && chain(edge.to))
        return {Ui::at_alpha(Ui::WARN, 0.95), 3.0};
    // Edges between ancestors and the selected node have returned above, so what on_chain still
    // accepts lies below the selection.
    if (on_chain(edge, highlight))
        return {Ui::at_alpha(Ui::ACCENT, 0.9), 3.0};
    return {Ui::at_alpha(Ui::WHITE, 0.05), 1.5};
}

// Samples a cubic curve at 17 points, in units. The control points lie straight below a and
// straight above b, so the curve leaves and arrives vertically. Their distance is 45% of the drop
// but at least 24: a drop of 100 gives 45, a drop of 40 gives 24 instead of 18.
std::array<QPointF, 17> TreeCanvas::edge_points(QPointF a, QPointF b)
{
    const double d = std::max(24.0, (b.y() - a.y()) * 0.45);
    const QPointF c1 = a + QPointF(0, d);
    const QPointF c2 = b - QPointF(0, d);
    std::array<QPointF, 17> out;
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = double(k) / 16.0;
        const double s = 1.0 - t;
        out[k] = s * s * s * a + 3.0 * s * s * t * c1 + 3.0 * s * t * t * c2 + t * t * t * b;
    }
    return out;
}

// ---- the widget ---------------------------------------------------------------------------

TreeCanvas::TreeCanvas(QWidget* parent) : QWidget(parent), _nodes(std::make_shared<const Nodes>())
{
    setObjectName(QStringLiteral("tree_canvas"));
    setAccessibleName(QStringLiteral("Technikbaum"));
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could
    // not change the cursor on hovering.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TreeCanvas::setup(std::shared_ptr<const Nodes> nodes, double width, const QString& selected)
{
    if (!nodes)
        nodes = std::make_shared<const Nodes>();
    // The nodes are compared by pointer: equal content in a new object is laid out again, while
    // the same pointer means the same const data. The counter forces the first layout even if the
    // arguments match the initial members.
    const bool again = nodes != _nodes || width != _width || Ui::scale != _scale || Ui::wide != _wide ||
                       _layouts_done == 0;
    if (again) {
        _nodes = std::move(nodes);
        _width = width;
        _scale = Ui::scale;
        _wide = Ui::wide;
        _layout = lay_out(*_nodes, width, metrics(_wide));
        ++_layouts_done;
        // The index belongs to the old nodes; a release after the change must not report whichever
        // node now has that number.
        _pressed = -1;
        _drop_pictures();
        // The column can be a little narrower than the width handed in (a
        // scroll bar takes its share): the canvas asks only for its lines of
        // nodes and keeps the layout centred in what it gets.
        const Metrics& m = _layout.m;
        // Room for a full line plus one gap on either side: three nodes of 100 with gaps of 14
        // make 300 + 28 + 28 = 356.
        const double line = _layout.per_line * m.w + (_layout.per_line - 1) * GAP_X + 2 * GAP_X;
        setMinimumSize(pixels_of(std::min(_layout.width, line)), pixels_of(_layout.height));
        updateGeometry();
    }
    if (again) {
        // Has to be cleared before select runs. select compares indices only, so the same number
        // in a new layout would keep flags computed for the old one.
        _highlight = {};
        setAccessibleDescription(QString());
        update();
    }
    select(selected);
}

void TreeCanvas::select(const QString& key)
{
    // An empty or unknown key becomes -1, which clears the highlight.
    Highlight next = highlight(_layout, key.isEmpty() ? -1 : index_of(key));
    if (next.selected == _highlight.selected)
        return;
    _highlight = std::move(next);
    // The selected node is what the canvas is about now.
    setAccessibleDescription(_highlight.active() ? name_of((*_nodes)[size_t(_highlight.selected)]) : QString());
    update();
}

const TreeCanvas::Nodes& TreeCanvas::nodes() const { return *_nodes; }

QString TreeCanvas::selected() const
{
    return _highlight.active() ? (*_nodes)[size_t(_highlight.selected)].key : QString();
}

int TreeCanvas::index_of(const QString& key) const { return _layout.index.value(key, -1); }

TreeCanvas::NodeLook TreeCanvas::look_of(int node) const
{
    if (node < 0 || size_t(node) >= _nodes->size())
        return {};
    return node_look((*_nodes)[size_t(node)], _highlight.of(node), _highlight.active());
}

QSize TreeCanvas::sizeHint() const { return minimumSize(); }
QSize TreeCanvas::minimumSizeHint() const { return minimumSize(); }

// Left edge of the centred layout in pixels; it goes negative when the widget is narrower than the
// layout. Nodes and edges both add it, which keeps them aligned.
double TreeCanvas::_offset() const { return (width() - Ui::pxf(_layout.width)) / 2.0; }

QRectF TreeCanvas::node_rect(int node) const
{
    if (node < 0 || size_t(node) >= _layout.pos.size())
        return {};
    const QPointF at = _layout.pos[size_t(node)];
    return {_offset() + Ui::pxf(at.x()), Ui::pxf(at.y()), Ui::pxf(_layout.m.w), Ui::pxf(_layout.m.h)};
}

// Returns a half-open range of places in `placed`, not node indices, covering the nodes that
// overlap top to bottom in units. Two binary searches suffice because the nodes are equally high
// and sorted by y.
std::pair<size_t, size_t> TreeCanvas::_rows(double top, double bottom) const
{
    const std::vector<int>& placed = _layout.placed;
    const auto& pos = _layout.pos;
    const double h = _layout.m.h;
    const auto first = std::partition_point(placed.begin(), placed.end(),
                                            [&](int i) { return pos[size_t(i)].y() + h <= top; });
    const auto last = std::partition_point(first, placed.end(), [&](int i) { return pos[size_t(i)].y() < bottom; });
    return {size_t(first - placed.begin()), size_t(last - placed.begin())};
}

int TreeCanvas::node_at(QPointF pixel) const
{
    if (Ui::scale <= 0.0)
        return -1;
    const double y = pixel.y() / Ui::scale;
    // The sliver of height is needed because _rows wants y strictly above `bottom`: with an empty
    // strip, a node whose top edge lies exactly at y would be missed.
    const auto [first, last] = _rows(y, y + 1e-6);
    for (size_t k = first; k < last; ++k) {
        const int i = _layout.placed[k];
        if (node_rect(i).contains(pixel))
            return i;
    }
    return -1;
}

// ---- painting -----------------------------------------------------------------------------

void TreeCanvas::_drop_pictures()
{
    // Both caches go together, and the ratio and width noted here are what paintEvent and
    // resizeEvent compare with to see whether the pictures still fit.
    for (auto& tiles : _tiles)
        tiles.clear();
    _sprites.clear();
    _picture_dpr = devicePixelRatioF();
    _picture_width = width();
}

void TreeCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the width matters: bands span it and the nodes are centred in it. A change in height
    // leaves the tiles valid.
    if (event->size().width() != _picture_width)
        _drop_pictures();
}

//   ┌ band (full width) ─────────────────────────────────────────────┐
//   │ 8 ▸ "Ebene 2" on the baseline at 19                            │  26 head
//   │        ┌────────┐ 14 ┌────────┐ 14 ┌────────┐                  │  w × h nodes, a line centred
//   │        └────────┘    └────────┘    └────────┘                  │  18 below each line
//   └────────────────────────────────────────────────────────────────┘  4 foot, then 28 to the next band
void TreeCanvas::paintEvent(QPaintEvent* event)
{
    if (devicePixelRatioF() != _picture_dpr || width() != _picture_width)
        _drop_pictures();
    const QRect area = event->rect();
    QPainter p(this);
    const bool faded = _highlight.active();
    for (int t = std::max(0, area.top() / TILE); t <= area.bottom() / TILE; ++t)
        p.drawPixmap(QPoint(0, t * TILE), _tile(t, faded));

    const double top = area.top() / Ui::scale;
    // QRect::bottom() is the last row inside the rectangle, so the edge below it is one more.
    const double bottom = (area.bottom() + 1) / Ui::scale;
    // The tiles of a selection show every edge faint; the coloured ones are drawn over them on
    // each paint. A new selection therefore needs no new tiles.
    if (faded) {
        p.setRenderHint(QPainter::Antialiasing, true);
        for (const Edge& e : _layout.edges)
            if (on_chain(e, _highlight))
                _paint_edge(p, e, edge_look(e, _highlight));
    }
    const auto [first, last] = _rows(top, bottom);
    for (size_t k = first; k < last; ++k) {
        const int i = _layout.placed[k];
        const QRectF at = node_rect(i);
        // _rows has limited only the vertical range, so nodes left or right of the repainted area
        // are dropped here.
        if (!at.intersects(area))
            continue;
        const Relation relation = _highlight.of(i);
        p.setOpacity(node_look((*_nodes)[size_t(i)], relation, faded).opacity);
        // Whole pixels keep the prepared sprite from being resampled and blurred.
        p.drawPixmap(QPoint(qRound(at.x()), qRound(at.y())), _sprite(i, relation));
    }
}

const QPixmap& TreeCanvas::_tile(int index, bool faded)
{
    // Plain and faded tiles are kept apart, each with its own limit, so selecting and deselecting
    // can switch between them without redrawing. The returned reference holds only until the hash
    // changes; paintEvent draws it at once.
    QHash<int, QPixmap>& tiles = _tiles[faded ? 1 : 0];
    const auto it = tiles.constFind(index);
    if (it != tiles.constEnd())
        return *it;
    if (tiles.size() >= TILES_KEPT) {
        // The tile farthest from this one goes: scrolling keeps its neighbours.
        int farthest = tiles.constBegin().key();
        // With tiles 0 to 7 held and 8 wanted, tile 0 is the farthest and goes.
        for (auto k = tiles.constBegin(); k != tiles.constEnd(); ++k)
            if (std::abs(k.key() - index) > std::abs(farthest - index))
                farthest = k.key();
        tiles.remove(farthest);
    }
    const double dpr = _picture_dpr > 0 ? _picture_dpr : 1.0;
    QPixmap tile(std::max(1, int(std::ceil(width() * dpr))), int(std::ceil(TILE * dpr)));
    tile.setDevicePixelRatio(dpr);
    tile.fill(Qt::transparent);
    {
        QPainter p(&tile);
        // Lets the painting below use widget coordinates: tile 2 shifts everything up by two tile
        // heights.
        p.translate(0, -double(index) * TILE);
        const double top = double(index) * TILE / Ui::scale;
        const double bottom = double(index + 1) * TILE / Ui::scale;
        _paint_bands(p, top, bottom);
        p.setRenderHint(QPainter::Antialiasing, true);
        const Highlight none;
        for (const Edge& e : _layout.edges) {
            const QPointF a = _layout.pos[size_t(e.from)] + QPointF(_layout.m.w / 2.0, _layout.m.h);
            const QPointF b = _layout.pos[size_t(e.to)] + QPointF(_layout.m.w / 2.0, 0.0);
            // The curve stays within its control points; the dot and the pen reach a little further.
            const double d = std::max(24.0, (b.y() - a.y()) * 0.45);
            const double reach = DOT_RADIUS + 3.0;
            // Both control points are tested because the curve can leave the span between a and b:
            // with a drop of 30 units, d is 24, and in a cycle the needing node may even lie above
            // its requirement.
            if (std::max(b.y(), a.y() + d) + reach < top || std::min(a.y(), b.y() - d) - reach > bottom)
                continue;
            _paint_edge(p, e, faded ? EdgeLook{Ui::at_alpha(Ui::WHITE, 0.05), 1.5} : edge_look(e, none));
        }
    }
    ++_tiles_drawn;
    return *tiles.insert(index, tile);
}

void TreeCanvas::_paint_bands(QPainter& p, double top, double bottom) const
{
    const QFont font = Ui::font(600, false, BAND_TITLE_SIZE);
    p.setFont(font);
    for (const Band& band : _layout.bands) {
        if (band.bottom < top || band.top > bottom)
            continue;
        const QRectF rect(0, Ui::pxf(band.top), width(), Ui::pxf(band.bottom - band.top));
        p.fillRect(rect, Ui::at_alpha(Ui::WHITE, band.depth % 2 == 0 ? 0.035 : 0.015));
        p.setPen(Ui::at_alpha(Ui::MUTED, 0.85));
        p.drawText(QPointF(Ui::pxf(8), Ui::pxf(band.top + 19)), band_title(band.depth));
    }
}

void TreeCanvas::_paint_edge(QPainter& p, const Edge& edge, const EdgeLook& look) const
{
    const double x = _offset();
    const QPointF a = _layout.pos[size_t(edge.from)] + QPointF(_layout.m.w / 2.0, _layout.m.h);
    const QPointF b = _layout.pos[size_t(edge.to)] + QPointF(_layout.m.w / 2.0, 0.0);
    const std::array<QPointF, 17> units = edge_points(a, b);
    std::array<QPointF, 17> pixels;
    for (size_t k = 0; k < units.size(); ++k)
        pixels[k] = QPointF(x + Ui::pxf(units[k].x()), Ui::pxf(units[k].y()));
    // At least one pixel wide, so that edges stay visible at small scales.
    QPen pen(look.colour, std::max(1.0, Ui::pxf(look.width)));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pixels.data(), int(pixels.size()));
    p.setPen(Qt::NoPen);
    p.setBrush(look.colour);
    // The last point is b itself, so the dot marks the end at the node that has the requirement.
    p.drawEllipse(pixels.back(), Ui::pxf(DOT_RADIUS), Ui::pxf(DOT_RADIUS));
}

const QPixmap& TreeCanvas::_sprite(int node, Relation relation)
{
    // Leaves room for four relations per node, as many as node_look tells apart; a fifth would
    // collide with the keys of the next node.
    const int key = node * 4 + int(relation);
    const auto it = _sprites.constFind(key);
    if (it != _sprites.constEnd())
        return *it;
    // Clears everything instead of picking one to evict. That is fine in the middle of a paint,
    // since each sprite is drawn before the next is requested.
    if (_sprites.size() >= SPRITES_KEPT)
        _sprites.clear();
    const Node& n = (*_nodes)[size_t(node)];
    // Passes no selection because paintEvent applies the fading as painter opacity; one sprite
    // thus serves with and without a selection.
    const NodeLook look = node_look(n, relation, false);
    const double dpr = _picture_dpr > 0 ? _picture_dpr : 1.0;
    const double w = Ui::pxf(_layout.m.w);
    const double h = Ui::pxf(_layout.m.h);
    QPixmap sprite(std::max(1, int(std::ceil(w * dpr))), std::max(1, int(std::ceil(h * dpr))));
    sprite.setDevicePixelRatio(dpr);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        Ui::paint_box(p, QRectF(0, 0, w, h), look.box);
        const double inset = Ui::pxf(7);
        // A square with 7 units free above and below: at a node height of 60 it is 46 wide, and
        // the text starts at 7 + 46 + 7 = 60.
        const double icon = Ui::pxf(_layout.m.h - 14);
        Ui::paint_icon(p, QRectF(inset, inset, icon, icon), n.type);
        const double text_x = inset + icon + Ui::pxf(7);
        const double text_w = std::max(0.0, w - text_x - Ui::pxf(6));
        const QFont name_font = Ui::font(700, false, NAME_SIZE);
        p.setFont(name_font);
        p.setPen(Ui::TEXT);
        const QString name = QFontMetricsF(name_font).elidedText(
            Ui::cut_text(name_of(n), Ui::Label::MAX_LINE), Qt::ElideRight, text_w);
        // The name sits on the bottom of the upper half, one unit past the middle, and the status
        // starts three units past it, which leaves two units between them.
        p.drawText(QRectF(text_x, 0, text_w, h / 2.0 + Ui::pxf(1)), Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                   name);
        const QFont status_font = Ui::font(500, false, STATUS_SIZE);
        p.setFont(status_font);
        p.setPen(look.status_colour);
        p.drawText(QRectF(text_x, h / 2.0 + Ui::pxf(3), text_w, h / 2.0 - Ui::pxf(3)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QFontMetricsF(status_font).elidedText(look.status, Qt::ElideRight, text_w));
    }
    ++_sprites_drawn;
    return *_sprites.insert(key, sprite);
}

// ---- input --------------------------------------------------------------------------------

void TreeCanvas::mousePressEvent(QMouseEvent* event)
{
    _pressed = event->button() == Qt::LeftButton ? node_at(event->position()) : -1;
    if (_pressed < 0) {
        // An ignored press goes on to the parent widget, so pressing between nodes is left to
        // whatever holds the canvas.
        event->ignore();
        return;
    }
    event->accept();
}

void TreeCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = _pressed;
    // Cleared before any test, so each release ends the press whatever its outcome.
    _pressed = -1;
    // A release elsewhere (a touch scroll cancels its press that way) is no press.
    if (pressed < 0 || event->button() != Qt::LeftButton || node_at(event->position()) != pressed) {
        event->ignore();
        return;
    }
    event->accept();
    // Copied before the signal: a slot may call setup and replace _nodes, which would leave a
    // reference into it dangling.
    const QString key = (*_nodes)[size_t(pressed)].key;
    emit node_pressed(key);
}

void TreeCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = node_at(event->position()) >= 0;
    // Touches the cursor only when crossing a node's edge, not on each move.
    if (over != (cursor().shape() == Qt::PointingHandCursor)) {
        if (over)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}
