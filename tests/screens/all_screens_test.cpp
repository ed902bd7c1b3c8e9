// Every screen that exists, the shell and its sheets, built from a minimal,
// a full and a hostile planet state (wrong types, missing keys, huge numbers,
// markup in names): nothing may crash or throw, and every label shows its
// text as plain text. A new screen is in here by being in SCREENS.

#include "base/frame_clock.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <exception>
#include <memory>

namespace {

using TestEnv::fixture;

// Time here is simulated: each step delivers pending events, then moves the FrameClock on by
// `step`, so a call doesn't wait in real time. frames(1.1) makes 22 steps of 0.05. The 1e-9
// absorbs the rounding error of the repeated additions, which could otherwise add a 23rd step.
void frames(double seconds, double step = 0.05)
{
    for (double t = 0; t < seconds - 1e-9; t += step) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(step);
    }
}

// Labels under `root` that would render markup.
QStringList rich_labels(const QWidget* root)
{
    QStringList out;
    if (!root)
        return out;
    // QLabel starts out as Qt::AutoText, so a label whose format was never set is reported too,
    // even when its present text holds no markup. The texts are returned so that a failed
    // comparison names the label.
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->textFormat() != Qt::PlainText)
            out << l->text();
    return out;
}

// What later economy screens are made of, from whatever the state holds:
// a card (with effect and statistics) for every entry of the four item
// lists, a progress row for every queued job.
class CardGallery : public ScreenBase {
protected:
    void build() override
    {
        const Json& state = Game::instance().state;
        header(PlanetState::planet(state).name, PlanetState::planet(state).coords);
        // Each row goes into the layout and into progress_refs in one expression, which is why
        // add_row() hands its argument back.
        for (const PlanetState::BuildJob& job : PlanetState::build_queue(state))
            progress_refs.push_back(add_row(Cards::progress_row(job.building, job.building, job.starts.text,
                                                                job.finishes.text)));
        for (const char* list : {"buildings", "researchItems", "ships", "defense"}) {
            add(Cards::section(QString::fromLatin1(list), QStringLiteral("<i>Untertitel</i>")));
            QWidget* g = grid();
            for (const Json& entry : json::arr(state, list)) {
                const PlanetState::Item item = PlanetState::Item::from(entry);
                // effect_row() may give null. The statistics row then stands in, so that each card
                // has an extra part, and a missing cargo value counts as 0.
                QWidget* extra = Cards::effect_row(item.effect, item.next_level);
                if (!extra)
                    extra = Cards::stat_row({{QStringLiteral("Angriff"), Ui::format_num(item.attack)},
                                             {QStringLiteral("Fracht"), Ui::format_num(item.cargo.value_or(0))}});
                // The item's type fills three text arguments at once, so a name with markup passes
                // through several places of the card. The callback is empty because no test
                // presses the button.
                Cards::Card card = Cards::item_card(item.type, item.type, QString::number(item.level), item.type,
                                                    entry, QStringLiteral("Ausbauen"), [] {}, extra);
                grid_add(g, card->panel);
                card->block = item.in_queue > 0;
                cost_refs.push_back(card);
            }
        }
    }

private:
    Cards::Progress add_row(Cards::Progress row)
    {
        add(row->root);
        return row;
    }
};

} // namespace

// Both tests are driven by the same rows of fixture and layout. QtTest runs init() and cleanup()
// around each row, so the singletons start afresh for every state.
class AllScreensTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
    }
    void cleanup()
    {
        // This also runs after a failed check, which returns from the test before its own
        // close_all() is reached.
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        Game::instance().reset();
        // Objects given to deleteLater() wait for an event loop to free them. Sending their events
        // here keeps the widgets of one row out of the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void every_view_survives_every_state_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("wide");
        QTest::newRow("minimal") << QStringLiteral("planet_minimal.json") << false;
        QTest::newRow("full") << QStringLiteral("planet_full.json") << false;
        QTest::newRow("full, landscape") << QStringLiteral("planet_full.json") << true;
        QTest::newRow("hostile") << QStringLiteral("planet_hostile.json") << false;
    }
    void every_view_survives_every_state()
    {
        QFETCH(QString, file);
        QFETCH(bool, wide);
        const Json state = fixture(file);
        // Even the hostile fixture has to pass this check, so its oddities lie deeper than the
        // outer shape of a planet state.
        QVERIFY(PlanetState::is_planet_state(state));
        // Both values are globals and must be set before the shell is built. In either layout the
        // content is 28 narrower than the window: 1600 - 1572 and 720 - 692.
        Ui::wide = wide;
        Ui::content_width = wide ? 1572 : 692;
        // An exception becomes a failure of this row with its own text.
        try {
            Game::instance()._apply(state);

            auto shell = std::make_unique<Shell>();
            shell->resize(wide ? 1600 : 720, wide ? 900 : 1280);
            Overlay::instance().set_host(shell.get());
            shell->show();
            frames(1.1);
            // Markup in names is shown as it came.
            QCOMPARE(shell->findChild<QLabel*>(QStringLiteral("planet_name"))->text(),
                     PlanetState::planet(state).name);

            for (const ScreenEntry& entry : Screens::SCREENS()) {
                // Every screen gets the same parameters whether it uses them or not: a target with
                // markup and a sector given as a word.
                shell->show_screen(entry.name, Json{{"target", "<b>x</b>"}, {"sector", "eins"}});
                QCOMPARE(shell->screen_name(), entry.name);
                frames(1.1);
                // The rebuild and the layout signal hit a screen that is already showing, so
                // replacing its widgets is tried as well as the first build.
                shell->screen()->rebuild();
                emit Game::instance().layout_changed();
                frames(0.3);
                QCOMPARE(rich_labels(shell.get()), QStringList());
            }

            shell->_choose_planet();
            frames(0.4);
            QCOMPARE(rich_labels(Overlay::instance().root()), QStringList());
            Overlay::instance().top_sheet()->findChild<QAbstractButton*>(QStringLiteral("rename_button"))->click();
            frames(0.4);
            shell->_open_menu();
            frames(0.4);
            shell->_season_over();
            frames(0.4);
            // Four steps lead here but three sheets are expected, so not every step adds one to
            // those already open.
            QCOMPARE(Overlay::instance().sheet_count(), 3);
            QCOMPARE(rich_labels(Overlay::instance().root()), QStringList());
            QCOMPARE(rich_labels(shell.get()), QStringList());

            // The next state replaces the held one without trouble either.
            Game::instance()._apply(fixture(QStringLiteral("planet_minimal.json")));
            frames(0.5);
            // The shell dies at the end of this block, so the overlay has to let go of its sheets
            // and its host first.
            Overlay::instance().close_all();
            Overlay::instance().set_host(nullptr);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        } catch (...) {
            QFAIL("threw something");
        }
        Ui::wide = false;
        Ui::content_width = 720.0;
    }

    void cards_survive_every_state_data() { every_view_survives_every_state_data(); }
    void cards_survive_every_state()
    {
        QFETCH(QString, file);
        QFETCH(bool, wide);
        Ui::wide = wide;
        Ui::content_width = wide ? 1572 : 692;
        try {
            Game::instance()._apply(fixture(file));
            // The gallery stands alone, without shell or overlay host. It lives on the stack and
            // is gone before the layout globals are put back.
            CardGallery gallery;
            gallery.resize(wide ? 1572 : 692, 1000);
            gallery.show();
            frames(2.1);
            emit Game::instance().layout_changed();
            frames(1.1);
            QCOMPARE(rich_labels(&gallery), QStringList());
        } catch (const std::exception& e) {
            QFAIL(e.what());
        } catch (...) {
            QFAIL("threw something");
        }
        Ui::wide = false;
        Ui::content_width = 720.0;
    }
};

// QTEST_MAIN supplies main() with an application object. The moc file is included because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(AllScreensTest)
#include "all_screens_test.moc"
