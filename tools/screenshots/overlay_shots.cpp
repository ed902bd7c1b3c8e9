// Screenshot pages of the overlay: toasts of every kind, a partial and a full
// sheet, and a confirmation, in portrait and landscape.

#include "shots.h"

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// Toasts, sheets and a confirmation are pictured over an empty window, with the animation clock
// moved by hand. A Stage sets the layout globals and makes its window the host of the single
// Overlay; a page then asks the overlay for something, steps the clock with frames(), and saves
// the host. The Stage destructor clears the overlay and puts the globals back. Because overlay and
// globals are shared, one stage must end before the next begins.
constexpr double MAX_COLUMN = 760.0;
constexpr double MAX_SHEET_WIDE = 1000.0;
constexpr double WIDE_SCALE = 0.8;

// Steps the clock in sixtieths of a second instead of one jump, so animations pass through their
// stages; 0.4 seconds is about 24 steps. No real time is waited for.
void frames(double seconds)
{
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0)
        FrameClock::instance().advance(1.0 / 60.0);
}

// An empty window the overlay sits on, laid out at `size` with the sheet
// insets the root would give it.
struct Stage {
    // The overlay is given only the raw pointer. The destructor body detaches it before this
    // member is destroyed.
    std::unique_ptr<QWidget> host;
    // Both old values are saved by the member initialisers, which run before the constructor body
    // changes the globals.
    bool was_wide = Ui::wide;
    double was_scale = Ui::scale;

    explicit Stage(QSize size)
    {
        // Width must exceed height by more than 5 percent: 1040 by 1000 still counts as portrait,
        // 1100 by 1000 as landscape.
        const bool landscape = size.width() > size.height() * 1.05;
        Ui::wide = landscape;
        if (landscape)
            Ui::scale = was_scale * WIDE_SCALE;
        host = std::make_unique<QWidget>();
        // Lets show() lay the window out as if visible without it appearing on the screen.
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        // Insets are in layout units, so pixels are divided by the scale set above. At a scale of
        // 0.8, 1920 pixels are 2400 units, and a 1000 unit sheet leaves 700 on each side. A window
        // narrower than the limit gets 0, not a negative inset.
        const double width = size.width() / Ui::scale;
        const double pad = std::max(0.0, (width - (landscape ? MAX_SHEET_WIDE : MAX_COLUMN)) / 2.0);
        overlay.set_insets(pad, pad);
    }

    ~Stage()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        // Objects passed to deleteLater() would otherwise linger until an event loop runs.
        // Flushing here removes them while the host still exists and before the scale is restored.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Ui::wide = was_wide;
        Ui::scale = was_scale;
    }
};

QWidget* planet_list()
{
    auto* content = new QWidget;
    auto* list = Ui::vbox(12);
    list->setContentsMargins(0, 0, 0, 0);
    content->setLayout(list);
    const struct {
        const char* name;
        const char* coords;
    } planets[] = {{"Heimatwelt", "1:42:7"}, {"Kolonie Vesta", "1:42:9"}, {"Eisfeld", "2:113:4"}};
    for (const auto& p : planets) {
        Ui::Panel* row = Ui::panel();
        auto* line = Ui::hbox(14);
        line->setContentsMargins(0, 0, 0, 0);
        row->setLayout(line);
        line->addWidget(Ui::icon_rect(QStringLiteral("nav_planet"), 56));
        auto* text = Ui::vbox(2);
        text->addWidget(Ui::bold(Ui::label(QString::fromUtf8(p.name), 26)));
        text->addWidget(Ui::label(QString::fromLatin1(p.coords), 20, Ui::MUTED));
        // The stretch gives the text all spare width and so keeps the button at the right edge.
        line->addLayout(text, 1);
        line->addWidget(Ui::button(QStringLiteral("Wählen"), QStringLiteral("secondary"), 60));
        list->addWidget(row);
    }
    list->addWidget(Ui::button(QStringLiteral("Aktuellen Planeten umbenennen"),
                               QStringLiteral("secondary")));
    return content;
}

QWidget* menu_list()
{
    auto* content = new QWidget;
    auto* list = Ui::vbox(12);
    list->setContentsMargins(0, 0, 0, 0);
    content->setLayout(list);
    for (const char* entry : {"Nachrichten", "Ereignisse", "Allianz", "Rangliste", "Ehrungen",
                              "Missionen", "Chronik", "Kopfgelder", "Technikbaum",
                              "Einstellungen"})
        list->addWidget(Ui::button(QString::fromUtf8(entry), QStringLiteral("ghost"), 68));
    list->addWidget(Ui::button(QStringLiteral("Abmelden"), QStringLiteral("danger")));
    return content;
}

// The size is a pointer to a member, so the table can be constant while the real sizes come from
// the context passed to each page.
struct Orientation {
    const char* suffix;
    QSize ShotContext::*size;
};
const Orientation ORIENTATIONS[] = {{"portrait", &ShotContext::portrait},
                                    {"landscape", &ShotContext::landscape}};

QString shot_name(const char* page, const Orientation& o)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(page), QLatin1String(o.suffix));
}

} // namespace

SHOT_PAGE(overlay_toasts)
{
    for (const Orientation& o : ORIENTATIONS) {
        const QSize size = ctx.*o.size;
        {
            // The block ends this stage before the next is built. Were two alive in landscape, the
            // second would save the reduced scale and shrink it again, to 0.64 instead of 0.8.
            Stage stage(size);
            Overlay& overlay = Overlay::instance();
            // All three are raised before the clock moves, so they share one picture at the same
            // moment.
            overlay.toast(QStringLiteral("Erzmine Stufe 12 fertiggestellt"));
            overlay.toast(QStringLiteral("Belohnung abgeholt: 12.500 Erz"), QStringLiteral("good"));
            overlay.toast(QStringLiteral("Nicht genug Silizium für diesen Auftrag."),
                          QStringLiteral("error"));
            frames(0.4);
            save_shot(ctx, stage.host.get(), shot_name("overlay_toasts", o), size);
        }
        {
            Stage stage(size);
            Overlay::instance().toast(
                QStringLiteral("Angriff! Eine feindliche Flotte erreicht 1:42:7 in 04:12."),
                QStringLiteral("alert"));
            frames(0.4);
            save_shot(ctx, stage.host.get(), shot_name("overlay_toast_alert", o), size);
        }
    }
}

SHOT_PAGE(overlay_sheets)
{
    for (const Orientation& o : ORIENTATIONS) {
        const QSize size = ctx.*o.size;
        {
            Stage stage(size);
            Overlay::instance().sheet(QStringLiteral("Deine Planeten (3/9)"), planet_list());
            frames(0.6);
            save_shot(ctx, stage.host.get(), shot_name("overlay_sheet_partial", o), size);
        }
        {
            Stage stage(size);
            Overlay::instance().sheet(QStringLiteral("Menü"), menu_list(), true);
            frames(0.6);
            save_shot(ctx, stage.host.get(), shot_name("overlay_sheet_full", o), size);
        }
    }
}

SHOT_PAGE(overlay_confirm)
{
    for (const Orientation& o : ORIENTATIONS) {
        const QSize size = ctx.*o.size;
        Stage stage(size);
        // The callback ignores the answer, since no button is pressed here; the stage's destructor
        // resets the overlay with the question still open.
        Overlay::instance().confirm(
            QStringLiteral("Die Allianz wirklich verlassen? Deine Beiträge bleiben bei ihr."),
            QStringLiteral("Verlassen"), QStringLiteral("danger"), nullptr, [](bool) {});
        frames(0.6);
        save_shot(ctx, stage.host.get(), shot_name("overlay_confirm", o), size);
    }
}
