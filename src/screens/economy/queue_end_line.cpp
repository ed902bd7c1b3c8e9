/*
 * Measures the jobs' end times against the server's clock and puts the resulting text on the
 * screen.
 */
#include "screens/economy/queue_end_line.h"

#include "game/api.h"
#include "game/forecast.h"
#include "screens/screen_base.h"
#include "ui/ui.h"

namespace QueueEndLine {

void add(ScreenBase& screen, const QString& what, const std::vector<double>& finishes)
{
    const QString text = Forecast::empty_text(what, Forecast::queue_empty_at(finishes), Api::instance().server_now());
    if (text.isEmpty())
        return;
    // The text doubles as the value kept() compares, so the label stays until the wording changes.
    screen.kept(QStringLiteral("queue_empty"), Json(text.toStdString()), [text] {
        Ui::Label* line = Ui::label(text, 18, Ui::MUTED);
        line->setObjectName(QStringLiteral("queue_empty_line"));
        return line;
    });
}

} // namespace QueueEndLine
