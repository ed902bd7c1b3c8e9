/*
 * Turns the data of a notice into widgets and supplies helpers for amounts, captions and cut
 * lists. notice_view asks resource_block for three sets of resources, then looks up the named
 * decision in the planet state. Whatever yields nothing is left out, and a notice with no part at
 * all becomes null. The button for a decision hands the record and the callback on to the
 * decision's sheet.
 */
#include "screens/messages/reports.h"

#include "base/tr.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/decision_ui.h"


#include <cmath>

namespace Reports {

QString type_name(const QString& prefix, const QString& type) { return tr_key(prefix + type); }

double resource_sum(const Json& set, bool with_helium)
{
    // Ore 100, silicon 50 and helium 25 give 175, or 150 without helium. A sum that is not a
    // number, as from opposite infinities, becomes 0.
    const double sum = json::num(set, "ore") + json::num(set, "silicon") + (with_helium ? json::num(set, "helium") : 0.0);
    return std::isnan(sum) ? 0.0 : sum;
}

QWidget* resource_block(const QString& caption, const QColor& colour, const Json& set)
{
    if (!set.is_object())
        return nullptr;
    // One amount above zero is enough; a set of zeros or negative amounts gets no caption.
    bool any = false;
    for (const char* r : {"ore", "silicon", "helium"})
        any = any || json::num(set, r) > 0;
    if (!any)
        return nullptr;
    auto* block = new QWidget;
    auto* list = Ui::vbox(4);
    block->setLayout(list);
    list->addWidget(Ui::bold(Ui::label(caption, 21, colour), 700));
    list->addWidget(Ui::cost_row(set, Json::object(), 21));
    return block;
}

QWidget* more_line(qsizetype more, const QString& one, const QString& many)
{
    // With the words "weitere Runde" and "weitere Runden", 1 gives "+1 weitere Runde" and 5 gives
    // "+5 weitere Runden".
    Ui::Label* line = Ui::label(QLatin1Char('+') + Ui::count_text(more, one, many), 19, Ui::MUTED);
    line->setObjectName(QStringLiteral("more_line"));
    return line;
}

Json find_decision(const Json& state, int64_t id)
{
    // An entry without an id is passed over first, so a fallback value of the reader cannot match.
    // The first match wins.
    for (const Json& d : PlanetState::decisions(state))
        if (json::has(d, "id") && json::integer(d, "id") == id)
            return d;
    return Json(nullptr);
}

QWidget* notice_view(const Json& data, std::function<void()> decided)
{
    if (!data.is_object())
        return nullptr;
    const Reuse::Suspend own_parts;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("notice"));
    auto* list = Ui::vbox(14);
    view->setLayout(list);

    // Captions of our own: two rows of resources alone would not say which is which.
    const std::pair<const char*, QString> sets[] = {{"cargo", QStringLiteral("Ladung")},
                                                    {"collected", QStringLiteral("Gesammelt")},
                                                    {"reward", QStringLiteral("Belohnung")}};
    for (const auto& [key, caption] : sets)
        if (QWidget* block = resource_block(caption, Ui::MUTED, json::obj(data, key))) {
            block->setObjectName(QString::fromLatin1(key));
            list->addWidget(block);
        }

    const Json& asked = json::obj(data, "decision");
    if (json::has(asked, "id")) {
        // A copy taken when the view is built: the button opens this record even if the planet
        // state has changed since.
        const Json record = find_decision(Game::instance().state, json::integer(asked, "id"));
        if (record.is_object()) {
            Ui::Button* decide = Ui::button(QStringLiteral("Jetzt entscheiden"), QStringLiteral("good"), 72);
            decide->setObjectName(QStringLiteral("decide_button"));
            QObject::connect(decide, &QAbstractButton::clicked, decide, [decide, record, decided] {
                // The message's sheet gives way to the decision's.
                if (Overlay::instance().is_top(decide))
                    Overlay::instance().close_sheet();
                DecisionUi::open(record, decided);
            });
            list->addWidget(decide);
        }
    }
    // The view has no parent yet, so nothing else would delete it; its layout goes with it.
    if (list->count() == 0) {
        delete view;
        return nullptr;
    }
    return view;
}

} // namespace Reports
