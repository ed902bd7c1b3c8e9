// Toasts, the sheet stack and the confirmation of the overlay, driven by hand
// through FrameClock frames.

#include "base/frame_clock.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/panel.h"
#include "ui/snapshot.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <optional>

namespace {

void frames(double seconds, double step = 1.0 / 60.0)
{
    for (double t = 0.0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

void flush_deletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// What the event loop does between frames: layouts, then the window's
// repaint they ask for.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// One frame as the event loop runs it.
void painted_frame(double step = 1.0 / 60.0)
{
    FrameClock::instance().advance(step);
    settle();
}

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    int n = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        n += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

QString toast_text(QWidget* toast)
{
    auto* label = toast->findChild<QLabel*>();
    return label ? label->text() : QString();
}

QWidget* panel_of(QWidget* layer) { return layer->findChild<QWidget*>(QStringLiteral("sheet_panel")); }

// Some sheet is still drawn by its stand-in: it slides or fades.
bool layer_sliding()
{
    for (const Snapshot* cover : Overlay::instance().root()->findChildren<Snapshot*>(QStringLiteral("sheet_snapshot")))
        if (cover->isVisible() && !cover->pictures().empty())
            return true;
    return false;
}

// The panel as the player sees it: while the sheet animates, the picture on
// its stand-in (none yet: not seen at all); afterwards the live panel.
struct Seen {
    bool live = true;
    int top = 0;
    double opacity = 1.0;
};

Seen panel_seen(QWidget* layer)
{
    QWidget* panel = panel_of(layer);
    auto* cover = layer->findChild<Snapshot*>(QStringLiteral("sheet_snapshot"));
    if (cover && cover->isVisibleTo(layer)) {
        if (cover->pictures().empty())
            return {false, panel->y(), 0.0};
        return {false, cover->pictures().front().at.y(), cover->pictures().front().opacity};
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(panel->graphicsEffect());
    return {true, panel->y(), effect ? effect->opacity() : 1.0};
}

// A click at `pos` (window coordinates) that finds its widget the way the
// platform's clicks do, through the window (QTest's widget clicks go straight
// to the widget given).
void press_at(QWidget* window, QPoint pos)
{
    QWindow* handle = window->windowHandle();
    const QPointF global = handle->mapToGlobal(QPointF(pos));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), QPointF(pos), global,
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), QPointF(pos), global,
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}

} // namespace

class OverlayTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> window;
    QPushButton* below = nullptr;  // a button of the view under the overlay
    int below_clicks = 0;

private slots:
    void init()
    {
        Ui::scale = 1.0;
        window = std::make_unique<QWidget>();
        window->resize(600, 1000);
        below = new QPushButton(QStringLiteral("unten"), window.get());
        below->setGeometry(10, 10, 200, 60);
        below_clicks = 0;
        connect(below, &QPushButton::clicked, this, [this] { ++below_clicks; });
        Overlay::instance().reset();
        Overlay::instance().set_host(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        flush_deletes();
        window.reset();
    }

    void four_toasts_keep_the_newest_three()
    {
        Overlay& overlay = Overlay::instance();
        for (const char* text : {"eins", "zwei", "drei", "vier"})
            overlay.toast(QString::fromLatin1(text));
        const QList<QWidget*> shown = overlay.toasts();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(toast_text(shown[0]), QStringLiteral("zwei"));
        QCOMPARE(toast_text(shown[2]), QStringLiteral("vier"));
        // The oldest leaves at once, not after its fade.
        flush_deletes();
        int alive = 0;
        for (QWidget* t : overlay.root()->findChildren<QWidget*>(QStringLiteral("toast")))
            alive += t->isVisible() ? 1 : 0;
        QCOMPARE(alive, 3);
    }

    void toast_column_keeps_its_place_and_gap_in_units()
    {
        Overlay& overlay = Overlay::instance();
        overlay.toast(QStringLiteral("eins"));
        overlay.toast(QStringLiteral("zwei"));
        Ui::scale = 2.0;  // the window was resized after the column was built
        overlay.set_insets(10, 30);
        QWidget* column = overlay.root()->findChild<QWidget*>(QStringLiteral("toast_column"));
        column->layout()->activate();
        QCOMPARE(column->geometry().topLeft(), QPoint((10 + 20) * 2, 60 * 2));
        QCOMPARE(column->width(), 600 - (10 + 20 + 30 + 20) * 2);
        const QList<QWidget*> shown = overlay.toasts();
        QCOMPARE(shown[1]->y() - (shown[0]->y() + shown[0]->height()), 8 * 2);
    }

    void empty_toast_adds_nothing()
    {
        Overlay::instance().toast(QString(), QStringLiteral("error"));
        QVERIFY(Overlay::instance().toasts().isEmpty());
    }

    // A toast holds a line or two: a title of any length is cut to that, so
    // showing it costs nothing more than a short one.
    void long_toast_is_cut_to_a_toast_size()
    {
        Overlay& overlay = Overlay::instance();
        const QString title = QStringLiteral("Angriff auf Terra! ").repeated(550'000);  // over 10 MB
        overlay.toast(title, QStringLiteral("alert"));
        frames(0.5);
        QWidget* toast = overlay.toasts().value(0);
        QVERIFY(toast);
        toast->layout()->activate();
        (void)window->grab();
        const QString shown = toast->findChild<Ui::Label*>()->shown_text();
        QVERIFY2(shown.size() > 100 && shown.size() <= 201, qPrintable(QString::number(shown.size())));
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(title.startsWith(shown.chopped(1)));
        QVERIFY(toast->height() < window->height() / 2);
    }

    void toast_lives_for_its_kind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("lifetime");
        QTest::newRow("info") << "info" << 3.8;
        QTest::newRow("good") << "good" << 3.8;
        QTest::newRow("error") << "error" << 3.8;
        QTest::newRow("alert holds longer") << "alert" << 5.6;
        QTest::newRow("unknown kind") << "weird" << 3.8;
    }

    void toast_lives_for_its_kind()
    {
        QFETCH(QString, kind);
        QFETCH(double, lifetime);
        Overlay& overlay = Overlay::instance();
        overlay.toast(QStringLiteral("Hallo <b>Welt</b>"), kind);
        QWidget* toast = overlay.toasts().value(0);
        QVERIFY(toast);
        QCOMPARE(toast_text(toast), QStringLiteral("Hallo <b>Welt</b>"));
        QCOMPARE(toast->findChild<QLabel*>()->textFormat(), Qt::PlainText);
        QVERIFY(toast->testAttribute(Qt::WA_TransparentForMouseEvents));

        frames(0.1, 0.05);
        QVERIFY(toast->graphicsEffect());  // still fading in
        frames(0.2, 0.05);
        QVERIFY(!toast->graphicsEffect());  // the hold paints without an effect
        frames(lifetime - 0.3 - 0.1, 0.05);
        QCOMPARE(overlay.toasts().size(), 1);
        frames(0.15, 0.05);
        QVERIFY(overlay.toasts().isEmpty());
    }

    void root_lets_presses_through_only_without_sheets()
    {
        Overlay& overlay = Overlay::instance();
        overlay.toast(QStringLiteral("über dem Knopf"));
        press_at(window.get(), {50, 40});
        QCOMPARE(below_clicks, 1);

        overlay.sheet(QStringLiteral("Blatt"), new QWidget);
        frames(0.5);
        press_at(window.get(), below->geometry().center());
        QCOMPARE(below_clicks, 1);  // the press hit the dimmer instead
        QVERIFY(!overlay.has_sheet());

        overlay.sheet(QStringLiteral("Blatt"), new QWidget);
        overlay.close_all();
        press_at(window.get(), below->geometry().center());
        QCOMPARE(below_clicks, 2);
    }

    void sheet_panel_slides_to_its_height_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<double>("top_share");
        QTest::newRow("partial") << false << 0.30;
        QTest::newRow("full") << true << 0.08;
    }

    void sheet_panel_slides_to_its_height()
    {
        QFETCH(bool, full);
        QFETCH(double, top_share);
        Overlay& overlay = Overlay::instance();
        overlay.set_insets(50, 30);
        QWidget* layer = overlay.sheet(QStringLiteral("Titel"), new QWidget, full);
        QWidget* panel = panel_of(layer);
        // The panel widget starts its glow's height (24) above the visible edge.
        const int resting_top = qRound(1000 * top_share) - 24;

        // Nothing shows before the first frame.
        QCOMPARE(panel_seen(layer).opacity, 0.0);

        frames(1.0 / 60.0);  // the frame that starts the slide
        frames(0.1);
        // On its way: below its place, half faded in.
        const Seen moving = panel_seen(layer);
        QVERIFY(!moving.live);
        QVERIFY(moving.top > resting_top);
        QVERIFY(moving.opacity > 0.0 && moving.opacity < 1.0);

        frames(0.21);
        QCOMPARE(panel->y(), resting_top);
        QCOMPARE(panel->x(), 50);
        QCOMPARE(panel->width(), 600 - 50 - 30);
        QCOMPARE(panel->y() + panel->height(), 1000);
        const Seen rest = panel_seen(layer);
        QVERIFY(rest.live);
        QCOMPARE(rest.opacity, 1.0);
        QVERIFY(!panel->graphicsEffect());
        QCOMPARE(layer->geometry(), QRect(0, 0, 600, 1000));  // the dimmer covers the insets too
    }

    void upper_dimmer_closes_only_the_upper_sheet()
    {
        Overlay& overlay = Overlay::instance();
        auto* lower_content = new QWidget;
        auto* lower_button = new QPushButton(QStringLiteral("unten im Blatt"));
        lower_button->setFixedHeight(80);
        (new QVBoxLayout(lower_content))->addWidget(lower_button);
        int lower_clicks = 0;
        connect(lower_button, &QPushButton::clicked, this, [&] { ++lower_clicks; });
        QWidget* lower = overlay.sheet(QStringLiteral("Unten"), lower_content, true);
        QWidget* upper = overlay.sheet(QStringLiteral("Oben"), new QWidget, false);
        frames(0.5);
        QVERIFY(overlay.is_top(upper));
        QVERIFY(!overlay.is_top(lower_button));

        press_at(window.get(), {300, 20});
        QCOMPARE(overlay.sheet_count(), 1);
        QCOMPARE(overlay.top_sheet(), lower);
        QVERIFY(overlay.is_top(lower_button));

        // While the upper one still fades, presses already reach the lower one.
        QVERIFY(upper->isVisible());
        const QPoint on_button = lower_button->mapTo(window.get(), lower_button->rect().center());
        QCOMPARE(window->childAt(on_button), lower_button);
        press_at(window.get(), on_button);
        QCOMPARE(lower_clicks, 1);
        QCOMPARE(overlay.sheet_count(), 1);
    }

    void has_sheet_turns_false_while_the_last_sheet_fades()
    {
        Overlay& overlay = Overlay::instance();
        QPointer<QWidget> layer = overlay.sheet(QStringLiteral("Blatt"), new QWidget);
        frames(0.5);
        overlay.close_sheet();
        QVERIFY(!overlay.has_sheet());
        QVERIFY(!overlay.is_top(layer));
        QVERIFY(layer && layer->isVisible());
        frames(0.1);
        QVERIFY(layer && layer->isVisible());
        frames(0.1);
        flush_deletes();
        QVERIFY(!layer);
        overlay.close_sheet();  // nothing left: no effect, no failure
    }

    void close_all_before_the_first_frame_skips_the_slide()
    {
        Overlay& overlay = Overlay::instance();
        int calls = 0;
        QWidget* returned = window.get();
        QPointer<QWidget> layer = overlay.sheet(QStringLiteral("Blatt"), new QWidget, false, this,
                                                [&](QWidget* l) {
                                                    ++calls;
                                                    returned = l;
                                                });
        overlay.sheet(QStringLiteral("Zweites"), new QWidget);
        overlay.close_all();
        QVERIFY(!overlay.has_sheet());
        QVERIFY(!layer->isVisible());
        const QPoint panel_pos = panel_of(layer)->pos();

        frames(0.5);
        QCOMPARE(calls, 1);
        QCOMPARE(returned, nullptr);
        QCOMPARE(panel_of(layer)->pos(), panel_pos);
        QCOMPARE(panel_seen(layer).opacity, 0.0);

        flush_deletes();
        QVERIFY(!layer);
        QVERIFY(!overlay.root()->findChild<QWidget*>(QStringLiteral("sheet")));
        QVERIFY(overlay.root()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void sheet_answer_goes_to_a_live_context_only()
    {
        Overlay& overlay = Overlay::instance();
        auto context = std::make_unique<QObject>();
        int calls = 0;
        QWidget* got = nullptr;
        QWidget* layer = overlay.sheet(QStringLiteral("Blatt"), new QWidget, false, context.get(),
                                       [&](QWidget* l) {
                                           ++calls;
                                           got = l;
                                       });
        frames(1.0 / 60.0);
        QCOMPARE(calls, 1);
        QCOMPARE(got, layer);

        auto gone = std::make_unique<QObject>();
        overlay.sheet(QStringLiteral("Blatt"), new QWidget, false, gone.get(),
                      [&](QWidget*) { ++calls; });
        gone.reset();
        frames(0.1);
        QCOMPARE(calls, 1);
    }

    void confirm_is_true_only_for_yes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes button") << "yes" << true;
        QTest::newRow("Abbrechen") << "cancel" << false;
        QTest::newRow("dimmer") << "dimmer" << false;
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("close_all") << "close_all" << false;
    }

    void confirm_is_true_only_for_yes()
    {
        QFETCH(QString, way);
        QFETCH(bool, expected);
        Overlay& overlay = Overlay::instance();
        std::optional<bool> result;
        int calls = 0;
        overlay.confirm(QStringLiteral("Wirklich abreißen?"), QStringLiteral("Abreißen"),
                        QStringLiteral("danger"), this, [&](bool yes) {
                            ++calls;
                            result = yes;
                        });
        QWidget* layer = overlay.top_sheet();
        QVERIFY(layer);
        QCOMPARE(layer->findChild<QLabel*>(QStringLiteral("sheet_title"))->text(),
                 QStringLiteral("Bestätigen"));
        frames(0.5);
        QVERIFY(!result);

        auto button = [&](const QString& text) -> QAbstractButton* {
            for (auto* b : layer->findChildren<QAbstractButton*>())
                if (b->text() == text)
                    return b;
            return nullptr;
        };
        if (way == QLatin1String("yes"))
            QTest::mouseClick(button(QStringLiteral("Abreißen")), Qt::LeftButton);
        else if (way == QLatin1String("cancel"))
            QTest::mouseClick(button(QStringLiteral("Abbrechen")), Qt::LeftButton);
        else if (way == QLatin1String("dimmer"))
            press_at(window.get(), {300, 20});
        else if (way == QLatin1String("close"))
            QTest::mouseClick(layer->findChild<QAbstractButton*>(QStringLiteral("sheet_close")),
                              Qt::LeftButton);
        else
            overlay.close_all();
        QVERIFY(!overlay.has_sheet());

        frames(1.0);
        QCOMPARE(calls, 1);
        QCOMPARE(*result, expected);
    }

    void confirm_answer_is_dropped_with_its_context()
    {
        Overlay& overlay = Overlay::instance();
        auto context = std::make_unique<QObject>();
        int calls = 0;
        overlay.confirm(QStringLiteral("Verlassen?"), context.get(), [&](bool) { ++calls; });
        frames(0.5);
        context.reset();
        overlay.close_sheet();
        frames(0.5);
        QCOMPARE(calls, 0);
    }

    // ---- toasts over sheets ---------------------------------------------------------

    // What a sheet's order answers is toasted while the sheet is open: the
    // toast is painted above every sheet, dimmer, stand-in and question, also
    // above sheets opened after it, exactly as it looks with no sheet at all.
    void toast_is_painted_above_every_sheet_data()
    {
        QTest::addColumn<int>("before");   // sheets open when the toast comes
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("sliding"); // the last of them still slides in
        QTest::addColumn<bool>("question");  // a confirmation on top of them
        QTest::addColumn<int>("after");    // sheets opened after the toast
        QTest::newRow("over a full sheet at rest") << 1 << true << false << false << 0;
        QTest::newRow("over a partial sheet at rest") << 1 << false << false << false << 0;
        QTest::newRow("over a sheet sliding in") << 1 << true << true << false << 0;
        QTest::newRow("over two sheets") << 2 << false << false << false << 0;
        QTest::newRow("over a confirmation") << 1 << true << false << true << 0;
        QTest::newRow("under a sheet opened after it") << 0 << true << false << false << 1;
        QTest::newRow("over a sheet, another opened after it") << 1 << false << false << false << 1;
    }
    void toast_is_painted_above_every_sheet()
    {
        QFETCH(int, before);
        QFETCH(bool, full);
        QFETCH(bool, sliding);
        QFETCH(bool, question);
        QFETCH(int, after);
        Overlay& overlay = Overlay::instance();
        // A black window: the toast's own pixels are the same in both pictures but
        // for the trace of a sheet behind its fill (6 % of it); a dimmed toast
        // loses 60 % of its light, a covered one all of its text.
        below->hide();
        QPalette black = window->palette();
        black.setColor(QPalette::Window, Qt::black);
        window->setPalette(black);
        window->setAutoFillBackground(true);
        const QString refusal = QStringLiteral("Wähle mindestens ein Schiff.");

        // The toast alone, held after its fade-in.
        overlay.toast(refusal, QStringLiteral("error"));
        for (int i = 0; i < 20; ++i)
            painted_frame();
        auto* toast = qobject_cast<Ui::Panel*>(overlay.toasts().value(0));
        QVERIFY(toast);
        // The toast's box without its rounded corners, where what lies below shows.
        const int corner = Ui::px(toast->box().radius);
        const QRect box = Ui::box_rect(QRectF(toast->rect()), toast->box()).toAlignedRect().adjusted(corner, 2, -corner, -2);
        const QRect in_window(toast->mapTo(window.get(), box.topLeft()), box.size());
        const QImage alone = window->grab(in_window).toImage();
        overlay.reset();
        flush_deletes();

        for (int i = 0; i < before; ++i) {
            overlay.sheet(QStringLiteral("Sprungtor"), new QLabel(QStringLiteral("Ziel und Schiffe")), full);
            if (!(sliding && i == before - 1))
                frames(0.5);
        }
        if (question)
            overlay.confirm(QStringLiteral("Wirklich springen?"), this, [](bool) {});
        painted_frame();
        painted_frame();
        overlay.toast(refusal, QStringLiteral("error"));
        for (int i = 0; i < after; ++i)
            overlay.sheet(QStringLiteral("Danach"), new QLabel(QStringLiteral("später geöffnet")), true);
        for (int i = 0; i < 14; ++i)  // past the toast's fade-in, a sliding sheet still on its way
            painted_frame();
        if (sliding)
            QVERIFY(layer_sliding());
        QCOMPARE(overlay.sheet_count(), before + (question ? 1 : 0) + after);
        QWidget* shown = overlay.toasts().value(0);
        QVERIFY(shown);
        QCOMPARE(QRect(shown->mapTo(window.get(), box.topLeft()), box.size()), in_window);
        const QImage over = window->grab(in_window).toImage();
        const int difference = TestEnv::largest_difference(over, alone);
        if (difference > 24) {
            over.save(QDir::temp().filePath(QStringLiteral("toast_over_sheet.png")));
            alone.save(QDir::temp().filePath(QStringLiteral("toast_alone.png")));
        }
        QVERIFY2(difference <= 24, qPrintable(QStringLiteral("the toast differs by %1").arg(difference)));
    }

    // ---- frames and paints ---------------------------------------------------------

    // A still overlay lets the process sleep: frames while a toast fades or a
    // sheet moves, none while the toast holds, the sheet rests or a question
    // waits for its answer.
    void animations_want_frames_only_while_they_move()
    {
        FrameClock& clock = FrameClock::instance();
        Overlay& overlay = Overlay::instance();
        QVERIFY(!clock.frames_wanted());

        overlay.toast(QStringLiteral("Hallo"));
        QWidget* toast = overlay.toasts().value(0);
        QVERIFY(clock.wants_frames(toast));
        frames(0.25);
        QVERIFY(!clock.frames_wanted());  // holding
        frames(3.2);
        QVERIFY(clock.wants_frames(toast));  // fading out
        frames(0.4);
        QVERIFY(overlay.toasts().isEmpty());
        QVERIFY(!clock.frames_wanted());

        QWidget* layer = overlay.sheet(QStringLiteral("Blatt"), new QWidget);
        QVERIFY(clock.wants_frames(layer));
        frames(0.2);
        QVERIFY(clock.wants_frames(layer));  // still sliding
        frames(0.15);
        QVERIFY(!clock.frames_wanted());  // at rest
        overlay.close_sheet();
        QVERIFY(clock.wants_frames(layer));  // fading out
        frames(0.2);
        QVERIFY(!clock.frames_wanted());

        std::optional<bool> answer;
        overlay.confirm(QStringLiteral("Wirklich?"), this, [&](bool yes) { answer = yes; });
        frames(0.5);
        QVERIFY(overlay.has_sheet());
        QVERIFY(!clock.frames_wanted());  // the open question polls nothing
        press_at(window.get(), {300, 20});
        QVERIFY(clock.frames_wanted());  // the answer goes out on the next frame
        frames(1.0 / 60.0);
        QCOMPARE(answer, std::optional<bool>(false));
        frames(0.2);
        QVERIFY(!clock.frames_wanted());
    }

    // With the real clock: no frames run while a toast holds, and it still
    // fades out and goes on time.
    void toast_leaves_on_time_without_frames_in_its_hold()
    {
        FrameClock& clock = FrameClock::instance();
        Overlay& overlay = Overlay::instance();
        clock.start();
        const double born = clock.monotonic();
        overlay.toast(QStringLiteral("Hallo"));
        // The fade-in ends and the frames stop while the toast still holds.
        QTRY_VERIFY_WITH_TIMEOUT(!clock.frames_running() || overlay.toasts().isEmpty(), 10'000);
        const double stopped_at = clock.monotonic() - born;
        const QList<QWidget*> held = overlay.toasts();
        QTRY_VERIFY_WITH_TIMEOUT(overlay.toasts().isEmpty(), 10'000);
        const double gone_at = clock.monotonic() - born;
        clock.stop();
        QCOMPARE(held.size(), 1);
        QVERIFY2(stopped_at < Overlay::TOAST_FADE_IN + Overlay::TOAST_HOLD,
                 qPrintable(QStringLiteral("frames until %1 s").arg(stopped_at)));
        // Gone after its whole life, not before.
        QVERIFY2(gone_at >= Overlay::TOAST_FADE_IN + Overlay::TOAST_HOLD + Overlay::TOAST_FADE_OUT - 1e-6,
                 qPrintable(QStringLiteral("gone at %1 s").arg(gone_at)));
    }

    // Opening a sheet paints the view below once: the stand-in keeps that
    // paint as its backdrop. While the sheet slides in, its frames repaint
    // only the stand-in: neither the panel's content nor the view below. At
    // rest the window looks as the stand-in last showed it.
    void sheet_slide_repaints_only_its_stand_in()
    {
        auto* content = new QWidget;
        auto* text = new QLabel(QStringLiteral("Inhalt des Blatts"));
        (new QVBoxLayout(content))->addWidget(text);
        PaintCount below_paints(below);
        PaintCount text_paints(text);
        QWidget* layer = Overlay::instance().sheet(QStringLiteral("Blatt"), content);
        auto* cover = layer->findChild<Snapshot*>(QStringLiteral("sheet_snapshot"));
        QVERIFY(cover);
        PaintCount cover_paints(cover);
        settle();         // the window paints with the new layer
        painted_frame();  // the slide begins with the panel's picture
        QCOMPARE(below_paints.n, 1);
        below_paints.n = text_paints.n = cover_paints.n = 0;

        QImage last_picture;
        for (int i = 0; i < 17; ++i) {  // up to the frame before the slide ends
            painted_frame();
            QVERIFY(cover->isVisible());
            last_picture = window->grab().toImage();
        }
        QCOMPARE(below_paints.n, 0);
        QCOMPARE(text_paints.n, 0);
        QVERIFY(cover_paints.n >= 17);

        painted_frame();
        QVERIFY(!layer->findChild<Snapshot*>(QStringLiteral("sheet_snapshot")) ||
                !layer->findChild<Snapshot*>(QStringLiteral("sheet_snapshot"))->isVisible());
        QVERIFY(text_paints.n > 0);
        QVERIFY2(TestEnv::largest_difference(window->grab().toImage(), last_picture) <= 3,
                 qPrintable(QString::number(TestEnv::largest_difference(window->grab().toImage(), last_picture))));
    }

    // At rest, what the panel hides is not painted again: neither when the
    // stand-in hands over nor when something in the sheet changes. The part
    // above the panel is live, and all of it is again once the sheet is gone.
    void resting_sheet_leaves_the_view_under_its_panel_unpainted()
    {
        auto* deep = new QPushButton(QStringLiteral("tief unten"), window.get());
        deep->setGeometry(10, 800, 200, 60);
        deep->show();
        settle();
        auto* content = new QWidget;
        auto* text = new QLabel(QStringLiteral("vorher"));
        (new QVBoxLayout(content))->addWidget(text);
        PaintCount deep_paints(deep);
        PaintCount below_paints(below);
        Overlay::instance().sheet(QStringLiteral("Blatt"), content);
        settle();
        for (int i = 0; i < 25; ++i)
            painted_frame();  // slid in and handed over
        QVERIFY(!FrameClock::instance().frames_wanted());
        QCOMPARE(deep_paints.n, 1);  // once, when the sheet opened
        QCOMPARE(below_paints.n, 2);  // and after the hand-over: it shows, dimmed

        text->setText(QStringLiteral("nachher"));
        settle();
        QCOMPARE(deep_paints.n, 1);

        Overlay::instance().close_sheet();
        for (int i = 0; i < 12; ++i)
            painted_frame();
        QVERIFY(deep_paints.n > 1);
        QVERIFY(!Overlay::instance().has_sheet());
    }

    // During the slide the content is not where its picture is: a press on
    // the panel's part stays in the sheet, one on the dimmed part closes it,
    // and nothing below reacts.
    void press_during_the_slide_closes_only_outside_the_panel()
    {
        Overlay& overlay = Overlay::instance();
        auto* content = new QWidget;
        auto* button = new QPushButton(QStringLiteral("im Blatt"));
        button->setFixedHeight(80);
        (new QVBoxLayout(content))->addWidget(button);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        QWidget* layer = overlay.sheet(QStringLiteral("Blatt"), content, true);
        frames(1.0 / 60.0);
        frames(0.05);
        // Where the picture shows the button, on its way up.
        auto* cover = layer->findChild<Snapshot*>(QStringLiteral("sheet_snapshot"));
        QVERIFY(cover && !cover->pictures().empty());
        const QPoint shown_at = cover->pictures().front().at;
        const QPoint on_button =
            button->mapTo(window.get(), button->rect().center()) - panel_of(layer)->pos() + shown_at;
        QVERIFY(on_button.y() < 1000);
        press_at(window.get(), on_button);
        QCOMPARE(clicks, 0);
        QCOMPARE(overlay.sheet_count(), 1);
        press_at(window.get(), {300, 20});
        QCOMPARE(overlay.sheet_count(), 0);
        QCOMPARE(below_clicks, 0);
    }
};

QTEST_MAIN(OverlayTest)
#include "overlay_test.moc"
