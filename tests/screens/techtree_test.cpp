// The tech tree: the canvas layout on its own (bands by prerequisite depth,
// lines of nodes centred, layers ordered by barycentre, cycles broken where
// they close, chains far longer than any call stack), the kind filter that
// keeps what a kind needs, the chain of a selection both ways and the looks
// it gives; hostile records read into sane nodes; and the screen against a
// scripted server: loaded once per visit, a failed or late answer, a press
// on a node that highlights without a new layout and opens the details
// sheet, the filter buttons, the painting from cached pictures, and a record
// of fifty thousand nodes with cycles.

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/economy/techtree.h"
#include "screens/economy/techtree_details.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/tree_canvas.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Node = TreeCanvas::Node;
using Nodes = TreeCanvas::Nodes;

// init() makes this the game's current planet and path() puts it into the route, so the scripted
// server and the screen speak of the same planet.
constexpr int64_t PLANET = 7;

// `met` is written down as given, not worked out from `level`: the tree takes the record's word
// for it, so a test can pair any level with either answer.
Json need(const char* kind, const char* type, int level, bool met)
{
    return Json{{"kind", kind}, {"type", type}, {"level", level}, {"met", met}};
}

// Level 0 means the player has none of it. The requirements are taken by value and moved into the
// record, so a caller can hand over a list it has just built.
Json node(const char* kind, const char* type, int64_t level = 0, Json needs = Json::array())
{
    return Json{{"kind", kind}, {"type", type}, {"level", level}, {"requires", std::move(needs)}};
}

// The limits, a million nodes and a thousand requirements each, lie far above what the tests pass
// here, so nothing is cut. The test of the limits calls TreeCanvas::read itself with small ones.
Nodes read(const Json& list) { return TreeCanvas::read(list, 1000000, 1000); }

// A small tree: a base of four (the phalanx needs only the station, the
// probe only a shipyard the list lacks), a lab on the command centre and a
// research on the lab.
Json small_tree()
{
    // The order counts: the layout test addresses the nodes by index, from 0 for the command
    // centre, 1 for the lab and 2 for the research to 5 for the probe.
    return Json::array({node("building", "commandCenter", 1),
                        node("building", "researchLab", 0, {need("building", "commandCenter", 1, true)}),
                        node("research", "energyTech", 0, {need("building", "researchLab", 1, false)}),
                        node("building", "sensorPhalanx", 0, {need("station", "orbitalStation", 1, false)}),
                        node("building", "oreMine", 3),
                        node("ship", "probe", 0, {need("building", "shipyard", 3, false)})});
}

// Ships, defence and what they need, as the game has them; `guardian` adds
// a ship that needs a defence.
Json fleet_tree(bool guardian = false)
{
    // The records do not stand in order of dependency: the shipyard comes before the command
    // centre it needs, and the drive before its lab. Code that expected requirements first would
    // fail on this list. The small cargo has level 4 although its drive requirement is unmet,
    // which shows that owning a thing outweighs an open requirement.
    Json list = Json::array(
        {node("building", "shipyard", 2, {need("building", "commandCenter", 2, true)}),
         node("building", "commandCenter", 3),
         node("building", "oreMine", 5),
         node("research", "combustionDrive", 1, {need("building", "researchLab", 1, true)}),
         node("building", "researchLab", 1, {need("building", "commandCenter", 1, true)}),
         node("research", "espionageTech", 0, {need("building", "researchLab", 3, false)}),
         node("ship", "smallCargo", 4,
              {need("building", "shipyard", 2, true), need("research", "combustionDrive", 2, false)}),
         node("ship", "probe", 0,
              {need("building", "shipyard", 3, false), need("research", "combustionDrive", 3, false),
               need("research", "espionageTech", 2, false)}),
         node("defense", "rocketLauncher", 0, {need("building", "shipyard", 1, true)})});
    // Added at the end, so the places of the other nodes stay the same with and without it.
    if (guardian)
        list.push_back(node("ship", "guardian", 0, {need("defense", "rocketLauncher", 1, false)}));
    return list;
}

// Keeps the order of the nodes, so comparing two such lists checks the order as well as the
// content. Ships and defence both carry the prefix "unit:" in their keys, not their kind.
QStringList keys_of(const Nodes& nodes)
{
    QStringList out;
    for (const Node& n : nodes)
        out << n.key;
    return out;
}

// Gives -1 for a key that is not in the layout. Callers that use the result as a place in a vector
// must name a node that is there.
int index_of(const TreeCanvas::Layout& l, const char* key) { return l.index.value(QString::fromLatin1(key), -1); }

// `set` holds one flag per node in the order of `nodes` and must be at least as long, as with the
// ancestor and descendant flags of a highlight.
QStringList keys_where(const Nodes& nodes, const std::vector<char>& set)
{
    QStringList out;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (set[i])
            out << nodes[i].key;
    return out;
}

// The sum of all premultiplied channels of a picture's part: how bright it
// shows over a dark backdrop.
double brightness(const QImage& picture, const QRect& rect)
{
    // The conversion fixes the format, so that each scan line can be read as 32-bit QRgb values.
    // With premultiplied channels a translucent pixel counts for less, which is what makes a faded
    // node measurable.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Keeps the reads below within the picture. A rectangle wholly outside it leaves nothing to
    // loop over and the sum is 0.
    const QRect inside = rect.intersected(image.rect());
    double sum = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x)
            sum += qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]);
    }
    return sum;
}

// Searches the whole subtree below `root`, not just its direct children. An absent label gives an
// empty list instead of a failure, so the same helper also proves that something is not shown.
QStringList texts_named(const QWidget* root, const char* name)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>(QString::fromLatin1(name)))
        out << l->text();
    return out;
}

} // namespace

// A test first scripts the server, then opens the screen and waits for what the answer brings
// about. The layout and look tests skip the screen and call the static functions of TreeCanvas on
// read records. The fixture is rebuilt around each test, so no route, count or sheet carries over.
class TechTreeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Has to live until the window with the screen is closed, which cleanup() sees to.
    std::unique_ptr<ScriptedServer> server;
    // The window is the parent and owns the screen; this pointer only watches and turns null when
    // the screen is deleted, be it by a test or along with the window.
    QPointer<TechTreeScreen> screen;

    // Takes the path from the screen's own function, so the routes follow it if it changes. One
    // test pins the literal text.
    static QString path() { return TechTreeScreen::tree_path(PLANET); }

    // Replaces the pointer without deleting an earlier screen: a caller that opens a second one
    // has to dispose of the first. Starting the screen sends its request, so the route must be set
    // before.
    void open(int height = 1280)
    {
        screen = new TechTreeScreen(window.get());
        // 720 is the content width init() sets. A small height makes the tree taller than its
        // view, for the tests that need to scroll.
        screen->resize(720, height);
        screen->start();
        screen->show();
    }
    void show_with(const Json& nodes, int height = 1280)
    {
        // The route comes first, because open() already asks for it.
        server->route("GET", path(), {200, json::dump(Json{{"nodes", nodes}})});
        open(height);
        // The canvas exists once the answer has been read, so waiting for it is waiting for the
        // load. The events processed after it let pending layout work finish before a test asks
        // for positions.
        QTRY_VERIFY(screen->canvas());
        QCoreApplication::processEvents();
    }
    // Finds the button by its object name, "filter_" plus the id, as in "filter_ship". The result
    // is null for an unknown id, and the callers use it unchecked.
    QAbstractButton* filter_button(const char* id) const
    {
        return screen->findChild<QAbstractButton*>(QStringLiteral("filter_") + QLatin1String(id));
    }
    // A press and release on the node, as a finger or the mouse gives it.
    void press(const QString& key)
    {
        // The centre of the node is in the canvas's own coordinates and the click is sent to the
        // canvas directly, so the scroll position does not enter into it.
        TreeCanvas* canvas = screen->canvas();
        const QPoint at = canvas->node_rect(canvas->index_of(key)).center().toPoint();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    }

private slots:
    // Runs before each test and each data row. The API, the game and the overlay outlive a single
    // test, so what the last one left has to be cleared here.
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        // Set after the reset, so that the reset cannot take it away again.
        Game::instance().planet_id = PLANET;
        // At scale 1 the numbers of the layout are the pixels of the widgets, which the position
        // and colour checks count on.
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        server = std::make_unique<ScriptedServer>();
        // A failure here keeps the test itself from running, so no test talks to a server that is
        // not wired to the API.
        QVERIFY(TestEnv::serve_api(*server));
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window goes first, and with it a screen that may still wait for an answer; the
        // server follows when nobody is left to ask it.
        TestEnv::close_window(window);
        server.reset();
    }

    // ---- layout ------------------------------------------------------------------------

    void a_node_stands_in_the_band_of_its_prerequisite_depth()
    {
        // A requirement that is not in the list adds no depth. That is why the phalanx and the
        // probe stand in the base although both need something.
        const Nodes nodes = read(small_tree());
        const TreeCanvas::Layout l = TreeCanvas::lay_out(nodes, 720, TreeCanvas::NARROW);
        QCOMPARE(l.depth, (std::vector<int>{0, 1, 2, 0, 0, 0}));
        // Four in the base: three in a line (⌊734 ÷ 210⌋), the fourth centred below.
        QCOMPARE(l.per_line, 3);
        // Three nodes of 196 with two gaps of 14 make a line of 616, so the first starts at (720 -
        // 616) / 2 = 52 and each next one 210 further. The 26 above is the head of the band.
        QCOMPARE(l.pos[0], QPointF(52, 26));
        QCOMPARE(l.pos[3], QPointF(262, 26));
        QCOMPARE(l.pos[4], QPointF(472, 26));
        // One line is 80 high, so the fourth node stands at 26 + 80 = 106, and alone in its line
        // it starts at (720 - 196) / 2 = 262.
        QCOMPARE(l.pos[5], QPointF(262, 106));
        // The second band begins at 218, and its head of 26 puts the node at 244.
        QCOMPARE(l.pos[1], QPointF(262, 244));
        QCOMPARE(l.pos[2], QPointF(262, 382));
        QCOMPARE(int(l.bands.size()), 3);
        // Top, bottom and depth of each band. The base has two lines: 26 + 2 · 80 + 4 = 190. The
        // others have one, so 110 each, and 28 lie between two bands: 190 + 28 = 218 and 328 + 28
        // = 356.
        const std::vector<std::array<double, 3>> bands = {{0, 190, 0}, {218, 328, 1}, {356, 466, 2}};
        for (size_t i = 0; i < bands.size(); ++i) {
            QCOMPARE(l.bands[i].top, bands[i][0]);
            QCOMPARE(l.bands[i].bottom, bands[i][1]);
            QCOMPARE(l.bands[i].depth, int(bands[i][2]));
        }
        // The last band ends at 466 and the same 28 follow below it.
        QCOMPARE(l.height, 494.0);
        QCOMPARE(TreeCanvas::band_title(0), QStringLiteral("Grundstufe"));
        QCOMPARE(TreeCanvas::band_title(1), QStringLiteral("Ebene 1"));
        // The station and the shipyard the list lacks draw no edge.
        QCOMPARE(int(l.edges.size()), 2);
        // An edge runs from the requirement to the node that needs it: here from the command
        // centre to the lab. Whether it is met comes from the requirement's record.
        QCOMPARE(l.edges[0].from, 0);
        QCOMPARE(l.edges[0].to, 1);
        QVERIFY(l.edges[0].met);
        QCOMPARE(l.edges[1].from, 1);
        QCOMPARE(l.edges[1].to, 2);
        QVERIFY(!l.edges[1].met);
    }

    void lines_hold_what_the_width_allows_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("laid_width");
        QTest::addColumn<int>("per_line");
        QTest::newRow("portrait 720") << 720.0 << false << 720.0 << 3;
        // The exact limit: 3 · 196 + 2 · 14 = 616. One less gives (615 + 14) / 210 = 2.99, which
        // is rounded down to two.
        QTest::newRow("just three") << 616.0 << false << 616.0 << 3;
        QTest::newRow("just short of three") << 615.0 << false << 615.0 << 2;
        QTest::newRow("landscape") << 1572.0 << true << 1572.0 << 6;
        // A line holds at least one node, however narrow the view. The layout then becomes wider
        // than asked: 196 for the node and 20 more make 216.
        QTest::newRow("too narrow for one") << 100.0 << false << 216.0 << 1;
        QTest::newRow("too narrow, wide nodes") << 0.0 << true << 244.0 << 1;
    }
    void lines_hold_what_the_width_allows()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QFETCH(double, laid_width);
        QFETCH(int, per_line);
        Json list = Json::array();
        // None of the seven needs anything, so they share one band and keep the order of the
        // record. The temporary string lives until the call is over, and the record has its own
        // copy by then.
        for (int i = 0; i < 7; ++i)
            list.push_back(node("building", ("b" + std::to_string(i)).c_str()));
        const TreeCanvas::Metrics m = TreeCanvas::metrics(wide);
        const TreeCanvas::Layout l = TreeCanvas::lay_out(read(list), width, m);
        QCOMPARE(l.width, laid_width);
        QCOMPARE(l.per_line, per_line);
        // The last line holds the rest, centred.
        const int rest = 7 % per_line == 0 ? per_line : 7 % per_line;
        // With three in a line, 7 % 3 leaves one node, so the line is 196 wide and the seventh
        // node starts at (720 - 196) / 2 = 262.
        const double line = rest * m.w + (rest - 1) * TreeCanvas::GAP_X;
        // 7 - rest is the index of the first node in the last line, whose left edge shows whether
        // the line is centred.
        QCOMPARE(l.pos[size_t(7 - rest)].x(), (laid_width - line) / 2.0);
        // Division rounded up: (7 + 3 - 1) / 3 gives three lines for three in a line, and the band
        // then ends at 26 + 3 · 80 + 4 = 270.
        const int lines = (7 + per_line - 1) / per_line;
        QCOMPARE(l.bands.back().bottom, TreeCanvas::BAND_HEAD + lines * (m.h + 18.0) + 4.0);
        // No node may stick out at either side, also in the rows where the layout had to widen
        // itself.
        for (int i = 0; i < 7; ++i)
            QVERIFY(l.pos[size_t(i)].x() >= 0 && l.pos[size_t(i)].x() + m.w <= laid_width);
    }

    // Inside a layer the nodes do not keep the order of the record; they move below what they need
    // so that edges cross less. The base has no requirements to go by and stays as listed: a at x
    // 52, b at 262, c at 472.
    void a_layer_is_ordered_by_the_places_of_its_requirements()
    {
        // x and y need each other: the walk enters x first, so y closes the
        // cycle there and stands in layer 1 without a placed requirement.
        const Json list = Json::array({node("building", "a"), node("building", "b"), node("building", "c"),
                                       node("building", "n1", 0, {need("building", "c", 1, true)}),
                                       node("building", "n2", 0, {need("building", "a", 1, true)}),
                                       node("building", "x", 0, {need("building", "y", 1, false)}),
                                       node("building", "y", 0, {need("building", "x", 1, false)}),
                                       node("building", "n4", 0,
                                            {need("building", "a", 1, true), need("building", "b", 1, true)})});
        const TreeCanvas::Layout l = TreeCanvas::lay_out(read(list), 720, TreeCanvas::NARROW);
        // y finds x still being walked and counts it as 0, which makes y 1 and x 2. The result
        // thus depends on which of the two comes first in the record.
        QCOMPARE(l.depth, (std::vector<int>{0, 0, 0, 1, 1, 2, 1, 1}));
        // Mean x of the requirements: n2 52, n4 157, n1 472, y none (last).
        const double line = 110 + 28 + 26;
        // The base is one line here, so its band is 26 + 80 + 4 = 110 high. With the gap of 28 and
        // the next head of 26 the first line of layer 1 stands at 164.
        QCOMPARE(l.pos[size_t(index_of(l, "building:n2"))], QPointF(52, line));
        // n4 needs a and b, so its mean is (52 + 262) / 2 = 157. It goes between n2 and n1 even
        // though it is the last in the record.
        QCOMPARE(l.pos[size_t(index_of(l, "building:n4"))], QPointF(262, line));
        QCOMPARE(l.pos[size_t(index_of(l, "building:n1"))], QPointF(472, line));
        // Four nodes share layer 1 and a line takes three. With no mean to sort by, y comes fourth
        // and is centred alone in the second line, 80 below.
        QCOMPARE(l.pos[size_t(index_of(l, "building:y"))], QPointF(262, line + 80));
        // The cycle's two edges are both drawn, one of them upwards.
        QCOMPARE(int(l.edges.size()), 6);
    }

    void cycles_are_broken_where_they_close()
    {
        const Json list = Json::array({node("research", "a", 0, {need("research", "b", 1, false)}),
                                       node("research", "b", 0, {need("research", "a", 1, false)}),
                                       node("research", "self", 1, {need("research", "self", 1, true)}),
                                       node("research", "after", 0, {need("research", "a", 2, false)})});
        const Nodes nodes = read(list);
        const TreeCanvas::Layout l = TreeCanvas::lay_out(nodes, 720, TreeCanvas::NARROW);
        // The walk goes from a to b, where a is still open and counts 0: b becomes 1 and a 2. The
        // node that needs itself gets 1 the same way. The last one needs a and stands one deeper,
        // at 3.
        QCOMPARE(l.depth, (std::vector<int>{2, 1, 1, 3}));
        // The walk round the cycle ends, and the node is its own ancestor then.
        const TreeCanvas::Highlight h = TreeCanvas::highlight(l, 0);
        // The self-requiring node is missing from both lists: it shares no edge with a, b or the
        // one after them.
        QCOMPARE(keys_where(nodes, h.ancestor), (QStringList{"research:a", "research:b"}));
        QCOMPARE(keys_where(nodes, h.descendant), (QStringList{"research:a", "research:b", "research:after"}));
        // The selected node is in both sets here, so its own relation has to win over ancestor and
        // descendant.
        QCOMPARE(h.of(0), TreeCanvas::Relation::Selected);
    }

    void a_chain_longer_than_any_stack_is_walked()
    {
        // Each node needs the next one, the first needs the last: a walk by
        // recursion would go 300 000 calls deep.
        const int n = 300000;
        // For each node the indices of what it requires, the form in which depths() takes the
        // tree. No layout is needed for this test.
        std::vector<std::vector<int>> up(n);
        // Stops one short of the end, since the last node has no next one; the line below closes
        // the ring from the last back to the first.
        for (int i = 0; i + 1 < n; ++i)
            up[size_t(i)] = {i + 1};
        up[size_t(n - 1)] = {0};
        // On processor time: a busy machine does not make it slower.
        const TestEnv::CpuTimer timer;
        // Starts at node 0 and has to go down the whole chain before the first depth is known, so
        // the open nodes must be kept on the heap.
        const std::vector<int> depth = TreeCanvas::depths(up);
        QVERIFY(timer.elapsed() < 2000);
        // The last closes the cycle: the first, still being walked, counts 0 there.
        QCOMPARE(depth[size_t(n - 1)], 1);
        QCOMPARE(depth[size_t(n - 2)], 2);
        // The last node has depth 1 and each one before it one more, so node i ends at n - i and
        // the first at 300 000.
        QCOMPARE(depth[0], n);
    }

    // Each row gives the filter and the keys it should leave, in the order of the record:
    // filtering takes nodes out and moves none.
    void the_filter_keeps_what_its_kind_needs_data()
    {
        QTest::addColumn<bool>("guardian");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("keys");
        // Read from the same record, so the row for "all" follows the record when somebody extends
        // it.
        const QStringList everything = keys_of(read(fleet_tree()));
        QTest::newRow("all") << false << "all" << everything;
        // The ore mine goes because no ship needs it, directly or through others. The command
        // centre stays through the shipyard and the lab.
        QTest::newRow("ships and what they need, no defence")
            << false << "ship"
            << QStringList{"building:shipyard", "building:commandCenter", "research:combustionDrive",
                           "building:researchLab", "research:espionageTech", "unit:smallCargo", "unit:probe"};
        QTest::newRow("a ship that needs a defence brings it")
            << true << "ship"
            << QStringList{"building:shipyard", "building:commandCenter", "research:combustionDrive",
                           "building:researchLab", "research:espionageTech", "unit:smallCargo", "unit:probe",
                           "unit:rocketLauncher", "unit:guardian"};
        // The walk follows requirements, not what a node unlocks: the guardian needs the launcher,
        // but the launcher does not bring the guardian along.
        QTest::newRow("defence") << true << "defense"
                                 << QStringList{"building:shipyard", "building:commandCenter", "unit:rocketLauncher"};
        // The lab is needed by both researches and the command centre by the lab; the shipyard
        // needs the command centre too, but no research needs the shipyard.
        QTest::newRow("research needs a lab")
            << false << "research"
            << QStringList{"building:commandCenter", "research:combustionDrive", "building:researchLab",
                           "research:espionageTech"};
        QTest::newRow("an unknown kind shows nothing") << false << "moon" << QStringList{};
    }
    void the_filter_keeps_what_its_kind_needs()
    {
        QFETCH(bool, guardian);
        QFETCH(QString, filter);
        QFETCH(QStringList, keys);
        // The filter works on the read nodes before any layout, so hidden nodes take up no place
        // on the canvas.
        QCOMPARE(keys_of(TreeCanvas::visible(read(fleet_tree(guardian)), filter)), keys);
    }

    void a_selection_lights_its_chain_both_ways()
    {
        const Nodes nodes = read(fleet_tree());
        const TreeCanvas::Layout l = TreeCanvas::lay_out(nodes, 720, TreeCanvas::NARROW);
        const int lab = index_of(l, "building:researchLab");
        // The lab sits in the middle of the tree, with one node above it and four below, so both
        // directions are covered by one selection.
        const TreeCanvas::Highlight h = TreeCanvas::highlight(l, lab);
        QCOMPARE(keys_where(nodes, h.ancestor), QStringList{"building:commandCenter"});
        // The set is transitive: the small cargo does not name the lab, but needs the drive, which
        // does. The order is that of the record, not of the distance.
        QCOMPARE(keys_where(nodes, h.descendant),
                 (QStringList{"research:combustionDrive", "research:espionageTech", "unit:smallCargo", "unit:probe"}));

        using R = TreeCanvas::Relation;
        // The last argument says that something is selected. Only then does a node without a
        // relation fade; the test of the plain looks passes false.
        const auto look = [&](const char* key) {
            const int i = index_of(l, key);
            return TreeCanvas::node_look(nodes[size_t(i)], h.of(i), true);
        };
        QCOMPARE(look("building:researchLab").box.border, Ui::WARN);
        QCOMPARE(look("building:researchLab").box.border_width, 3.0);
        QCOMPARE(look("building:commandCenter").box.border, Ui::at_alpha(Ui::WARN, 0.9));
        QCOMPARE(look("unit:probe").box.border, Ui::at_alpha(Ui::ACCENT, 0.9));
        QCOMPARE(look("unit:probe").box.border_width, 3.0);
        // A related node keeps its own brightness, a locked one its pallor.
        QCOMPARE(look("unit:smallCargo").opacity, 1.0);
        // The probe has level 0 and unmet requirements, hence the pale 0.62. The small cargo has
        // an unmet requirement as well, but four of them are there, which counts more.
        QCOMPARE(look("unit:probe").opacity, 0.62);
        // The shipyard is a requirement of the small cargo, yet neither above nor below the lab.
        // Being next to a node of the chain is not enough to be lit.
        for (const char* unrelated : {"building:shipyard", "building:oreMine", "unit:rocketLauncher"}) {
            QCOMPARE(h.of(index_of(l, unrelated)), R::None);
            QCOMPARE(look(unrelated).opacity, 0.3);
            QCOMPARE(look(unrelated).box.border_width, 1.0);
        }

        // Gives a default look when there is no such edge, so a mistyped key shows up as a failed
        // comparison of colours.
        const auto edge = [&](const char* from, const char* to) {
            for (const TreeCanvas::Edge& e : l.edges)
                if (e.from == index_of(l, from) && e.to == index_of(l, to))
                    return TreeCanvas::edge_look(e, h);
            return TreeCanvas::EdgeLook{};
        };
        // The edges above the selection take the colour of its requirements, those below it the
        // colour of what builds on it, matching the borders of the nodes.
        QCOMPARE(edge("building:commandCenter", "building:researchLab").colour, Ui::at_alpha(Ui::WARN, 0.95));
        QCOMPARE(edge("building:researchLab", "research:combustionDrive").colour, Ui::at_alpha(Ui::ACCENT, 0.9));
        QCOMPARE(edge("research:combustionDrive", "unit:smallCargo").colour, Ui::at_alpha(Ui::ACCENT, 0.9));
        QCOMPARE(edge("research:combustionDrive", "unit:smallCargo").width, 3.0);
        // Into the chain from outside it: faded.
        QCOMPARE(edge("building:shipyard", "unit:smallCargo").colour, Ui::at_alpha(Ui::WHITE, 0.05));
        QCOMPARE(edge("building:shipyard", "unit:smallCargo").width, 1.5);
        // One end, the command centre, is in the chain, but the edge leads away from it to a node
        // outside, so it fades too.
        QCOMPARE(edge("building:commandCenter", "building:shipyard").colour, Ui::at_alpha(Ui::WHITE, 0.05));
    }

    // The first rows cross the level with an open requirement: what is there looks bright even if
    // `met` is false. With level 0 the requirement decides between open and locked.
    void a_node_looks_as_far_as_the_player_has_it_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("level");
        QTest::addColumn<bool>("met");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("status_colour");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("border_alpha");
        QTest::addColumn<double>("fill_alpha");
        QTest::newRow("a building built") << "building" << qint64(3) << false << "Stufe 3" << Ui::GOOD << 1.0 << 0.75 << 0.95;
        // Units are counted rather than levelled, so the number has the German thousands point and
        // a multiplication sign instead of the word for a level.
        QTest::newRow("ships present") << "ship" << qint64(12345) << true << "12.345×" << Ui::GOOD << 1.0 << 0.75 << 0.95;
        QTest::newRow("open, not there yet") << "research" << qint64(0) << true << "verfügbar" << Ui::TEXT << 1.0 << 0.4
                                             << 0.75;
        QTest::newRow("locked") << "defense" << qint64(0) << false << "gesperrt" << Ui::MUTED << 0.62 << 0.4 << 0.75;
        // A negative number from the server must read as zero and not as something the player has.
        QTest::newRow("a negative count is none") << "ship" << qint64(-4) << false << "gesperrt" << Ui::MUTED << 0.62
                                                  << 0.4 << 0.75;
    }
    void a_node_looks_as_far_as_the_player_has_it()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, level);
        QFETCH(bool, met);
        QFETCH(QString, status);
        QFETCH(QColor, status_colour);
        QFETCH(double, opacity);
        QFETCH(double, border_alpha);
        QFETCH(double, fill_alpha);
        // The one requirement names a node that is not in the list. It draws no edge, but its
        // `met` still decides whether the node is open or locked.
        const Nodes nodes =
            read(Json::array({node(kind.toUtf8().constData(), "item", level, {need("building", "x", 1, met)})}));
        // No relation and no selection: the plain look, in which nothing is faded for being
        // outside a chain.
        const TreeCanvas::NodeLook look = TreeCanvas::node_look(nodes[0], TreeCanvas::Relation::None, false);
        QCOMPARE(look.status, status);
        QCOMPARE(look.status_colour, status_colour);
        QCOMPARE(look.opacity, opacity);
        const QColor colour = TreeCanvas::kind_color(kind);
        // Border and fill both come from the colour of the kind, the fill darkened, and the state
        // changes just their alpha. So a locked node still tells its kind.
        QCOMPARE(look.box.border, Ui::at_alpha(colour, border_alpha));
        QCOMPARE(look.box.fill, Ui::at_alpha(Ui::darkened(colour, 0.55), fill_alpha));
        QCOMPARE(look.box.radius, 12.0);
        // Without a selection an edge tells whether it is met.
        const TreeCanvas::EdgeLook edge = TreeCanvas::edge_look({0, 0, met}, {});
        // The empty highlight stands for no selection. With one, the place in the chain decides
        // the colour and `met` no longer matters.
        QCOMPARE(edge.colour, met ? Ui::at_alpha(Ui::GOOD, 0.45) : Ui::at_alpha(Ui::MUTED, 0.3));
        QCOMPARE(edge.width, 2.0);
    }

    void a_hostile_record_is_read_into_sane_nodes()
    {
        // Far more requirements than the limit of 32 passed below, and all on the same target: the
        // limit must hold for repeated entries too.
        Json many_needs = Json::array();
        for (int i = 0; i < 5000; ++i)
            many_needs.push_back(need("building", "a", i, true));
        // The first four entries are no objects that could hold a node, the next has an empty type
        // and the one after it none; these are passed over. The probe has text where a number and
        // a list belong and is kept with level 0 and no requirements.
        const Json list = Json::array(
            {42, "Knoten", nullptr, Json::array(), node("building", ""),
             Json{{"kind", "ship"}, {"level", 3}},
             Json{{"kind", "ship"}, {"type", "probe"}, {"level", "viele"}, {"requires", "nichts"}},
             node("defense", "probe", 9), // the same key as the ship: dropped
             node("building", "<b>Mine</b>", 1,
                  Json::array({7, Json{{"kind", "building"}, {"type", "a"}, {"met", "ja"}, {"level", 2.9}}})),
             node("research", "flood", 0, many_needs), node("building", "fourth"), node("building", "fifth")});
        size_t dropped = 0;
        // Room for four nodes and 32 requirements each. The last usable entry, "fifth", no longer
        // fits.
        const Nodes nodes = TreeCanvas::read(list, 4, 32, &dropped);
        QCOMPARE(keys_of(nodes),
                 (QStringList{"unit:probe", "building:<b>Mine</b>", "research:flood", "building:fourth"}));
        // Counts what the limit cut off, here one node. Entries that are no nodes and the second
        // "unit:probe" are not counted, although they were left out as well.
        QCOMPARE(dropped, size_t(1));
        QCOMPARE(nodes[0].level, int64_t(0));
        QVERIFY(nodes[0].needs.empty());
        // The bare 7 in the list is passed over and the object beside it is kept.
        QCOMPARE(int(nodes[1].needs.size()), 1);
        // Text is not a boolean, so the requirement counts as unmet; the level of 2.9 below is cut
        // to 2, not rounded.
        QCOMPARE(nodes[1].needs[0].met, false);
        QCOMPARE(nodes[1].needs[0].level, int64_t(2));
        QCOMPARE(int(nodes[2].needs.size()), 32);
        // A record that is no list at all gives no nodes.
        QVERIFY(TreeCanvas::read(Json("nodes"), 10, 10).empty());
        // Laid out and highlighted all the same.
        const TreeCanvas::Layout l = TreeCanvas::lay_out(nodes, 720, TreeCanvas::NARROW);
        QCOMPARE(int(l.placed.size()), 4);
        // The name is looked up under "B_" plus the type, and a key without a translation comes
        // back as it is, markup included.
        QCOMPARE(TreeCanvas::name_of(nodes[1]), QStringLiteral("B_<b>Mine</b>"));
        QCOMPARE(TreeCanvas::kind_color(QStringLiteral("moon")), Ui::MUTED);
    }

    // ---- the details sheet -----------------------------------------------------------

    void the_details_tell_needs_unlocks_and_the_way_there()
    {
        // The three additions give the phalanx a requirement on the station, the probe something
        // to unlock and the shipyard a research. The order in which they are appended is the order
        // in which the sheet lists them.
        Json list = fleet_tree();
        list.push_back(node("building", "sensorPhalanx", 0,
                            {need("station", "orbitalStation", 1, false), need("research", "espionageTech", 2, false)}));
        list.push_back(node("ship", "mothership", 0, {need("ship", "probe", 40, false)}));
        list.push_back(node("research", "astrophysics", 0, {need("building", "shipyard", 5, false)}));
        const Nodes all = read(list);
        // Returns a copy, so a test can change the level of a node without touching the list the
        // sheet looks through. An unknown key gives an empty node.
        const auto find = [&all](const char* key) {
            for (const Node& n : all)
                if (n.key == QLatin1String(key))
                    return n;
            return Node{};
        };
        // The sheet does not change the screen itself but has the game emit this signal. The spy
        // collects the calls of all the buttons in this test, so later checks look at the last
        // one.
        QSignalSpy screens(&Game::instance(), &Game::open_screen);

        // A building: its level, nothing needed, what it unlocks from which level.
        std::unique_ptr<QWidget> yard(TechTreeDetails::content(find("building:shipyard"), all));
        QCOMPARE(texts_named(yard.get(), "details_kind"), QStringList{"Gebäude"});
        QCOMPARE(yard->findChild<Ui::Label*>("details_kind")->colour(), TreeCanvas::kind_color("building"));
        QCOMPARE(texts_named(yard.get(), "details_state"), QStringList{"Stufe 2"});
        // The requirement is named with the level it asks for, 2, not with the level 3 the command
        // centre has.
        QCOMPARE(texts_named(yard.get(), "requirement_name"),
                 QStringList{tr_key("B_commandCenter") + " Stufe 2"});
        // What a node unlocks is found by going through the list for nodes that need it, so the
        // lines follow the record and not the level at which they open.
        QCOMPARE(texts_named(yard.get(), "unlock_name"),
                 (QStringList{tr_key("U_smallCargo") + " (ab Stufe 2)", tr_key("U_probe") + " (ab Stufe 3)",
                              tr_key("U_rocketLauncher") + " (ab Stufe 1)", tr_key("R_astrophysics") + " (ab Stufe 5)"}));
        auto* go = yard->findChild<QAbstractButton*>("details_goto");
        QCOMPARE(go->text(), QStringLiteral("Zu „Bauen“"));
        go->click();
        // A click is handled before click() returns, so there is nothing to wait for.
        QCOMPARE(screens.size(), 1);
        QCOMPARE(screens[0][0].toString(), QStringLiteral("buildings"));

        // The station and a research, one missing and one not; an end point.
        std::unique_ptr<QWidget> phalanx(TechTreeDetails::content(find("building:sensorPhalanx"), all));
        QCOMPARE(texts_named(phalanx.get(), "details_state"), QStringList{"noch nicht vorhanden"});
        // The station is a yes or no and is named without a level, although its record carries
        // one.
        QCOMPARE(texts_named(phalanx.get(), "requirement_name"),
                 (QStringList{"Orbitalstation", tr_key("R_espionageTech") + " Stufe 2"}));
        const QList<QWidget*> rows = phalanx->findChildren<QWidget*>("requirement_row");
        QCOMPARE(rows.size(), 2);
        // The station has no picture in its row, the research has one.
        QCOMPARE(rows[0]->findChildren<Ui::IconView*>().size(), 0);
        QCOMPARE(rows[1]->findChildren<Ui::IconView*>().size(), 1);
        for (QWidget* row : rows) {
            auto* badge = row->findChild<Ui::Badge*>("requirement_badge");
            QCOMPARE(badge->text(), QStringLiteral("fehlt"));
        }
        // No node in the list needs the phalanx. Instead of an empty section the sheet says so.
        QCOMPARE(texts_named(phalanx.get(), "unlocks_none"), QStringList{"Nichts weiter – Endpunkt des Baums."});
        QVERIFY(texts_named(phalanx.get(), "requires_none").isEmpty());

        // Units: how many are there; a ship that is a requirement unlocks without a level.
        Node probe = find("unit:probe");
        // Changes the copy only, to a count large enough to need a thousands point.
        probe.level = 1234;
        std::unique_ptr<QWidget> ship(TechTreeDetails::content(probe, all));
        QCOMPARE(texts_named(ship.get(), "details_kind"), QStringList{"Schiff"});
        QCOMPARE(texts_named(ship.get(), "details_state"), QStringList{"1.234× vorhanden"});
        QCOMPARE(texts_named(ship.get(), "details_description"), QStringList{tr_key("DESC_U_probe")});
        QCOMPARE(texts_named(ship.get(), "unlock_name"), QStringList{tr_key("U_mothership")});
        QCOMPARE(ship->findChild<QAbstractButton*>("details_goto")->text(), QStringLiteral("Zu „Werft“"));
        std::unique_ptr<QWidget> mothership(TechTreeDetails::content(find("unit:mothership"), all));
        // The same requirement seen from the other side: the mothership's sheet does give the 40,
        // while the probe's sheet names the mothership without it.
        QCOMPARE(texts_named(mothership.get(), "requirement_name"), QStringList{tr_key("U_probe") + " Stufe 40"});

        // Available at once; research leads to the research screen.
        std::unique_ptr<QWidget> mine(TechTreeDetails::content(find("building:commandCenter"), all));
        QCOMPARE(texts_named(mine.get(), "requires_none"), QStringList{"Nichts – sofort verfügbar."});
        QCOMPARE(mine->findChild<Ui::Label*>("requires_none")->colour(), Ui::GOOD);
        std::unique_ptr<QWidget> drive(TechTreeDetails::content(find("research:combustionDrive"), all));
        QCOMPARE(texts_named(drive.get(), "requirement_name"), QStringList{tr_key("B_researchLab") + " Stufe 1"});
        QCOMPARE(drive->findChild<Ui::Badge*>("requirement_badge")->text(), QStringLiteral("erfüllt"));
        drive->findChild<QAbstractButton*>("details_goto")->click();
        // The second press of the test; the entry before it came from the shipyard's sheet.
        QCOMPARE(screens.back()[0].toString(), QStringLiteral("research"));

        // Markup from the server shows as it came; a kind no screen knows leads nowhere.
        const Nodes odd = read(Json::array({node("moon", "<b>Mond</b>", 2, {need("<i>x</i>", "<u>y</u>", 1, true)}),
                                            node("building", "z", 0, {need("moon", "<b>Mond</b>", 1, false)})}));
        // An unknown kind is shown by its raw word. It has no button, because there is no screen
        // to lead to, and no description.
        std::unique_ptr<QWidget> moon(TechTreeDetails::content(odd[0], odd));
        QCOMPARE(texts_named(moon.get(), "details_kind"), QStringList{"moon"});
        QVERIFY(!moon->findChild<QAbstractButton*>("details_goto"));
        QVERIFY(texts_named(moon.get(), "details_description").isEmpty());
        // Matching works by key for unknown kinds too, so z is still found as something the moon
        // unlocks.
        QCOMPARE(texts_named(moon.get(), "unlock_name"), QStringList{tr_key("B_z")});
        // Covers each label in the sheet, also those inside rows and badges. As plain text a tag
        // is shown letter by letter; left to guess, a QLabel would take it for rich text.
        for (const QLabel* l : moon->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void a_node_needed_by_thousands_lists_a_bounded_few()
    {
        Json list = Json::array({node("building", "hub", 1)});
        for (int i = 0; i < 3000; ++i)
            list.push_back(node("building", ("user" + std::to_string(i)).c_str(), 0, {need("building", "hub", 1, true)}));
        const Nodes all = read(list);
        // The search itself is not limited; the limit belongs to the display, which needs the full
        // number to say how many it leaves out.
        QCOMPARE(int(TechTreeDetails::unlocks(all[0], all).size()), 3000);
        std::unique_ptr<QWidget> view(TechTreeDetails::content(all[0], all));
        QCOMPARE(view->findChildren<QWidget*>("unlock_entry").size(), int(TechTreeDetails::MAX_UNLOCKS));
        // 3000 found less the 60 that get an entry.
        QCOMPARE(texts_named(view.get(), "unlocks_more"), QStringList{"+2940 weitere"});
    }

    // ---- the screen ----------------------------------------------------------------

    void the_tree_is_loaded_once_per_visit()
    {
        // A held reply lets the server take the request and keep the answer back, so the test can
        // look at the screen while it loads.
        ScriptedServer::Reply held{200, json::dump(Json{{"nodes", fleet_tree()}})};
        held.hold = true;
        server->route("GET", path(), held);
        open();
        // Waits for the request to arrive at the server; before that there would be nothing to
        // release.
        QTRY_COMPARE(server->held(), 1);
        QCOMPARE(path(), QStringLiteral("/api/techtree?planetId=7"));
        QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("Technikbaum"));
        QCOMPARE(screen->findChild<QLabel*>("header_subtitle")->text(),
                 QStringLiteral("Was worauf aufbaut – für diesen Planeten und deine Forschung. Tippe ein Feld an."));
        QCOMPARE(texts_named(screen, "techtree_loading"), QStringList{"Lade …"});
        QVERIFY(!screen->canvas());

        // The number is the place among the held requests, and there is one.
        server->release(0);
        QTRY_VERIFY(screen->canvas());
        QVERIFY(!screen->findChild<QLabel*>("techtree_loading"));
        QCOMPARE(keys_of(screen->canvas()->nodes()), keys_of(read(fleet_tree())));
        // Filters, selections and new states change nothing of what was loaded.
        filter_button("ship")->click();
        screen->select(QStringLiteral("unit:probe"));
        Overlay::instance().close_all();
        filter_button("all")->click();
        // Stands for any news about the game, on which screens usually refresh themselves. This
        // one must not ask the server again.
        emit Game::instance().changed();
        // A needless request would go out with some delay, so the count is worth something only
        // after pending work has been given time.
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", path()), 1);

        // The next visit loads again.
        delete screen;
        // A new screen object is a new visit: nothing of the tree is kept outside the screen.
        open();
        QTRY_COMPARE(server->count("GET", path()), 2);
    }

    // An empty toast column means that no message may appear. That holds for the expired session,
    // though its answer has a message, and for answers that arrive well but contain no usable
    // nodes.
    void a_failed_or_empty_load_leaves_it_loading_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << 500 << QByteArray(R"({"message":"Der Baum ist gerade nicht zu haben."})")
                                 << "Der Baum ist gerade nicht zu haben.";
        QTest::newRow("expired session") << 401 << QByteArray(R"({"message":"Abgelaufen."})") << QString();
        QTest::newRow("no nodes") << 200 << QByteArray(R"({"nodes":[]})") << QString();
        QTest::newRow("nodes of the wrong type") << 200 << QByteArray(R"({"nodes":{"a":1}})") << QString();
    }
    void a_failed_or_empty_load_leaves_it_loading()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        server->route("GET", path(), {status, body});
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        open();
        // First the request has to be made, then settle() gives the answer time to be handled.
        // Checked any earlier, the loading text would prove nothing.
        QTRY_COMPARE(server->count("GET", path()), 1);
        QVERIFY(TestEnv::settle());
        QCOMPARE(texts_named(screen, "techtree_loading"), QStringList{"Lade …"});
        QVERIFY(!screen->canvas());
        // The number of messages is checked as well as the text, so a message shown twice fails.
        QCOMPARE(toasts.size(), toast.isEmpty() ? 0 : 1);
        if (!toast.isEmpty()) {
            QCOMPARE(toasts[0][0].toString(), toast);
            QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        }
    }

    void an_answer_after_leaving_is_dropped()
    {
        ScriptedServer::Reply held{200, json::dump(Json{{"nodes", fleet_tree()}})};
        held.hold = true;
        server->route("GET", path(), held);
        open();
        QTRY_COMPARE(server->held(), 1);
        // As the shell leaves a screen: hidden first, disposed of later.
        screen->hide();
        server->release(0);
        QVERIFY(TestEnv::settle());
        // The screen object still exists here, but it is hidden, and it must not fill itself from
        // an answer that comes now.
        QVERIFY(screen->nodes().empty());
        QVERIFY(!screen->canvas());

        // Disposed of before the answer: the answer finds nobody.
        screen->deleteLater();
        // The old screen is deleted later by the event loop while the pointer already holds the
        // new one. The held answer of the old one has been released, so the count starts at one
        // again.
        open();
        QTRY_COMPARE(server->held(), 1);
        // Deleted at once, with the request still open. What follows has no result to compare: it
        // passes if the answer does not reach into the deleted screen.
        delete screen;
        server->release(0);
        QVERIFY(TestEnv::settle());
    }

    void pressing_a_node_highlights_its_chain_and_opens_its_details()
    {
        // The low height makes the tree scroll, without which the check of the scroll position
        // would be empty.
        show_with(fleet_tree(), 420);
        TreeCanvas* canvas = screen->canvas();
        QScrollBar* bar = screen->scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 100);
        // Scrolled to the end, since at the top a jump back to 0 would go unnoticed.
        bar->setValue(bar->maximum());
        const int position = bar->value();
        // Kept to show that a selection changes colours and not positions.
        const int layouts = canvas->layouts_done();

        press(QStringLiteral("building:researchLab"));
        QCOMPARE(screen->selected(), QStringLiteral("building:researchLab"));
        // The same object as before the press: a rebuilt canvas would lose its pictures and the
        // scroll position.
        QCOMPARE(screen->canvas(), canvas);
        QCOMPARE(canvas->selected(), QStringLiteral("building:researchLab"));
        QCOMPARE(canvas->look_of(canvas->index_of("building:oreMine")).opacity, 0.3);
        QCOMPARE(canvas->look_of(canvas->index_of("building:commandCenter")).box.border, Ui::at_alpha(Ui::WARN, 0.9));
        QCOMPARE(canvas->layouts_done(), layouts);
        QCOMPARE(bar->value(), position);
        // Waits for the sheet, which need not be open as soon as the press has been handled.
        QTRY_COMPARE(Overlay::instance().sheet_count(), 1);
        QCOMPARE(Overlay::instance().top_sheet()->findChild<QLabel*>("sheet_title")->text(), tr_key("B_researchLab"));
        QVERIFY(Overlay::instance().top_sheet()->findChild<QWidget*>("techtree_details"));
        QCOMPARE(server->count("GET", path()), 1);

        // A press that ends elsewhere (a touch scroll cancels it so) or
        // between nodes selects nothing.
        Overlay::instance().close_all();
        // Taken again as a node that is not the selected one, so a press that counts by mistake
        // would change the selection.
        const QRectF probe = canvas->node_rect(canvas->index_of("unit:probe"));
        QTest::mousePress(canvas, Qt::LeftButton, {}, probe.center().toPoint());
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(-5000, -5000));
        // Lines have 18 between them, so a point 3 above the top of a node is on no node.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(2, int(probe.top()) - 3));
        QCOMPARE(screen->selected(), QStringLiteral("building:researchLab"));
        QCOMPARE(Overlay::instance().sheet_count(), 0);
    }

    void a_filter_shows_its_kind_and_clears_the_selection()
    {
        show_with(fleet_tree(true));
        QCOMPARE(filter_button("all")->text(), QStringLiteral("Alles"));
        QCOMPARE(filter_button("ship")->text(), QStringLiteral("Schiffe"));
        QCOMPARE(filter_button("defense")->text(), QStringLiteral("Verteidigung"));
        // The button is looked up as a QAbstractButton; its style is known to Ui::Button, which
        // the filter buttons are.
        QCOMPARE(static_cast<Ui::Button*>(filter_button("all"))->button_style(), Ui::PRIMARY_BUTTON);
        // Selecting also opens the sheet, so it is closed before going on. The ore mine is a node
        // the next filter hides.
        screen->select(QStringLiteral("building:oreMine"));
        Overlay::instance().close_all();
        const int layouts = screen->canvas()->layouts_done();

        filter_button("defense")->click();
        QCOMPARE(screen->filter(), QStringLiteral("defense"));
        QCOMPARE(screen->selected(), QString());
        QCOMPARE(keys_of(screen->canvas()->nodes()),
                 (QStringList{"building:shipyard", "building:commandCenter", "unit:rocketLauncher"}));
        QVERIFY(!screen->canvas()->highlighted().active());
        // Exactly one: another set of nodes needs new places, but filter and cleared selection
        // together must not lay out twice.
        QCOMPARE(screen->canvas()->layouts_done(), layouts + 1);
        // Goes through the screen's own list of filters, so a filter added there is checked too:
        // one button is marked and the rest are not.
        for (const TechTreeScreen::Filter& f : TechTreeScreen::FILTERS)
            QCOMPARE(static_cast<Ui::Button*>(filter_button(f.id))->button_style(),
                     QLatin1String(f.id) == QLatin1String("defense") ? Ui::PRIMARY_BUTTON : Ui::GHOST_BUTTON);
        // The legend: the kinds in their colours, then what bright and pale mean.
        QStringList legend;
        for (QLabel* l : screen->findChild<QWidget*>("techtree_legend")->findChildren<QLabel*>())
            legend << l->text();
        QCOMPARE(legend, (QStringList{"Gebäude", "Forschung", "Schiff", "Verteidigung",
                                      "· hell = vorhanden, blass = noch gesperrt"}));
        QCOMPARE(server->count("GET", path()), 1);
    }

    void a_selection_repaints_from_the_cached_pictures()
    {
        show_with(fleet_tree());
        TreeCanvas* canvas = screen->canvas();
        // Grabbing renders the whole canvas, also what the scroll area hides, so positions in the
        // picture are positions on the canvas.
        const QImage plain = canvas->grab().toImage();
        const QRect oreMine = canvas->node_rect(canvas->index_of("building:oreMine")).toAlignedRect();
        const QRectF lab = canvas->node_rect(canvas->index_of("building:researchLab"));
        const QRectF drive = canvas->node_rect(canvas->index_of("research:combustionDrive"));

        screen->select(QStringLiteral("building:researchLab"));
        Overlay::instance().close_all();
        const QImage first = canvas->grab().toImage();
        // Counted after the first painting with a selection, when the pictures a later selection
        // can use have been made.
        const int tiles = canvas->tiles_drawn();
        // Borders in the selection's colours, the unrelated mine faded.
        const QColor selected = first.pixelColor(QPoint(int(lab.left() + 1.5), int(lab.center().y())));
        // The point lies 1.5 inside the left edge, in the middle of the border of 3. Bounds
        // instead of an exact colour leave room for blending with what lies underneath: much red
        // and green with little blue is the yellow of a selection.
        QVERIFY2(selected.red() > 230 && selected.green() > 180 && selected.blue() < 150, qPrintable(selected.name()));
        const QColor below = first.pixelColor(QPoint(int(drive.left() + 1.5), int(drive.center().y())));
        QVERIFY2(below.blue() > 200 && below.red() < 140, qPrintable(below.name()));
        // The mine has level 5 and is drawn at full opacity without a selection, at 0.3 with this
        // one. The limit of 0.6 leaves room for the backdrop.
        QVERIFY(brightness(first, oreMine) < 0.6 * brightness(plain, oreMine));

        // Another selection draws no tile anew: only its own chain.
        screen->select(QStringLiteral("unit:probe"));
        Overlay::instance().close_all();
        const QImage second = canvas->grab().toImage();
        QCOMPARE(canvas->tiles_drawn(), tiles);
        // Guards the check before it: a canvas that did not repaint would draw no tiles either.
        QVERIFY(second != first);
        const QColor probe = second.pixelColor(
            QPoint(int(canvas->node_rect(canvas->index_of("unit:probe")).left() + 1.5),
                   int(canvas->node_rect(canvas->index_of("unit:probe")).center().y())));
        // The bounds are lower than for the lab, as the probe is a locked node.
        QVERIFY2(probe.red() > 200 && probe.green() > 150, qPrintable(probe.name()));
    }

    void fifty_thousand_nodes_with_cycles_neither_hang_nor_crash()
    {
        // A chain in which every node needs the one after it, a cycle every
        // hundred nodes, requirements on nodes that do not exist, and markup.
        Json list = Json::array();
        // The last node asks for n50000, which does not exist, so the chain also ends on a missing
        // requirement.
        for (int i = 0; i < 50000; ++i) {
            Json needs = Json::array({need("building", ("n" + std::to_string(i + 1)).c_str(), 1, i % 2 == 0),
                                      need("research", "nirgends", 3, false)});
            // Node 199, for instance, needs n100 besides n200, which closes a ring of a hundred
            // nodes inside the chain.
            if (i % 100 == 99)
                needs.push_back(need("building", ("n" + std::to_string(i - 99)).c_str(), 1, false));
            list.push_back(node("building", ("n" + std::to_string(i)).c_str(), i % 5, needs));
        }
        list.push_back(node("building", "<img src=x>", 1));
        // On processor time: a busy machine does not make it slower.
        const TestEnv::CpuTimer timer;
        show_with(list, 900);
        // The 50 001 entries of the record are cut to the screen's limit of 2000, and the 48 001
        // left over are told to the player.
        QCOMPARE(screen->nodes().size(), TechTreeScreen::MAX_NODES);
        QCOMPARE(screen->dropped(), size_t(50001) - TechTreeScreen::MAX_NODES);
        QCOMPARE(texts_named(screen, "techtree_dropped"), QStringList{"48.001 weitere Felder nicht gezeigt"});
        TreeCanvas* canvas = screen->canvas();
        // Each kept node gets a place, though the chain is cut in the middle and full of cycles.
        QCOMPARE(canvas->tree().placed.size(), TechTreeScreen::MAX_NODES);
        QVERIFY(canvas->height() > 1000);

        // A node in the middle: its chain both ways, painted where it stands.
        screen->select(QStringLiteral("building:n1000"));
        const TreeCanvas::Highlight& h = canvas->highlighted();
        QVERIFY(h.active());
        // From n1000 the requirements go on to n1999, the last node kept, and the ring at n1099
        // leads back to n1000 itself. That makes about a thousand flags.
        QVERIFY(std::count(h.ancestor.begin(), h.ancestor.end(), 1) > 900);
        // A strip of 300 above and below the node instead of the whole canvas, which is very tall
        // here.
        const QRect around = canvas->node_rect(canvas->index_of("building:n1000")).toAlignedRect().adjusted(0, -300, 0, 300);
        QVERIFY(!canvas->grab(around).isNull());
        // Jumping to the middle makes the view paint a part it has not shown yet, and the events
        // are processed so that this painting falls into the measured time.
        screen->scroll->verticalScrollBar()->setValue(screen->scroll->verticalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
        QTRY_COMPARE(Overlay::instance().sheet_count(), 1);
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    }
};

// Provides main() with a QApplication. The class is declared in a source file, so the output of
// moc has to be included after it for its slots to be found as tests.
QTEST_MAIN(TechTreeTest)
#include "techtree_test.moc"
