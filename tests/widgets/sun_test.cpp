// The sun: its tint from the system number, the picture at the start (pulse,
// halo, disc, core and rays where they belong), rays that turn and flicker,
// the pulse, and that a frame repaints only what moved visibly, and nothing
// while the sun cannot be seen.

#include "base/frame_clock.h"
#include "sight_scene.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/sun.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;
// Large enough for the whole star, so nothing of it is cut off.
const QSize AREA(400, 400);

QImage painted(const SunPainter& sun)
{
    QImage img(AREA, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    sun.paint(p, QRectF(QPointF(0, 0), QSizeF(AREA)));
    return img;
}

// The pixel at `distance` from the centre in direction `angle`.
QColor at(const QImage& img, double distance, double angle)
{
    const QPointF c(AREA.width() / 2.0, AREA.height() / 2.0);
    const QPointF p = c + distance * QPointF(std::cos(angle), std::sin(angle));
    return img.pixelColor(int(std::floor(p.x())), int(std::floor(p.y())));
}

void frames(int count, double dt)
{
    for (int i = 0; i < count; ++i) {
        FrameClock::instance().advance(dt);
        QCoreApplication::processEvents();
    }
}

// Gathers what a widget was asked to paint.
struct PaintProbe : QObject {
    QRegion painted;
    int events = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(e)->region();
            ++events;
        }
        return false;
    }
};

int area_of(const QRegion& region)
{
    int n = 0;
    for (const QRect& r : region)
        n += r.width() * r.height();
    return n;
}

} // namespace

class SunTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Ui::scale = 1.0;
        Overlay::instance().reset();
    }
    void cleanup()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        Ui::scale = 1.0;
    }

    void each_system_has_its_tint_between_red_and_yellow_data()
    {
        QTest::addColumn<qint64>("system");
        QTest::addColumn<double>("hue");
        QTest::newRow("1") << qint64(1) << 0.137;
        QTest::newRow("2 wraps past 0.18") << qint64(2) << 0.274 - 0.18;
        QTest::newRow("3") << qint64(3) << 0.411 - 2 * 0.18;
        QTest::newRow("neighbour of 3") << qint64(4) << 0.548 - 3 * 0.18;
        QTest::newRow("499") << qint64(499) << std::fmod(499 * 0.137, 0.18);
    }
    void each_system_has_its_tint_between_red_and_yellow()
    {
        QFETCH(qint64, system);
        QFETCH(double, hue);
        QVERIFY(std::abs(SunPainter::hue_for_system(system) - hue) < 1e-9);
    }

    void no_system_yields_a_hue_of_the_span_or_more()
    {
        for (int64_t system = 1; system <= 100000; ++system) {
            const double h = SunPainter::hue_for_system(system);
            QVERIFY2(h >= 0.0 && h < SunPainter::HUE_SPAN, qPrintable(QString::number(system)));
        }
    }

    void hue_0_paints_a_red_star_and_017_a_yellow_one_data()
    {
        QTest::addColumn<double>("hue");
        QTest::addColumn<bool>("yellow");
        QTest::newRow("red") << 0.0 << false;
        QTest::newRow("yellow") << 0.17 << true;
    }
    void hue_0_paints_a_red_star_and_017_a_yellow_one()
    {
        QFETCH(double, hue);
        QFETCH(bool, yellow);
        SunPainter sun;
        sun.hue = hue;
        const QColor base = sun.base_colour();
        QVERIFY(base.red() > 245);
        QVERIFY(base.blue() < 100);
        QCOMPARE(base.green() > 230, yellow);
        QCOMPARE(base.green() < 100, !yellow);
        // The halo just outside the disc carries that colour.
        const QColor halo = at(painted(sun), 41, PI / 8);
        QVERIFY2(halo.alpha() > 60, qPrintable(halo.name(QColor::HexArgb)));
        QCOMPARE(halo.green() > halo.red() / 2 + 40, yellow);
    }

    // Between two rays (at π/8 off ray 0) the circles alone show.
    void the_picture_at_the_start_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<QString>("expected");
        QTest::newRow("core") << 10.0 << "core";
        QTest::newRow("near the core's edge") << 28.0 << "core";
        QTest::newRow("disc") << 34.0 << "disc";
        QTest::newRow("inside the smallest halo circle") << 43.5 << "halo";
        QTest::newRow("inside the largest halo circle") << 143.0 << "faint";
        QTest::newRow("beyond the halo") << 146.0 << "nothing";
    }
    void the_picture_at_the_start()
    {
        QFETCH(double, distance);
        QFETCH(QString, expected);
        SunPainter sun;
        QCOMPARE(SunPainter::pulse_at(0.0), 1.0);
        const QColor c = at(painted(sun), distance, PI / 8);
        const QColor disc = Ui::lightened(sun.base_colour(), 0.2);
        if (expected == QLatin1String("core")) {
            QCOMPARE(c.red(), 255);
            QVERIFY(std::abs(c.green() - 247) <= 1 && std::abs(c.blue() - 217) <= 1);
        } else if (expected == QLatin1String("disc")) {
            QCOMPARE(c.alpha(), 255);
            QVERIFY(std::abs(c.green() - disc.green()) <= 1 && std::abs(c.blue() - disc.blue()) <= 1);
        } else if (expected == QLatin1String("halo")) {
            // All ten circles over each other, none of them opaque.
            double clear = 1.0;
            for (int i = 1; i <= 10; ++i)
                clear *= 1.0 - 0.035 * (11 - i) * 0.35;
            QVERIFY2(std::abs(c.alpha() - 255 * (1.0 - clear)) < 4, qPrintable(QString::number(c.alpha())));
        } else if (expected == QLatin1String("faint")) {
            QVERIFY2(c.alpha() >= 2 && c.alpha() <= 4, qPrintable(QString::number(c.alpha())));  // 0.01225
        } else {
            QCOMPARE(c.alpha(), 0);
        }
    }

    // Ray k runs from 42 to 70 + 14 sin k along k × 45°.
    void rays_at_the_start_reach_from_42_to_their_flicker_data()
    {
        QTest::addColumn<int>("k");
        for (int k = 0; k < 8; ++k)
            QTest::newRow(qPrintable(QStringLiteral("ray %1").arg(k))) << k;
    }
    void rays_at_the_start_reach_from_42_to_their_flicker()
    {
        QFETCH(int, k);
        SunPainter sun;
        const QRectF area(QPointF(0, 0), QSizeF(AREA));
        const QLineF ray = sun.ray_at(k, 0.0, area);
        const double angle = k * PI / 4;
        QVERIFY(std::abs(QLineF(area.center(), ray.p1()).length() - 42) < 1e-9);
        QVERIFY(std::abs(QLineF(area.center(), ray.p2()).length() - (70 + 14 * std::sin(k))) < 1e-9);
        QVERIFY(std::abs(std::remainder(std::atan2(ray.dy(), ray.dx()) - angle, 2 * PI)) < 1e-9);

        // What is painted: the ray's colour on it, the halo alone past its end.
        const QImage img = painted(sun);
        const double end = 70 + 14 * std::sin(k);
        const QColor on = at(img, end - 4, angle), past = at(img, end + 3, angle);
        const QColor beside = at(img, end - 4, angle + PI / 8);
        QVERIFY2(on.alpha() > beside.alpha() + 30, qPrintable(on.name(QColor::HexArgb)));
        QVERIFY2(std::abs(past.alpha() - at(img, end + 3, angle + PI / 8).alpha()) <= 2,
                 qPrintable(past.name(QColor::HexArgb)));
    }

    void rays_turn_slowly_and_flicker_on_their_own_phase_data()
    {
        QTest::addColumn<double>("t");
        QTest::newRow("a second") << 1.0;
        QTest::newRow("ten seconds") << 10.0;
        QTest::newRow("a full turn") << 2 * PI / 0.15;
    }
    void rays_turn_slowly_and_flicker_on_their_own_phase()
    {
        QFETCH(double, t);
        SunPainter sun;
        sun.advance(t);
        QCOMPARE(sun.t, t);
        const QRectF area(QPointF(0, 0), QSizeF(AREA));
        for (int k = 0; k < 8; ++k) {
            const QLineF ray = sun.ray_at(k, sun.t, area);
            const double angle = 0.15 * t + k * PI / 4;
            QVERIFY(std::abs(std::remainder(std::atan2(ray.dy(), ray.dx()) - angle, 2 * PI)) < 1e-9);
            QVERIFY(std::abs(QLineF(area.center(), ray.p2()).length() - (70 + 14 * std::sin(2 * t + k))) < 1e-9);
            QVERIFY(std::abs(QLineF(area.center(), ray.p1()).length() - 42) < 1e-9);
        }
    }

    void halo_disc_and_core_pulse_the_rays_do_not()
    {
        SunPainter sun;
        const double peak = PI / 2 / 1.7;  // sin(1.7 t) = 1
        sun.advance(peak);
        QVERIFY(std::abs(SunPainter::pulse_at(sun.t) - 1.04) < 1e-12);
        const QImage img = painted(sun), start = painted(SunPainter{});
        // The largest circle reaches 144 × 1.04 = 149.76, the disc 39.52:
        // the pixel centred 38.5 right of the centre is the disc's now.
        QVERIFY(at(img, 148, PI / 8).alpha() > 0);
        QCOMPARE(at(start, 148, PI / 8).alpha(), 0);
        QCOMPARE(img.pixelColor(238, 200).alpha(), 255);
        QVERIFY(start.pixelColor(238, 200).alpha() < 200);
        const QRectF area(QPointF(0, 0), QSizeF(AREA));
        QVERIFY(std::abs(QLineF(area.center(), sun.ray_at(0, sun.t, area).p1()).length() - 42) < 1e-9);
        QVERIFY(std::abs(sun.body_bounds(area, 1.04).width() - 2 * (149.76 + 1.5)) < 1e-9);
    }

    void non_finite_steps_leave_the_clock_alone()
    {
        SunPainter sun;
        sun.advance(qInf());
        sun.advance(qQNaN());
        sun.advance(-1.0);
        QCOMPARE(sun.t, 0.0);
    }

    void sun_wants_frames_only_while_shown_and_in_sight_data()
    {
        TestEnv::SightScene::add_ways();
    }
    void sun_wants_frames_only_while_shown_and_in_sight()
    {
        QFETCH(QString, how);
        auto* sun = new Sun;
        TestEnv::SightScene scene([sun](QWidget* holder) { (new QVBoxLayout(holder))->addWidget(sun); });
        QWidget& window = scene.window;
        QVERIFY(!sun->wants_frames());  // not shown yet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        frames(1, 0.05);
        QVERIFY(sun->wants_frames());

        scene.take_out_of_sight(sun, how);
        frames(2, 0.05);
        QVERIFY(!sun->wants_frames());
        // Frames that others want do not move it.
        const double t = sun->sun().t;
        frames(5, 0.1);
        QCOMPARE(sun->sun().t, t);

        scene.bring_back(sun, how);
        frames(6, 0.1);  // a sun out of sight looks again twice a second
        QVERIFY(sun->wants_frames());
        QVERIFY(sun->sun().t > t);
    }

    // Ray ends move about 0.5 px per 60th of a second at scale 1: at a
    // quarter of that scale a frame shows no change, and the sun waits.
    void steps_too_small_to_see_are_not_repainted()
    {
        Ui::scale = 0.25;
        Sun sun;
        sun.resize(400, 150);
        sun.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sun));
        frames(1, 1.0 / 60);
        PaintProbe probe;
        sun.installEventFilter(&probe);
        int frames_with_repaint = 0;
        for (int i = 0; i < 60; ++i) {
            frames(1, 1.0 / 60);
            frames_with_repaint += sun.last_dirty().isEmpty() ? 0 : 1;
        }
        QVERIFY2(frames_with_repaint > 0 && frames_with_repaint <= 20, qPrintable(QString::number(frames_with_repaint)));
        QVERIFY(probe.events <= frames_with_repaint);
    }

    // Between two pulse steps only the rays repaint, in their own small
    // rectangles; when the pulse shows, the whole star does, once.
    void a_frame_repaints_only_what_moved()
    {
        QWidget window;
        window.resize(720, 150);
        auto* sun = new Sun(&window);
        sun->setGeometry(0, 0, 720, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        frames(1, 1.0 / 60);
        PaintProbe probe;
        sun->installEventFilter(&probe);
        const QRect star = sun->sun().body_bounds(QRectF(sun->rect()), 1.04).toAlignedRect() & sun->rect();
        const int builds = sun->body_builds();
        int ray_frames = 0, body_frames = 0;
        for (int i = 0; i < 60; ++i) {
            frames(1, 1.0 / 60);
            const QRegion dirty = sun->last_dirty();
            if (dirty.isEmpty())
                continue;
            QCOMPARE(dirty.subtracted(star), QRegion());
            if (dirty.boundingRect() == star) {
                ++body_frames;
            } else {
                ++ray_frames;
                QVERIFY2(area_of(dirty) < star.width() * star.height() / 2, qPrintable(QString::number(area_of(dirty))));
            }
        }
        QVERIFY(ray_frames > 0);
        QVERIFY(body_frames > 0);
        // In the first second the pulse moves the halo's edge by 5.7 px.
        QVERIFY2(body_frames <= 14, qPrintable(QString::number(body_frames)));
        // Halo, disc and core are drawn once per pulse step, not per repaint.
        QVERIFY(sun->body_builds() - builds <= body_frames);
        QCOMPARE(probe.painted.subtracted(star), QRegion());
    }

    // A pulse shows the same few steps again and again: each is made into a
    // picture once, and a second pulse makes none (the ten antialiased
    // circles are not filled again while the sun pulses).
    void pulse_steps_are_pictures_made_once()
    {
        Sun sun;
        sun.resize(720, 150);
        sun.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sun));
        const double pulse = 2.0 * std::numbers::pi / 1.7;
        int repaints = 0;
        for (int i = 0; i < int(pulse * 60) + 2; ++i) {
            frames(1, 1.0 / 60);
            QCoreApplication::processEvents();
        }
        const int made = sun.body_builds();
        QVERIFY2(made > 2 && made <= 40, qPrintable(QString::number(made)));
        const QRect star = sun.sun().body_bounds(QRectF(sun.rect()), 1.04).toAlignedRect() & sun.rect();
        for (int i = 0; i < int(pulse * 60) + 2; ++i) {
            frames(1, 1.0 / 60);
            repaints += sun.last_dirty().boundingRect() == star ? 1 : 0;
            QCoreApplication::processEvents();
        }
        QVERIFY(repaints > 2);  // the pulse still shows
        QCOMPARE(sun.body_builds(), made);
    }

    void sun_ignores_the_pointer()
    {
        Sun sun;
        QVERIFY(sun.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(sun.minimumSizeHint().height(), 150);
    }
};

QTEST_MAIN(SunTest)
#include "sun_test.moc"
