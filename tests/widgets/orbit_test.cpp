// The orbit ring: which half of the ellipse and when the body each ring
// draws, moon or station, the phase both rings share, and that a frame costs
// a small repaint around the body and nothing while the ring cannot be seen.

#include "base/frame_clock.h"
#include "sight_scene.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/orbit.h"

#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;
const QSize AREA(720, 430);

QImage painted(const OrbitRing& ring)
{
    QImage img(AREA, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    ring.paint(p, QRectF(QPointF(0, 0), QSizeF(AREA)));
    return img;
}

// The pixel's height over the ellipse's own (untilted) major axis, in
// pixels, downward positive: the near half is below it.
double local_y(QPoint px)
{
    const QPointF d = QPointF(px) + QPointF(0.5, 0.5) - QRectF(QPointF(0, 0), QSizeF(AREA)).center();
    return -d.x() * std::sin(OrbitRing::TILT) + d.y() * std::cos(OrbitRing::TILT);
}

// Opaque pixels within `radius` of `at`: the body's disc is opaque, the path
// is not.
int opaque_near(const QImage& img, QPointF at, double radius)
{
    int n = 0;
    for (int y = int(at.y() - radius); y <= int(at.y() + radius); ++y)
        for (int x = int(at.x() - radius); x <= int(at.x() + radius); ++x)
            if (img.rect().contains(x, y) && std::hypot(x + 0.5 - at.x(), y + 0.5 - at.y()) <= radius &&
                qAlpha(img.pixel(x, y)) > 200)
                ++n;
    return n;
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

} // namespace

class OrbitTest : public QObject {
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

    void each_ring_draws_only_its_half_and_its_body_there_data()
    {
        QTest::addColumn<bool>("front");
        QTest::addColumn<double>("phase");
        QTest::addColumn<bool>("body");
        // Phase 0 is the right end of the ellipse, sin 0: the far half.
        QTest::newRow("back at phase 0") << false << 0.0 << true;
        QTest::newRow("front at phase 0") << true << 0.0 << false;
        QTest::newRow("front, body nearest") << true << PI / 2 << true;
        QTest::newRow("back, body nearest") << false << PI / 2 << false;
        QTest::newRow("back, body farthest") << false << 3 * PI / 2 << true;
        QTest::newRow("front, body farthest") << true << 3 * PI / 2 << false;
        QTest::newRow("front after a full orbit and a quarter") << true << 2 * PI + PI / 2 << true;
    }
    void each_ring_draws_only_its_half_and_its_body_there()
    {
        QFETCH(bool, front);
        QFETCH(double, phase);
        QFETCH(bool, body);
        OrbitRing ring;
        ring.front = front;
        ring.t = phase;
        QCOMPARE(ring.body_shown(), body);
        const QImage img = painted(ring);
        const QPointF at = ring.body_at(QRectF(QPointF(0, 0), QSizeF(AREA)));
        QCOMPARE(opaque_near(img, at, 5) > 0, body);

        // Away from the body, every pixel lies on the ring's own side of the
        // major axis (give or take the stroke), and the path reaches far out.
        const double glow = 13 + 4 * std::sin(phase) + 6 + 2;
        double farthest = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (qAlpha(img.pixel(x, y)) == 0 || std::hypot(x - at.x(), y - at.y()) < glow)
                    continue;
                const double side = front ? local_y({x, y}) : -local_y({x, y});
                QVERIFY2(side > -2.0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                farthest = std::max(farthest, side);
            }
        QVERIFY2(farthest > 65, qPrintable(QString::number(farthest)));
    }

    void body_is_largest_nearest_and_smallest_farthest()
    {
        OrbitRing ring;
        const QRectF area(QPointF(0, 0), QSizeF(AREA));
        ring.t = PI / 2;
        const double near_side = ring.body_bounds(area).width();
        ring.front = false;
        ring.t = 3 * PI / 2;
        const double far_side = ring.body_bounds(area).width();
        // Glow radius r + 6 with r 17 and 9, plus the antialiasing margin.
        QVERIFY(std::abs(near_side - far_side - 2 * (17 - 9)) < 1e-6);
    }

    void station_is_drawn_instead_of_the_moon()
    {
        OrbitRing ring;
        ring.t = PI / 2;
        ring.moon_color = QColor(0, 255, 0);
        auto green = [](const QImage& img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    n += c.alpha() > 20 && c.green() > c.red() + 80 && c.green() > c.blue() + 80 ? 1 : 0;
                }
            return n;
        };
        QVERIFY(green(painted(ring)) > 200);

        ring.station = true;
        const QImage img = painted(ring);
        QCOMPARE(green(img), 0);
        const QPointF at = ring.body_at(QRectF(QPointF(0, 0), QSizeF(AREA)));
        const QColor hub = img.pixelColor(at.toPoint());
        QVERIFY2(hub.red() > 220 && hub.blue() > 230, qPrintable(hub.name()));
        // Both wings, level at the station's height: s = 1.3 × 17.
        const double s = 1.3 * 17, wing = s + 2 + 0.45 * s;
        for (double side : {-1.0, 1.0}) {
            const QColor c = img.pixelColor((at + QPointF(side * wing, 0)).toPoint());
            QVERIFY2(c.alpha() > 200 && c.blue() > 2 * c.red(), qPrintable(c.name(QColor::HexArgb)));
        }
    }

    void phase_grows_by_seconds_times_speed_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("dt");
        QTest::addColumn<double>("phase");
        QTest::newRow("default speed") << 0.35 << 2.0 << 0.7;
        QTest::newRow("faster") << 1.5 << 0.5 << 0.75;
        QTest::newRow("no time") << 0.35 << 0.0 << 0.0;
        QTest::newRow("non-finite step is ignored") << 0.35 << qInf() << 0.0;
    }
    void phase_grows_by_seconds_times_speed()
    {
        QFETCH(double, speed);
        QFETCH(double, dt);
        QFETCH(double, phase);
        OrbitRing ring;
        ring.speed = speed;
        ring.advance(dt);
        QCOMPARE(ring.t, phase);
    }

    // Both rings take every frame, so the body goes from one to the other
    // without a jump, also when only one of them could be seen meanwhile.
    void rings_made_together_keep_one_phase()
    {
        QWidget window;
        window.resize(AREA);
        auto* back = new Orbit(&window);
        back->setup(false, false);
        auto* front = new Orbit(&window);
        front->setup(true, false);
        for (Orbit* o : {back, front})
            o->setGeometry(QRect(QPoint(0, 0), AREA));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        frames(10, 0.1);
        QVERIFY(std::abs(back->phase() - 0.35) < 1e-9);
        QCOMPARE(front->phase(), back->phase());
        front->hide();
        frames(10, 0.1);
        QCOMPARE(front->phase(), back->phase());
        QVERIFY(std::abs(back->phase() - 0.70) < 1e-9);
    }

    void ring_wants_frames_only_while_shown_and_in_sight_data()
    {
        TestEnv::SightScene::add_ways();
    }
    void ring_wants_frames_only_while_shown_and_in_sight()
    {
        QFETCH(QString, how);
        Orbit* ring = nullptr;
        TestEnv::SightScene scene([&ring](QWidget* holder) {
            holder->setFixedSize(AREA);
            ring = new Orbit(holder);
            ring->setGeometry(QRect(QPoint(0, 0), AREA));
        });
        QWidget& window = scene.window;
        QVERIFY(!ring->wants_frames());  // not shown yet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        frames(1, 0.05);
        QVERIFY(ring->wants_frames());

        scene.take_out_of_sight(ring, how);
        frames(2, 0.05);
        QVERIFY(!ring->wants_frames());

        scene.bring_back(ring, how);
        frames(6, 0.1);  // an out-of-sight ring looks again twice a second
        QVERIFY(ring->wants_frames());
    }

    void still_ring_wants_no_frames()
    {
        Orbit ring;
        ring.ring().speed = 0.0;
        ring.resize(AREA);
        ring.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ring));
        frames(2, 0.05);
        QVERIFY(!ring.wants_frames());
    }

    // The ring lies over the planet and the starfield: a frame repaints the
    // body's old and new place, not the ring.
    void a_frame_repaints_only_around_the_body()
    {
        QWidget window;
        window.resize(AREA);
        auto* back = new Orbit(&window);
        back->setup(false, true);
        auto* front = new Orbit(&window);
        front->setup(true, true);
        for (Orbit* o : {back, front})
            o->setGeometry(QRect(QPoint(0, 0), AREA));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Past phase 0 the body is on the near half: the front ring's. A
        // frame repaints once the picture changes (a pixel further on, the
        // spokes a step further round).
        const QRectF area(QPointF(0, 0), QSizeF(AREA));
        auto next_repaint = [&] {
            for (int i = 0; i < 20; ++i) {
                frames(1, 1.0 / 60);
                if (!front->last_dirty().isEmpty())
                    return front->ring().body_bounds(area).toAlignedRect();
            }
            return QRect();
        };
        const QRect was = next_repaint();
        PaintProbe on_back, on_front;
        back->installEventFilter(&on_back);
        front->installEventFilter(&on_front);
        const QRect now = next_repaint();
        QVERIFY(!was.isEmpty() && was != now);
        QCOMPARE(front->last_dirty(), was.united(now));
        QVERIFY(back->last_dirty().isEmpty());  // its half holds no body
        QVERIFY(on_front.events > 0);
        const QRegion allowed(was.united(now));
        QCOMPARE(on_front.painted.subtracted(allowed), QRegion());
        QCOMPARE(on_back.painted.subtracted(allowed), QRegion());
        // A station with its wings is a small part of the hero area.
        QVERIFY(allowed.boundingRect().width() * allowed.boundingRect().height() < AREA.width() * AREA.height() / 40);
    }

    // The body is pictures made once per size step: a frame that changes no
    // pixel of it repaints nothing, and a second orbit makes no picture.
    void body_repaints_only_when_its_picture_changes_data()
    {
        QTest::addColumn<bool>("station");
        QTest::newRow("moon") << false;
        QTest::newRow("station") << true;
    }
    void body_repaints_only_when_its_picture_changes()
    {
        QFETCH(bool, station);
        QWidget window;
        window.resize(AREA);
        auto* front = new Orbit(&window);
        front->setup(true, station);
        front->setGeometry(QRect(QPoint(0, 0), AREA));
        front->ring().t = PI / 2;  // nearest, fastest
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        frames(2, 1.0 / 60);
        PaintProbe probe;
        front->installEventFilter(&probe);
        // A thousandth of a second moves the body a twentieth of a pixel.
        for (int i = 0; i < 5; ++i)
            frames(1, 0.001);
        QVERIFY2(probe.events <= 1, qPrintable(QString::number(probe.events)));

        const double orbit = 2 * PI / front->ring().speed;
        frames(int(orbit * 30) + 1, 1.0 / 30);
        const int made = front->pictures_made();
        QVERIFY2(made > 3 && made < 80, qPrintable(QString::number(made)));
        frames(int(orbit * 30) + 1, 1.0 / 30);
        QCOMPARE(front->pictures_made(), made);
    }

    // Leaving its half, a ring wipes the body once and then rests.
    void ring_wipes_the_body_that_left_its_half()
    {
        QWidget window;
        window.resize(AREA);
        auto* front = new Orbit(&window);
        front->setGeometry(QRect(QPoint(0, 0), AREA));
        front->ring().t = PI - 0.01;  // about to pass behind the planet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect last = front->ring().body_bounds(QRectF(front->rect())).toAlignedRect();
        QVERIFY(!last.isEmpty());
        frames(1, 0.1);
        QVERIFY(!front->ring().body_shown());
        QCOMPARE(front->last_dirty(), last);
        PaintProbe probe;
        front->installEventFilter(&probe);
        frames(5, 0.1);
        QVERIFY(front->last_dirty().isEmpty());
        QCOMPARE(probe.events, 0);
    }

    void ring_ignores_the_pointer()
    {
        Orbit ring;
        QVERIFY(ring.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!ring.autoFillBackground());
    }
};

QTEST_MAIN(OrbitTest)
#include "orbit_test.moc"
