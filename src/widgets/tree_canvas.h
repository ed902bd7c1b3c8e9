#pragma once
// The tech tree drawn as a layered graph: every node in a band by how many
// steps of prerequisites lie below it, curved edges from each prerequisite
// to what it unlocks, nodes bright when present and pale while locked. A
// selected node highlights its whole chain both ways and fades the rest.
//
// The pure part (reading the record, the filter, depths, bands, positions,
// edges, the highlight and the looks) is static and paints nothing, so it is
// tested on its own. The widget lays out once per node list and width and
// keeps the picture:
//  - bands and edges are drawn into tiles of TILE pixels height, once per
//    look (with and without a selection, which only fades the edges), and
//    only the tiles that come into sight;
//  - each node is drawn once per border look into a sprite, which every
//    paint puts over the tiles at the node's opacity;
//  - a new selection repaints from those caches and draws only the
//    highlighted edges afresh.
// Nodes are painted, not child buttons: a record may hold thousands, and
// only those in sight cost anything. A press and release on the same node
// emits `node_pressed`.

#include "base/json.h"
#include "ui/box.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TreeCanvas : public QWidget {
    Q_OBJECT
public:
    struct Requirement {
        QString kind; // "building", "research", "station" (or whatever came)
        QString type;
        QString key;
        int64_t level = 0;
        bool met = false;
    };
    struct Node {
        QString kind; // "building", "research", "ship", "defense"
        QString type;
        QString key;
        int64_t level = 0; // level reached, or units present
        std::vector<Requirement> needs; // the record's "requires"
        bool have() const { return level > 0; }
        // Every requirement met (true without any).
        bool open() const;
        // Ships and defence count units, the rest levels.
        bool counts_units() const;
    };
    using Nodes = std::vector<Node>;

    struct Metrics {
        double w = 196.0; // node width, units
        double h = 62.0;  // node height
    };
    static constexpr Metrics NARROW{196.0, 62.0};
    static constexpr Metrics WIDE{224.0, 60.0};
    static constexpr double GAP_X = 14.0;
    static constexpr double GAP_Y = 46.0;
    static constexpr double BAND_HEAD = 26.0; // room for a band's title
    static constexpr double LINE_GAP = 18.0;  // below each line of nodes
    static constexpr double BAND_FOOT = 4.0;
    static constexpr double NO_BARYCENTRE = 1000000.0; // a node with no placed requirement sorts last
    static constexpr int TILE = 512;                   // pixels
    static Metrics metrics(bool wide);

    // The kinds in the order of the legend, and their tables.
    static inline const QStringList KINDS = {QStringLiteral("building"), QStringLiteral("research"),
                                             QStringLiteral("ship"), QStringLiteral("defense")};
    static inline const QHash<QString, QColor> KIND_COLOR = {{QStringLiteral("building"), QColor(0x5b, 0x9d, 0xff)},
                                                             {QStringLiteral("research"), QColor(0xa6, 0x7b, 0xff)},
                                                             {QStringLiteral("ship"), QColor(0x2b, 0xc4, 0xd8)},
                                                             {QStringLiteral("defense"), QColor(0xff, 0x8a, 0x5b)}};
    static inline const QHash<QString, QString> KIND_NAME = {{QStringLiteral("building"), QStringLiteral("Gebäude")},
                                                             {QStringLiteral("research"), QStringLiteral("Forschung")},
                                                             {QStringLiteral("ship"), QStringLiteral("Schiff")},
                                                             {QStringLiteral("defense"), QStringLiteral("Verteidigung")}};
    static inline const QHash<QString, QString> KIND_PREFIX = {{QStringLiteral("building"), QStringLiteral("B_")},
                                                               {QStringLiteral("research"), QStringLiteral("R_")},
                                                               {QStringLiteral("ship"), QStringLiteral("U_")},
                                                               {QStringLiteral("defense"), QStringLiteral("U_")}};
    // Lookups in them: an unknown kind is muted, named as it came, without a prefix.
    static QColor kind_color(const QString& kind);
    static QString kind_name(const QString& kind);
    static QString kind_prefix(const QString& kind);
    // Ships and defence share one name space: "unit:" + type; else kind + ":" + type.
    static QString key_of(const QString& kind, const QString& type);
    // The translated name of a node (prefix of its kind + type).
    static QString name_of(const Node& node);

    // The nodes of an answer: objects with a type, the first of each key, at
    // most `max_nodes` (`dropped` counts the ones beyond) with at most
    // `max_requires` requirements each.
    static Nodes read(const Json& list, size_t max_nodes, size_t max_requires, size_t* dropped = nullptr);
    // "all": every node; a kind: that kind's nodes and everything they need,
    // transitively, in the order of `all`.
    static Nodes visible(const Nodes& all, const QString& filter);

    struct Edge {
        int from = 0; // the requirement's node index
        int to = 0;   // the node that needs it
        bool met = false;
    };
    struct Band {
        double top = 0.0;
        double bottom = 0.0;
        int depth = 0;
    };
    struct Layout {
        Metrics m;
        double width = 0.0;  // units, at least w + 20
        double height = 0.0;
        int per_line = 1;
        std::vector<int> depth;
        std::vector<QPointF> pos;           // top-left per node, units
        std::vector<int> placed;            // node indices top to bottom
        std::vector<Edge> edges;
        std::vector<Band> bands;
        std::vector<std::vector<int>> up;   // per node: its requirements that are nodes
        std::vector<std::vector<int>> down; // per node: the nodes that need it
        QHash<QString, int> index;          // key → node index
    };
    // Depth per node from the requirement lists (node indices): 0 without
    // any, else 1 + the deepest requirement. Walked without recursion; a
    // requirement leading back to a node still being walked counts as depth
    // 0 there, which breaks a cycle at the step that closes it.
    static std::vector<int> depths(const std::vector<std::vector<int>>& up);
    static Layout lay_out(const Nodes& nodes, double width, const Metrics& m);
    // "Grundstufe" for depth 0, else "Ebene %d".
    static QString band_title(int depth);

    enum class Relation { None, Selected, Ancestor, Descendant };
    struct Highlight {
        int selected = -1; // a placed node, or -1
        std::vector<char> ancestor, descendant;
        bool active() const { return selected >= 0; }
        Relation of(int node) const;
    };
    // The chain of `selected` both ways (-1: none). The node itself is in
    // neither set unless a cycle leads back to it.
    static Highlight highlight(const Layout& layout, int selected);

    struct NodeLook {
        Ui::Box box;
        double opacity = 1.0;
        QString status;
        QColor status_colour;
    };
    static NodeLook node_look(const Node& node, Relation relation, bool selection);
    struct EdgeLook {
        QColor colour;
        double width = 2.0; // units
    };
    static EdgeLook edge_look(const Edge& edge, const Highlight& highlight);
    // The edge as a cubic curve from A (the requirement's bottom centre)
    // to B (the node's top centre), through 17 points.
    static std::array<QPointF, 17> edge_points(QPointF a, QPointF b);

    explicit TreeCanvas(QWidget* parent = nullptr);

    // Lays out `nodes` in `width` units and selects `selected` (a key; empty
    // for none). The same node list at the same width and scale keeps its
    // layout and pictures: only the selection changes.
    void setup(std::shared_ptr<const Nodes> nodes, double width, const QString& selected);
    // Selects the node with that key on the present layout (empty or unknown: none).
    void select(const QString& key);

    const Layout& tree() const { return _layout; }
    const Nodes& nodes() const;
    const Highlight& highlighted() const { return _highlight; }
    QString selected() const;
    // How many layouts were computed (once per node list, width and scale).
    int layouts_done() const { return _layouts_done; }
    // How many tiles and node sprites were drawn (the caches' work).
    int tiles_drawn() const { return _tiles_drawn; }
    int sprites_drawn() const { return _sprites_drawn; }

    // Where a node stands, in pixels of the widget; the node under a point (-1: none).
    QRectF node_rect(int node) const;
    int node_at(QPointF pixel) const;
    int index_of(const QString& key) const;
    NodeLook look_of(int node) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void node_pressed(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double _offset() const; // pixels from the left edge to the layout's
    void _drop_pictures();
    const QPixmap& _tile(int index, bool faded);
    const QPixmap& _sprite(int node, Relation relation);
    void _paint_bands(QPainter& p, double top, double bottom) const;
    void _paint_edge(QPainter& p, const Edge& edge, const EdgeLook& look) const;
    // Placed nodes whose rows cross [top, bottom) (units), as a range of `placed`.
    std::pair<size_t, size_t> _rows(double top, double bottom) const;

    std::shared_ptr<const Nodes> _nodes;
    Layout _layout;
    Highlight _highlight;
    double _width = 0.0;
    double _scale = 0.0;
    bool _wide = false;
    int _layouts_done = 0;
    int _tiles_drawn = 0;
    int _sprites_drawn = 0;
    int _pressed = -1;
    std::array<QHash<int, QPixmap>, 2> _tiles; // plain, faded
    QHash<int, QPixmap> _sprites;              // node * 4 + relation
    double _picture_dpr = 0.0;
    int _picture_width = 0;
};
