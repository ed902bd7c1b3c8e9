// PlanetView: how a planet's look is chosen and handed to its shader, what
// the shader paints, and that a view works only while it is shown. The
// starfield background shares the frame-clock hosting and is tested here too.

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/planet_shader.h"
#include "widgets/planet_view.h"
#include "widgets/starfield.h"

#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Paints the shader alone into a transparent image of side × side pixels.
QImage painted(const PlanetShader& shader, int side, double dpr = 1.0)
{
    // A side of 0 would give a null image that no painter can open, so at least one pixel is made.
    // The image is sized in device pixels: side 76 at ratio 2 gives 152 × 152.
    QImage img(std::max(1, int(side * dpr)), std::max(1, int(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units, so the side × side rectangle below
    // still fills the larger image.
    img.setDevicePixelRatio(dpr);
    // A new QImage holds whatever was in memory. The callers read alpha at the corner and in the
    // halo, so it must start fully transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    shader.paint(p, QRectF(0, 0, side, side));
    return img;
}

// What the view itself paints, over transparency (grab() would fill in the
// window background).
QImage rendered(QWidget* view)
{
    QImage img(view->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the pixels outside the planet transparent.
    // render() runs the paint event at once, so callers that compare projection counts read the
    // count after this call.
    view->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// The mean colour of the opaque pixels.
QColor disc_mean(const QImage& img)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            // The translucent halo is skipped, so that its atmosphere colour does not shift the
            // mean of the planet's surface.
            if (qAlpha(px) == 255) {
                r += qRed(px);
                g += qGreen(px);
                b += qBlue(px);
                ++n;
            }
        }
    // An image with no opaque pixel yields black instead of a division of zero by zero, whose
    // result cannot be converted to int.
    n = std::max(n, 1);
    return QColor(int(r / n), int(g / n), int(b / n));
}

// Drives the shared clock by hand: 10 frames of 0.1 hand out one second of animation without
// waiting for it. Repaints requested in a step are only queued, so events are processed after each
// step, before the next one could merge with them.
void advance_frames(int count, double dt)
{
    for (int i = 0; i < count; ++i) {
        FrameClock::instance().advance(dt);
        QCoreApplication::processEvents();
    }
}

} // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row and reads the columns with QFETCH.
class PlanetViewTest : public QObject {
    Q_OBJECT

private slots:
    // Ui::scale is shared by the whole process and some tests change it. QtTest calls init and
    // cleanup around every row, also when a check failed and returned early, so no scale leaks
    // into the next one.
    void init() { Ui::scale = 1.0; }
    void cleanup() { Ui::scale = 1.0; }

    void kind_for_follows_strict_temperature_bounds_data()
    {
        QTest::addColumn<int>("temperature");
        QTest::addColumn<bool>("npc");
        QTest::addColumn<QString>("kind");
        // The rows sit in pairs on both sides of the bounds 170, 95, 25 and -40. A value equal to
        // a bound belongs to the colder kind: 171 is lava, 170 is desert.
        QTest::newRow("171 lava") << 171 << false << "lava";
        QTest::newRow("170 desert") << 170 << false << "desert";
        QTest::newRow("96 desert") << 96 << false << "desert";
        QTest::newRow("95 terran") << 95 << false << "terran";
        QTest::newRow("26 terran") << 26 << false << "terran";
        QTest::newRow("25 ocean") << 25 << false << "ocean";
        QTest::newRow("-39 ocean") << -39 << false << "ocean";
        QTest::newRow("-40 ice") << -40 << false << "ice";
        // The ends of the int range must fall into the outermost kinds, without an overflow
        // turning hot into cold.
        QTest::newRow("INT_MAX lava") << INT_MAX << false << "lava";
        QTest::newRow("INT_MIN ice") << INT_MIN << false << "ice";
        // For an npc planet the temperature does not count: hot, mild and cold all give toxic.
        QTest::newRow("npc hot") << 500 << true << "toxic";
        QTest::newRow("npc mild") << 40 << true << "toxic";
        QTest::newRow("npc cold") << -200 << true << "toxic";
    }
    void kind_for_follows_strict_temperature_bounds()
    {
        QFETCH(int, temperature);
        QFETCH(bool, npc);
        QFETCH(QString, kind);
        QCOMPARE(PlanetView::kind_for(temperature, npc), kind);
    }

    void seed_shifts_colours_and_wraps_the_seed_parameter_data()
    {
        QTest::addColumn<double>("seed");
        QTest::addColumn<double>("shift");
        QTest::addColumn<double>("seed_param");
        // The expectations fit seed × 0.137 with its remainder by 1, times 0.08, less 0.04, and
        // seed × 1.618 with its remainder by 10. Seed 1 gives 0.137 × 0.08 - 0.04 = -0.02904. Seed
        // 10 gives 1.37, which leaves 0.37, and 16.18, which leaves 6.18.
        QTest::newRow("1.0") << 1.0 << -0.02904 << 1.618;
        QTest::newRow("10.0") << 10.0 << 0.37 * 0.08 - 0.04 << 6.18;
        // The remainder keeps the dividend's sign.
        QTest::newRow("-1.0") << -1.0 << -0.137 * 0.08 - 0.04 << -1.618;
    }
    void seed_shifts_colours_and_wraps_the_seed_parameter()
    {
        QFETCH(double, seed);
        QFETCH(double, shift);
        QFETCH(double, seed_param);
        QVERIFY(std::abs(PlanetView::seed_shift(seed) - shift) < 1e-9);

        PlanetView view;
        // The kind is fixed so that the unshifted colours compared below are known. Fields written
        // directly reach the shader through apply().
        view.kind = QStringLiteral("terran");
        view.seed_value = seed;
        view.apply();
        const PlanetShader& shader = view.shader();
        QVERIFY(std::abs(shader.param("seed").toDouble() - seed_param) < 1e-9);
        // Low and mid are lightened by the shift (v + (1 - v) × shift, kept
        // within 0..1), high is not.
        auto lightened = [shift](double v) { return std::clamp(v + (1.0 - v) * shift, 0.0, 1.0); };
        // Worked for low's red, 0.04: seed 1 gives 0.04 + 0.96 × -0.02904, about 0.0121. Seed -1
        // has a shift of -0.05096 and would give about -0.0089, so that row also needs the clamp
        // to 0.
        const QColor low = shader.param("color_low").value<QColor>();
        const QColor mid = shader.param("color_mid").value<QColor>();
        const QColor high = shader.param("color_high").value<QColor>();
        // QColor keeps 16 bits per channel, a step of about 0.000015, so colours get a wider
        // tolerance than the plain doubles above.
        QVERIFY(std::abs(low.redF() - lightened(0.04)) < 1e-4);
        QVERIFY(std::abs(low.blueF() - lightened(0.48)) < 1e-4);
        QVERIFY(std::abs(mid.greenF() - lightened(0.45)) < 1e-4);
        QVERIFY(std::abs(high.redF() - 0.62) < 1e-4);
    }

    void apply_hands_the_looks_numbers_to_the_shader_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("sea");
        QTest::addColumn<double>("clouds");
        QTest::addColumn<double>("lava");
        QTest::addColumn<double>("bands");
        QTest::addColumn<double>("atmosphere_green");
        // Lava is above zero for lava and toxic, bands for gas alone. The green of the atmosphere
        // stands in for the whole colour.
        QTest::newRow("lava") << "lava" << 0.42 << 0.08 << 1.0 << 0.0 << 0.45;
        QTest::newRow("desert") << "desert" << 0.38 << 0.15 << 0.0 << 0.0 << 0.72;
        QTest::newRow("terran") << "terran" << 0.50 << 0.50 << 0.0 << 0.0 << 0.72;
        QTest::newRow("ocean") << "ocean" << 0.62 << 0.60 << 0.0 << 0.0 << 0.65;
        QTest::newRow("ice") << "ice" << 0.45 << 0.30 << 0.0 << 0.0 << 0.88;
        QTest::newRow("gas") << "gas" << 0.50 << 0.00 << 0.0 << 1.0 << 0.80;
        QTest::newRow("toxic") << "toxic" << 0.45 << 0.20 << 0.6 << 0.0 << 0.30;
    }
    void apply_hands_the_looks_numbers_to_the_shader()
    {
        QFETCH(QString, kind);
        QFETCH(double, sea);
        QFETCH(double, clouds);
        QFETCH(double, lava);
        QFETCH(double, bands);
        QFETCH(double, atmosphere_green);
        PlanetView view;
        // The kind is named outright and the temperature left alone, so the look has to come from
        // the name. This is also how gas is reached, which no row of the temperature table yields.
        view.kind = kind;
        view.spin = 0.25;
        view.detail = 3;
        view.apply();
        const PlanetShader& s = view.shader();
        // QCOMPARE allows doubles a relative error, which is nothing when the expected value is 0.
        // The 0.0 entries in the table must therefore be met exactly.
        QCOMPARE(s.param("sea_level").toDouble(), sea);
        QCOMPARE(s.param("clouds").toDouble(), clouds);
        QCOMPARE(s.param("lava").toDouble(), lava);
        QCOMPARE(s.param("bands").toDouble(), bands);
        QVERIFY(std::abs(s.param("atmosphere").value<QColor>().greenF() - atmosphere_green) < 1e-4);
        QCOMPARE(s.param("rotation_speed").toDouble(), 0.25);
        QCOMPARE(s.param("octaves").toInt(), 3);
    }

    void empty_or_unknown_kind_uses_the_temperatures_look()
    {
        PlanetView view;
        // 300 lies above the 170 bound, so an empty kind must end up with lava's full glow of 1.0.
        view.temperature = 300;
        view.kind = QString();
        view.apply();
        QCOMPARE(view.shader().param("lava").toDouble(), 1.0);
        view.kind = QStringLiteral("no-such-kind");
        // -100 is below the ice bound. Ice's sea level of 0.45 differs from the 0.42 that lava
        // left in the shader, so the second apply() must have chosen the look afresh.
        view.temperature = -100;
        view.apply();
        QCOMPARE(view.shader().param("sea_level").toDouble(), 0.45);  // ice
    }

    void setup_size_sets_minimum_size_and_detail_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("detail");
        // Detail steps from 4 to 5 at size 120, hence the rows 119 and 120. The minimum side
        // follows the scale: 360 × 0.75 = 270.
        QTest::newRow("76") << 1.0 << 76.0 << 76 << 4;
        QTest::newRow("119") << 1.0 << 119.0 << 119 << 4;
        QTest::newRow("120") << 1.0 << 120.0 << 120 << 5;
        QTest::newRow("360") << 1.0 << 360.0 << 360 << 5;
        QTest::newRow("360 at 0.75") << 0.75 << 360.0 << 270 << 5;
        // No size: minimum and detail stay as they were.
        QTest::newRow("0") << 1.0 << 0.0 << 33 << 7;
    }
    void setup_size_sets_minimum_size_and_detail()
    {
        QFETCH(double, scale);
        QFETCH(double, size);
        QFETCH(int, side);
        QFETCH(int, detail);
        // The scale has to be in place before setup(), which turns the size into the minimum side.
        Ui::scale = scale;
        PlanetView view;
        // 33 and 7 are values that no sized row expects, so it shows whether setup() overwrote
        // them or, with size 0, left them alone.
        view.setMinimumSize(33, 33);
        view.detail = 7;
        view.setup(40, 2.0, false, size);
        QCOMPARE(view.minimumSize(), QSize(side, side));
        QCOMPARE(view.detail, detail);
        // 40 lies between the bounds 25 and 95, and setup() stores the kind it found for that
        // temperature in the view.
        QCOMPARE(view.kind, QStringLiteral("terran"));
    }

    void fields_set_before_showing_take_effect_when_shown()
    {
        QWidget window;
        // The window is the parent and deletes the view, so the test must not delete it itself.
        auto* view = new PlanetView(&window);
        view->spin = 0.4;
        view->setup(40, 7.0, false, 220);
        // Not shown yet: the shader still has its own defaults.
        QVERIFY(view->shader().param("rotation_speed").toDouble() != 0.4);
        window.resize(240, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing the view hands over the fields collected until then: the spin set before
        // setup(), and 5 octaves because 220 is at least 120.
        QCOMPARE(view->shader().param("rotation_speed").toDouble(), 0.4);
        QCOMPARE(view->shader().param("octaves").toInt(), 5);
        // A later spin waits for the next setup.
        view->spin = 1.5;
        QCOMPARE(view->shader().param("rotation_speed").toDouble(), 0.4);
        // On a shown view setup() applies at once, so the waiting spin of 1.5 arrives without
        // another show.
        view->setup(40, 7.0);
        QCOMPARE(view->shader().param("rotation_speed").toDouble(), 1.5);
    }

    void setup_on_a_shown_view_repaints_with_the_new_kind()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new PlanetView;
        layout->addWidget(view);
        // At 40 the planet is terran. The second setup() goes to 400, past the lava bound, so the
        // two pictures differ clearly in colour.
        view->setup(40, 3.0, false, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage before = rendered(view);
        // Read after rendered(), so that a projection made by that call is not taken for the
        // repaint the new setup must cause.
        const int painted_before = view->shader().frames_projected();

        view->setup(400, 3.0);
        QCOMPARE(view->kind, QStringLiteral("lava"));
        QCOMPARE(view->shader().param("lava").toDouble(), 1.0);
        // The repaint comes through the event loop, so the count is polled for up to ten seconds.
        // Only then is the new picture compared.
        QTRY_VERIFY_WITH_TIMEOUT(view->shader().frames_projected() > painted_before, 10000);
        const QColor was = disc_mean(before), now = disc_mean(rendered(view));
        QVERIFY2(was.blue() > was.red(), "a terran planet is mostly sea and cloud");
        QVERIFY2(now.red() > 2 * now.blue(), "a lava planet is red");
    }

    void shader_paints_any_size_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("dpr");
        // A side of 0 has nothing to draw and 1 has no room for a disc with a halo. The double
        // ratio checks that the shader fills device pixels, not only logical ones.
        QTest::newRow("0") << 0 << 1.0;
        QTest::newRow("1") << 1 << 1.0;
        QTest::newRow("76") << 76 << 1.0;
        QTest::newRow("360") << 360 << 1.0;
        QTest::newRow("76 at 2x") << 76 << 2.0;
    }
    void shader_paints_any_size()
    {
        QFETCH(int, side);
        QFETCH(double, dpr);
        PlanetView view;
        view.setup(40, 5.0, false, side);
        // This view is never shown, so nothing else would hand its look to the shader before it is
        // painted alone.
        view.apply();
        const QImage img = painted(view.shader(), side, dpr);
        if (side < 76)
            return;  // only that it did not crash
        QCOMPARE(view.shader().disc_pixels() > 0, true);
        // The middle must be solid planet, while the corner lies outside the circle and its halo
        // and must stay untouched.
        QCOMPARE(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255);
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        // The halo: translucent just outside the disc on the lit side.
        const int edge = int(img.width() * (0.5 - 0.455)) - 1;
        const int halo = qAlpha(img.pixel(edge, img.height() / 2));
        QVERIFY2(halo > 0 && halo < 255, qPrintable(QString::number(halo)));
    }

    void set_param_rejects_unknown_names_and_bad_values()
    {
        PlanetShader shader;
        // A refused name must not be stored either, so reading it back gives an invalid QVariant.
        QVERIFY(!shader.set_param("no_such", 1.0));
        QVERIFY(!shader.param("no_such").isValid());
        QVERIFY(!shader.set_param("sea_level", QStringLiteral("deep")));
        // NaN compares false with both limits, so clamping could not bring it into range. It is
        // refused instead.
        QVERIFY(!shader.set_param("clouds", std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!shader.set_param("color_low", 0.5));
        QVERIFY(!shader.set_param("octaves", QStringLiteral("many")));
        // The refused text left the default of 0.5 in place.
        QCOMPARE(shader.param("sea_level").toDouble(), 0.5);
        // Out of range numbers are clamped, not refused.
        QVERIFY(shader.set_param("lava", 7.0));
        QCOMPARE(shader.param("lava").toDouble(), 1.0);
        QVERIFY(shader.set_param("octaves", 1000));
        // The octaves stop at 8, so an absurd request cannot make the cost of a paint grow without
        // limit.
        QCOMPARE(shader.param("octaves").toInt(), 8);
        QVERIFY(shader.set_param("color_mid", QColor(10, 20, 30)));
        painted(shader, 40);  // still paints
    }

    void shown_view_turns_with_the_frame_clock()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new PlanetView;
        // Adding the view to the layout makes it a child of the window, which then owns it.
        layout->addWidget(view);
        view->spin = 1.0;
        view->setup(40, 4.0, false, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(view->shader().frames_projected() > 0, 10000);
        // The picture is taken before the count, so the count includes anything this render
        // projected and the later wait needs a newer projection.
        const QImage before = rendered(view);
        const int frames = view->shader().frames_projected();
        // One second at spin 1.0, enough turn for the two pictures to differ.
        advance_frames(10, 0.1);
        QTRY_VERIFY_WITH_TIMEOUT(view->shader().frames_projected() > frames, 10000);
        QVERIFY(rendered(view) != before);
    }

    void hidden_view_does_no_work_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("never shown") << "never";
        QTest::newRow("hidden itself") << "self";
        QTest::newRow("parent hidden") << "parent";
    }
    void hidden_view_does_no_work()
    {
        QFETCH(QString, how);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new PlanetView;
        layout->addWidget(view);
        view->spin = 2.0;
        view->setup(40, 4.0, false, 76);
        // Stays null for the view that was never shown, which has no earlier picture to compare
        // with.
        QImage last_shown;
        if (how != QLatin1String("never")) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY_WITH_TIMEOUT(view->shader().frames_projected() > 0, 10000);
            // Taken before hiding, as the picture the view must still show after two seconds of
            // frames.
            last_shown = rendered(view);
            if (how == QLatin1String("self"))
                view->hide();
            else
                window.hide();
        }
        // Events left over from showing and hiding are handled first, so a late paint cannot raise
        // the count after it is read.
        QCoreApplication::processEvents();
        const int frames = view->shader().frames_projected();
        advance_frames(20, 0.1);
        QCOMPARE(view->shader().frames_projected(), frames);
        // Nor did it turn meanwhile: painted now, it shows what it showed.
        if (!last_shown.isNull())
            QCOMPARE(rendered(view), last_shown);
        // Shown again, it picks up turning.
        if (how == QLatin1String("self")) {
            view->show();
            // Read after show() but before events run, so the paint that follows the showing may
            // count as well.
            const int before = view->shader().frames_projected();
            advance_frames(5, 0.1);
            QTRY_VERIFY_WITH_TIMEOUT(view->shader().frames_projected() > before, 10000);
        }
    }

    // It moves on only while it turns where it can be seen; back in sight
    // (shown, scrolled back, the sheet gone) it goes on by itself.
    void planet_wants_frames_only_while_it_turns_in_sight_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("still") << "still";
        QTest::newRow("hidden") << "hidden";
        QTest::newRow("scrolled out of sight") << "scrolled";
        QTest::newRow("under a sheet") << "sheet";
    }
    void planet_wants_frames_only_while_it_turns_in_sight()
    {
        QFETCH(QString, how);
        FrameClock& clock = FrameClock::instance();
        QWidget window;
        window.resize(300, 400);
        auto* column = new QWidget;
        auto* list = new QVBoxLayout(column);
        auto* view = new PlanetView;
        // The still planet differs from the others by its spin alone: it is shown in full view,
        // yet has no turn to step.
        view->spin = how == QLatin1String("still") ? 0.0 : 0.5;
        view->setup(40, 2.0, false, 120);
        list->addWidget(view);
        // The spacing makes the column far taller than the 400-pixel window, so scrolling to the
        // end takes the planet wholly out of view.
        list->addSpacing(2000);
        QScrollArea* scroll = Ui::scroll_area(column);
        (new QVBoxLayout(&window))->addWidget(scroll);
        // The overlay is one object for the whole process. It is emptied before it gets this
        // window as host, so nothing from an earlier test covers the planet.
        Overlay::instance().reset();
        Overlay::instance().set_host(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        advance_frames(1, 0.05);
        // It steps its turn on a timer of its own, as often as a step shows.
        QVERIFY(!clock.wants_frames(view));
        if (how == QLatin1String("still")) {
            QVERIFY(!view->stepping());
        } else {
            QVERIFY(view->stepping());
            if (how == QLatin1String("hidden"))
                view->hide();
            else if (how == QLatin1String("scrolled"))
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            else
                Overlay::instance().sheet(QStringLiteral("Blatt"), new QWidget);
            // One frame is enough for the planet to notice that it cannot be seen and to stop.
            advance_frames(1, 0.05);
            QVERIFY(!view->stepping());

            if (how == QLatin1String("hidden"))
                view->show();
            else if (how == QLatin1String("scrolled"))
                scroll->verticalScrollBar()->setValue(0);
            else
                Overlay::instance().close_all();
            // Coming back may take longer than stopping, so it gets 0.6 seconds of frames before
            // it must be stepping again.
            advance_frames(6, 0.1);
            QVERIFY(view->stepping());
        }
        Overlay::instance().reset();
        // The window lives on this function's stack while the overlay lives on, so the overlay
        // lets go of it before it is destroyed.
        Overlay::instance().set_host(nullptr);
    }

    // A turning planet under a toast repaints what the toast's box leaves
    // free: the toast's glow over it, not its text and icon.
    void planet_under_a_toast_repaints_no_toast()
    {
        QWidget window;
        window.resize(400, 400);
        auto* view = new PlanetView(&window);
        view->spin = 2.0;
        view->setup(40, 2.0, false, 200);
        // The view has no layout, so it is placed by hand at its setup size of 200, in the
        // window's top left corner.
        view->setGeometry(0, 0, 200, 200);
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        overlay.toast(QStringLiteral("Über dem Planeten"));
        advance_frames(6, 0.05);  // faded in
        // value(0) gives a null pointer for an empty list, which the next check reports, where
        // indexing would be an error.
        QWidget* toast = overlay.toasts().value(0);
        QVERIFY(toast);
        // If toast and planet did not overlap, zero toast repaints would prove nothing.
        QVERIFY(QRect(toast->mapTo(&window, QPoint(0, 0)), toast->size()).intersects(view->geometry()));
        struct Count : QObject {
            int n = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                n += e->type() == QEvent::Paint ? 1 : 0;
                // Returning false lets the event go on to its widget, so counting does not alter
                // the painting.
                return false;
            }
        } on_toast, on_planet;
        // The filters go on the toast's inner widgets, not on the toast itself, whose glow may
        // repaint. They are installed after the fade-in, so its paints are not counted.
        for (QWidget* w : toast->findChildren<QWidget*>())
            w->installEventFilter(&on_toast);
        view->installEventFilter(&on_planet);
        advance_frames(20, 0.05);
        // The planet must really have painted during this second, or the zero below would hold for
        // a planet at rest too.
        QVERIFY(on_planet.n > 0);
        QCOMPARE(on_toast.n, 0);
        overlay.reset();
        overlay.set_host(nullptr);
    }

    // A turn too small to show is not painted: the top bar's small planet
    // (76 units, spin 0.12) moves its middle a device pixel about three
    // times a second, and repaints about that often, not at the shader's
    // finest step (seven times a second).
    void a_small_slow_planet_repaints_a_few_times_a_second()
    {
        Ui::scale = 0.75;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new PlanetView;
        // Aligned to the centre, the planet is not stretched to fill the window. A larger disc
        // would move more pixels per turn and repaint more often.
        layout->addWidget(view, 0, Qt::AlignCenter);
        view->setup(40, 4.0, false, 76);
        view->spin = 0.12;
        view->apply();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(view->shader().frames_projected() > 0, 10000);
        advance_frames(60, 1.0 / 60);  // the first paint told how long a step takes
        const int before = view->shader().frames_projected();
        advance_frames(240, 1.0 / 60);  // four seconds
        // The division drops the remainder, so 4 to 19 projections in the four seconds pass. Seven
        // a second would make 28 and fail.
        const int per_second = (view->shader().frames_projected() - before) / 4;
        QVERIFY2(per_second >= 1 && per_second <= 4, qPrintable(QString::number(per_second)));
    }

    void view_ignores_the_pointer()
    {
        PlanetView view;
        // Clicks and hovering pass through the planet to whatever lies beneath it.
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void starfield_twinkles_only_inside_its_twinkle_areas()
    {
        StarfieldPainter stars;
        QVERIFY(stars.set_param("resolution", QSizeF(360, 640)));
        const QRectF rect(0, 0, 180, 320);  // half the units: a 0.5 scale
        // The second image starts as a copy of the first, so pixels that the painter leaves alone
        // are equal in both and cannot count as twinkling.
        QImage a(180, 320, QImage::Format_ARGB32_Premultiplied);
        QImage b = a;
        {
            // The inner block ends the painter before the image is read or compared.
            QPainter p(&a);
            stars.paint(p, rect);
        }
        stars.advance(0.9);
        {
            QPainter p(&b);
            stars.paint(p, rect);
        }
        // Two paints at one size share a single static picture, so the step in time costs only the
        // twinkling stars.
        QCOMPARE(stars.static_builds(), 1);
        QRegion areas;
        // Rounding outward keeps pixels that a star's fractional edge touches inside the allowed
        // area.
        for (const QRectF& r : stars.twinkle_areas(rect))
            areas += r.toAlignedRect();
        QVERIFY(!areas.isEmpty());
        int changed = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++changed;
                    QVERIFY2(areas.contains(QPoint(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                }
        // Without a changed pixel the check inside the loop would never have run.
        QVERIFY(changed > 0);
    }

    void starfield_hands_out_only_stars_that_changed_visibly()
    {
        StarfieldPainter stars;
        QVERIFY(stars.set_param("resolution", QSizeF(360, 640)));
        const QRectF rect(0, 0, 360, 640);
        // The call remembers the brightness it handed out, so the next call returns stars that
        // differ from it by the threshold. The order of the calls here therefore matters.
        const size_t all = stars.twinkle_areas(rect, 0.06).size(); // nothing handed out yet
        QVERIFY(all > 0);
        QCOMPARE(stars.twinkle_areas(rect, 0.06).size(), size_t(0)); // nothing moved
        stars.advance(0.01);
        // A hundredth of a second may bring some stars past the threshold, but not all of them.
        QVERIFY(stars.twinkle_areas(rect, 0.06).size() < all);
        stars.advance(3.0);
        QVERIFY(stars.twinkle_areas(rect, 0.06).size() > 0);
    }

    // A star under the cover is not handed out and keeps the brightness it
    // is painted with, so nothing over it repaints; the others twinkle on.
    void starfield_holds_stars_under_its_cover()
    {
        StarfieldPainter stars;
        QVERIFY(stars.set_param("resolution", QSizeF(360, 640)));
        const QRectF rect(0, 0, 360, 640);
        // The cover is the upper half of the field, so both halves have stars to compare.
        const QRegion covered(QRect(0, 0, 360, 320));
        for (const QRectF& area : stars.twinkle_areas(rect, 0.0, covered))
            QVERIFY(!covered.intersects(area.toAlignedRect()));
        QImage a(360, 640, QImage::Format_ARGB32_Premultiplied);
        QImage b = a;
        {
            QPainter p(&a);
            stars.paint(p, rect);
        }
        stars.advance(0.9);
        // The cover is given again after the step and before the second paint, which must draw the
        // covered stars as before. The result must not be empty, since the lower half goes on
        // twinkling.
        QVERIFY(!stars.twinkle_areas(rect, 0.0, covered).empty());
        {
            QPainter p(&b);
            stars.paint(p, rect);
        }
        bool changed_outside = false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const bool same = a.pixel(x, y) == b.pixel(x, y);
                // Below the cover one difference anywhere is enough, while above every pixel must
                // match.
                if (covered.contains(QPoint(x, y)))
                    QVERIFY2(same, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                else
                    changed_outside = changed_outside || !same;
            }
        QVERIFY(changed_outside);
    }

    void starfield_refuses_bad_resolutions_and_paints_tiny_rects()
    {
        StarfieldPainter stars;
        // A resolution with a zero or infinite side cannot be scaled to a rectangle, so it is
        // refused, as are text and unknown names. A whole-number QSize is accepted like a QSizeF.
        QVERIFY(!stars.set_param("resolution", QSizeF(0, 100)));
        QVERIFY(!stars.set_param("resolution", QStringLiteral("big")));
        QVERIFY(!stars.set_param("resolution", QSizeF(std::numeric_limits<double>::infinity(), 5)));
        QVERIFY(!stars.set_param("speed", 1.0));
        QVERIFY(stars.set_param("resolution", QSize(720, 1280)));
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        stars.paint(p, QRectF(0, 0, 0, 0));
        stars.paint(p, QRectF(0, 0, 1, 1));
        // The empty rectangle and the single pixel together cause one static build.
        QCOMPARE(stars.static_builds(), 1);
    }

    void hidden_starfield_does_not_twinkle()
    {
        Starfield field;
        field.resize(200, 300);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        advance_frames(3, 0.1);
        const double shown_time = field.painter().time();
        // Three frames of 0.1 make 0.3 seconds. The bound of 0.25 leaves some slack for time the
        // ticker has not passed on yet.
        QVERIFY(shown_time > 0.25);
        QVERIFY(!FrameClock::instance().wants_frames(&field));  // a ticker moves it
        field.hide();
        advance_frames(10, 0.1);
        // A full second of frames while hidden must leave the star time where it stood.
        QCOMPARE(field.painter().time(), shown_time);
    }
};

// Supplies main() with the application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(PlanetViewTest)
#include "planet_view_test.moc"
