/*
 * Shows a sheet with one text field and one button, and turns a press into a rename order for the
 * current planet. The answer comes later in a callback, which gives the button back and closes the
 * sheet only on success.
 */
#include "screens/shell/rename_sheet.h"

#include "game/game.h"
#include "game/planet_state.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPointer>

namespace RenameSheet {

QWidget* open()
{
    Overlay& overlay = Overlay::instance();
    overlay.close_sheet();

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("rename_sheet"));
    auto* list = Ui::vbox(14);
    content->setLayout(list);
    Ui::TextField* field = Ui::text_field(QString(), Ui::FieldKind::Text, MAX_NAME, 72);
    field->setObjectName(QStringLiteral("rename_field"));
    Ui::set_name(field, QStringLiteral("Name des Planeten"));
    // A stored name longer than the limit starts out shortened: of 23 characters the field gets
    // the first 20.
    field->setText(PlanetState::planet(Game::instance().state).name.left(MAX_NAME));
    list->addWidget(field);
    Ui::Button* save = Ui::button(QStringLiteral("Speichern"));
    save->setObjectName(QStringLiteral("rename_save"));
    list->addWidget(save);
    list->addStretch(1);

    QWidget* layer = overlay.sheet(QStringLiteral("Planet umbenennen"), content, false);
    const QPointer<QWidget> sheet(layer);
    QObject::connect(save, &QAbstractButton::clicked, save, [sheet, field, save] {
        Game& game = Game::instance();
        // One order at a time: a second press while the first is on its way
        // would rename twice.
        save->setEnabled(false);
        const Json body{{"name", field->text().trimmed().toStdString()}};
        game.act(QStringLiteral("/api/planets/%1/rename").arg(game.planet_id), body,
                 QStringLiteral("Planet umbenannt"), save, [sheet, save](bool ok) {
                     save->setEnabled(true);
                     Overlay& o = Overlay::instance();
                     // The answer may arrive after the player closed this sheet or opened another
                     // over it; closing without this test could take away the wrong one.
                     if (ok && sheet && o.top_sheet() == sheet)
                         o.close_sheet();
                 });
    });
    return layer;
}

} // namespace RenameSheet
