// Screenshot pages of the energy menu: a planet with energy to spare and
// one mine throttled, a planet short of energy (also scrolled to its end),
// and a slider held mid-drag with its preview; portrait and landscape.

#include "layout_scope.h"
#include "shots.h"

#include "base/frame_clock.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/energy_menu.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <memory>

namespace {

// The sign of `energy` tells producer from consumer: the fusion reactor brings +2400, the ore mine
// takes -1860. `output` follows the same rule, so the reactor's helium of -310 is what it burns.
Json item(const char* type, int level, int percent, double energy, Json output)
{
    return Json{{"type", type}, {"level", level}, {"percent", percent}, {"fullEnergy", energy},
                {"fullOutput", std::move(output)}};
}

// A grown home world: solar plant, fusion reactor and three mines.
Json state(bool short_of_energy)
{
    // The shortage gives a ratio of 3400 / 4250 = 0.8. With energy to spare 5200 / 3970 is about
    // 1.31, which the ratio caps at 1.
    const double produced = short_of_energy ? 3400 : 5200;
    const double consumed = short_of_energy ? 4250 : 3970;
    return Json{{"planet", {{"id", 7}, {"name", "Heimatwelt"}, {"coords", "1:42:7"}}},
                {"energy", {{"produced", produced}, {"consumed", consumed},
                            {"ratio", std::min(1.0, produced / consumed)}}},
                {"active", true},
                {"levels", {{"solarPlant", 18}}},
                {"power",
                 {{"items",
                   {item("fusionReactor", 9, short_of_energy ? 40 : 100, 2400, {{"helium", -310}}),
                    item("oreMine", 22, 100, -1860, {{"ore", 5820}}),
                    item("siliconMine", 19, short_of_energy ? 100 : 70, -1290, {{"silicon", 2930}}),
                    item("heliumExtractor", 15, 100, -1100, {{"helium", 1140}})}},
                  {"solar", 2800},
                  {"step", 10}}}};
}

// An empty window the overlay sits on, laid out as the root would lay out
// a window of `size`, with the sheet open on `planet`.
struct Stage {
    // Declared before the host, so the layout for this size is in force while the host and the
    // sheet are built, and it ends only after the destructor has removed them.
    LayoutScope layout;
    std::unique_ptr<QWidget> host;

    Stage(QSize size, const Json& planet) : layout(size)
    {
        // The menu is opened on the state held by the game, so the planet has to be applied before
        // EnergyMenu::open().
        Game::instance()._apply(planet);
        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
        EnergyMenu::open();
        // Steps the frame clock by hand through 0.6 seconds at 60 frames a second, so the sheet's
        // opening animation ends without waiting in real time.
        for (double t = 0.0; t < 0.6; t += 1.0 / 60.0)
            FrameClock::instance().advance(1.0 / 60.0);
        QCoreApplication::processEvents();
    }
    ~Stage()
    {
        // The order matters: the overlay drops its sheet and its pointer to the host, then the
        // host dies, and the game is reset last, when the widgets that read it are gone.
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        // Widgets released with deleteLater() would otherwise live on until the event loop gets to
        // them, which could be in the middle of the next stage.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
    }

    QScrollArea* scroll() const
    {
        // Looks the area up on each call by its object name; the result is null when no sheet is
        // open.
        QWidget* layer = Overlay::instance().top_sheet();
        return layer ? layer->findChild<QScrollArea*>(QStringLiteral("sheet_scroll")) : nullptr;
    }
    void scroll_to_end()
    {
        if (QScrollArea* s = scroll())
            s->verticalScrollBar()->setValue(s->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    // Holds the slider of `type` and drags it from its value to `to`.
    void hold_slider(const QString& type, int to)
    {
        // The button is pressed and moved but not released, so the slider stays in its dragging
        // state and the preview is still there when the picture is taken.
        QWidget* layer = Overlay::instance().top_sheet();
        if (!layer)
            return;
        for (QWidget* row : layer->findChildren<QWidget*>(QStringLiteral("energy_row"))) {
            // All rows share one object name; the `power_type` property tells them apart.
            if (row->property("power_type").toString() != type)
                continue;
            auto* s = row->findChild<Ui::Slider*>(QStringLiteral("energy_slider"));
            // The handle's centre travels only over the width less one handle, so the mapping
            // leaves half a handle free at both ends. With a width of 230 and a handle of 30,
            // value 50 gives 100 + 15 = 115, the middle of the slider.
            const int handle = s->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, s);
            auto at = [&](int v) {
                return QPoint(QStyle::sliderPositionFromValue(0, 100, v, s->width() - handle) + handle / 2,
                              s->height() / 2);
            };
            QTest::mousePress(s, Qt::LeftButton, {}, at(s->value()));
            // Moves by way of the midpoint, so the slider sees a drag and not a single jump: from
            // 100 to 30 it passes 65.
            QTest::mouseMove(s, at((s->value() + to) / 2));
            QTest::mouseMove(s, at(to));
        }
        QCoreApplication::processEvents();
    }
};

// Builds a new stage for each orientation, so neither a drag nor a scroll position carries over.
// The picture of the end reuses the stage and must come second, since it moves the scroll bar.
void shoot(const ShotContext& ctx, const QString& name, const Json& planet, bool with_end, bool dragging)
{
    for (const bool landscape : {false, true}) {
        const QSize size = landscape ? ctx.landscape : ctx.portrait;
        Stage stage(size, planet);
        if (dragging)
            stage.hold_slider(QStringLiteral("oreMine"), 30);
        const QString base = name + (landscape ? QStringLiteral("_landscape") : QStringLiteral("_portrait"));
        save_shot(ctx, stage.host.get(), base, size);
        if (with_end) {
            stage.scroll_to_end();
            save_shot(ctx, stage.host.get(), base + QStringLiteral("_end"), size);
        }
    }
}

} // namespace

SHOT_PAGE(energy_shots)
{
    shoot(ctx, QStringLiteral("energy_spare"), state(false), true, false);
    shoot(ctx, QStringLiteral("energy_shortage"), state(true), true, false);
    // The drag pulls the ore mine from 100 down to 30 on the planet that is short of energy.
    shoot(ctx, QStringLiteral("energy_dragging"), state(true), false, true);
}
