/*
 * Builds the sheet that replays a combat report: a battle view on top, a row of three buttons
 * beneath it, handed to the overlay as one content widget. The buttons keep no playback state of
 * their own; they drive the view, and the speed button's text is derived from the speed.
 */
#include "widgets/battle_playback.h"

#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/battle_view.h"

namespace BattlePlayback {

namespace {

Ui::Button* row_button(QHBoxLayout* row, const QString& text, const char* style, const char* name)
{
    Ui::Button* b = Ui::button(text, QString::fromLatin1(style));
    b->setObjectName(QString::fromLatin1(name));
    // Equal widths whatever the texts.
    b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
    row->addWidget(b, 1);
    return b;
}

} // namespace

// The text names what the next click brings, not the speed now running: at NORMAL it offers
// "Schneller", at FAST it offers "Normal".
QString speed_text(double speed) { return speed > NORMAL ? QStringLiteral("Normal") : QStringLiteral("Schneller"); }

void open(const Json& report)
{
    const Json& record = report.is_object() ? report : json::empty_object();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("battle_playback"));
    auto* column = Ui::vbox(14);
    column->setContentsMargins(0, 0, 0, 0);
    content->setLayout(column);

    auto* view = new BattleView;
    view->setObjectName(QStringLiteral("battle_view"));
    view->setup(record);
    column->addWidget(view);

    auto* row = Ui::hbox(12);
    Ui::Button* faster = row_button(row, speed_text(NORMAL), "secondary", "battle_faster");
    Ui::Button* to_end = row_button(row, QStringLiteral("Zum Ende"), "secondary", "battle_skip");
    Ui::Button* again = row_button(row, QStringLiteral("Nochmal"), "primary", "battle_again");
    column->addLayout(row);

    // The limit of 2.0 lies between NORMAL (1.0) and FAST (3.0), so each click flips between them.
    // With the view as context object, the connection ends when the view is destroyed.
    QObject::connect(faster, &QAbstractButton::clicked, view, [view, faster] {
        view->set_speed(view->speed() < 2.0 ? FAST : NORMAL);
        faster->set_text(speed_text(view->speed()));
    });
    QObject::connect(to_end, &QAbstractButton::clicked, view, [view] { view->skip(); });
    QObject::connect(again, &QAbstractButton::clicked, view, [view, faster] {
        view->set_speed(NORMAL);
        faster->set_text(speed_text(NORMAL));
        view->restart();
    });

    Overlay::instance().sheet(QStringLiteral("Kampf um %1").arg(json::str(record, "planet")), content, true);
}

} // namespace BattlePlayback
