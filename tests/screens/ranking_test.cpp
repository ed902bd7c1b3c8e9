// The ranking screen against a scripted server: the podium (players only,
// always three blocks, names cut to their column), the place of a row by
// rank or position and its colour by position, name and detail lines with
// titles, emblems, alliance tags and vacation, the own row, tabs that switch
// without a request, an empty tab, markup shown as text, a silent failure, an
// answer after leaving, and a hostile or huge record.

#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/community/ranking.h"
#include "screens/community/ranking_podium.h"
#include "screens/community/ranking_row.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/row_list.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// The routes and the request counts share this one path, so a count of 1 means one request for the
// ranking itself.
const QString PATH = QStringLiteral("/api/ranking");

// Builds a player record with the optional fields present but null, so a test names only what it
// changes. `extra` is laid over the defaults key by key: {"planets", 3} replaces the 1, while
// "rank" or "me", which have no default, are added. Without a rank in `extra` the record has none,
// which is how the fallback to the position is tested.
Json player(const std::string& name, double points, Json extra = Json::object())
{
    Json p{{"name", name}, {"points", points}, {"planets", 1}, {"alliance", nullptr},
           {"emblem", nullptr}, {"title", nullptr}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// Works like player(), with two members by default. Tests that don't name a count therefore expect
// "2 Mitglieder" in the detail line.
Json alliance(const std::string& tag, const std::string& name, double points, Json extra = Json::object())
{
    Json a{{"tag", tag}, {"name", name}, {"points", points}, {"members", 2}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        a[it.key()] = it.value();
    return a;
}

// `n` players, best first, each ranked.
Json players(int n)
{
    Json out = Json::array();
    // Points fall by one per player, so the order is unambiguous: the first has 10000, the fifth
    // 9996. The podium test relies on the 10000.
    for (int i = 0; i < n; ++i)
        out.push_back(player("Gouverneur " + std::to_string(i + 1), 10000.0 - i, {{"rank", i + 1}}));
    return out;
}

// Both keys are in the body in any case, and their values go out as given. A test can therefore
// send a string or null where a list belongs.
ScriptedServer::Reply reply(const Json& players, const Json& alliances = Json::array())
{
    return {200, json::dump(Json{{"players", players}, {"alliances", alliances}})};
}

// Looks the rows up in the widget tree at the moment of the call, hidden ones included, so tests
// that need visible rows ask isVisible() themselves. The tests index the result as the order on
// screen.
QList<RankingRow*> rows_of(const QWidget* screen) { return screen->findChildren<RankingRow*>("ranking_row"); }

// Null when the screen has no podium, so the tests use it as an existence check as well.
RankingPodium* podium_of(const QWidget* screen) { return screen->findChild<RankingPodium*>("ranking_podium"); }

// The name is built from the tab's key, not its label: "players" finds "tab_players", whose text
// is "Spieler".
QAbstractButton* tab_button(const QWidget* screen, const QString& tab)
{
    return screen->findChild<QAbstractButton*>(QStringLiteral("tab_") + tab);
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so every run has a new
// window and server. A test sets its route first and then calls open(), directly or through
// show_with(), so that the answer is ready before the screen can ask for it.
class RankingTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    // A QPointer, because it turns null by itself when the screen is deleted. One test deletes the
    // screen on purpose and then checks for that null.
    QPointer<RankingScreen> screen;

    // The size is set before the start and the first show, so the rows are laid out for 720 x
    // 1280. How many rows are in sight, and so how many widgets exist, depends on it.
    void open()
    {
        screen = new RankingScreen(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
    }
    // The common path for tests that need a loaded screen. The events processed after loaded()
    // turns true let posted layout work finish before the caller reads widgets.
    void show_with(const Json& players, const Json& alliances = Json::array())
    {
        server->route("GET", PATH, reply(players, alliances));
        open();
        QTRY_VERIFY(screen->loaded());
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        // The server must be up and serving the client before a test creates a screen, since the
        // screen sends its request there.
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window is closed before the server goes, so the screen doesn't outlive the server
        // that answers it.
        TestEnv::close_window(window);
        server.reset();
    }

    void before_the_answer_only_header_and_tabs_show()
    {
        ScriptedServer::Reply held = reply(players(5));
        // A held reply stays with the server until release(0). That opens a gap between request
        // and answer in which the half-ready screen can be examined.
        held.hold = true;
        server->route("GET", PATH, held);
        open();
        // Waits until the request has reached the server. From here on the screen is known to be
        // waiting for its answer.
        QTRY_COMPARE(server->held(), 1);
        QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("Rangliste"));
        QCOMPARE(screen->findChild<QLabel*>("header_subtitle")->text(),
                 QStringLiteral("Punkte = ausgegebene Rohstoffe / 1000 · aktualisiert jede Minute"));
        QCOMPARE(tab_button(screen, "players")->text(), QStringLiteral("Spieler"));
        QCOMPARE(tab_button(screen, "alliances")->text(), QStringLiteral("Allianzen"));
        QVERIFY(!podium_of(screen));
        QVERIFY(rows_of(screen).isEmpty());
        // An unanswered request is not an empty ranking, so the message for an empty tab must not
        // appear yet.
        QVERIFY(!screen->findChild<QLabel*>("ranking_empty"));
        server->release(0);
        QTRY_COMPARE(rows_of(screen).size(), 5);
        QVERIFY(podium_of(screen));
    }

    void tabs_switch_from_the_record_held_and_only_players_have_a_podium()
    {
        show_with(players(4), Json::array({alliance("ORB", "Orbitwächter", 900, {{"rank", 1}, {"members", 4}}),
                                           alliance("NEB", "Nebel", 500, {{"rank", 2}})}));
        QCOMPARE(screen->tab(), RankingScreen::PLAYERS);
        QVERIFY(podium_of(screen));
        QCOMPARE(rows_of(screen).size(), 4);
        // Compares a tab button's style with the one registered under a name. The chosen tab must
        // be "primary" and the other "secondary", and both are checked after the switch so that
        // neither keeps its old look.
        const auto styled = [this](const QString& tab, const char* style) {
            return qobject_cast<Ui::Button*>(tab_button(screen, tab))->button_style() == Ui::button_style(style);
        };
        QVERIFY(styled("players", "primary"));
        QVERIFY(styled("alliances", "secondary"));

        tab_button(screen, "alliances")->click();
        // Polled rather than compared once, so the test doesn't depend on whether the switch takes
        // effect within the click or in a later event.
        QTRY_COMPARE(rows_of(screen).size(), 2);
        QCOMPARE(screen->tab(), RankingScreen::ALLIANCES);
        QTRY_VERIFY(!podium_of(screen));
        QVERIFY(styled("players", "secondary"));
        QVERIFY(styled("alliances", "primary"));
        QStringList names, details;
        for (RankingRow* row : rows_of(screen)) {
            names << row->view().name;
            details << row->view().detail;
        }
        QCOMPARE(names, (QStringList{"[ORB] Orbitwächter", "[NEB] Nebel"}));
        // The first alliance sets four members, the second takes the default of two from
        // alliance().
        QCOMPARE(details, (QStringList{"4 Mitglieder", "2 Mitglieder"}));

        tab_button(screen, "players")->click();
        QTRY_COMPARE(rows_of(screen).size(), 4);
        QTRY_VERIFY(podium_of(screen));
        // Gives a stray request time to arrive before the counts are read. Without the wait, a
        // late second request would go unnoticed.
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", PATH), 1);
        // The total over all paths is checked too, so a tab switch can't fetch something from
        // another path either.
        QCOMPARE(server->requests.size(), 1);

        // Rows filled anew are shown; a rebuild from the same record keeps them.
        const QList<RankingRow*> shown = rows_of(screen);
        for (RankingRow* row : shown)
            QVERIFY(row->isVisible());
        screen->rebuild();
        // Compares widget pointers, not contents: the rebuild must keep the very same row widgets,
        // in the same order.
        QCOMPARE(rows_of(screen), shown);
        for (RankingRow* row : shown)
            QVERIFY(row->isVisible());
    }

    void the_podium_always_has_three_blocks_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("names"); // left to right: second, first, third
        // With a single player the middle column is filled and both sides stay nameless. The
        // blocks are still there, which the place and height checks below require for each count.
        QTest::newRow("one") << 1 << QStringList{"", "Gouverneur 1", ""};
        QTest::newRow("two") << 2 << QStringList{"Gouverneur 2", "Gouverneur 1", ""};
        QTest::newRow("five") << 5 << QStringList{"Gouverneur 2", "Gouverneur 1", "Gouverneur 3"};
    }
    void the_podium_always_has_three_blocks()
    {
        QFETCH(int, count);
        QFETCH(QStringList, names);
        show_with(players(count));
        RankingPodium* podium = podium_of(screen);
        QVERIFY(podium);
        QStringList shown;
        QList<int> places;
        QList<double> heights;
        QList<QColor> colours;
        for (const RankingPodium::Column& c : podium->columns()) {
            shown << c.name;
            places << c.place;
            heights << c.block_height;
            colours << c.colour;
            // A column is held exactly when it has a name, and it has a points text exactly when
            // it is held. An empty place must not show a zero.
            QCOMPARE(c.held, !c.name.isEmpty());
            QCOMPARE(c.points.isEmpty(), !c.held);
        }
        QCOMPARE(shown, names);
        QCOMPARE(places, (QList<int>{2, 1, 3}));
        // The heights belong to the places 2, 1 and 3 and don't depend on the points or on whether
        // the place is held.
        QCOMPARE(heights, (QList<double>{150, 190, 120}));
        QCOMPARE(colours, (QList<QColor>{Ui::hex(0xc0c8d8), Ui::hex(0xffd166), Ui::hex(0xd8925a)}));
        QCOMPARE(podium->columns()[1].points, Ui::format_num(10000));
        // Painted: every block in its metal, a name and points only above a
        // held place.
        podium->setAttribute(Qt::WA_TranslucentBackground);
        // With a translucent background, pixels that nothing has painted stay transparent in the
        // grab. The alpha value then tells paint from background.
        const QImage shot = podium->grab().toImage();
        // Equal sizes mean one image pixel per widget unit, so the coordinates from block_rect()
        // can be used as pixel positions below.
        QCOMPARE(shot.size(), podium->size());
        for (int i = 0; i < 3; ++i) {
            const QRectF block = podium->block_rect(i);
            QVERIFY(!block.isEmpty());
            // The sample lies 12 pixels in from the left and 8 up from the bottom, inside the
            // block and clear of its edges.
            const QColor inside = shot.pixelColor(QPoint(int(block.left()) + 12, int(block.bottom()) - 8));
            const QColor metal = podium->columns()[size_t(i)].colour;
            // The tolerance leaves room for shading or transparency. For the second place,
            // 0xc0c8d8, red may lie between 153 and 231 and blue between 177 and 255, so the first
            // place's blue of 102 would fail.
            QVERIFY2(inside.alpha() > 40 && std::abs(inside.red() - metal.red()) < 40
                         && std::abs(inside.blue() - metal.blue()) < 40,
                     qPrintable(inside.name(QColor::HexArgb)));
            bool ink = false;
            // Looks for any strongly opaque pixel above the block, stopping 16 pixels short of its
            // top so that the block's own edge doesn't count. With one player, the outer two
            // columns must stay without ink.
            for (int y = 0; y < int(block.top()) - 16; ++y)
                for (int x = int(block.left()); x < int(block.right()); ++x)
                    ink = ink || shot.pixelColor(x, y).alpha() > 128;
            QCOMPARE(ink, podium->columns()[size_t(i)].held);
        }
    }

    void a_long_name_on_the_podium_is_cut_to_its_column()
    {
        const std::string long_name(80, 'W');
        show_with(Json::array({player(long_name, 50), player("Kurz", 40)}));
        RankingPodium* podium = podium_of(screen);
        QVERIFY(podium);
        // The cut depends on the column's width, so the podium must have been laid out before its
        // shown names are read.
        QTRY_VERIFY(podium->width() > 0);
        // Indexes are columns from left to right, not places: 1 is the winner in the middle, 0 the
        // second place and 2 the third, which is empty here.
        const QString first = podium->shown_name(1);
        QVERIFY(first.endsWith(QChar(0x2026)));
        QVERIFY(first.size() < int(long_name.size()));
        QCOMPARE(podium->shown_name(0), QStringLiteral("Kurz"));
        QCOMPARE(podium->shown_name(2), QString());
    }

    void the_place_is_the_rank_or_the_position_coloured_by_position()
    {
        // Each player tests one way to a place. A and C have no rank and take their positions 1
        // and 3, B shows its rank 7, D shows rank 1 although it stands fourth, and E's rank is a
        // word, so it falls back to position 5.
        Json list = Json::array({player("A", 90), player("B", 80, {{"rank", 7}}), player("C", 70),
                                 player("D", 60, {{"rank", 1}}), player("E", 50, {{"rank", "zwei"}})});
        show_with(list);
        QStringList places;
        QList<QColor> colours;
        for (RankingRow* row : rows_of(screen)) {
            places << row->view().place;
            colours << row->place_colour();
        }
        QCOMPARE(places, (QStringList{"1", "7", "3", "1", "5"}));
        // The colour follows the position, not the printed place: B is highlighted with a 7, and D
        // is muted although it shows a 1.
        QCOMPARE(colours, (QList<QColor>{Ui::WARN, Ui::WARN, Ui::WARN, Ui::MUTED, Ui::MUTED}));
    }

    void name_and_detail_lines_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        // The detail parts come in the order title, planets, vacation, joined by a middle dot.
        // Three planets take the plural, a single one further down gives "1 Planet".
        QTest::newRow("title, three planets, vacation")
            << RankingScreen::PLAYERS << player("Rhea", 1, {{"title", "Titel"}, {"planets", 3}, {"vacation", true}})
            << "Rhea" << "Titel · 3 Planeten · Urlaub";
        QTest::newRow("alliance tag, no title")
            << RankingScreen::PLAYERS << player("Rhea", 1, {{"alliance", "ORB"}, {"planets", 2}}) << "Rhea  [ORB]"
            << "2 Planeten";
        QTest::newRow("vacation off")
            << RankingScreen::PLAYERS << player("Rhea", 1, {{"title", "Sternenwacht"}, {"vacation", false}})
            << "Rhea" << "Sternenwacht · 1 Planet";
        QTest::newRow("alliance on vacation")
            << RankingScreen::ALLIANCES << alliance("ORB", "Orbit", 1, {{"members", 4}, {"vacation", true}})
            << "[ORB] Orbit" << "4 Mitglieder · Urlaub";
        // Tag and name must appear letter for letter. If the line were filled by chained
        // QString::arg() calls, a "%2" inserted as the tag would be taken as a place marker by the
        // next call.
        QTest::newRow("a tag that looks like a placeholder")
            << RankingScreen::ALLIANCES << alliance("%2", "%1", 1) << "[%2] %1" << "2 Mitglieder";
        // Numbers are read as their text, as everywhere; the rest as missing.
        QTest::newRow("wrong types give defaults")
            << RankingScreen::PLAYERS
            << Json{{"name", 5}, {"points", "viel"}, {"planets", "drei"}, {"alliance", 7}, {"title", Json::array()},
                    {"vacation", "ja"}, {"emblem", 3}}
            << "5  [7]" << "0 Planeten";
    }
    void name_and_detail_lines()
    {
        QFETCH(QString, tab);
        QFETCH(Json, row);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        // The record goes into the list of its own tab and the other list stays empty, so exactly
        // one row is expected after show_tab().
        if (tab == RankingScreen::PLAYERS)
            show_with(Json::array({row}));
        else
            show_with(Json::array(), Json::array({row}));
        screen->show_tab(tab);
        const QList<RankingRow*> rows = rows_of(screen);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0]->view().name, name);
        QCOMPARE(rows[0]->view().detail, detail);
        // The expected points are read from the record with json::num, so the row whose points are
        // a word needs no literal of its own.
        QCOMPARE(rows[0]->view().points, Ui::format_num(json::num(row, "points")));
    }

    void emblems_show_beside_the_name_when_chosen()
    {
        show_with(Json::array({player("Mit", 30, {{"emblem", "nav_trophy"}, {"title", "Kometenjäger"}}),
                               player("Ohne", 20), player("Unbekannt", 10, {{"emblem", "gibt_es_nicht"}}),
                               player("Pfad", 5, {{"emblem", "../../etc/passwd"}})}));
        const QList<RankingRow*> rows = rows_of(screen);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0]->view().emblem, QStringLiteral("nav_trophy"));
        QCOMPARE(rows[0]->view().detail, QStringLiteral("Kometenjäger · 1 Planet"));
        // The other three have no emblem, a name that doesn't exist and a file path. All must end
        // up with an empty emblem, so that such text from the server doesn't pass as an emblem
        // name.
        for (int i = 1; i < 4; ++i)
            QVERIFY2(rows[i]->view().emblem.isEmpty(), qPrintable(rows[i]->view().name));
    }

    void the_own_row_is_highlighted_and_bold()
    {
        show_with(Json::array({player("Andere", 50), player("Ich", 40, {{"me", true}})}),
                  Json::array({alliance("ORB", "Orbit", 9, {{"me", true}})}));
        for (const QString& tab : {RankingScreen::PLAYERS, RankingScreen::ALLIANCES}) {
            screen->show_tab(tab);
            for (RankingRow* row : rows_of(screen)) {
                // The expected fill and weight are taken from the row's own "me" property, so this
                // loop shows only that look and property agree. Which row carries the mark is
                // checked after it.
                const bool me = row->property("me").toBool();
                QCOMPARE(row->fill(), me ? Ui::rgba(0.1, 0.18, 0.36) : Ui::GLASS);
                QCOMPARE(row->name_weight(), me ? 700 : 500);
            }
        }
        screen->show_tab(RankingScreen::PLAYERS);
        const QList<RankingRow*> rows = rows_of(screen);
        QCOMPARE(rows.size(), 2);
        QVERIFY(!rows[0]->property("me").toBool());
        QVERIFY(rows[1]->property("me").toBool());
        // The highlight is painted: the own row's panel is bluer.
        const auto fill_at_left = [](RankingRow* row) {
            row->setAttribute(Qt::WA_TranslucentBackground);
            const QImage shot = row->grab().toImage();
            return shot.pixelColor(Ui::px(18), shot.height() / 2);
        };
        const QColor other = fill_at_left(rows[0]), own = fill_at_left(rows[1]);
        QVERIFY2(own.blue() > other.blue() + 20, qPrintable(own.name() + " / " + other.name()));
    }

    void an_empty_tab_says_so_without_a_podium_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<Json>("players");
        QTest::addColumn<Json>("alliances");
        QTest::newRow("no players") << RankingScreen::PLAYERS << Json::array() << Json::array({alliance("A", "Alpha", 1)});
        QTest::newRow("no alliances") << RankingScreen::ALLIANCES << players(3) << Json::array();
        // A string and a null in place of the two lists must read as empty lists, not as a failed
        // load.
        QTest::newRow("players not a list") << RankingScreen::PLAYERS << Json("viele") << Json(nullptr);
        // Null, a number, a string and an array are no records and are skipped, so a list of four
        // entries still counts as empty.
        QTest::newRow("only junk rows") << RankingScreen::PLAYERS << Json::array({nullptr, 3, "x", Json::array()})
                                        << Json::array();
    }
    void an_empty_tab_says_so_without_a_podium()
    {
        QFETCH(QString, tab);
        QFETCH(Json, players);
        // These locals hide the helper functions of the same names for the rest of the body, so
        // players() can't be called here.
        QFETCH(Json, alliances);
        show_with(players, alliances);
        screen->show_tab(tab);
        auto* none = screen->findChild<Ui::Label*>("ranking_empty");
        QVERIFY(none);
        QCOMPARE(none->text(), QStringLiteral("Noch keine Einträge."));
        QCOMPARE(none->colour(), Ui::MUTED);
        QVERIFY(none->alignment() & Qt::AlignHCenter);
        QVERIFY(!podium_of(screen));
        QVERIFY(rows_of(screen).isEmpty());
    }

    void markup_in_names_is_shown_as_text()
    {
        show_with(Json::array({player("<b>Fett</b>", 9, {{"alliance", "<i>X</i>"}, {"title", "<u>T</u>"}})}),
                  Json::array({alliance("<s>", "<img src=x>", 1)}));
        QCOMPARE(rows_of(screen)[0]->view().name, QStringLiteral("<b>Fett</b>  [<i>X</i>]"));
        QCOMPARE(rows_of(screen)[0]->view().detail, QStringLiteral("<u>T</u> · 1 Planet"));
        // The podium's name comes without the alliance tag that the row appends.
        QCOMPARE(podium_of(screen)->columns()[1].name, QStringLiteral("<b>Fett</b>"));
        screen->show_tab(RankingScreen::ALLIANCES);
        QCOMPARE(rows_of(screen)[0]->view().name, QStringLiteral("[<s>] <img src=x>"));
        // A QLabel left at its default format guesses whether its text is rich text and would
        // render these tags, so each label on the screen must be set to plain text.
        for (const QLabel* l : screen->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void a_failed_load_shows_and_toasts_nothing()
    {
        // The refusal carries a readable message on purpose: not even the server's own words may
        // turn into a toast.
        server->route("GET", PATH, {503, R"({"message":"Die Rangliste wird gerade berechnet."})"});
        // Connected before the screen opens, so that a toast raised during the start is counted
        // too.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        open();
        QTRY_COMPARE(server->count("GET", PATH), 1);
        QVERIFY(TestEnv::settle());
        // A failed load leaves the screen unloaded, which differs from a loaded but empty list:
        // neither rows nor the empty message may appear.
        QVERIFY(!screen->loaded());
        QCOMPARE(toasts.size(), 0);
        QVERIFY(Overlay::instance().toasts().isEmpty());
        QVERIFY(rows_of(screen).isEmpty());
        QVERIFY(!screen->findChild<QLabel*>("ranking_empty"));
        QVERIFY(!podium_of(screen));
        // The tabs still switch, with nothing under them.
        tab_button(screen, "alliances")->click();
        QTRY_COMPARE(screen->tab(), RankingScreen::ALLIANCES);
        QVERIFY(!screen->findChild<QLabel*>("ranking_empty"));
        // Still one request: switching tabs after a failure doesn't ask again.
        QCOMPARE(server->count("GET", PATH), 1);
    }

    void an_answer_after_leaving_is_dropped()
    {
        ScriptedServer::Reply late = reply(players(3));
        late.hold = true;
        server->route("GET", PATH, late);
        open();
        QTRY_COMPARE(server->held(), 1);
        // Deletes the screen while its request is still open, as leaving it would. The answer
        // released below then finds no screen.
        delete screen.data();
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        server->release(0);
        QVERIFY(TestEnv::settle());
        // The QPointer must still be null and no row may have been added to the window. A late
        // answer must neither reach the deleted screen nor raise a toast.
        QVERIFY(!screen);
        QCOMPARE(toasts.size(), 0);
        QVERIFY(window->findChildren<QWidget*>("ranking_row").isEmpty());
    }

    void a_huge_list_keeps_every_row_and_makes_only_those_in_sight()
    {
        Json list = Json::array();
        // Only the entry at index 54320 is the player's own. Ranks start at 1, so its place reads
        // 54321.
        for (int i = 0; i < 100000; ++i)
            list.push_back(player("G" + std::to_string(i + 1), 1e6 - i, {{"rank", i + 1}, {"me", i == 54320}}));
        show_with(list);
        // Kept as a reference, so the same variable shows the total now and the complete rows once
        // they have been read.
        const RankingScreen::Board& board = screen->players();
        // Counted at once, read in slices between frames.
        QCOMPARE(board.total, size_t(100000));
        auto* rows = screen->findChild<RowList*>("row_list");
        QVERIFY(rows);
        QCOMPARE(rows->count(), size_t(100000));
        // The list knows its full length before its records are read. The row count and the own
        // index are compared only after read() turns true.
        QTRY_VERIFY(screen->read());
        QCOMPARE(board.rows.size(), size_t(100000));
        QCOMPARE(board.own, std::optional<size_t>(54320));
        QVERIFY(!screen->findChild<QLabel*>("ranking_more"));
        // A screenful and its margins, not a hundred thousand widgets.
        QVERIFY2(rows_of(screen).size() < 40, qPrintable(QString::number(rows_of(screen).size())));

        // The own row, however far down, is reached by scrolling, and is
        // named for a reader like any other.
        rows->show_row(*board.own);
        // A row has a widget only while it is near the view, so it must be scrolled to before it
        // can be asked for.
        RankingRow* own = qobject_cast<RankingRow*>(rows->row(*board.own));
        QVERIFY(own);
        QVERIFY(own->isVisible());
        QVERIFY(own->property("me").toBool());
        QCOMPARE(own->view().place, QStringLiteral("54321"));
        QCOMPARE(own->view().name, QStringLiteral("G54321"));
        QCOMPARE(own->accessibleName(), QStringLiteral("54321 G54321"));
        const QRect view = screen->scroll->viewport()->rect();
        // The row's rectangle is moved into viewport coordinates and must lie in it entirely. A
        // row that is only partly in view fails.
        QVERIFY(view.contains(QRect(own->mapTo(screen->scroll->viewport(), QPoint()), own->size())));
        int mine = 0;
        for (RankingRow* row : rows_of(screen))
            mine += row->property("me").toBool();
        // No other row near the view may carry the mark after the long scroll.
        QCOMPARE(mine, 1);
        // Scrolling past some 54000 rows must not leave their widgets behind.
        QVERIFY(rows_of(screen).size() < 40);

        // A rebuild from the same record stays where the player is.
        const int at = screen->scroll->verticalScrollBar()->value();
        screen->rebuild();
        QCOMPARE(screen->scroll->verticalScrollBar()->value(), at);
        // The same widget as before the rebuild, not just an equal row.
        QCOMPARE(rows->row(*board.own), own);
    }

    void the_last_row_is_reached_at_the_end_of_the_list()
    {
        Json list = players(250);
        // Index 10 is the eleventh player, whose place reads "11". The check at the end looks for
        // that text.
        list[10]["me"] = true;
        show_with(list);
        QCOMPARE(screen->players().own, std::optional<size_t>(10));
        QScrollBar* bar = screen->scroll->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(!rows_of(screen).isEmpty());
        QStringList places;
        for (RankingRow* row : rows_of(screen))
            places << row->view().place;
        QVERIFY2(places.contains(QStringLiteral("250")), qPrintable(places.join(' ')));
        // The own row gets no special treatment: once it is far above the view, it has no widget.
        QVERIFY(!places.contains(QStringLiteral("11")));
        QVERIFY(!screen->findChild<QLabel*>("ranking_more"));
    }

    void a_hostile_record_gives_a_plain_screen()
    {
        const std::string huge(100000, 'X');
        // The first record has values far outside any sensible range, such as a name of 100000
        // letters and a rank no integer can hold. The last one has the wrong type in each field.
        Json list = Json::array({player(huge, 1e300, {{"rank", 1e300}, {"planets", -5}, {"title", huge}}), nullptr,
                                 Json{{"name", Json::object()}, {"points", Json::array()}, {"rank", nullptr}}});
        server->route("GET", PATH, {200, json::dump(Json{{"players", list}, {"alliances", {{"a", 1}}}})});
        open();
        QTRY_VERIFY(screen->loaded());
        const QList<RankingRow*> rows = rows_of(screen);
        QCOMPARE(rows.size(), 2);
        // The second object is the second row, whatever came between.
        QCOMPARE(rows[1]->view().place, QStringLiteral("2"));
        // At most one character over the label's line limit, so the 100000 letters must have been
        // cut before they reach the row.
        QVERIFY(rows[0]->view().name.size() <= Ui::Label::MAX_LINE + 1);
        QVERIFY(rows[0]->width() <= screen->width());
        screen->show_tab(RankingScreen::ALLIANCES);
        // The alliances came as an object instead of a list, which must read as an empty tab.
        QVERIFY(screen->findChild<QLabel*>("ranking_empty"));
    }
};

QTEST_MAIN(RankingTest)
#include "ranking_test.moc"
