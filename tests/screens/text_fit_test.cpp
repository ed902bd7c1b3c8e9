// Every screen of the shell's table and every sheet, built from the full
// planet state and a record for every endpoint, in portrait and in both
// landscape layouts (two and three columns): no button and no heading shows
// its own text cut short, a text that is cut ends in "…" instead of being cut
// mid-letter, and nothing sticks out of the panel it stands in.
//
// What a widget shows is read from the text it paints (a paint device that
// keeps every text item with its place), not from the widget's own account,
// so a label that lets its text run past its edge is caught as well as one
// that elides.

#include "base/frame_clock.h"
#include "base/push_plugin.h"
#include "game/api.h"
#include "game/game.h"
#include "layout_scope.h"
#include "recorded_answers.h"
#include "screens/community/alliance_donate.h"
#include "screens/economy/specialization.h"
#include "screens/economy/techtree.h"
#include "screens/economy/techtree_details.h"
#include "screens/fleet/fleet_send.h"
#include "screens/fleet/galaxy.h"
#include "screens/fleet/position_sheet.h"
#include "screens/messages/compose_sheet.h"
#include "screens/messages/messages.h"
#include "screens/screen_base.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/overlay.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/snapshot.h"
#include "ui/ui.h"
#include "widget_probe.h"
#include "widgets/battle_playback.h"
#include "widgets/decision_ui.h"
#include "widgets/energy_menu.h"
#include "widgets/points_menu.h"
#include "widgets/station_ui.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QTextItem>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// ---- what a widget paints ---------------------------------------------------------

struct PaintedText {
    QString text;
    QRectF rect; // in the widget's coordinates
};

// Draws nothing; keeps the text items it is handed, placed by the painter's
// transform.
class RecordingEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating parts of the drawing itself. The list
    // belongs to the caller and must outlive the engine.
    explicit RecordingEngine(std::vector<PaintedText>* out) : QPaintEngine(AllFeatures), _out(out) {}
    // QPainter gives up on the device when this returns false, and then no text would be recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        // A state update carries just what changed, so the transform is read when its flag is set
        // and the last one stays in force until then.
        if (state.state() & DirtyTransform)
            _transform = state.transform();
    }
    // Everything but text is dropped (the defaults would call each other).
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawRects(const QRect*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        // Text is placed by its baseline, so the box begins one ascent above `at`. With a baseline
        // at 20, an ascent of 15 and a descent of 4 it spans 5 to 24.
        const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        // The item arrives in the painter's local coordinates; mapping it here makes texts drawn
        // after a translate or scale comparable with the widget's edges.
        _out->push_back({item.text(), _transform.mapRect(box)});
    }
    Type type() const override { return User; }

private:
    std::vector<PaintedText>* _out;
    QTransform _transform;
};

// A paint device that has the measures of `like` but no pixels. Its engine writes into `items` by
// address, so a recorder must stay where it was built, and `like` must outlive it.
class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(const QWidget* like) : _like(like), _engine(&items) {}
    std::vector<PaintedText> items;
    QPaintEngine* paintEngine() const override { return &_engine; }

protected:
    // The measures come from the widget so that fonts resolve to the same size and the text is
    // laid out as it is on screen. Other numbers here would make the recorded widths meaningless.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return _like->width();
        case PdmHeight: return _like->height();
        case PdmWidthMM: return _like->widthMM();
        case PdmHeightMM: return _like->heightMM();
        case PdmNumColors: return _like->colorCount();
        case PdmDepth: return _like->depth();
        case PdmDpiX: return _like->logicalDpiX();
        case PdmDpiY: return _like->logicalDpiY();
        case PdmPhysicalDpiX: return _like->physicalDpiX();
        case PdmPhysicalDpiY: return _like->physicalDpiY();
        // A ratio of one keeps recorded coordinates in the widget's logical units, which is what
        // width() is later compared with.
        case PdmDevicePixelRatio: return 1;
        // The same ratio of one, in the fixed-point form Qt asks for.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    const QWidget* _like;
    // paintEngine() is const but has to hand out an engine that can be changed.
    mutable RecordingEngine _engine;
};

// The texts `w` itself paints (not its children), in painting order.
std::vector<PaintedText> painted_by(QWidget* w)
{
    TextRecorder recorder(w);
    // Empty flags leave out DrawChildren, which the default flags contain. Each widget is thus
    // asked for its own texts alone, and a child's text is not blamed on its parent.
    w->render(&recorder, QPoint(), QRegion(), QWidget::RenderFlags());
    return std::move(recorder.items);
}

// Runs the items together without a separator, in painting order, so a text painted in several
// pieces reads as one again.
QString joined(const std::vector<PaintedText>& items)
{
    QString out;
    for (const PaintedText& item : items)
        out += item.text;
    return out;
}

QString without_spaces(QString s)
{
    // A wrapped line may drop the space it breaks at: "Flotte senden" on two lines can be painted
    // as "Flotte" and "senden". Without white space both sides compare equal, while a missing
    // letter or an added "…" still differs.
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// The text a widget is meant to show. The project's own button and label are asked first, through
// shown_text(), before the general Qt classes get their turn with text().
QString shown_text(const QWidget* w)
{
    if (const auto* b = qobject_cast<const Ui::Button*>(w))
        return b->shown_text();
    if (const auto* l = qobject_cast<const Ui::Label*>(w))
        return l->shown_text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    // Any other widget has no text of its own to compare; check_texts() then tests just the edges
    // of what it paints.
    return {};
}

// A heading: a label set in the title font, the sheets' titles among them.
bool is_heading(const QWidget* w)
{
    // The family alone decides: weight and size do not matter, so a title in a smaller size is
    // still held to the rule for headings.
    const auto* l = qobject_cast<const QLabel*>(w);
    return l && l->font().family() == Ui::font(700, true, 20).family();
}

// Widgets whose text scrolls inside them by design: what was typed.
bool edits_text(const QWidget* w)
{
    // The walk starts at the widget and climbs its parents, because the text is often painted by
    // an inner part, such as the viewport of a text edit or the line edit of a spin box.
    for (const QWidget* at = w; at; at = at->parentWidget())
        if (qobject_cast<const QLineEdit*>(at) || qobject_cast<const QTextEdit*>(at) ||
            qobject_cast<const QPlainTextEdit*>(at) || qobject_cast<const QAbstractSpinBox*>(at) ||
            qobject_cast<const QComboBox*>(at))
            return true;
    return false;
}

QString describe(const QWidget* w)
{
    // Gives the class, then the object name, then up to 60 characters of the text, for instance:
    // QLabel#title "Kampfbericht".
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    const QString text = shown_text(w);
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(60));
    return name;
}

bool seen(const QWidget* w, const QWidget* top)
{
    // isVisibleTo() asks whether the widget would show if `top` did, so a page hidden somewhere in
    // between is left out. Widgets without an area or kept off the screen have nothing a player
    // could see.
    return w->isVisibleTo(top) && w->width() > 0 && w->height() > 0 &&
           !w->testAttribute(Qt::WA_DontShowOnScreen);
}

// What the player would see cut: buttons and headings that do not show all
// of their text, texts that run past the edge of their widget.
void check_texts(QWidget* top, const QString& where, QStringList& faults)
{
    // findChildren() does not return the widget it is called on, so `top` is added by hand.
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* w : all) {
        if (!seen(w, top) || edits_text(w))
            continue;
        const std::vector<PaintedText> items = painted_by(w);
        if (items.empty())
            continue;
        const QString painted = joined(items);
        const QString own = shown_text(w);
        // A button or heading must show all its text. Any other label may elide, as long as what
        // it paints stays within its edges.
        const bool own_text_matters = qobject_cast<Ui::Button*>(w) || is_heading(w);
        // "Flotte senden" painted as "Flotte se…" differs from the widget's own text and is
        // reported. A widget without text, such as an icon button, is passed over.
        if (own_text_matters && !own.isEmpty() && without_spaces(painted) != without_spaces(own))
            faults << QStringLiteral("%1: %2 shows \"%3\"").arg(where, describe(w), painted.left(60));
        for (const PaintedText& item : items) {
            // The larger overshoot of the two sides. In a widget 200 wide, an item from -3 to
            // 204.5 gives max(4.5, 3) = 4.5, reported as 5 px. Height is not measured.
            const double over = std::max(item.rect.right() - w->width(), -item.rect.left());
            // Up to one pixel is allowed, since text widths are fractional and widget widths are
            // whole.
            if (over > 1.0) {
                faults << QStringLiteral("%1: %2 paints \"%3\" %4 px past its edge")
                              .arg(where, describe(w), item.text.left(60))
                              .arg(std::ceil(over));
                // One fault per widget is enough; the other lines of a wrapped text would mostly
                // repeat it.
                break;
            }
        }
    }
}

// The part of `w` its look is painted on: a panel's box without its shadow.
QRectF painted_area(const QWidget* w)
{
    // The result is in the panel's own coordinates, so callers must shift it or map other
    // rectangles to it before comparing.
    if (const auto* p = qobject_cast<const Ui::Panel*>(w))
        return Ui::box_rect(QRectF(p->rect()), p->box());
    return QRectF(w->rect());
}

bool is_panel(const QWidget* w)
{
    // Some sheets are marked as a panel by object name instead of by type, and both count here.
    return qobject_cast<const Ui::Panel*>(w) || w->objectName() == QLatin1String("sheet_panel");
}

// Every descendant of `panel` within it, down to (not into) a scroll view,
// which clips what it holds.
void check_inside(const QWidget* panel, const QWidget* top, const QWidget* w, const QString& where,
                  QStringList& faults)
{
    // Half a pixel on every side absorbs fractional box edges against whole widget positions.
    const QRectF area = painted_area(panel).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const QObject* o : w->children()) {
        // children() also returns layouts and other plain objects, for which the cast gives null.
        const auto* child = qobject_cast<const QWidget*>(o);
        if (!child || child->isWindow() || !seen(child, top) || qobject_cast<const Snapshot*>(child))
            continue;
        // `w` moves down with the recursion while `panel` stays, so each rectangle is mapped to
        // the panel, whatever the depth.
        const QRectF r(child->mapTo(panel, QPoint(0, 0)), QSizeF(child->size()));
        if (!area.contains(r)) {
            // The largest overshoot of the four sides. With the area ending at 300.5 after the
            // tolerance, a child ending at 312 gives 11.5 and is reported as 12 px.
            const double over = std::max({area.left() - r.left(), r.right() - area.right(), area.top() - r.top(),
                                          r.bottom() - area.bottom()});
            faults << QStringLiteral("%1: %2 sticks %3 px out of %4")
                          .arg(where, describe(child))
                          .arg(std::ceil(over))
                          .arg(describe(panel));
            // What lies inside a widget that sticks out would largely report the same fault again,
            // so the walk stops here.
            continue;
        }
        if (!qobject_cast<const QAbstractScrollArea*>(child))
            check_inside(panel, top, child, where, faults);
    }
}

// Each visible panel starts its own walk, nested ones too, so a widget in a panel within a panel
// is measured against both.
void check_panels(QWidget* top, const QString& where, QStringList& faults)
{
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* w : all)
        if (is_panel(w) && seen(w, top))
            check_inside(w, top, w, where, faults);
    // A scroll view's content is as wide as the view: nothing is cut at its sides.
    for (QScrollArea* area : top->findChildren<QScrollArea*>()) {
        // With the horizontal bar switched off the player has no bar to reach the hidden side
        // with. Under any other policy a wide content is allowed.
        if (!seen(area, top) || !area->widget() || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            continue;
        // The viewport is measured, not the scroll area, because a vertical bar or a frame takes
        // width away from it. A content of 410 in a viewport of 400 is 10 px too wide.
        const int over = area->widget()->width() - area->viewport()->width();
        if (over > 0)
            faults << QStringLiteral("%1: the content of %2 is %3 px wider than its view")
                          .arg(where, describe(area))
                          .arg(over);
    }
}

// Tells whether a Ui::Panel stands between `w` and `column`. Neither of the two is tested itself.
bool in_panel_below(const QWidget* w, const QWidget* column)
{
    for (const QWidget* at = w->parentWidget(); at && at != column; at = at->parentWidget())
        if (qobject_cast<const Ui::Panel*>(at))
            return true;
    return false;
}

// A bar in a column beside panels keeps within the panels' painted edges;
// the column's rows reach to the panels' shadows, where nothing is painted.
void check_bars_beside_panels(QWidget* top, const QString& where, QStringList& faults)
{
    QList<QWidget*> all = top->findChildren<QWidget*>();
    all.prepend(top);
    for (QWidget* column : all) {
        if (!column->layout() || !seen(column, top))
            continue;
        // The items directly in the column's layout, sorted into panels and everything else.
        QList<QWidget*> panels, others;
        // Spacers and nested layouts have no widget and are skipped.
        for (int i = 0; i < column->layout()->count(); ++i)
            if (QWidget* item = column->layout()->itemAt(i)->widget(); item && seen(item, top))
                (qobject_cast<Ui::Panel*>(item) ? panels : others) << item;
        if (panels.isEmpty())
            continue;
        // The limits start the wrong way round so that the first panel replaces both. The list is
        // known not to be empty at this point.
        double left = 1e9, right = -1e9;
        for (const QWidget* p : std::as_const(panels)) {
            // The painted area is in the panel's coordinates; adding its position brings it into
            // the column's, where the bars are compared.
            const QRectF a = painted_area(p).translated(p->pos());
            left = std::min(left, a.left());
            right = std::max(right, a.right());
        }
        for (QWidget* other : std::as_const(others)) {
            // The search covers what is below `other` but not `other` itself, so a bar that stands
            // directly in the column is added next.
            QList<Ui::ProgressBar*> bars = other->findChildren<Ui::ProgressBar*>();
            if (auto* bar = qobject_cast<Ui::ProgressBar*>(other))
                bars << bar;
            for (const Ui::ProgressBar* bar : std::as_const(bars)) {
                // A bar inside another panel has that panel's edges to keep to, which
                // check_inside() covers.
                if (!seen(bar, top) || in_panel_below(bar, column))
                    continue;
                const QRectF r(bar->mapTo(column, QPoint(0, 0)), QSizeF(bar->size()));
                // With panels painted from 10 to 390, a bar from 4 to 396 overshoots by 6 on
                // either side and is reported as 6 px.
                const double over = std::max(left - r.left(), r.right() - right);
                if (over > 0.5)
                    faults << QStringLiteral("%1: %2 runs %3 px past the panels beside it")
                                  .arg(where, describe(bar))
                                  .arg(std::ceil(over));
            }
        }
    }
}

// The three checks append to one list and do not stop at a fault, so a single run names everything
// that is wrong with a view.
void check_view(QWidget* top, const QString& where, QStringList& faults)
{
    check_texts(top, where, faults);
    check_panels(top, where, faults);
    check_bars_beside_panels(top, where, faults);
}

// ---- the world the screens show ---------------------------------------------------

Json fixture(const QString& name)
{
    // QUELVARN_FIXTURES has to be a string literal from the build, since it is joined to the "/"
    // at compile time.
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + name);
    // A file that cannot be opened gives an empty object here instead of an error; the caller has
    // to check what it got.
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// Fifty characters with several spaces, so it can wrap as well as elide.
const QString LONG_NAME = QStringLiteral("Nordlicht-Kollektiv Mitglied mit sehr langem Namen");

// A time `offset` seconds from the test clock, as ISO text in UTC: at(-600) is ten minutes ago,
// at(3 * 3600) three hours ahead. Using the test clock keeps countdowns the same from run to run.
std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// The universe's events with every panel filled, one defender's name long.
Json events_record()
{
    // The null entry marks the place of LONG_NAME. Both arrays are read with the same index up to
    // 5, so they must keep the same length.
    Json defenders = Json::array();
    const char* names[] = {"Graf Oskar", "Kommandantin Ilse", "Vega", nullptr, "Orin"};
    const char* outcomes[] = {"won", "won", "lost", "draw", "absent"};
    // The destroyed values fall from 180000 to 60000 in steps of 30000, and the second defender is
    // the player.
    for (int i = 0; i < 5; ++i)
        defenders.push_back({{"name", names[i] ? std::string(names[i]) : LONG_NAME.toStdString()},
                             {"destroyed", 180000 - i * 30000},
                             {"me", i == 1},
                             {"outcome", outcomes[i]}});
    Json armada{{"status", "announced"}, {"arriveAt", at(3 * 3600)}, {"targets", 14},     {"sentValue", 2400000},
                {"destroyedValue", 610000}, {"goalShare", 0.4},       {"success", false},
                {"mine", {{"sent", 185000}, {"reward", {{"ore", 40000}, {"silicon", 20000}, {"helium", 5000}}}}},
                {"defenders", defenders}};
    Json board = Json::array();
    // The values are whole-number divisions: 1000000, 500000, 333333, 250000, 200000. The long
    // name stands at rank 4, next to the player's own row at rank 3.
    for (int i = 1; i <= 5; ++i)
        board.push_back({{"rank", i}, {"name", i == 4 ? LONG_NAME.toStdString() : "Vega"}, {"value", 1000000 / i},
                         {"me", i == 3}});
    Json challenge{{"name", "Erzrausch"},
                   {"description", "Wer fördert in dieser Woche am meisten Erz?"},
                   {"endsAt", at(2 * 86400)},
                   {"reward", {{"ore", 250000}, {"silicon", 120000}, {"helium", 40000}}},
                   {"unit", "Erz"},
                   {"leaderboard", board},
                   {"mine", 980000},
                   {"last", {{"name", "Flottenbau"}, {"winner", "Vega"}, {"value", 412}, {"unit", "Schiffe"}}}};
    Json anomalies = Json::array();
    for (int i = 0; i < 2; ++i)
        anomalies.push_back({{"coords", "1:4" + std::to_string(i) + ":16"},
                             {"sector", 1},
                             {"system", 40 + i},
                             {"position", 16},
                             {"expiresAt", at(5400)},
                             {"content", {{"ore", 80000}, {"silicon", 40000}, {"helium", 12000}}},
                             {"share", 0.35}});
    return Json{{"armada", armada}, {"challenge", challenge}, {"anomalies", anomalies}};
}

// A battle of many rounds between long names.
Json combat_report()
{
    // Over the six rounds the attacker's damage falls from 90000 to 30000 while the defender's
    // rises from 40000 to 85000.
    Json rounds = Json::array();
    for (int i = 0; i < 6; ++i)
        rounds.push_back({{"attackerDamage", 90000 - i * 12000}, {"defenderDamage", 40000 + i * 9000}});
    // The defender loses everything it started with and the attacker 120 of 300 fighters, so both
    // full and partial losses occur, along with loot, debris, rebuilt defense and a new station.
    return Json{{"winner", "attacker"},
                {"attacker", LONG_NAME.toStdString()},
                {"defender", "Graf Oskar"},
                {"planet", "Glutstein"},
                {"coords", "1:42:9"},
                {"rounds", rounds},
                {"attackerStart", {{"lightFighter", 300}, {"cruiser", 60}, {"battleship", 25}}},
                {"attackerLosses", {{"lightFighter", 120}}},
                {"defenderStart", {{"rocketLauncher", 200}, {"heavyFighter", 80}}},
                {"defenderLosses", {{"rocketLauncher", 200}, {"heavyFighter", 80}}},
                {"stationCreated", true},
                {"loot", {{"ore", 120000}, {"silicon", 60000}, {"helium", 9000}}},
                {"debris", {{"ore", 90000}, {"silicon", 45000}, {"helium", 0}}},
                {"defenseRebuilt", {{"rocketLauncher", 140}}}};
}

// The recorded messages with that battle's report first.
Json messages_record(const Json& recorded)
{
    // Works on a copy, so the recorded answer stays as it is. Anything but an object, or a record
    // without a message list, still ends up as a list holding the battle report.
    Json out = recorded.is_object() ? recorded : Json::object();
    Json list = json::arr(out, "messages");
    if (!list.is_array())
        list = Json::array();
    // Unread and ten minutes old by the test clock, with an empty body: what there is to tell is
    // in `data`.
    list.insert(list.begin(), Json{{"id", 99001},
                                   {"kind", "combat"},
                                   {"title", "Kampfbericht Glutstein [1:42:9]"},
                                   {"body", ""},
                                   {"createdAt", at(-600)},
                                   {"read", false},
                                   {"from", nullptr},
                                   {"data", combat_report()}});
    out["messages"] = list;
    return out;
}

// Reports the permission as granted and ignores requests, so no system dialog or real token takes
// part in the test.
class FakePush : public PushPlugin {
public:
    void requestPermission() override {}
    void fetchToken() override {}
    bool hasPermission() const override { return true; }
};

// A name for the test row and the window size that leads to the layout.
struct Orientation {
    const char* name;
    QSize window;
};
const Orientation ORIENTATIONS[] = {
    {"portrait", QSize(720, 1280)},
    {"landscape, two columns", QSize(1280, 720)},
    {"landscape, three columns", QSize(1920, 1080)},
};

} // namespace

// Fonts, locale and recorded answers are set up once. Every row then gets a fresh server, game
// state and shell, opens one screen or sheet, and collects faults through check_view(). cleanup()
// takes it all down even when a row fails halfway.
class TextFitTest : public QObject {
    Q_OBJECT
    Fuzz::RecordedAnswers records;
    // The full planet state, loaded once. It is both applied directly in init() and served by
    // answer(), so a refresh brings the same planet back.
    Json planet;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<LayoutScope> layout;
    std::unique_ptr<QWidget> host;
    // Owned by `host` through its layout; it must not be deleted here, just cleared once the host
    // is gone.
    Shell* shell = nullptr;
    FakePush push;

    // Serves every request the client makes. Planet, events and messages have prepared bodies; for
    // the rest the richest recording is used, or an empty object if there is none. The status is
    // 200 in each case.
    ScriptedServer::Reply answer(const ScriptedServer::Request& r)
    {
        const QString key = Fuzz::RecordedAnswers::key(QString::fromLatin1(r.method), r.path);
        Json body;
        if (key == QLatin1String("GET planets/#"))
            body = planet;
        else if (key == QLatin1String("GET events"))
            body = events_record();
        else if (key == QLatin1String("GET messages"))
            body = messages_record(richest_answer(key) ? *richest_answer(key) : Json::object());
        else if (const Json* richest = richest_answer(key))
            body = *richest;
        else
            body = Json::object();
        // The recordings carry the time they were made at. Overwriting it with the test clock
        // keeps the client's idea of server time in line with the times from at(). A body that is
        // an array has no place for it.
        if (body.is_object())
            body["serverTime"] = at(0);
        return ScriptedServer::Reply{200, json::dump(body)};
    }

    // Of the answers recorded for `key`, the one that shows the most (the
    // alliance after it was founded, the first page of the chronicle).
    const Json* richest_answer(const QString& key) const
    {
        const Json* best = nullptr;
        size_t most = 0;
        // The length of the dumped text stands for how much an answer shows. The comparison is
        // strict, so among equally long answers the first is kept; without any recording the
        // result is null.
        for (const Json& answer : records.for_key(key))
            if (const size_t size = answer.dump().size(); !best || size > most) {
                best = &answer;
                most = size;
            }
        return best;
    }

    // The shell in a window of `size`, placed and inset as the root does.
    void open_shell(QSize size)
    {
        // The layout comes first, because the padding, the sheet insets and the shell built below
        // all depend on its steps.
        layout = std::make_unique<LayoutScope>(size);
        host = std::make_unique<QWidget>();
        host->resize(size);
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(layout->steps().pad);
        row->setContentsMargins(pad, 0, pad, 0);
        shell = new Shell;
        row->addWidget(shell);
        Overlay& overlay = Overlay::instance();
        // Sheets open inside the host, so the overlay needs it before any sheet is asked for.
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout->steps().sheet_pad, layout->steps().sheet_pad);
        host->show();
        settle();
    }

    // The order matters: sheets close while their host still exists, the overlay lets go of the
    // host before it is deleted, and deleting the host takes the shell with it. The layout goes
    // last, after everything built under it.
    void close_shell()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        host.reset();
        shell = nullptr;
        // Objects handed to deleteLater() wait for an event loop. Sending those events here
        // deletes them now, so that none lives on into the next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        layout.reset();
    }

    // Lets requests be answered and animations end; every stand-in gives way
    // to the live widgets.
    void settle(double seconds = 0.6)
    {
        // Answers set off further requests (a screen's records after the
        // state): wait until none is on its way, before and after the frames.
        TestEnv::settle(0, false);
        // Runs the animations for the given time; frames may themselves set off requests, hence
        // the second wait.
        TestEnv::frames(seconds);
        TestEnv::settle(0, false);
        if (host)
            Snapshot::finish_inside(host.get());
        // Delivers pending layout requests and the like before the final painting.
        QCoreApplication::sendPostedEvents();
        if (host)
            host->grab(); // lays out and paints as the window would
    }

    // Runs frames until `ready` holds, for at most five seconds, and then settles. It does not
    // report a timeout, so callers must check afterwards that what they waited for is there.
    void wait_for(const std::function<bool()>& ready)
    {
        QTest::qWaitFor(
            [&] {
                TestEnv::frames(0.05);
                return ready();
            },
            5000);
        settle();
    }

    // The top sheet, after `open` opened it over the overview.
    QWidget* sheet_after(const std::function<void()>& open)
    {
        // Closing what is open first makes sure the sheet found afterwards is the one `open`
        // brought up. If nothing opened, the result is null and the caller has to test for it.
        Overlay::instance().close_all();
        open();
        settle();
        return Overlay::instance().top_sheet();
    }

private slots:
    void initTestCase()
    {
        // Must come before any widget is built, since text widths and is_heading() depend on these
        // fonts.
        Ui::load_fonts();
        // Fixes the number format whatever machine runs the test: 1000000 is written 1.000.000,
        // two characters longer than without grouping.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        records = Fuzz::record_answers();
        planet = fixture(QStringLiteral("planet_full.json"));
        QVERIFY(PlanetState::is_planet_state(planet));
    }

    void init()
    {
        // The test clock starts at the planet's own server time, so the building and flight times
        // in the fixture lie where they did when it was made.
        TestEnv::reset_api(Api::parse_time(json::str(planet, "serverTime")));
        Game::instance().reset();
        Overlay::instance().reset();
        server = std::make_unique<ScriptedServer>();
        server->set_handler([this](const ScriptedServer::Request& r) { return answer(r); });
        QVERIFY(server->listen());
        // The origin is read after listen(), when the server has its address.
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("t0ken");
        PushPlugin::set_instance(&push);
        Game::instance().push_token = QStringLiteral("tok-1");
        // Fills the game state without a request, after the reset above, so the shell starts with
        // a planet already in place.
        Game::instance()._apply(planet);
    }

    void cleanup()
    {
        // The shell goes first, while the game state and the server it talks to still exist; the
        // server is the last to go.
        close_shell();
        PushPlugin::set_instance(nullptr);
        Game::instance().reset();
        server.reset();
    }

    void every_screen_shows_its_texts_whole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("window");
        // One row per screen and window, so a failure names both. A screen added to the table is
        // covered without a change here.
        for (const ScreenEntry& entry : Screens::SCREENS())
            for (const Orientation& o : ORIENTATIONS)
                QTest::addRow("%s, %s", qPrintable(entry.name), o.name) << entry.name << o.window;
    }
    void every_screen_shows_its_texts_whole()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, window);
        open_shell(window);
        shell->show_screen(screen);
        settle();
        // If the shell ended up on another screen, the check would pass or fail for the wrong one.
        QCOMPARE(shell->screen_name(), screen);
        QStringList faults;
        // Starting at the host takes in the shell's own bars and menus around the screen as well.
        check_view(host.get(), screen, faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void every_sheet_shows_its_texts_whole_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QSize>("window");
        // Eighteen sheets in three windows make 54 rows. Each name must match a branch in the test
        // below; one without a branch leaves `opens` empty and fails there.
        const char* sheets[] = {"planets", "rename", "menu", "season end", "points", "energy", "phalanx",
                                "jump gate", "decision", "specialization", "fleet dispatch", "position",
                                "messages", "compose", "battle", "techtree details", "donation", "confirmation"};
        for (const char* sheet : sheets)
            for (const Orientation& o : ORIENTATIONS)
                QTest::addRow("%s, %s", sheet, o.name) << QString::fromLatin1(sheet) << o.window;
    }
    void every_sheet_shows_its_texts_whole()
    {
        QFETCH(QString, sheet);
        QFETCH(QSize, window);
        open_shell(window);
        // Each way to the sheet, and what it opens; some sheets come from a
        // screen's own record and open once per entry.
        std::vector<std::pair<QString, std::function<void()>>> opens;
        // A reference, so the sheets opened later read the state as it is at that moment, not as
        // it was when the list was put together.
        const Json& state = Game::instance().state;
        if (sheet == QLatin1String("planets"))
            opens.push_back({sheet, [this] { shell->_choose_planet(); }});
        else if (sheet == QLatin1String("rename"))
            opens.push_back({sheet, [this] { shell->_rename(); }});
        else if (sheet == QLatin1String("menu"))
            opens.push_back({sheet, [this] { shell->_open_menu(); }});
        else if (sheet == QLatin1String("season end"))
            opens.push_back({sheet, [this] { shell->_season_over(); }});
        else if (sheet == QLatin1String("points"))
            opens.push_back({sheet, [] { PointsMenu::open(); }});
        else if (sheet == QLatin1String("energy"))
            opens.push_back({sheet, [] { EnergyMenu::open(); }});
        else if (sheet == QLatin1String("phalanx"))
            opens.push_back({sheet, [] { StationUi::open_phalanx(); }});
        else if (sheet == QLatin1String("jump gate"))
            opens.push_back({sheet, [] { StationUi::open_jump(); }});
        else if (sheet == QLatin1String("decision"))
            opens.push_back({sheet, [&state] { DecisionUi::open(json::arr(state, "decisions").at(0)); }});
        else if (sheet == QLatin1String("specialization"))
            opens.push_back({sheet, [&state] {
                                 Specialization::open_sheet(json::obj(state, "specialization"),
                                                            Game::instance().planet_id);
                             }});
        else if (sheet == QLatin1String("fleet dispatch"))
            opens.push_back({sheet, [] {
                                 FleetSend::open(Json{{"target", {{"sector", 1}, {"system", 42}, {"position", 9}}},
                                                      {"mission", "attack"}});
                             }});
        else if (sheet == QLatin1String("compose"))
            opens.push_back({sheet, [] { ComposeSheet::open(LONG_NAME, QStringLiteral("Re: Bündnis")); }});
        else if (sheet == QLatin1String("battle"))
            opens.push_back({sheet, [] {
                                 BattlePlayback::open(combat_report());
                             }});
        else if (sheet == QLatin1String("confirmation"))
            opens.push_back({sheet, [this] {
                                 // The callback does nothing, because the question is only looked
                                 // at and never answered.
                                 Overlay::instance().confirm(QStringLiteral("Urlaubsmodus starten? Du kannst ihn "
                                                                            "frühestens nach 12 Stunden beenden."),
                                                             QStringLiteral("Starten"), QStringLiteral("primary"), this,
                                                             [](bool) {});
                             }});
        else if (sheet == QLatin1String("position")) {
            shell->show_screen(QStringLiteral("galaxy"));
            // The cast is unchecked and relies on show_screen() having just put this screen up.
            auto* galaxy = static_cast<Galaxy*>(shell->screen());
            wait_for([galaxy] { return galaxy->record().has_value(); });
            // wait_for() returns after a timeout too, so the record is tested before it is read.
            QVERIFY(galaxy->record());
            // Every row of the system gets its own sheet. The slot is captured by value, so it
            // stays valid if the galaxy screen loads its record again.
            for (const GalaxySlot& slot : galaxy->record()->rows)
                opens.push_back({QStringLiteral("position %1").arg(slot.position), [galaxy, slot] {
                                     PositionSheet::open(galaxy->sector(), galaxy->system(), slot);
                                 }});
        } else if (sheet == QLatin1String("messages")) {
            shell->show_screen(QStringLiteral("messages"));
            auto* messages = static_cast<Messages*>(shell->screen());
            wait_for([messages] { return !messages->messages().empty(); });
            // Opening goes by index, so the list must keep its order between here and the opening.
            // The battle report added in messages_record() is among the entries.
            for (size_t i = 0; i < messages->messages().size(); ++i)
                opens.push_back({QStringLiteral("message %1 (%2)")
                                     .arg(i)
                                     .arg(json::str(messages->messages()[i], "kind")),
                                 [messages, i] { messages->open_message(i); }});
        } else if (sheet == QLatin1String("techtree details")) {
            shell->show_screen(QStringLiteral("techtree"));
            auto* tree = static_cast<TechTreeScreen*>(shell->screen());
            wait_for([tree] { return !tree->nodes().empty(); });
            // The first six nodes are enough of a sample; opening the whole tree in three windows
            // would take far longer.
            int n = 0;
            for (const TreeCanvas::Node& node : tree->nodes())
                if (n++ < 6)
                    opens.push_back({QStringLiteral("details %1").arg(node.key),
                                     [tree, node] { TechTreeDetails::open(node, tree->nodes()); }});
        } else if (sheet == QLatin1String("donation")) {
            // The projects are taken straight from the recorded answer, so the alliance screen
            // need not be opened for them.
            const Json* alliance = richest_answer(QStringLiteral("GET alliance"));
            QVERIFY(alliance);
            const Json& projects = json::arr(*alliance, "projects");
            QVERIFY2(!projects.empty(), "the recorded alliance has no projects");
            for (const Json& project : projects)
                opens.push_back({QStringLiteral("donation %1").arg(json::str(project, "type")),
                                 [this, project] { AllianceDonate::open(project, this, [] {}); }});
        }
        // Catches an unknown sheet name as well as a screen whose record arrived empty or not in
        // time; otherwise the row would pass without looking at anything.
        QVERIFY(!opens.empty());

        QStringList faults;
        for (const auto& [name, open] : opens) {
            QWidget* layer = sheet_after(open);
            // A sheet that does not open ends the row at once, unlike faults in the texts, which
            // are gathered over all entries.
            QVERIFY2(layer, qPrintable(name + QStringLiteral(": no sheet opened")));
            // Only the sheet's layer is searched, so faults of the screen behind it are left to
            // the screens' test.
            check_view(layer, name, faults);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

};

// Supplies main() with an application object, which widgets need. The include after it brings in
// the generated meta-object code, required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
