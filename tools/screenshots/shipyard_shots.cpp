// Screenshot pages of the shipyard screen, each in portrait and landscape
// (several card columns): the ships tab with a running queue, the defence
// tab with the same queue, and the ships tab with amounts chosen (one the
// stock covers, one it does not) and no queue. Built from the full fixture
// state. Portrait pages also come as one tall "_all" picture of the whole
// column.

#include "layout_scope.h"
#include "shots.h"

#include "app/layout_steps.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/shipyard.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollArea>

#include <functional>
#include <memory>

namespace {

Json full_fixture()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// The shell's content area for a window of `size` pixels: the column the
// root would give, at its scale, with the shell's side and top margins.
struct ShipyardStage {
    LayoutScope layout;
    std::unique_ptr<QWidget> host;
    Shipyard* screen = nullptr;

    explicit ShipyardStage(QSize size)
        : layout(size)
    {
        const LayoutSteps& steps = layout.steps();
        host = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(steps.pad + 14);
        row->setContentsMargins(pad, Ui::px(8), pad, 0);
        screen = new Shipyard;
        row->addWidget(screen);
    }
    ~ShipyardStage()
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void press(QWidget* root, const QString& name, int times = 1)
{
    if (auto* b = root->findChild<QAbstractButton*>(name))
        for (int i = 0; i < times; ++i)
            b->click();
}

// `choose` runs on the built screen before it is shot (a tab, amounts).
void shoot(const ShotContext& ctx, const char* name, const Json& state,
           const std::function<void(Shipyard*)>& choose = {})
{
    // Times in the state are read against the fixture's own "now".
    const double now = Api::parse_time(json::str(state, "serverTime"));
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ShipyardStage stage(size);
        stage.host->setAttribute(Qt::WA_DontShowOnScreen, true);
        stage.host->resize(size);
        stage.host->show();
        if (choose)
            choose(stage.screen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        save_shot(ctx, stage.host.get(), QString::fromLatin1(name) + (landscape ? "_landscape" : ""), size);
        if (!landscape)
            save_whole(ctx, stage.host.get(), *stage.screen, QString::fromLatin1(name) + "_all", size.width());
    }
    Game::instance().reset();
}

} // namespace

SHOT_PAGE(shipyard_ships)
{
    shoot(ctx, "shipyard_ships", full_fixture());
}

SHOT_PAGE(shipyard_defense)
{
    shoot(ctx, "shipyard_defense", full_fixture(), [](Shipyard* screen) { press(screen, "tab_defense"); });
}

SHOT_PAGE(shipyard_amount)
{
    Json s = full_fixture();
    s["shipyardQueue"] = Json::array();
    s["resources"]["silicon"] = 40000;
    shoot(ctx, "shipyard_amount", s, [](Shipyard* screen) {
        // Twelve small transporters the stock covers; all the large ones it cannot.
        if (QWidget* card = screen->findChild<QWidget*>("unit_smallCargo"))
            press(card, "amount_plus", 11);
        if (QWidget* card = screen->findChild<QWidget*>("unit_largeCargo"))
            press(card, "amount_max");
    });
}
