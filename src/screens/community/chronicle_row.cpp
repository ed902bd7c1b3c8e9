/*
 * Turns one chronicle entry into a panel: row() reads its kind, text and time, and icon_for() maps
 * the kind to an icon name. Both work on their arguments alone, apart from a constant table.
 */
#include "screens/community/chronicle_row.h"

#include "game/planet_state.h"
#include "ui/ui.h"

#include <QHash>

namespace Chronicle {

QString icon_for(const QString& kind)
{
    // Static, so the table is built on the first call and shared by later ones.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("combat"), QStringLiteral("weaponsTech")},
        {QStringLiteral("colony"), QStringLiteral("colonyShip")},
        {QStringLiteral("alliance"), QStringLiteral("nav_alliance")},
        {QStringLiteral("station"), QStringLiteral("nav_station")},
        {QStringLiteral("armada"), QStringLiteral("nav_event")},
        {QStringLiteral("challenge"), QStringLiteral("nav_trophy")},
        {QStringLiteral("anomaly"), QStringLiteral("nav_anomaly")},
        {QStringLiteral("bounty"), QStringLiteral("nav_bounty")},
        {QStringLiteral("achievement"), QStringLiteral("nav_honor")},
        {QStringLiteral("season"), QStringLiteral("nav_star")},
        {QStringLiteral("trade"), QStringLiteral("nav_market")},
        {QStringLiteral("project"), QStringLiteral("nav_alliance")},
        {QStringLiteral("join"), QStringLiteral("nav_planet")},
        {QStringLiteral("expedition"), QStringLiteral("astrophysics")},
    };
    return icons.value(kind, QStringLiteral("nav_star"));
}

QWidget* row(const Json& entry)
{
    Ui::Panel* panel = Ui::panel(Ui::GLASS, 16, 12);
    panel->setObjectName(QStringLiteral("chronicle_row"));
    auto* line = Ui::hbox(12);
    panel->setLayout(line);
    // Aligned to the top, so the icon stays beside the first line when a long sentence wraps.
    line->addWidget(Ui::icon_rect(icon_for(json::str(entry, "kind")), 44), 0, Qt::AlignTop);
    auto* texts = Ui::vbox(2);
    texts->addWidget(Ui::label(json::str(entry, "text"), 20, Ui::TEXT, Qt::AlignLeft, true));
    const PlanetState::Stamp at = PlanetState::Stamp::from(json::from_qstring(json::str(entry, "at")));
    // An unreadable time leaves out the clock line, while the sentence is still shown.
    if (at.valid())
        texts->addWidget(Ui::label(Ui::clock(at.at) + QStringLiteral(" Uhr"), 17, Ui::MUTED));
    // The stretch gives the texts the width the icon leaves over.
    line->addLayout(texts, 1);
    return panel;
}

} // namespace Chronicle
