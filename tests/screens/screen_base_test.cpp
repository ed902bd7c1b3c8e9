// The screen base: when a screen builds, what survives a rebuild, and the
// two ticks that keep progress rows and card buttons current.

#include "base/frame_clock.h"
#include "game/game.h"
#include "screens/screen_base.h"
#include "test_env.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

// Casting to qint64 drops the fraction, so the text names a whole second. UTC makes it end in "Z",
// independent of the machine's time zone.
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// Pushes a minimal state through the game's own entry point. The server time equals the test
// clock, so no time seems to have passed, and the capacity of 1e9 lies far above the stocks the
// tests use.
void apply_state(double ore = 0)
{
    Game::instance()._apply(Json{{"serverTime", stamp(TestEnv::now()).toStdString()},
                                 {"planet", {{"id", 7}, {"name", "Neuland"}, {"coords", "1:1:1"}}},
                                 {"resources", {{"ore", ore}}},
                                 {"capacity", {{"ore", 1e9}}}});
}

// A screen whose content a test decides; counts its builds and fast ticks.
class TestScreen : public ScreenBase {
public:
    // Runs again on each rebuild, so whatever it captures by reference must live as long as the
    // screen can still build.
    std::function<void(TestScreen&)> content;
    int builds = 0;
    int fast_ticks = 0;

protected:
    // With no content set, a build adds exactly one label. Tests rely on that: one item in the
    // column after any number of builds, none before the first.
    void build() override
    {
        ++builds;
        if (content)
            content(*this);
        else
            add(Ui::label(QStringLiteral("gebaut")));
    }
    void tick_fast() override { ++fast_ticks; }
};

// Frames with the event loop turning in between, as in the running client
// (widgets added to a shown column appear through queued calls).
void frames(double seconds, double step = 0.05)
{
    // The 1e-9 keeps rounding in the summed t from adding a frame: 0.9 seconds at 0.05 are 18
    // frames, 0.2 are 4.
    for (double t = 0; t < seconds - 1e-9; t += step) {
        // Events go first, so widgets added by queued calls are in place before the frame
        // advances.
        QCoreApplication::processEvents();
        FrameClock::instance().advance(step);
    }
}

// Counts only the column's direct items. A grid counts as one, however many cells it holds.
int content_count(const ScreenBase& s) { return s.col->layout()->count(); }

} // namespace

// The frame clock moves only when a test advances it, and the game state changes only through
// explicit calls, so tick and build counts can be compared exactly.
class ScreenBaseTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The game, the API and the content width are shared
    // by the whole process, and some tests change the width, so they start from known values here.
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Ui::content_width = 720.0;
    }
    // A plain processEvents() does not reliably carry out deleteLater() outside a running loop.
    // Sending the deferred deletes by hand keeps one test's dead widgets out of the next.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Starting without a state must build nothing. The first state then builds once, and a later
    // state builds again in place of the old content, not below it.
    void screen_before_any_state_builds_on_first_changed()
    {
        TestScreen screen;
        screen.start();
        QCOMPARE(screen.builds, 0);
        QCOMPARE(content_count(screen), 0);
        apply_state();
        QCOMPARE(screen.builds, 1);
        QCOMPARE(content_count(screen), 1);
        apply_state();
        QCOMPARE(screen.builds, 2);
        QCOMPARE(content_count(screen), 1); // the old content went
    }

    // The flag has to be set before start(). Without it start() would wait for a state, as in the
    // test above.
    void screen_not_following_state_builds_at_once_and_ignores_changed()
    {
        TestScreen screen;
        screen.listen_state = false;
        screen.start();
        QCOMPARE(screen.builds, 1);
        apply_state();
        QCOMPARE(screen.builds, 1);
        // Only state changes are ignored; a changed layout still rebuilds such a screen.
        emit Game::instance().layout_changed();
        QCOMPARE(screen.builds, 2);
    }

    // A server's text in the header (an alliance's name and description)
    // is cut to what a header can show: a wrapping label measures all of it.
    void a_header_cuts_a_servers_long_text()
    {
        // The limit is kept loose on purpose of the check: a million characters must come down
        // below 10,000, and the ellipsis shows that something was cut.
        TestScreen screen;
        screen.listen_state = false;
        const QString huge(1'000'000, QLatin1Char('x'));
        screen.content = [&huge](TestScreen& s) { s.header(huge, huge); };
        screen.start();
        for (const char* name : {"header_title", "header_subtitle"}) {
            const QLabel* label = screen.findChild<QLabel*>(name);
            QVERIFY(label);
            QVERIFY2(label->text().size() < 10'000, name);
            QVERIFY(label->text().endsWith(QStringLiteral("…")));
        }
        // Short text must pass through whole, with no ellipsis, on the same screen after a
        // rebuild.
        screen.content = [](TestScreen& s) { s.header(QStringLiteral("Allianz"), QStringLiteral("Kurz")); };
        screen.rebuild();
        QCOMPARE(screen.findChild<QLabel*>("header_subtitle")->text(), QStringLiteral("Kurz"));
    }

    // The state comes first, so the start triggered by show() can build at once. A later start()
    // on a started screen does nothing, which the unchanged build count shows.
    void first_show_starts_a_screen_nobody_started()
    {
        apply_state();
        TestScreen screen;
        QVERIFY(!screen.started());
        screen.show();
        QVERIFY(screen.started());
        QCOMPARE(screen.builds, 1);
        screen.start();
        QCOMPARE(screen.builds, 1);
    }

    // Rows are 50 pixels high: 60 of them make at least 3000 and can scroll to 1500, while 12 make
    // about 600 and cannot.
    void rebuild_keeps_or_clamps_the_scroll_position_data()
    {
        QTest::addColumn<int>("rows_after");
        QTest::addColumn<bool>("keyed"); // rows the next build gets back, or new ones
        QTest::addColumn<bool>("kept");
        QTest::newRow("same rows") << 60 << true << true;
        QTest::newRow("new rows, same height") << 60 << false << true;
        QTest::newRow("shorter content") << 12 << true << false;
    }
    void rebuild_keeps_or_clamps_the_scroll_position()
    {
        QFETCH(int, rows_after);
        QFETCH(bool, keyed);
        QFETCH(bool, kept);
        apply_state();
        int rows = 60;
        bool reuse = true;
        TestScreen screen;
        // With a key, the rebuild can hand back the earlier labels; without one, each build makes
        // new ones. Both paths must leave the scroll position alone.
        screen.content = [&rows, &reuse](TestScreen& s) {
            for (int i = 0; i < rows; ++i) {
                const QString key = reuse ? Reuse::place(QStringLiteral("row")) : QString();
                auto* row = Reuse::reuse<QLabel>(key, [i] { return Ui::label(QStringLiteral("Zeile %1").arg(i)); });
                row->setFixedHeight(50);
                s.add(row);
            }
        };
        screen.resize(400, 600);
        screen.show();
        frames(0.2);
        QScrollBar* bar = screen.scroll->verticalScrollBar();
        // Guards the setup: if the range were shorter, setValue(1500) would be clamped and the
        // later checks would mean nothing.
        QVERIFY(bar->maximum() > 1500);
        bar->setValue(1500);

        rows = rows_after;
        reuse = keyed;
        // No events run between the rebuild and the checks below, so the position must already be
        // right when rebuild() returns.
        screen.rebuild();
        // Back in place by the end of the rebuild: no frame and no second paint needed.
        if (kept) {
            QCOMPARE(bar->value(), 1500);
        } else {
            QVERIFY(bar->maximum() < 1500);
            QCOMPARE(bar->value(), bar->maximum());
        }
        // Layout passes that arrive late must not move the bar again.
        frames(0.1);
        QCOMPARE(bar->value(), kept ? 1500 : bar->maximum());
        QCOMPARE(content_count(screen), rows_after);
    }

    // The choice lives in a variable outside the widgets, and each build sets the checked states
    // from it.
    void a_choice_made_inside_the_column_survives_its_rebuild()
    {
        // Tabs as screens make them: buttons of the build whose click sets
        // the screen's own choice and rebuilds from inside the click.
        apply_state();
        TestScreen screen;
        int tab = 0;
        screen.content = [&tab](TestScreen& s) {
            for (int i = 0; i < 2; ++i) {
                Ui::Button* b = Ui::button(i == 0 ? QStringLiteral("Schiffe") : QStringLiteral("Verteidigung"));
                b->setObjectName(QStringLiteral("tab_%1").arg(i));
                b->setCheckable(true);
                b->setChecked(i == tab);
                // The handler rebuilds the column while the clicked button is still emitting, so
                // that button must not be destroyed by the rebuild.
                QObject::connect(b, &QAbstractButton::clicked, &s, [&tab, &s, i] {
                    tab = i;
                    s.rebuild();
                });
                s.add(b);
            }
            s.add(Ui::label(tab == 0 ? QStringLiteral("Liste der Schiffe") : QStringLiteral("Liste der Verteidigung")));
        };
        screen.resize(400, 600);
        screen.show();
        frames(0.1);
        auto* second = screen.findChild<QAbstractButton*>(QStringLiteral("tab_1"));
        QVERIFY(second);
        second->click();
        QCOMPARE(tab, 1);
        // The same object comes back from the rebuild, which is what lets the click finish on a
        // live button.
        QCOMPARE(screen.findChild<QAbstractButton*>(QStringLiteral("tab_1")), second);
        QVERIFY(second->isChecked());
        QVERIFY(!screen.findChild<QAbstractButton*>(QStringLiteral("tab_0"))->isChecked());

        // A new state keeps the choice; one click still makes one rebuild.
        apply_state(5);
        // The build connects a handler each time. If handlers piled up on a kept button, one click
        // would add more than one build here.
        const int builds = screen.builds;
        screen.findChild<QAbstractButton*>(QStringLiteral("tab_0"))->click();
        QCOMPARE(screen.builds, builds + 1);
        QCOMPARE(tab, 0);
        QStringList texts;
        for (const QLabel* l : screen.col->findChildren<QLabel*>())
            texts << l->text();
        QVERIFY(texts.contains(QStringLiteral("Liste der Schiffe")));
        QVERIFY(!texts.contains(QStringLiteral("Liste der Verteidigung")));
    }

    // The minimum cell width is 420: at 600 only one column fits, at 1300 three do (3 × 420 =
    // 1260).
    void layout_change_rebuilds_grids_with_the_new_column_count()
    {
        apply_state();
        TestScreen screen;
        QWidget* grid = nullptr;
        screen.content = [&grid](TestScreen& s) {
            grid = s.grid(420);
            for (int i = 0; i < 5; ++i)
                ScreenBase::grid_add(grid, Ui::label(QString::number(i)));
        };
        Ui::content_width = 600;
        screen.start();
        // Reads the grid through the reference, so after a rebuild it looks at the newly assigned
        // grid and not at the old one.
        auto columns = [&grid] { return static_cast<QGridLayout*>(grid->layout())->columnCount(); };
        QCOMPARE(columns(), 1);

        Ui::content_width = 1300;
        emit Game::instance().layout_changed();
        QCOMPARE(columns(), 3);
        // Cells fill left to right, then the next row.
        auto* layout = static_cast<QGridLayout*>(grid->layout());
        // Item 4 is the fifth cell. With three columns, 4 = 1 × 3 + 1, which is row 1, column 1.
        int row = -1, column = -1, rs = 0, cs = 0;
        layout->getItemPosition(4, &row, &column, &rs, &cs);
        QCOMPARE(row, 1);
        QCOMPARE(column, 1);
    }

    // After the target is set to the grid, add() puts the label into a cell and the column gains
    // nothing but the grid.
    void add_follows_the_target_and_rebuild_resets_it()
    {
        apply_state();
        TestScreen screen;
        QWidget* grid = nullptr;
        screen.content = [&grid](TestScreen& s) {
            // A failed QVERIFY leaves only this lambda, but it still marks the test as failed.
            QVERIFY(s.target == s.col);
            grid = s.grid(200);
            s.target = grid;
            s.add(Ui::label(QStringLiteral("in der Zelle")));
        };
        Ui::content_width = 720;
        screen.start();
        QCOMPARE(grid->layout()->count(), 1);
        QCOMPARE(content_count(screen), 1); // only the grid itself
        screen.rebuild();                   // the QVERIFY above checks the reset target
    }

    // Both cards cost 100 ore against a stock of 0, so they start disabled. The slow tick judges
    // by the card's own cost field instead.
    void slow_tick_refreshes_cards_and_empty_cost_is_affordable()
    {
        apply_state(0);
        TestScreen screen;
        Cards::Card free_card, blocked_card;
        screen.content = [&](TestScreen& s) {
            const Json item = {{"cost", {{"ore", 100}}}};
            free_card = Cards::item_card({}, QStringLiteral("A"), {}, {}, item, QStringLiteral("Los"), {});
            blocked_card = Cards::item_card({}, QStringLiteral("B"), {}, {}, item, QStringLiteral("Los"), {});
            // A block outweighs the cost: this card stays disabled although its set is empty.
            blocked_card->block = true;
            blocked_card->cost = PlanetState::ResourceSet{};
            s.add(free_card->panel);
            s.add(blocked_card->panel);
            s.cost_refs = {free_card, blocked_card};
        };
        screen.start();
        QVERIFY(!free_card->button->isEnabled()); // the item's own cost at creation
        // The slow tick comes after a full second: 18 frames are too few, and the two that follow
        // complete it.
        frames(0.9);
        QVERIFY(!free_card->button->isEnabled());
        frames(0.1);
        QVERIFY(free_card->button->isEnabled()); // no "cost" set: an empty one
        QVERIFY(!blocked_card->button->isEnabled());
    }

    // The second entry has a remaining-time label but no bar, so the fast tick must leave its text
    // alone.
    void fast_tick_moves_rows_with_a_bar_only()
    {
        apply_state();
        const double now = TestEnv::now();
        TestScreen screen;
        Cards::Progress row;
        auto own = std::make_shared<Cards::ProgressRef>();
        screen.content = [&](TestScreen& s) {
            row = Cards::progress_row({}, QStringLiteral("Job"), stamp(now), stamp(now + 100));
            s.add(row->root);
            auto* eta = Ui::label(QStringLiteral("eigen"));
            s.add(eta);
            own->remain = eta;
            own->starts = stamp(now);
            own->finishes = stamp(now + 100);
            s.progress_refs = {row, own};
        };
        screen.start();
        // Moves the wall clock only; the ticks still wait for frames. Halfway through 100 seconds,
        // the bar must read 50 / 100 = 0.5 once the tick at 0.25 seconds runs.
        TestEnv::set_now(now + 50);
        frames(0.2);
        QCOMPARE(row->bar->value(), 0.0);
        QCOMPARE(screen.fast_ticks, 0);
        frames(0.05);
        QCOMPARE(row->bar->value(), 0.5);
        QCOMPARE(own->remain->text(), QStringLiteral("eigen"));
        QCOMPARE(screen.fast_ticks, 1);
    }

    // The 0.2 seconds before the rebuild and the 0.05 after it add up to one tick interval of
    // 0.25, so a rebuild must not reset the count.
    void ticks_keep_their_time_across_rebuilds()
    {
        apply_state();
        TestScreen screen;
        screen.start();
        frames(0.2);
        screen.rebuild();
        frames(0.05);
        QCOMPARE(screen.fast_ticks, 1);
        // Long frames: the accumulator restarts at zero, at most one tick each.
        FrameClock::instance().advance(0.6);
        QCOMPARE(screen.fast_ticks, 2);
    }

    // A title alone makes one label, a title with a subtitle two, hence three. Plain text format
    // shows the markup as typed.
    void header_shows_title_and_optional_subtitle()
    {
        apply_state();
        TestScreen screen;
        screen.content = [](TestScreen& s) {
            s.header(QStringLiteral("<b>Bauen</b>"));
            s.header(QStringLiteral("Forschung"), QStringLiteral("Labor Stufe 3"));
        };
        screen.start();
        const QList<QLabel*> labels = screen.col->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 3);
        QCOMPARE(labels[0]->text(), QStringLiteral("<b>Bauen</b>"));
        QCOMPARE(labels[0]->textFormat(), Qt::PlainText);
        QCOMPARE(labels[2]->text(), QStringLiteral("Labor Stufe 3"));
    }
};

QTEST_MAIN(ScreenBaseTest)
#include "screen_base_test.moc"
