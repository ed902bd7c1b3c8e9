/*
 * Turns an offer record into a card and into the value that tells whether an existing card still
 * fits. Offer::from() reads the JSON once; view_of() then makes the texts for both data_of() and
 * card(), so the comparison covers what the card displays. The remaining time is left out of that
 * value and written into the standing card by set_left().
 */
#include "screens/economy/market_card.h"

#include "base/tr.h"
#include "screens/economy/market_offer_view.h"
#include "ui/ui.h"

namespace MarketCard {

namespace {

QString resource_name(const QString& resource) { return tr_key(QStringLiteral("RES_") + resource); }

QString left_text(double seconds) { return QStringLiteral("noch %1").arg(Ui::format_duration(seconds)); }

MarketOfferView::View view_of(const Offer& offer, double seconds_left)
{
    MarketOfferView::View v;
    if (offer.mine) {
        v.seller = QStringLiteral("Dein Angebot");
    } else {
        v.seller = offer.seller;
        // The leading space belongs to the text because the view joins seller and place directly.
        // An own offer has no place.
        v.place = QStringLiteral(" [%1]").arg(offer.coords);
    }
    v.left = left_text(seconds_left);
    v.give = {offer.mine ? QStringLiteral("du gibst") : QStringLiteral("bietet"), offer.give.resource,
              Ui::format_num(offer.give.amount)};
    v.want = {offer.mine ? QStringLiteral("du bekommst") : QStringLiteral("will"), offer.want.resource,
              Ui::format_num(offer.want.amount)};
    return v;
}

} // namespace

Offer Offer::from(const Json& record)
{
    const auto side = [&record](const char* key) {
        const Json& s = json::obj(record, key);
        return Side{json::str(s, "resource"), json::num(s, "amount")};
    };
    // Filled by position, so this order has to match the order of the members in Offer.
    return Offer{json::integer(record, "id"),
                 json::boolean(record, "mine"),
                 json::str(record, "seller"),
                 json::str(record, "coords"),
                 json::str(record, "expiresAt"),
                 side("give"),
                 side("want")};
}

Json data_of(const Offer& offer, const Shown& shown)
{
    // The 0 is harmless, as the view's data() omits the time. The planet's name counts only for
    // others' offers, where the button shows it; an own card therefore survives a change of
    // planet.
    return Json::array({offer.id, offer.mine, view_of(offer, 0).data(),
                        offer.mine ? std::string() : shown.planet.toStdString(), shown.short_of});
}

void set_left(QWidget* card, double seconds_left)
{
    // Does nothing for a null card or one without an offer view.
    if (auto* view = card ? card->findChild<MarketOfferView*>() : nullptr)
        view->set_left(left_text(seconds_left));
}

QWidget* card(const Offer& offer, const Shown& shown)
{
    Ui::Panel* panel = Ui::panel(Ui::GLASS);
    panel->setObjectName(QStringLiteral("market_offer"));
    // The screen finds the card of a pressed offer by this property.
    panel->setProperty("offer_id", qlonglong(offer.id));
    auto* list = Ui::vbox(12);
    panel->setLayout(list);
    list->addWidget(new MarketOfferView(view_of(offer, shown.seconds_left)));

    if (offer.mine) {
        Ui::Button* withdraw = Ui::button(QStringLiteral("Zurückziehen"), QStringLiteral("ghost"), 64);
        withdraw->setObjectName(QStringLiteral("market_withdraw"));
        list->addWidget(withdraw);
        return panel;
    }
    Ui::Button* accept = Ui::button(QStringLiteral("Annehmen (von %1)").arg(shown.planet), QStringLiteral("good"), 64);
    accept->setObjectName(QStringLiteral("market_accept"));
    // Only the starting state; the screen sets it again on each build, where a pending order
    // counts too.
    accept->setEnabled(!shown.short_of);
    list->addWidget(accept);
    if (shown.short_of) {
        Ui::Label* lack = Ui::label(
            QStringLiteral("Auf diesem Planeten fehlt dir %1.").arg(resource_name(offer.want.resource)), 19, Ui::WARN,
            Qt::AlignLeft, true);
        lack->setObjectName(QStringLiteral("market_short"));
        list->addWidget(lack);
    }
    return panel;
}

} // namespace MarketCard
