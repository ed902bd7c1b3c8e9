// Screenshot page of the fleet track, portrait: strips as a fleet card
// holds them, outbound in ACCENT at 10, 50 and 90 % of the way, returning in
// GOOD at 10, 50 and 90 % of the way back, a fleet without a return at its
// arrival, and a strip too narrow for dashes.

#include "shots.h"

#include "game/api.h"
#include "ui/ui.h"
#include "widgets/fleet_track.h"

#include <QVBoxLayout>

namespace {

// A fixed server clock, so the glow's phase is the same in every run.
constexpr double NOW = 1'800'000'000.25;
constexpr double FLIGHT = 3600.0;

struct Case {
    QString caption;
    bool returning;
    double share;     // of the way out, or of the way back
    bool has_return;
    double width;     // units; 0: the card's
};

QWidget* card(const Case& c)
{
    Ui::Panel* panel = Ui::panel();
    auto* col = Ui::vbox(8);
    panel->setLayout(col);
    const QColor colour = c.returning ? Ui::GOOD : Ui::ACCENT;
    auto* head = Ui::hbox(10);
    head->addWidget(Ui::badge(c.returning ? QStringLiteral("Transport") : QStringLiteral("Angriff"), colour));
    head->addWidget(Ui::bold(Ui::label(c.caption, 22)), 1);
    col->addLayout(head);

    // Out: depart … arrive; back: arrive … back_at, each FLIGHT long.
    const double depart = c.returning ? NOW - FLIGHT - c.share * FLIGHT : NOW - c.share * FLIGHT;
    const double arrive = depart + FLIGHT;
    auto* track = new FleetTrack;
    track->set(depart, arrive, c.has_return ? arrive + FLIGHT : arrive, c.returning, colour);
    if (c.width > 0)
        track->setFixedWidth(Ui::px(c.width));
    col->addWidget(track);
    return panel;
}

} // namespace

SHOT_PAGE(fleet_track_shots)
{
    Api::instance().set_local_clock([] { return NOW; });
    const Case cases[] = {
        {QStringLiteral("Hinflug 10 %"), false, 0.1, true, 0},
        {QStringLiteral("Hinflug 50 %"), false, 0.5, true, 0},
        {QStringLiteral("Hinflug 90 %"), false, 0.9, true, 0},
        {QStringLiteral("Rückflug 10 %"), true, 0.1, true, 0},
        {QStringLiteral("Rückflug 50 %"), true, 0.5, true, 0},
        {QStringLiteral("Rückflug 90 %"), true, 0.9, true, 0},
        {QStringLiteral("Ohne Rückflug, angekommen"), false, 1.0, false, 0},
        {QStringLiteral("Schmal (28 Einheiten)"), false, 0.5, true, 28},
    };
    auto* root = new QWidget;
    auto* col = Ui::vbox(14);
    col->setContentsMargins(Ui::px(20), Ui::px(20), Ui::px(20), Ui::px(20));
    root->setLayout(col);
    for (const Case& c : cases)
        col->addWidget(card(c));
    col->addStretch();
    save_shot(ctx, root, QStringLiteral("fleet_track"), ctx.portrait);
    delete root;
}
