/*
 * Puts a message with the universe's name and one button on an overlay sheet and returns its
 * layer. The name is read from the game state once, on opening, and the button does nothing but
 * ask the shell to route again.
 */
#include "screens/shell/season_end_sheet.h"

#include "game/game.h"
#include "game/planet_state.h"
#include "screens/shell/shell.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPointer>

namespace SeasonEndSheet {

QWidget* open(Shell* shell)
{
    const PlanetState::Universe universe = PlanetState::universe(Game::instance().state);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("season_end"));
    auto* list = Ui::vbox(18);
    content->setLayout(list);
    Ui::Label* text = Ui::label(QStringLiteral("Die Saison „%1“ ist vorbei! Die Siegerehrung findest du in deinen "
                                               "Nachrichten und in der Universumsübersicht.")
                                    .arg(universe.name),
                                24, Ui::TEXT, Qt::AlignLeft, true);
    text->setObjectName(QStringLiteral("season_end_text"));
    list->addWidget(text);
    Ui::Button* go = Ui::button(QStringLiteral("Zur Siegerehrung"));
    go->setObjectName(QStringLiteral("season_end_button"));
    // The sheet does not own the shell: should the shell be destroyed first, the guard turns null
    // and a press does nothing.
    const QPointer<Shell> guard(shell);
    QObject::connect(go, &QAbstractButton::clicked, go, [guard] {
        if (guard)
            guard->request_reroute();
    });
    list->addWidget(go);
    list->addStretch(1);
    return Overlay::instance().sheet(QStringLiteral("Saisonende"), content, false);
}

} // namespace SeasonEndSheet
