/*
 * Puts together the menu sheet: the player's standing, a two-column grid of screens, the admin
 * entry for admins and the logout button. Everything is read from the Game store once, while open
 * runs, and is not updated while the sheet is up. The buttons act through the shell, which is held
 * by a guarded pointer, except for the admin entry, which goes straight to Game.
 */
#include "screens/shell/shell_menu.h"

#include "game/game.h"
#include "game/planet_state.h"
#include "screens/shell/layout_button.h"
#include "screens/shell/shell.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>

namespace {

QWidget* head_panel(const PlanetState::Player& player)
{
    Ui::Panel* head = Ui::panel(Ui::GLASS_LIGHT);
    head->setObjectName(QStringLiteral("menu_head"));
    auto* lines = Ui::vbox(4);
    head->setLayout(lines);
    Ui::Label* name = Ui::label(player.name, 28, Ui::TEXT, Qt::AlignLeft, true);
    name->setFont(Ui::font(700, true, 28));
    name->setObjectName(QStringLiteral("menu_name"));
    lines->addWidget(name);
    // Empty without an alliance, so the line then simply ends after the points. With rank 3 and
    // the tag ABC it begins with "Platz 3" and ends with " · [ABC]". All parts are put in by one
    // arg call, so a "%1" inside a tag stays as it is.
    const QString tag = player.has_alliance ? QStringLiteral(" · [%1]").arg(player.alliance_tag) : QString();
    Ui::Label* standing = Ui::label(
        QStringLiteral("Platz %1 · %2%3")
            .arg(QString::number(player.rank),
                 Ui::count_text_num(player.points, QStringLiteral("Punkt"), QStringLiteral("Punkte")), tag),
        20,
        Ui::MUTED, Qt::AlignLeft, true);
    standing->setObjectName(QStringLiteral("menu_standing"));
    lines->addWidget(standing);
    return head;
}

// Makes only the look; open connects the press.
LayoutButton* entry_button(const ShellMenu::Entry& entry)
{
    auto* button = new LayoutButton(Ui::GHOST_BUTTON);
    // The entry's screen name becomes part of the object name. "head", "name", "standing", "grid",
    // "admin" and "logout" are taken by other parts of the menu, so an entry with such a name
    // would no longer be unique.
    button->setObjectName(QStringLiteral("menu_") + entry.screen);
    button->setFixedHeight(Ui::px(84));
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* face = Ui::hbox(0);
    face->addWidget(Ui::icon_rect(entry.icon, 40), 0, Qt::AlignVCenter);
    // The two leading spaces are the gap to the icon, as the row itself has no spacing.
    QLabel* label = Ui::label(QStringLiteral("  ") + entry.label, 22);
    Ui::bold(label, Ui::GHOST_BUTTON.weight);
    // A long label may be cut off but cannot widen its column, so both columns keep the same
    // width.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    face->addWidget(label, 1, Qt::AlignVCenter);
    button->set_content(face);
    return button;
}

} // namespace

namespace ShellMenu {

// The order is the reading order of the grid, two to a row. The screen names go to
// Shell::show_screen, which does nothing for a name outside its table.
const std::vector<Entry>& ENTRIES()
{
    static const std::vector<Entry> entries = {
        {QStringLiteral("events"), QStringLiteral("nav_event"), QStringLiteral("Ereignisse")},
        {QStringLiteral("chronicle"), QStringLiteral("nav_chronicle"), QStringLiteral("Chronik")},
        {QStringLiteral("messages"), QStringLiteral("nav_mail"), QStringLiteral("Nachrichten")},
        {QStringLiteral("missions"), QStringLiteral("nav_missions"), QStringLiteral("Missionen")},
        {QStringLiteral("ranking"), QStringLiteral("nav_trophy"), QStringLiteral("Rangliste")},
        {QStringLiteral("alliance"), QStringLiteral("nav_alliance"), QStringLiteral("Allianz")},
        {QStringLiteral("market"), QStringLiteral("nav_market"), QStringLiteral("Handel")},
        {QStringLiteral("bounties"), QStringLiteral("nav_bounty"), QStringLiteral("Kopfgeld")},
        {QStringLiteral("honors"), QStringLiteral("nav_honor"), QStringLiteral("Ehrenhalle")},
        {QStringLiteral("techtree"), QStringLiteral("nav_research"), QStringLiteral("Technikbaum")},
        {QStringLiteral("settings"), QStringLiteral("nav_settings"), QStringLiteral("Einstellungen")},
    };
    return entries;
}

QWidget* open(Shell* shell)
{
    const Game& game = Game::instance();
    // The sheet belongs to the overlay and not to the shell, so the shell may be gone when a
    // button is pressed. The pointer is null then and the press does nothing.
    const QPointer<Shell> guard(shell);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shell_menu"));
    auto* list = Ui::vbox(14);
    content->setLayout(list);
    list->addWidget(head_panel(PlanetState::player(game.state)));

    auto* grid_widget = new QWidget;
    grid_widget->setObjectName(QStringLiteral("menu_grid"));
    auto* grid = new QGridLayout(grid_widget);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(Ui::px(10));
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int n = 0;
    for (const Entry& entry : ENTRIES()) {
        LayoutButton* button = entry_button(entry);
        const QString screen = entry.screen;
        // The button is the context object, so the connection ends with it. The menu needs no
        // closing here, because show_screen closes every sheet before it switches.
        QObject::connect(button, &QAbstractButton::clicked, button, [guard, screen] {
            if (guard)
                guard->show_screen(screen);
        });
        // Row and column follow from the running number: entry 3 goes to row 1, column 1. The
        // eleventh entry, number 10, stands alone in row 5, column 0.
        grid->addWidget(button, n / 2, n % 2);
        ++n;
    }
    list->addWidget(grid_widget);

    // Decided when the menu opens; a change of is_admin shows only in the next one.
    if (game.is_admin) {
        Ui::Button* admin = Ui::button(QStringLiteral("   Admin-Bereich"), QStringLiteral("secondary"));
        admin->setObjectName(QStringLiteral("menu_admin"));
        admin->set_icon(QStringLiteral("nav_settings"), 36);
        QObject::connect(admin, &QAbstractButton::clicked, admin, [] { Game::instance().open_admin(); });
        list->addWidget(admin);
    }

    Ui::Button* logout = Ui::button(QStringLiteral("Abmelden"), QStringLiteral("danger"));
    logout->setObjectName(QStringLiteral("menu_logout"));
    // request_logout closes the menu itself, then stops the store and emits its signal.
    QObject::connect(logout, &QAbstractButton::clicked, logout, [guard] {
        if (guard)
            guard->request_logout();
    });
    list->addWidget(logout);
    // Takes up the spare height, so the entries stay together at the top of a tall sheet.
    list->addStretch(1);

    return Overlay::instance().sheet(QStringLiteral("Menü"), content, true);
}

} // namespace ShellMenu
