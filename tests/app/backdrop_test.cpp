// The root's backdrop and its view fades, in a real window: stars that
// twinkle under a view's panels repaint nothing over them, views cross-fade
// as pictures without repainting the live widgets, and a view at rest lets
// the frame clock sleep.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/snapshot.h"
#include "ui/ui.h"
#include "widgets/starfield.h"

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// Counts the paint events of every widget it was given.
class PaintCount : public QObject {
public:
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    int n = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        n += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// One frame as the event loop runs it: the clock's frame and tickers, then
// layouts and the window's repaint.
void frame(double step = 0.05)
{
    FrameClock::instance().advance(step);
    QCoreApplication::sendPostedEvents();
}

Snapshot* fade_cover(QWidget* root)
{
    for (Snapshot* s : root->findChildren<Snapshot*>(QStringLiteral("fade_snapshot")))
        if (s->isVisible())
            return s;
    return nullptr;
}

} // namespace

class BackdropTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Root> root;

private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        root = std::make_unique<Root>();
        root->resize(540, 960);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.get()));
        root->begin();
        QCOMPARE(root->current_name(), QStringLiteral("login"));
    }
    void cleanup()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        root.reset();
        Game::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The control row shows that stars do lie under the panels: without the
    // cover their twinkles repaint the panels and all text in them.
    void twinkles_under_panels_repaint_nothing_over_them_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::newRow("the root's cover") << true;
        QTest::newRow("no cover") << false;
    }
    void twinkles_under_panels_repaint_nothing_over_them()
    {
        QFETCH(bool, covered);
        for (int i = 0; i < 10; ++i)
            frame();  // the login view's fade has ended
        QVERIFY(!fade_cover(root.get()));
        auto* stars = root->findChild<Starfield*>();
        QVERIFY(stars);
        if (!covered)
            stars->set_cover({});
        const QList<Ui::Panel*> panels = root->current()->findChildren<Ui::Panel*>();
        QVERIFY(!panels.isEmpty());
        PaintCount over;
        for (Ui::Panel* panel : panels)
            over.watch(panel);
        PaintCount sky;
        sky.watch(stars);

        for (int i = 0; i < 60; ++i)
            frame();  // three seconds of twinkling
        QVERIFY(sky.n > 0);  // the stars in the open twinkle on
        if (covered)
            QCOMPARE(over.n, 0);
        else
            QVERIFY(over.n > 0);
    }

    // A new view replaces the old one as two pictures on a stand-in over the
    // backdrop: the live views are not repainted meanwhile, the old one is
    // hidden after its 0.2 s, and after 0.35 s the new one shows live, looking
    // as the stand-in last showed it, and frames stop.
    void views_cross_fade_as_pictures()
    {
        for (int i = 0; i < 10; ++i)
            frame();
        QVERIFY(!FrameClock::instance().wants_frames(root.get()));
        const QPointer<TopView> old = root->current();
        emit Api::instance().session_expired();  // brings a new login view
        const QPointer<TopView> next = root->current();
        QVERIFY(next && next != old);
        Snapshot* cover = fade_cover(root.get());
        QVERIFY(cover);
        QVERIFY(FrameClock::instance().wants_frames(root.get()));
        frame(0.02);  // takes the new view's picture
        PaintCount live;
        live.watch(old);
        live.watch(next);

        QCOMPARE(cover->pictures().size(), size_t(2));
        const double old_start = cover->pictures()[0].opacity;
        const double new_start = cover->pictures()[1].opacity;
        frame(0.1);
        QVERIFY(cover->pictures()[0].opacity < old_start);
        QVERIFY(cover->pictures()[1].opacity > new_start);
        frame(0.1);
        QVERIFY(!old->isVisible());  // faded out: hidden, not shown until it goes
        QCOMPARE(cover->pictures().size(), size_t(1));
        frame(0.1299);  // the last frame of the fade: all but fully in
        QVERIFY(fade_cover(root.get()) == cover);
        const QImage last_picture = root->grab().toImage();
        QCOMPARE(live.n, 0);

        frame(0.01);
        QVERIFY(!fade_cover(root.get()));
        QVERIFY(!FrameClock::instance().wants_frames(root.get()));
        QVERIFY(next->isVisible());
        QVERIFY(live.n > 0);  // live again
        QVERIFY(TestEnv::largest_difference(root->grab().toImage(), last_picture) <= 3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
    }

    // A resize in the middle of a fade ends it at once: the pictures were of
    // the old size. The outcome is the same as after the fade.
    void resize_during_a_fade_ends_it()
    {
        const QPointer<TopView> old = root->current();
        emit Api::instance().session_expired();
        frame(0.02);
        QVERIFY(fade_cover(root.get()));
        root->resize(600, 1000);
        QVERIFY(!fade_cover(root.get()));
        QVERIFY(!old || !old->isVisible());
        QVERIFY(root->current()->isVisible());
        QCOMPARE(root->current()->geometry(), root->current()->parentWidget()->rect());
        QCOMPARE(root->current()->height(), 1000);
        QVERIFY(!FrameClock::instance().wants_frames(root.get()));
    }
};

QTEST_MAIN(BackdropTest)
#include "backdrop_test.moc"
