// Screenshot pages of the game shell: the frame with its resource bar, the
// attack banner and the mail badge; the planet chooser; the menu; the
// season-end sheet; and the item cards and rows inside the shell. Each in portrait and landscape, from the full fixture
// (nine planets, an attack on the way, unread mail).

#include "layout_scope.h"
#include "shots.h"

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"
#include "screens/shell/shell.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The fixture's serverTime: the stock and the countdowns read as stored.
constexpr double FIXTURE_NOW = 1'800'000'000.0;

Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

void frames(double seconds)
{
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(1.0 / 60.0);
    }
}

// What the economy screens are made of, until they exist: the build queue
// as progress rows, then building cards (with effect rows; some locked) and
// ship cards (with statistics) in grids.
class CardGallery : public ScreenBase {
protected:
    void build() override
    {
        const Json& state = Game::instance().state;
        header(QStringLiteral("Karten"), QStringLiteral("Fortschritt, Gebäude und Schiffe aus dem Zustand"));
        Ui::Panel* queue = Ui::panel();
        auto* rows = Ui::vbox(12);
        queue->setLayout(rows);
        for (const PlanetState::BuildJob& job : PlanetState::build_queue(state)) {
            Cards::Progress row = Cards::progress_row(job.building, tr_key(QStringLiteral("B_") + job.building) +
                                                                        QStringLiteral(" → Stufe %1").arg(job.level),
                                                      job.starts.text, job.finishes.text);
            rows->addWidget(row->root);
            progress_refs.push_back(row);
        }
        add(queue);

        add(Cards::section(QStringLiteral("Gebäude"), QStringLiteral("Gesperrte zuerst")));
        QWidget* buildings = grid();
        std::vector<Json> entries(json::arr(state, "buildings").begin(), json::arr(state, "buildings").end());
        std::stable_partition(entries.begin(), entries.end(),
                              [](const Json& e) { return PlanetState::Item::from(e).locked(); });
        for (const Json& entry : entries) {
            const PlanetState::Item item = PlanetState::Item::from(entry);
            Cards::Card card = Cards::item_card(
                item.type, tr_key(QStringLiteral("B_") + item.type), QStringLiteral("Stufe %1").arg(item.level),
                tr_key(QStringLiteral("DESC_B_") + item.type), entry,
                QStringLiteral("Ausbauen auf %1").arg(item.next_level), [] {},
                Cards::effect_row(item.effect, item.next_level));
            grid_add(buildings, card->panel);
            cost_refs.push_back(card);
        }

        add(Cards::section(QStringLiteral("Schiffe")));
        QWidget* ships = grid();
        for (const Json& entry : json::arr(state, "ships")) {
            const PlanetState::Item item = PlanetState::Item::from(entry);
            QWidget* stats = Cards::stat_row({{QStringLiteral("Angriff"), Ui::format_num(item.attack)},
                                              {QStringLiteral("Schild"), Ui::format_num(item.shield)},
                                              {QStringLiteral("Fracht"), Ui::format_num(item.cargo.value_or(0))}});
            Cards::Card card = Cards::item_card(item.type, tr_key(QStringLiteral("U_") + item.type),
                                                Ui::format_num(item.count), tr_key(QStringLiteral("DESC_U_") + item.type),
                                                entry, QStringLiteral("Bauen"), [] {}, stats);
            grid_add(ships, card->panel);
            cost_refs.push_back(card);
        }
    }
};

// A window laid out the way the root lays itself out at `size`, with the
// shell in its column and the overlay above it.
struct Stage {
    LayoutScope layout;
    std::unique_ptr<QWidget> host;
    Shell* shell = nullptr;

    Stage(QSize size, const Json& state, ScreenTable screens = Screens::SCREENS())
        : layout(size)
    {
        const LayoutSteps& steps = layout.steps();

        Api::instance().set_local_clock([] { return FIXTURE_NOW; });
        Game::instance().reset();
        Game::instance()._apply(state);

        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        Ui::make_theme(host.get());
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(steps.sheet_pad, steps.sheet_pad);

        shell = new Shell(std::move(screens), host.get());
        const int pad = Ui::px(steps.pad);
        shell->setGeometry(pad, 0, size.width() - 2 * pad, size.height());
        host->show();
        frames(0.6);
    }

    ~Stage()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        Game::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// One page in both orientations; `open` opens what the page shows.
void both(const ShotContext& ctx, const QString& name, const Json& state, const std::function<void(Shell&)>& open,
          const ScreenTable& screens = Screens::SCREENS())
{
    for (const auto& [suffix, size] : {std::pair{QStringLiteral("portrait"), ctx.portrait},
                                       std::pair{QStringLiteral("landscape"), ctx.landscape}}) {
        Stage stage(size, state, screens);
        if (open) {
            open(*stage.shell);
            frames(0.6);
        }
        save_shot(ctx, stage.host.get(), name + QLatin1Char('_') + suffix, size);
    }
}

} // namespace

SHOT_PAGE(shell_frame)
{
    both(ctx, QStringLiteral("shell_frame"), full_state(), {});
}

SHOT_PAGE(shell_chooser)
{
    both(ctx, QStringLiteral("shell_chooser"), full_state(), [](Shell& shell) { shell._choose_planet(); });
}

SHOT_PAGE(shell_rename)
{
    both(ctx, QStringLiteral("shell_rename"), full_state(), [](Shell& shell) {
        shell._choose_planet();
        shell._rename();
    });
}

SHOT_PAGE(shell_menu)
{
    both(ctx, QStringLiteral("shell_menu"), full_state(), [](Shell& shell) {
        Game::instance().is_admin = true;
        shell._open_menu();
    });
}

SHOT_PAGE(shell_season_end)
{
    Json ended = full_state();
    ended["universe"]["status"] = "ended";
    // The shell opens the sheet itself.
    both(ctx, QStringLiteral("shell_season_end"), ended, {});
}

SHOT_PAGE(shell_cards)
{
    const ScreenTable gallery = {{QStringLiteral("buildings"), Screens::make<CardGallery>}};
    both(ctx, QStringLiteral("shell_cards"), full_state(), [](Shell& shell) { shell.show_screen(QStringLiteral("buildings")); },
         gallery);
}
