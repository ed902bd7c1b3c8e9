// The fleet track: where the ship is by the server clock, out and back, what
// it paints, and that a frame costs a small repaint around the ship, only
// when that shows, and nothing while the track cannot be seen or is done.

#include "base/frame_clock.h"
#include "game/api.h"
#include "sight_scene.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/fleet_track.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double T0 = 1'800'000'000.0;
const QSize STRIP(600, 40);

// Moves the server clock and the frame clock together, as real time does.
void frames(int count, double dt)
{
    for (int i = 0; i < count; ++i) {
        TestEnv::set_now(TestEnv::now() + dt);
        FrameClock::instance().advance(dt);
        QCoreApplication::processEvents();
    }
}

QImage painted(const FleetTrackPainter& track, QSize size = STRIP)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    track.paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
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

// A shown window holding one track of STRIP's size.
struct Shown {
    QWidget window;
    FleetTrack* track = new FleetTrack(&window);
    Shown(double depart, double arrive, double back_at, bool returning = false)
    {
        window.resize(STRIP + QSize(0, 20));
        track->setGeometry(QRect(QPoint(0, 10), STRIP));
        track->set(depart, arrive, back_at, returning, Ui::ACCENT);
        window.show();
    }
};

} // namespace

class FleetTrackTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Ui::scale = 1.0;
        TestEnv::reset_api(T0);
        Overlay::instance().reset();
    }
    void cleanup()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        Ui::scale = 1.0;
    }

    void ship_follows_the_server_clock_data()
    {
        QTest::addColumn<bool>("returning");
        QTest::addColumn<double>("arrive");   // seconds after depart (T0)
        QTest::addColumn<double>("back_at");  // seconds after depart
        QTest::addColumn<double>("at");       // seconds after depart
        QTest::addColumn<double>("progress");
        QTest::newRow("before departure at A") << false << 100.0 << 200.0 << -50.0 << 0.0;
        QTest::newRow("at departure") << false << 100.0 << 200.0 << 0.0 << 0.0;
        QTest::newRow("halfway out") << false << 100.0 << 200.0 << 50.0 << 0.5;
        QTest::newRow("at arrival at B") << false << 100.0 << 200.0 << 100.0 << 1.0;
        QTest::newRow("after arrival stays at B") << false << 100.0 << 200.0 << 150.0 << 1.0;
        QTest::newRow("returning at arrival at B") << true << 100.0 << 200.0 << 100.0 << 1.0;
        QTest::newRow("returning, a quarter back") << true << 100.0 << 200.0 << 125.0 << 0.75;
        QTest::newRow("returning at its return at A") << true << 100.0 << 200.0 << 200.0 << 0.0;
        QTest::newRow("returning after its return stays at A") << true << 100.0 << 200.0 << 500.0 << 0.0;
        QTest::newRow("return equal to arrival: at B until arrival") << true << 100.0 << 100.0 << 100.0 << 1.0;
        QTest::newRow("return equal to arrival: crosses within a second") << true << 100.0 << 100.0 << 100.5 << 0.5;
        QTest::newRow("return equal to arrival: at A a second later") << true << 100.0 << 100.0 << 101.0 << 0.0;
        QTest::newRow("arrival before departure divides by a second") << false << -10.0 << -10.0 << 0.5 << 0.5;
    }
    void ship_follows_the_server_clock()
    {
        QFETCH(bool, returning);
        QFETCH(double, arrive);
        QFETCH(double, back_at);
        QFETCH(double, at);
        QFETCH(double, progress);
        FleetTrackPainter track;
        track.depart = T0;
        track.arrive = T0 + arrive;
        track.back_at = T0 + back_at;
        track.returning = returning;
        track.now = T0 + at;
        QCOMPARE(track.progress(), progress);
        // A at 14 units from the left, B at 14 from the right.
        const QRectF strip(QPointF(0, 0), QSizeF(STRIP));
        QCOMPARE(track.ship(strip), QPointF(14 + progress * (STRIP.width() - 28), 20));
    }

    // The white arrow head ahead of the ship's point, the orange flame
    // behind it: outbound towards B, returning towards A.
    void arrow_points_in_the_direction_of_flight_data()
    {
        QTest::addColumn<bool>("returning");
        QTest::newRow("outbound") << false;
        QTest::newRow("returning") << true;
    }
    void arrow_points_in_the_direction_of_flight()
    {
        QFETCH(bool, returning);
        FleetTrackPainter track;
        track.depart = T0;
        track.arrive = T0 + 100;
        track.back_at = T0 + 200;
        track.returning = returning;
        track.now = T0 + (returning ? 150 : 50);
        const QImage img = painted(track);
        const QPointF at = track.ship(QRectF(QPointF(0, 0), QSizeF(STRIP)));
        const int d = returning ? -1 : 1;
        const QColor nose = img.pixelColor((at + QPointF(8 * d, 0)).toPoint());
        const QColor flame = img.pixelColor((at + QPointF(-11 * d, 0)).toPoint());
        QVERIFY2(nose.red() > 240 && nose.green() > 240 && nose.blue() > 240, qPrintable(nose.name()));
        QVERIFY2(flame.red() > 200 && flame.blue() < 150, qPrintable(flame.name()));
    }

    // Solid from A to the ship; ahead of it dashes 5 long with gaps of 5.
    void route_is_solid_behind_the_ship_and_dashed_ahead()
    {
        FleetTrackPainter track;
        track.depart = T0;
        track.arrive = T0 + 100;
        track.back_at = T0 + 100;
        track.now = T0 + 50;
        const QImage img = painted(track);
        const int y = STRIP.height() / 2;
        const auto alpha = [&](int x) { return qAlpha(img.pixel(x, y)); };
        for (int x = 40; x < 250; x += 7)
            QVERIFY2(alpha(x) > 180, qPrintable(QString::number(x)));
        // Dashes begin at 14 + 10k; past the ship's glow up to B's disc.
        for (int x = 14 + 10 * 34; x < STRIP.width() - 30; x += 10) {
            QVERIFY2(std::abs(alpha(x + 2) - 89) <= 3, qPrintable(QString::number(x)));
            QCOMPARE(alpha(x + 7), 0);
        }
    }

    void flight_ends_data()
    {
        QTest::addColumn<bool>("returning");
        QTest::addColumn<double>("back_at");  // seconds after depart
        QTest::addColumn<double>("ends");     // seconds after depart
        QTest::newRow("without a return at arrival") << false << 100.0 << 100.0;
        QTest::newRow("outbound with a return at the return") << false << 200.0 << 200.0;
        QTest::newRow("returning at the return") << true << 200.0 << 200.0;
        QTest::newRow("returning without a return a second after arrival") << true << 100.0 << 101.0;
    }
    void flight_ends()
    {
        QFETCH(bool, returning);
        QFETCH(double, back_at);
        QFETCH(double, ends);
        FleetTrackPainter track;
        track.depart = T0;
        track.arrive = T0 + 100;
        track.back_at = T0 + back_at;
        track.returning = returning;
        QCOMPARE(track.finished_at(), T0 + ends);
    }

    // Shown with its flight over it never asks; a flight that ends while
    // shown lets go after the frame that puts the ship at its end.
    void finished_track_wants_no_frames()
    {
        Shown done(T0 - 200, T0 - 100, T0 - 100);
        QVERIFY(QTest::qWaitForWindowExposed(&done.window));
        frames(1, 0.05);
        QVERIFY(!done.track->wants_frames());

        Shown ending(T0 - 9, T0 - 5, T0 + 1, true);
        QVERIFY(QTest::qWaitForWindowExposed(&ending.window));
        frames(1, 0.05);
        QVERIFY(ending.track->wants_frames());
        frames(30, 0.05);
        QVERIFY(!ending.track->wants_frames());
        QCOMPARE(ending.track->track().progress(), 0.0);
        PaintProbe probe;
        ending.track->installEventFilter(&probe);
        frames(10, 0.05);
        QCOMPARE(probe.events, 0);
    }

    void track_wants_frames_only_while_shown_and_in_sight_data()
    {
        TestEnv::SightScene::add_ways();
    }
    void track_wants_frames_only_while_shown_and_in_sight()
    {
        QFETCH(QString, how);
        FleetTrack* track = nullptr;
        TestEnv::SightScene scene([&track](QWidget* card) {
            track = new FleetTrack(card);
            track->setGeometry(QRect(QPoint(0, 0), STRIP));
            card->setFixedSize(STRIP);
            // About a pixel a tenth of a second, so each frame here shows a step.
            track->set(T0, T0 + 60, T0 + 120, false, Ui::ACCENT);
        });
        QWidget& window = scene.window;
        QVERIFY(!track->wants_frames());  // not shown yet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        frames(1, 0.05);
        QVERIFY(track->wants_frames());

        scene.take_out_of_sight(track, how);
        frames(10, 0.05);  // and a sheet has slid in
        QVERIFY(!track->wants_frames());
        PaintProbe probe;
        track->installEventFilter(&probe);
        frames(10, 0.05);
        QCOMPARE(probe.events, 0);

        // Back in sight it shows where the fleet is now, not where it was.
        scene.bring_back(track, how);
        frames(6, 0.1);  // an out-of-sight track looks again twice a second
        QVERIFY(track->wants_frames());
        QCOMPARE(track->track().now, TestEnv::now());
    }

    // The strip lies on a fleet card over the starfield, which repaint under
    // every pixel it repaints: a frame repaints where the ship was and is,
    // and the route is not drawn again.
    void a_frame_repaints_only_around_the_ship_data()
    {
        QTest::addColumn<bool>("returning");
        QTest::newRow("outbound, the line grows") << false;
        QTest::newRow("returning, the line shrinks") << true;
    }
    void a_frame_repaints_only_around_the_ship()
    {
        QFETCH(bool, returning);
        // 10 s across the strip: more than a pixel a frame.
        Shown shown(T0 - 5, returning ? T0 - 5 : T0 + 5, T0 + 5, returning);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        frames(3, 1.0 / 60);
        const int builds = shown.track->route_builds();
        PaintProbe probe;
        shown.track->installEventFilter(&probe);

        const QRectF strip(shown.track->rect());
        const QRect was = shown.track->track().ship_bounds(strip).toAlignedRect();
        frames(1, 1.0 / 60);
        const QRect now = shown.track->track().ship_bounds(strip).toAlignedRect();
        QVERIFY(was != now);
        QCOMPARE(shown.track->last_dirty(), was.united(now));
        QVERIFY(probe.events > 0);
        QCOMPARE(probe.painted.subtracted(QRegion(was.united(now))), QRegion());
        const QRect dirty = shown.track->last_dirty();
        QVERIFY2(dirty.width() * dirty.height() < STRIP.width() * STRIP.height() / 12,
                 qPrintable(QStringLiteral("%1x%2").arg(dirty.width()).arg(dirty.height())));
        frames(30, 1.0 / 60);
        QCOMPARE(shown.track->route_builds(), builds);
    }

    // A fleet of hours moves a fraction of a pixel a frame: it repaints as
    // often as its pulse shows, in small steps of the glow; a fast one with
    // every frame.
    void repaints_follow_what_shows_data()
    {
        QTest::addColumn<double>("flight");  // seconds across the strip
        QTest::addColumn<int>("fewest");     // repaints in 60 frames
        QTest::addColumn<int>("most");
        QTest::newRow("hours") << 3.0 * 3600 << 10 << 35;
        QTest::newRow("seconds") << 10.0 << 60 << 60;
    }
    void repaints_follow_what_shows()
    {
        QFETCH(double, flight);
        QFETCH(int, fewest);
        QFETCH(int, most);
        Shown shown(T0 - flight / 2, T0 + flight / 2, T0 + flight);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        frames(3, 1.0 / 60);
        int repaints = 0;
        double glow = shown.track->track().glow_alpha();
        double largest_step = 0.0;
        for (int i = 0; i < 60; ++i) {
            frames(1, 1.0 / 60);
            if (!shown.track->last_dirty().isEmpty())
                ++repaints;
            largest_step = std::max(largest_step, std::abs(shown.track->track().glow_alpha() - glow));
            glow = shown.track->track().glow_alpha();
        }
        QVERIFY2(repaints >= fewest && repaints <= most, qPrintable(QString::number(repaints)));
        // The glow swings by at most 0.36 a second: a frame's worth past the step.
        QVERIFY2(largest_step < FleetTrack::MIN_GLOW_STEP + 0.36 / 60 + 1e-9, qPrintable(QString::number(largest_step)));
        QVERIFY(shown.track->wants_frames());
    }

    // Screens set their widgets again on every build.
    void setting_the_same_flight_again_changes_nothing()
    {
        Shown shown(T0 - 50, T0 + 50, T0 + 150);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        frames(3, 1.0 / 60);
        const double painted_at = shown.track->track().now;
        const int builds = shown.track->route_builds();
        PaintProbe probe;
        shown.track->installEventFilter(&probe);
        TestEnv::set_now(TestEnv::now() + 0.5);
        shown.track->set(T0 - 50, T0 + 50, T0 + 150, false, Ui::ACCENT);
        QCoreApplication::processEvents();
        QCOMPARE(probe.events, 0);
        QCOMPARE(shown.track->track().now, painted_at);

        // A recalled fleet: its colour and direction change, the route is drawn anew.
        shown.track->set(T0 - 50, T0 + 50, T0 + 150, true, Ui::GOOD);
        QCoreApplication::processEvents();
        QVERIFY(probe.events > 0);
        QCOMPARE(shown.track->track().direction(), -1);
        QCOMPARE(shown.track->route_builds(), builds + 1);
    }

    void times_that_are_not_numbers_count_as_zero()
    {
        FleetTrack track;
        track.set(qQNaN(), qInf(), -qInf(), true, Ui::GOOD);
        QCOMPARE(track.track().depart, 0.0);
        QCOMPARE(track.track().arrive, 0.0);
        QCOMPARE(track.track().back_at, 0.0);
        QCOMPARE(track.track().progress(), 0.0);
        QVERIFY(track.track().over());
    }

    void track_ignores_the_pointer_and_keeps_its_height()
    {
        FleetTrack track;
        QVERIFY(track.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(track.sizeHint().height(), 40);
        Ui::scale = 0.75;
        QCOMPARE(track.minimumSizeHint().height(), 30);
    }
};

QTEST_MAIN(FleetTrackTest)
#include "fleet_track_test.moc"
