// Early warnings in the views: the store chips say when a store will be full
// (beside the production where the chip has room, in its place while held),
// counted from the stock of this moment; the buildings and research queues
// say when they run empty.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/buildings.h"
#include "screens/economy/research.h"
#include "screens/screen_base.h"
#include "screens/shell/resource_chip.h"
#include "screens/shell/shell.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

constexpr double NOW = 1'800'000'000.0; // 2027-01-15 08:00:00 UTC

// Whole seconds only, in UTC; a std::string, because the values go straight into JSON.
std::string stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Ore has 100 units of room and gains 3600 an hour, one a second, so it is full 100 seconds after
// NOW, shown as 1:40. Silicon and helium produce nothing and have huge stores, so they have no
// warning of their own to show.
Json base_state()
{
    return {{"serverTime", stamp(NOW)},
            {"planet", {{"id", 5}, {"name", "Aurora"}, {"coords", "1:2:3"}}},
            {"resources", {{"ore", 900}, {"silicon", 0}, {"helium", 0}}},
            {"capacity", {{"ore", 1000}, {"silicon", 1e9}, {"helium", 1e9}}},
            {"production", {{"ore", 3600}, {"silicon", 0}, {"helium", 0}}}};
}

// One blank screen is enough for the shell to start, and it keeps the test to the chips in the
// bar.
ScreenTable stub_table()
{
    ScreenTable table;
    table.push_back({QStringLiteral("overview"), []() -> ScreenBase* { return new ScreenBase; }});
    return table;
}

// Moves the wall clock and the frame clock together. The warning is worked out from the first and
// redrawn on the ticks of the second, so moving one alone would leave the text stale. A step of
// 0.25 is exact in binary, so pass(40) makes 160 steps.
void pass(double seconds)
{
    for (double t = 0; t < seconds - 1e-9; t += 0.25) {
        TestEnv::set_now(TestEnv::now() + 0.25);
        FrameClock::instance().advance(0.25);
    }
}

// Jobs one after another, ending `ends` seconds from now.
Json jobs(const char* kind, const char* type, const std::vector<double>& ends)
{
    // The first job began a minute before NOW and is therefore running; each later one starts
    // where the one before it ends. With ends of 600, 2400 and 3900 the second job lasts from 600
    // to 2400.
    Json out = Json::array();
    double start = NOW - 60;
    for (const double end : ends) {
        out.push_back({{kind, type}, {"level", 3}, {"startsAt", stamp(start)}, {"finishesAt", stamp(NOW + end)}});
        start = NOW + end;
    }
    return out;
}

} // namespace

class EarlyWarningTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    // Used by the queue test, which needs no shell. The view made there is its child and is
    // deleted with it.
    std::unique_ptr<QWidget> window;

    ResourceChip* ore_chip() const { return shell->findChild<ResourceChip*>(QStringLiteral("chip_ore")); }
    QString ore_sub() const { return ore_chip()->sub_label()->text(); }

    // The state is applied before the shell is built, so the chips have values from the start.
    // Handling the events gives the chips their real width, and the one tick afterwards lets them
    // choose the text that fits. That tick also costs a quarter of a second, leaving 99.75
    // seconds, which still reads 1:40.
    void make_shell(const Json& state, int width)
    {
        Game::instance()._apply(state);
        shell = std::make_unique<Shell>(stub_table());
        shell->resize(width, 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        QCoreApplication::processEvents();
        pass(0.25);
    }

private slots:
    void init()
    {
        TestEnv::reset_api(NOW);
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        Ui::set_utc_offset_for_tests(0);
    }
    // The overlay was handed a plain pointer to the shell, so its sheets are closed and the host
    // is detached before the shell is destroyed. The last line carries out pending deletions, so
    // no widget lives on into the next test.
    void cleanup()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        shell.reset();
        window.reset();
        Game::instance().reset();
        Ui::clear_utc_offset_for_tests();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The same stock is tried at two widths. A wide chip shows production and warning side by
    // side, while a narrow one shows only production until it is held. A store that is level or
    // draining has no time to count down to, so holding changes nothing.
    void store_chip_warns_when_full_data()
    {
        QTest::addColumn<QByteArray>("ore"); // stock, capacity, production
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("held");
        const QByteArray filling = R"({"resources":{"ore":900},"capacity":{"ore":1000},"production":{"ore":3600}})";
        QTest::newRow("filling, room for both") << filling << 1800 << "+3.600/h · voll in 1:40" << "voll in 1:40";
        QTest::newRow("filling, narrow chip") << filling << 400 << "+3.600/h" << "voll in 1:40";
        QTest::newRow("full")
            << QByteArray(R"({"resources":{"ore":1000},"capacity":{"ore":1000},"production":{"ore":3600}})") << 1800
            << "Lager voll" << "voll";
        QTest::newRow("zero production")
            << QByteArray(R"({"resources":{"ore":900},"capacity":{"ore":1000},"production":{"ore":0}})") << 1800
            << "+0/h" << "+0/h";
        QTest::newRow("draining")
            << QByteArray(R"({"resources":{"ore":900},"capacity":{"ore":1000},"production":{"ore":-360}})") << 1800
            << "-360/h" << "-360/h";
        QTest::newRow("capacity unknown")
            << QByteArray(R"({"resources":{"ore":900},"capacity":{"ore":null},"production":{"ore":3600}})") << 1800
            << "Lager voll" << "Lager voll";
    }
    // Presses without releasing, so the held text can be read, then lets a tick pass and releases.
    // Both the switch and the way back must happen at once, without waiting for a tick.
    void store_chip_warns_when_full()
    {
        QFETCH(QByteArray, ore);
        QFETCH(int, width);
        QFETCH(QString, sub);
        QFETCH(QString, held);
        Json state = base_state();
        // Replaces only the ore entry in each group and leaves the other two stores alone. In a
        // merge patch null deletes the key, so the row with an unknown capacity has no ore
        // capacity at all.
        state.merge_patch(json::parse(ore));
        make_shell(state, width);
        QCOMPARE(ore_sub(), sub);

        ResourceChip* chip = ore_chip();
        QTest::mousePress(chip, Qt::LeftButton, {}, chip->rect().center());
        QCOMPARE(ore_sub(), held);
        pass(0.25); // the bar's tick keeps the held text
        QCOMPARE(ore_sub(), held);
        QTest::mouseRelease(chip, Qt::LeftButton, {}, chip->rect().center());
        QCOMPARE(ore_sub(), sub);
    }

    // No new state arrives here, so the countdown must come from the clock. After make_shell() and
    // 40 seconds 59.75 seconds remain, shown as 1:00; another 60 bring the total to 100.25, just
    // past the moment the store is full.
    void warning_counts_from_the_stock_of_this_moment()
    {
        make_shell(base_state(), 1800);
        QCOMPARE(ore_sub(), QStringLiteral("+3.600/h · voll in 1:40"));
        pass(40);
        QCOMPARE(ore_sub(), QStringLiteral("+3.600/h · voll in 1:00"));
        pass(60);
        QCOMPARE(ore_sub(), QStringLiteral("Lager voll"));
    }

    void queue_panels_say_when_they_run_empty_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("line"); // "" for none
        QTest::newRow("buildings") << "buildings" << "Bauliste leer um 09:05";
        QTest::newRow("research") << "research" << "Forschung leer um 09:05";
    }
    // Runs the same check on both screens, which differ only in the state key, the job's field
    // name and the view class.
    void queue_panels_say_when_they_run_empty()
    {
        QFETCH(QString, screen);
        QFETCH(QString, line);
        const bool buildings = screen == QLatin1String("buildings");
        Json state = base_state();
        // The last job of the queue ends at 09:05; one in the middle has no readable end.
        Json queue = buildings ? jobs("building", "oreMine", {600, 2400, 3900}) : jobs("research", "energyTech", {600, 2400, 3900});
        // Overwrites the end of the middle job alone. The line must still be taken from the last
        // job: 3900 seconds are 65 minutes, and 08:00 plus 65 minutes is 09:05.
        queue[1]["finishesAt"] = "kaputt";
        state[buildings ? "buildQueue" : "researchQueue"] = queue;

        window = std::make_unique<QWidget>();
        window->resize(720, 1280);
        ScreenBase* view = buildings ? static_cast<ScreenBase*>(new Buildings(window.get()))
                                     : static_cast<ScreenBase*>(new Research(window.get()));
        view->resize(720, 1280);
        window->show();
        // The state is in place before start(), so the view finds its queue when it first fills
        // itself.
        Game::instance()._apply(state);
        view->start();

        QWidget* panel = view->findChild<QWidget*>(QStringLiteral("queue_panel"));
        QVERIFY(panel);
        QLabel* shown = panel->findChild<QLabel*>(QStringLiteral("queue_empty_line"));
        QVERIFY(shown);
        QCOMPARE(shown->text(), line);

        // Without jobs there is no panel and no line.
        state[buildings ? "buildQueue" : "researchQueue"] = Json::array();
        // The label is looked up right after this call, with no event handling between. The view
        // must therefore take the old line out of its widget tree at once; a label merely waiting
        // for deleteLater() would still be found.
        Game::instance()._apply(state);
        QVERIFY(!view->findChild<QLabel*>(QStringLiteral("queue_empty_line")));
    }
};

// Provides main() with a QApplication, which the widgets need before the first one is created.
QTEST_MAIN(EarlyWarningTest)
#include "early_warning_test.moc"
