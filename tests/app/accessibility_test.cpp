// Keyboard and screen-reader access on the desktop: every visible button,
// tab, card and painted row of every screen (the full planet state, the
// screens' own records from the stand-in server) carries a name; walked as a
// screen reader walks Qt's accessible tree, every screen and form names each
// spin box, slider, drop-down and text field by what it sets, reads no
// figure beside a resource icon without its resource, and shows the bottom
// tabs as page tabs of which the shown screen's is selected; Tab follows
// reading order also after a build put a new control above kept ones; Return
// and Enter press the focused button, which then shows its focus ring; keys
// 1-6 switch the tabs but not while typing or with a sheet open; Escape
// still goes back; progress rows tell their time left.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/community/alliance_donate.h"
#include "screens/community/ranking_row.h"
#include "screens/economy/market_offer_view.h"
#include "screens/entry/login.h"
#include "screens/entry/universe.h"
#include "screens/fleet/fleet_send.h"
#include "screens/messages/compose_sheet.h"
#include "screens/screen_base.h"
#include "screens/shell/nav_tab.h"
#include "screens/shell/rename_sheet.h"
#include "screens/shell/resource_chip.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cost_line.h"
#include "widgets/energy_menu.h"
#include "widgets/item_card.h"
#include "widgets/progress_row.h"
#include "widgets/station_ui.h"
#include "widgets/tree_canvas.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using TestEnv::fixture;

// Frames, and after each the loopback answers it set off, so that every
// record a screen asks for is there however slow the machine.
void settle(double seconds)
{
    for (double t = 0; t < seconds - 1e-9; t += 0.05) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(0.05);
        QVERIFY(TestEnv::settle());
    }
}

QString describe(const QWidget* w)
{
    QString parent = w->parentWidget() ? w->parentWidget()->objectName() : QString();
    return QStringLiteral("%1 '%2' in '%3'").arg(QString::fromLatin1(w->metaObject()->className()),
                                                 w->objectName(), parent);
}

// The painted widgets that show text without child labels, and cards.
bool is_named_kind(const QWidget* w)
{
    return qobject_cast<const ItemCard*>(w) || qobject_cast<const ProgressRow*>(w) ||
           qobject_cast<const RankingRow*>(w) || qobject_cast<const MarketOfferView*>(w) ||
           qobject_cast<const TreeCanvas*>(w);
}

// Visible controls under `root` without a name, and text buttons whose name
// is not the text they show (a name that did not follow its text).
QStringList unnamed(const QWidget* root, QSet<QString>* kinds_seen)
{
    QStringList out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const bool button = qobject_cast<const QAbstractButton*>(w);
        if (!button && !is_named_kind(w))
            continue;
        kinds_seen->insert(QString::fromLatin1(w->metaObject()->className()));
        if (w->accessibleName().trimmed().isEmpty())
            out << describe(w);
        else if (const auto* b = qobject_cast<const Ui::Button*>(w); b && !b->text().isEmpty() &&
                                                                      b->accessibleName() != b->text())
            out << describe(w) + QStringLiteral(" named '%1' showing '%2'").arg(b->accessibleName(), b->text());
    }
    return out;
}

// ---- the accessible tree, as a screen reader walks it ---------------------------

QString describe(QAccessibleInterface* node)
{
    QObject* o = node->object();
    const auto* w = qobject_cast<const QWidget*>(o);
    const QString what = w ? describe(w) : QStringLiteral("(no widget)");
    return QStringLiteral("role %1 named '%2': %3").arg(int(node->role())).arg(node->text(QAccessible::Name), what);
}

// Every node a reader reaches from `root` down through the children, past
// none that is hidden.
void walk(QAccessibleInterface* node, std::vector<QAccessibleInterface*>& out)
{
    if (!node || node->state().invisible)
        return;
    out.push_back(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), out);
}

std::vector<QAccessibleInterface*> reader_walk(QWidget* root)
{
    std::vector<QAccessibleInterface*> out;
    walk(QAccessible::queryAccessibleInterface(root), out);
    return out;
}

// A figure as the resource bar and the cost lines show it: "17.193",
// "+1.159/h", "12,3 Mio", "123k".
bool bare_figure(const QString& text)
{
    static const QRegularExpression figure(QStringLiteral(R"(^[+\-\x{2212}]?[\d.,]+ ?(k|Mio)?(/h)?$)"));
    return figure.match(text.trimmed()).hasMatch();
}

// Whether `w` stands beside a resource's icon (in the same parent).
bool beside_resource_icon(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return false;
    for (const auto* icon : parent->findChildren<const Ui::IconView*>(QString(), Qt::FindDirectChildrenOnly))
        if (icon->icon_name().startsWith(QLatin1String("res_")))
            return true;
    return false;
}

const QSet<QAccessible::Role>& control_roles()
{
    static const QSet<QAccessible::Role> roles = {QAccessible::SpinBox, QAccessible::Slider, QAccessible::ComboBox,
                                                  QAccessible::EditableText};
    return roles;
}

// What a reader walking the tree under `root` meets that says too little:
// a control without a name or named by its content only, a
// bare figure beside a resource icon, a bottom tab that is no page tab, a
// cost line that does not say what each amount is. The roles met go into
// `roles_seen`.
QStringList misread(QWidget* root, QSet<QAccessible::Role>* roles_seen)
{
    static const QRegularExpression cost_text(
        QStringLiteral(R"(^Kosten: (Erz|Silizium|Helium) [\d.]+( \(zu wenig\))?(, (Erz|Silizium|Helium) [\d.]+( \(zu wenig\))?)*$)"));
    QStringList out;
    for (QAccessibleInterface* node : reader_walk(root)) {
        const QAccessible::Role role = node->role();
        roles_seen->insert(role);
        const QString name = node->text(QAccessible::Name).trimmed();
        auto* w = qobject_cast<QWidget*>(node->object());
        if (control_roles().contains(role)) {
            // Qt's own interfaces name a drop-down by its current choice and
            // hand a text field's placeholder on as its description: neither
            // says what the control sets.
            const QString own = w ? w->accessibleName().trimmed() : QString();
            if (own.isEmpty())
                out << (name.isEmpty() ? QStringLiteral("unnamed control: ")
                                       : QStringLiteral("named by its content only: ")) +
                           describe(node);
            else if (name != own)
                out << QStringLiteral("heard by its content, not its name '%1': ").arg(own) + describe(node);
        }
        if (qobject_cast<NavTab*>(w) && role != QAccessible::PageTab)
            out << QStringLiteral("tab that is no page tab: ") + describe(node);
        if (w && qobject_cast<QLabel*>(w) && bare_figure(name) && beside_resource_icon(w))
            out << QStringLiteral("bare figure: ") + describe(node);
        if (qobject_cast<CostLine*>(w) && !cost_text.match(name).hasMatch())
            out << QStringLiteral("cost line: ") + describe(node);
    }
    return out;
}

// The names of the spin boxes, sliders, drop-downs and text fields a reader
// meets under `root`.
QStringList controls(QWidget* root)
{
    QStringList names;
    for (QAccessibleInterface* node : reader_walk(root))
        if (control_roles().contains(node->role()))
            names << node->text(QAccessible::Name);
    return names;
}

// The names of the page tabs under `root`, and of those selected.
std::pair<QStringList, QStringList> page_tabs(QWidget* root)
{
    QStringList all;
    QStringList selected;
    for (QAccessibleInterface* node : reader_walk(root)) {
        if (node->role() != QAccessible::PageTab)
            continue;
        all << node->text(QAccessible::Name);
        if (node->state().selected)
            selected << node->text(QAccessible::Name);
    }
    return {all, selected};
}

QStringList tab_labels()
{
    QStringList labels;
    for (const Shell::Tab& tab : Shell::TABS())
        labels << tab.label;
    return labels;
}

// A screen of three lines of buttons; from its second build on a new line
// stands above them while the others are kept from the first build, so the
// new buttons were created after the ones below them.
class ButtonRows : public ScreenBase {
public:
    bool with_top = false;

protected:
    void build() override
    {
        header(QStringLiteral("Tasten"));
        if (with_top)
            line(QStringLiteral("oben"), {QStringLiteral("Neu links"), QStringLiteral("Neu rechts")});
        line(QStringLiteral("eins"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        line(QStringLiteral("zwei"), {QStringLiteral("D"), QStringLiteral("E")});
    }

private:
    void line(const QString& kind, const QStringList& names)
    {
        kept(kind, json::from_qstring(names.join(QLatin1Char(','))), [names] {
            auto* row = new QWidget;
            auto* h = Ui::hbox(10);
            row->setLayout(h);
            for (const QString& n : names)
                h->addWidget(new Ui::Button(n));
            return row;
        });
    }
};

ScreenTable rows_table(ButtonRows** made)
{
    ScreenTable table;
    for (const Shell::Tab& tab : Shell::TABS()) {
        const QString name = tab.screen;
        table.push_back({name, [name, made]() -> ScreenBase* {
                             auto* s = new ButtonRows;
                             s->setObjectName(name);
                             *made = s;
                             return s;
                         }});
    }
    return table;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    ButtonRows* rows = nullptr;

    Shell* rows_shell()
    {
        Game::instance()._apply(fixture(QStringLiteral("planet_minimal.json")));
        shell = std::make_unique<Shell>(rows_table(&rows));
        shell->resize(720, 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        shell->activateWindow();
        if (!QTest::qWaitForWindowActive(shell.get()))
            return nullptr;
        settle(0.5);
        return shell.get();
    }
    QStringList tab_walk(int steps)
    {
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->accessibleName();
            if (names.last().isEmpty()) names.last() = describe(QApplication::focusWidget());
        }
        return names;
    }

private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
    }
    void cleanup()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        shell.reset();
        Game::instance().reset();
        Api::instance().stop_live();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Ui::wide = false;
        Ui::content_width = 720.0;
    }

    void every_control_of_every_screen_and_form_is_named_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void every_control_of_every_screen_and_form_is_named()
    {
        QFETCH(bool, wide);
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [] { return TestEnv::now(); };
        GameServer server(config);
        QVERIFY(server.listen_local(0));
        const QString port = QString::number(server.port());
        Api::instance().base_url = QStringLiteral("http://127.0.0.1:") + port;
        int account = 0;
        int home = 0;
        QVERIFY(!server.accounts().register_account(QStringLiteral("leserin@quelvarn.test"),
                                                    QStringLiteral("sternenstaub"), &account));
        QVERIFY(!server.world().join(account, standin::World::MAIN_UNIVERSE, QStringLiteral("Leserin"), &home));
        Api::instance().token = server.accounts().issue_token(account);

        // The full planet state, on the planet the stand-in knows, so that
        // the screens' own records come too.
        Json state = fixture(QStringLiteral("planet_full.json"));
        state["planet"]["id"] = home;
        Ui::wide = wide;
        Ui::content_width = wide ? 1572 : 692;
        Game::instance()._apply(state);
        shell = std::make_unique<Shell>();
        shell->resize(wide ? 1600 : 720, wide ? 900 : 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        settle(0.5);

        QStringList offenders;
        QSet<QString> kinds;
        QSet<QAccessible::Role> roles;
        QStringList tabs_wrong;
        for (const ScreenEntry& entry : Screens::SCREENS()) {
            shell->show_screen(entry.name);
            settle(1.0);
            for (const QString& o : unnamed(shell.get(), &kinds))
                offenders << entry.name + QStringLiteral(": ") + o;
            for (const QString& o : misread(shell.get(), &roles))
                offenders << entry.name + QStringLiteral(": ") + o;
            // The six tabs, and the shown screen's selected; a screen that
            // is no tab selects none.
            QStringList expected;
            for (const Shell::Tab& tab : Shell::TABS())
                if (tab.screen == entry.name)
                    expected << tab.label;
            const auto [all, selected] = page_tabs(shell.get());
            if (all != tab_labels() || selected != expected)
                tabs_wrong << QStringLiteral("%1: tabs [%2], selected [%3]")
                                  .arg(entry.name, all.join(QLatin1Char(',')), selected.join(QLatin1Char(',')));
        }
        shell->_choose_planet();
        shell->_open_menu();
        settle(0.5);
        for (const QString& o : unnamed(Overlay::instance().root(), &kinds))
            offenders << QStringLiteral("sheets: ") + o;

        // The forms that open as sheets, one at a time, on a planet with a
        // sensor phalanx and a jump gate.
        state["station"] = {{"phalanxLevel", 2}, {"phalanxRange", 3},  {"phalanxCost", 5000},
                            {"jumpGateLevel", 1}, {"jumpReadyAt", nullptr}, {"jumpCooldown", 3600}};
        // Each with a few of the names its controls must carry.
        struct Form {
            QString name;
            std::function<void()> open;
            QStringList names;
        };
        const std::vector<Form> forms = {
            // The stand-in's own state for the new player has no shipyard
            // yet: the amount pickers show on the full state only.
            {QStringLiteral("shipyard"), [this] { shell->show_screen(QStringLiteral("shipyard")); },
             {QStringLiteral("Anzahl Leichter Jäger")}},
            {QStringLiteral("dispatch"), [] { FleetSend::open(Json::object()); },
             {QStringLiteral("Anzahl Leichter Jäger"), QStringLiteral("System"), QStringLiteral("Position"),
              QStringLiteral("Ladung Erz")}},
            {QStringLiteral("energy"), [] { EnergyMenu::open(); }, {QStringLiteral("Leistung Erzmine")}},
            {QStringLiteral("jump gate"), [] { StationUi::open_jump(); }, {QStringLiteral("Zieltor")}},
            {QStringLiteral("phalanx"), [] { StationUi::open_phalanx(); }, {QStringLiteral("System")}},
            {QStringLiteral("donation"),
             [this] {
                 AllianceDonate::open(Json{{"type", "depot"},
                                           {"cost", {{"ore", 5000}, {"silicon", 3000}, {"helium", 1000}}},
                                           {"funded", Json::object()}},
                                      shell.get(), [] {});
             },
             {QStringLiteral("Spende in Erz")}},
            {QStringLiteral("compose"), [] { ComposeSheet::open(QStringLiteral("Lupa")); },
             {QStringLiteral("Empfänger"), QStringLiteral("Betreff"), QStringLiteral("Nachricht")}},
            {QStringLiteral("rename"), [] { RenameSheet::open(); }, {QStringLiteral("Name des Planeten")}},
        };
        for (const auto& [form, open, names] : forms) {
            Overlay::instance().close_all();
            settle(0.3);
            // A form may refresh the state from the stand-in, which knows no
            // station and no shipyard: the form is read as it opens, before
            // an answer can come in.
            Game::instance()._apply(state);
            open();
            QWidget* root = Overlay::instance().has_sheet() ? Overlay::instance().root() : shell.get();
            const QStringList seen = controls(root);
            for (const QString& name : names)
                if (!seen.contains(name))
                    offenders << form + QStringLiteral(": no control named '%1' among [%2]").arg(name, seen.join(','));
            for (const QString& o : misread(root, &roles))
                offenders << form + QStringLiteral(": ") + o;
        }
        Overlay::instance().close_all();
        settle(0.3);
        // The two views before the game.
        {
            Login login;
            login.resize(720, 1280);
            login.show();
            settle(0.3);
            for (const QString& o : misread(&login, &roles))
                offenders << QStringLiteral("login: ") + o;
            if (controls(&login) != QStringList{QStringLiteral("E-Mail"), QStringLiteral("Passwort")})
                offenders << QStringLiteral("login: controls [%1]").arg(controls(&login).join(QLatin1Char(',')));
            Universe universe;
            universe.resize(720, 1280);
            universe.show();
            settle(0.3);
            for (const QString& o : misread(&universe, &roles))
                offenders << QStringLiteral("universe: ") + o;
            if (controls(&universe) != QStringList{QStringLiteral("Gouverneursname")})
                offenders << QStringLiteral("universe: controls [%1]").arg(controls(&universe).join(QLatin1Char(',')));
        }

        offenders.removeDuplicates();
        // Qt Test cuts a long message: each on a line of its own.
        for (const QString& o : offenders)
            qWarning().noquote() << o;
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
        QVERIFY2(tabs_wrong.isEmpty(), qPrintable(tabs_wrong.join(QLatin1Char('\n'))));
        // The check saw what it is about, not empty screens.
        for (const char* kind : {"Ui::Button", "Ui::IconButton", "NavTab", "LayoutButton", "ItemCard",
                                 "ProgressRow", "RankingRow", "MarketOfferView", "TreeCanvas"})
            QVERIFY2(kinds.contains(QString::fromLatin1(kind)), kind);
        for (const QAccessible::Role role : {QAccessible::SpinBox, QAccessible::Slider, QAccessible::ComboBox,
                                             QAccessible::EditableText, QAccessible::PageTab})
            QVERIFY2(roles.contains(role), qPrintable(QString::number(int(role))));
    }

    void bottom_tabs_are_page_tabs_that_follow_the_shown_screen()
    {
        QVERIFY(rows_shell());
        QCOMPARE(page_tabs(shell.get()), std::make_pair(tab_labels(), QStringList{QStringLiteral("Planet")}));
        for (const Shell::Tab& tab : Shell::TABS()) {
            auto* button = shell->findChild<NavTab*>(QStringLiteral("tab_") + tab.screen);
            QVERIFY(button);
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(node->role(), QAccessible::PageTab);
            QVERIFY(!node->state().checkable);
            QCOMPARE(node->parent()->role(), QAccessible::PageTabList);
            // The reader presses the tab with its own action.
            QVERIFY(node->actionInterface());
            QVERIFY(node->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            settle(0.3);
            QCOMPARE(shell->screen_name(), tab.screen);
            QCOMPARE(page_tabs(shell.get()).second, QStringList{tab.label});
        }
    }

    void resource_chips_say_what_their_figures_count()
    {
        Json state = fixture(QStringLiteral("planet_minimal.json"));
        state["resources"] = {{"ore", 17193}, {"silicon", 500}, {"helium", 80000}};
        state["production"] = {{"ore", 1159}, {"silicon", -120}, {"helium", 3}};
        state["capacity"] = {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 80000}};
        state["energy"] = {{"produced", 500}, {"consumed", 380}};
        Game::instance()._apply(state);
        shell = std::make_unique<Shell>(rows_table(&rows));
        shell->resize(720, 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        settle(0.5);
        QStringList names;
        QSet<QAccessible::Role> roles;
        for (QAccessibleInterface* node : reader_walk(shell.get()))
            if (qobject_cast<ResourceChip*>(node->object())) {
                names << node->text(QAccessible::Name);
                // Read as one: its bare figures are no stops of their own.
                QCOMPARE(node->childCount(), 0);
            }
        QCOMPARE(names, (QStringList{QStringLiteral("Erz 17.193, +1.159 pro Stunde"),
                                     QStringLiteral("Silizium 500, -120 pro Stunde"),
                                     QStringLiteral("Helium 80.000, Lager voll"),
                                     QStringLiteral("Energie +120, 500 erzeugt, 380 verbraucht")}));
        QVERIFY2(misread(shell.get(), &roles).isEmpty(), qPrintable(misread(shell.get(), &roles).join('\n')));
    }

    void cost_lines_say_what_each_amount_is()
    {
        Game::instance()._apply(fixture(QStringLiteral("planet_minimal.json")));
        PlanetState::ResourceSet cost;
        cost.set("ore", 1200);
        cost.set("helium", 400);
        PlanetState::ResourceSet have;
        have.set("ore", 5000);
        have.set("helium", 399);
        CostLine line;
        line.set(cost, &have);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&line);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Kosten: Erz 1.200, Helium 400 (zu wenig)"));
        QCOMPARE(node->childCount(), 0);
        line.set(cost, nullptr);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Kosten: Erz 1.200, Helium 400"));
        // No cost: nothing to read, no stop.
        line.set(PlanetState::ResourceSet(), nullptr);
        QVERIFY(node->text(QAccessible::Name).isEmpty());
        QVERIFY(node->state().invisible);
        // Rewards, loot and cargo are read the same way, without "Kosten".
        std::unique_ptr<QWidget> reward(Ui::cost_row(Json{{"ore", 0}, {"silicon", 2500}, {"helium", 10}}));
        QCOMPARE(QAccessible::queryAccessibleInterface(reward.get())->text(QAccessible::Name),
                 QStringLiteral("Silizium 2.500, Helium 10"));
        QCOMPARE(QAccessible::queryAccessibleInterface(reward.get())->childCount(), 0);
    }

    void drop_downs_are_named_by_what_they_choose()
    {
        std::unique_ptr<Ui::Dropdown> kinds(Ui::dropdown({QStringLiteral("Fehler (Bug)"), QStringLiteral("Idee")}));
        kinds->setAccessibleName(QStringLiteral("Art der Meldung"));
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(kinds.get());
        QCOMPARE(node->role(), QAccessible::ComboBox);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Art der Meldung"));
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("Fehler (Bug)"));
        kinds->setCurrentIndex(1);
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("Idee"));
        kinds->show();
        QVERIFY(node->actionInterface());
        node->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY_WITH_TIMEOUT(node->state().expanded, 10000);
        kinds->hidePopup();
    }

    void icon_buttons_are_named_by_the_icons_meaning()
    {
        QCOMPARE(Ui::icon_button(QStringLiteral("nav_mail"))->accessibleName(), QStringLiteral("Nachrichten"));
        std::unique_ptr<Ui::IconButton> back(Ui::icon_button(QStringLiteral("nav_back")));
        QCOMPARE(back->accessibleName(), QStringLiteral("Zurück"));
        back->set_icon_name(QStringLiteral("nav_menu"));
        QCOMPARE(back->accessibleName(), QStringLiteral("Menü"));
        // An icon alone on a text button names it; a text then takes over.
        Ui::Button text_button{QString()};
        text_button.set_icon(QStringLiteral("res_ore"));
        QCOMPARE(text_button.accessibleName(), QStringLiteral("Erz"));
        text_button.set_text(QStringLiteral("Erz kaufen"));
        QCOMPARE(text_button.accessibleName(), QStringLiteral("Erz kaufen"));
    }

    void progress_rows_tell_their_time_left()
    {
        Game::instance()._apply(fixture(QStringLiteral("planet_minimal.json")));
        const double now = Api::instance().server_now();
        const auto at = [](double t) {
            return QDateTime::fromMSecsSinceEpoch(qint64(t * 1000), Qt::UTC).toString(Qt::ISODateWithMs);
        };
        Cards::Progress row = Cards::progress_row(QStringLiteral("oreMine"), QStringLiteral("Erzmine Stufe 3"),
                                                  at(now - 10), at(now + 125));
        QCOMPARE(row->root->accessibleName(), QStringLiteral("Erzmine Stufe 3"));
        QCOMPARE(row->root->accessibleDescription(), QStringLiteral("2:05"));
        TestEnv::set_now(TestEnv::now() + 6);
        Cards::tick_progress(row);
        QCOMPARE(row->root->accessibleDescription(), QStringLiteral("1:59"));
        delete row->root;
    }

    void tab_follows_reading_order_also_after_a_rebuild()
    {
        QVERIFY(rows_shell());
        const QStringList nav = {QStringLiteral("Planet"), QStringLiteral("Bauen"), QStringLiteral("Forschung"),
                                 QStringLiteral("Werft"), QStringLiteral("Flotte"), QStringLiteral("Galaxie")};
        shell->findChild<QWidget*>(QStringLiteral("planet_button"))->setFocus(Qt::OtherFocusReason);
        QCOMPARE(tab_walk(2), (QStringList{QStringLiteral("Nachrichten"), QStringLiteral("Menü")}));
        QCOMPARE(tab_walk(11), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                            QStringLiteral("D"), QStringLiteral("E")} + nav));
        // Round again: past the last tab to the top bar.
        QCOMPARE(tab_walk(1), QStringList{QStringLiteral("Planet wählen")});

        rows->with_top = true;
        rows->rebuild();
        settle(0.3);
        shell->findChild<QWidget*>(QStringLiteral("menu_button"))->setFocus(Qt::OtherFocusReason);
        QCOMPARE(tab_walk(4), (QStringList{QStringLiteral("Neu links"), QStringLiteral("Neu rechts"),
                                           QStringLiteral("A"), QStringLiteral("B")}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("A"));
    }

    void enter_presses_the_focused_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enter_presses_the_focused_button()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QVERIFY(rows_shell());
        const auto press = [&](QAbstractButton* b) {
            b->setFocus(Qt::TabFocusReason);
            QSignalSpy clicks(b, &QAbstractButton::clicked);
            QTest::keyClick(b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            return clicks.count();
        };
        QAbstractButton* text_button = nullptr;
        for (auto* b : shell->screen()->findChildren<Ui::Button*>())
            if (b->text() == QLatin1String("D"))
                text_button = b;
        QVERIFY(text_button);
        QCOMPARE(press(text_button), 1);
        QCOMPARE(press(shell->findChild<QAbstractButton*>(QStringLiteral("menu_button"))), 1);
        Overlay::instance().close_all();
        settle(0.3);
        QAbstractButton* fleet_tab = shell->findChild<QAbstractButton*>(QStringLiteral("tab_fleet"));
        QCOMPARE(press(fleet_tab), 1);
        QCOMPARE(shell->screen_name(), QStringLiteral("fleet"));
        // With Ctrl it is another key.
        QAbstractButton* planet = shell->findChild<QAbstractButton*>(QStringLiteral("planet_button"));
        planet->setFocus(Qt::TabFocusReason);
        QSignalSpy clicks(planet, &QAbstractButton::clicked);
        QTest::keyClick(planet, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(clicks.count(), 0);
    }

    void the_focus_ring_shows_only_for_the_keyboard()
    {
        QVERIFY(rows_shell());
        Ui::Button* b = nullptr;
        for (auto* c : shell->screen()->findChildren<Ui::Button*>())
            if (c->text() == QLatin1String("A"))
                b = c;
        QVERIFY(b);
        const QImage plain = b->grab().toImage();
        b->setFocus(Qt::MouseFocusReason);
        shell->setAttribute(Qt::WA_KeyboardFocusChange, false);
        QVERIFY(!Ui::shows_focus_ring(b));
        QCOMPARE(b->grab().toImage(), plain);
        // Tabbed onto, it paints the ring in ACCENT at its edge, outside its box.
        shell->findChild<QWidget*>(QStringLiteral("menu_button"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b);
        QVERIFY(Ui::shows_focus_ring(b));
        const QImage ring = b->grab().toImage();
        QVERIFY(ring != plain);
        const QColor edge = ring.pixelColor(ring.width() / 2, 1);
        QVERIFY2(std::abs(edge.blue() - Ui::ACCENT.blue()) < 40 && std::abs(edge.red() - Ui::ACCENT.red()) < 40,
                 qPrintable(edge.name()));
    }

    void number_keys_switch_the_tabs()
    {
        QVERIFY(rows_shell());
        int key = Qt::Key_1;
        for (const Shell::Tab& tab : Shell::TABS()) {
            QTest::keyClick(shell.get(), Qt::Key(key++));
            QCOMPARE(shell->screen_name(), tab.screen);
        }
    }

    void number_keys_do_nothing_while_typing_or_with_a_sheet_open()
    {
        QVERIFY(rows_shell());
        auto* field = new QLineEdit(shell->screen());
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_3);
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QCOMPARE(field->text(), QStringLiteral("3"));
        Ui::SpinBox* spin = Ui::spin_box(0, 100, 1, 0);
        spin->setParent(shell->screen());
        spin->show();
        spin->setFocus();
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_2);
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QCOMPARE(spin->text(), QStringLiteral("2"));

        shell->findChild<QWidget*>(QStringLiteral("menu_button"))->setFocus();
        shell->_open_menu();
        settle(0.3);
        QVERIFY(Overlay::instance().has_sheet());
        QTest::keyClick(shell.get(), Qt::Key_2);
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QVERIFY(Overlay::instance().has_sheet());
        // Once it is closed, the keys work again.
        Overlay::instance().close_all();
        settle(0.3);
        QTest::keyClick(shell.get(), Qt::Key_2);
        QCOMPARE(shell->screen_name(), QStringLiteral("buildings"));
    }

    void escape_on_a_focused_button_goes_back()
    {
        ScriptedServer server;
        QVERIFY(server.listen());
        Api::instance().base_url = server.origin();
        Api::instance().ws_url = server.ws_origin() + "/ws";
        Api::instance().save_token(QStringLiteral("tok"));
        server.route("GET", "/api/me",
                     {200, R"({"serverTime":"2027-01-15T08:00:00Z","user":{"isAdmin":false},)"
                           R"("players":[{"universeStatus":"running","homePlanetId":7}]})"});
        server.route("GET", "/api/planets/7",
                     {200, R"({"serverTime":"2027-01-15T08:00:00Z","planet":{"id":7,"name":"Heimat","coords":"1:2:3"}})"});
        Root root;
        root.resize(540, 960);
        root.show();
        root.begin();
        QTRY_COMPARE(root.current_name(), QStringLiteral("shell"));
        auto* s = qobject_cast<Shell*>(root.current());
        s->show_screen(QStringLiteral("fleet"));
        QAbstractButton* tab = s->findChild<QAbstractButton*>(QStringLiteral("tab_buildings"));
        tab->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tab, Qt::Key_Escape);
        QCOMPARE(s->screen_name(), QStringLiteral("overview"));
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
