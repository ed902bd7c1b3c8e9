/*
 * Fetches the market record, shows it as offer cards around a form for a new offer, and sends the
 * accept, withdraw and place orders. load() numbers its request, _take() stores the answer to the
 * newest one, and the rebuild reads that stored record. _pressed and _placing outlive a rebuild,
 * so one that happens while an order is out leaves its button disabled. Accept and withdraw both
 * finish in answered(), which frees the offer's id and loads again; a successful place finishes in
 * _placed(), which empties the form first.
 */
#include "screens/economy/market.h"

#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/economy/market_card.h"
#include "screens/economy/market_form.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QAbstractButton>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

QString planet_name() { return PlanetState::planet(Game::instance().state).name; }

// A card holds one of the two buttons, depending on whose offer it is, so the lookup by object
// name finds whichever exists. A null card or one without a button gives nullptr, and callers
// check for that.
QAbstractButton* button_of(QWidget* card)
{
    if (!card)
        return nullptr;
    if (auto* accept = card->findChild<QAbstractButton*>(QStringLiteral("market_accept")))
        return accept;
    return card->findChild<QAbstractButton*>(QStringLiteral("market_withdraw"));
}

// The toast of an order's answer, then the new planet state (goods were
// taken or given back) and, while the screen lives, the market anew.
void answered(const QPointer<MarketScreen>& screen, const QString& done_text, const ApiResult& result,
              const std::function<void(MarketScreen&)>& before_load)
{
    // A refused order refreshes and reloads just like a successful one, so the cards are built
    // from a new record either way.
    Game& game = Game::instance();
    if (result.ok)
        game.toast(done_text, QStringLiteral("good"));
    else
        game.toast(result.message, QStringLiteral("error"));
    game.refresh();
    if (screen) {
        // Must run before load(): it takes the offer's id out of _pressed, and the build that
        // follows enables a button only for ids no longer in there.
        before_load(*screen);
        screen->load();
    }
}

} // namespace

QString MarketScreen::market_path() { return QStringLiteral("/api/market"); }

MarketScreen::MarketScreen(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("market"));
    listen_state = false;
    load();
}

// ---- loading ---------------------------------------------------------------------------

void MarketScreen::load()
{
    // The callback keeps its own copy of the number. With loads 3 and 4 both out, _seq is 4, so
    // the answer to 3 is dropped even if it arrives last.
    const int seq = ++_seq;
    Api::instance().api_get(market_path(), this, [this, seq](ApiResult& result) { _take(seq, result); });
}

void MarketScreen::_take(int seq, ApiResult& result)
{
    // A newer load is on its way, or the shell has put another screen up
    // (it hides the one it replaces before disposing of it).
    if (seq != _seq || isHidden())
        return;
    if (!result.ok) {
        // An expired session says so itself.
        if (result.status != 401)
            Game::instance().toast(result.message, QStringLiteral("error"));
        // The same record again: only the buttons of answered orders come back.
        if (_record)
            rebuild();
        return;
    }
    // Replaced before rebuild(), since build() reads _record and nothing else hands it the offers.
    _record = std::move(result.data);
    rebuild();
}

// ---- build ------------------------------------------------------------------------

void MarketScreen::build()
{
    header(QStringLiteral("Handel"),
           QStringLiteral("Tausche Rohstoffe mit anderen Spielern. Angebote halten die Ware zurück, nach dem Annehmen "
                          "liefern Frachter beide Seiten."));
    // Cleared ahead of the early return, so tick_fast() never walks the entries of an earlier
    // build. Without a record the screen is just its header.
    _expiries.clear();
    if (!_record)
        return;
    _offers(*_record);
}

void MarketScreen::tick_fast()
{
    // The times left count down between loads; only the text changes.
    const double now = Api::instance().server_now();
    // The card is a QPointer and turns null once its widget is deleted, hence the check on each
    // tick.
    for (const auto& [card, expires] : _expiries)
        if (card)
            MarketCard::set_left(card, expires - now);
}

void MarketScreen::_offers(const Json& record)
{
    // These point into the record's own array, so the record must stay unchanged until the build
    // is done. Entries that are not objects are skipped and not counted in the headings.
    std::vector<const Json*> others, own;
    for (const Json& o : json::arr(record, "offers"))
        if (o.is_object())
            (json::boolean(o, "mine") ? own : others).push_back(&o);

    const PlanetState::ResourceSet stock = Game::instance().resources_now();
    const double now = Api::instance().server_now();
    const QString planet = planet_name();
    const auto cards = [&](const std::vector<const Json*>& list) {
        // While target is the grid, the cards land in it; setting it back to col afterwards puts
        // the "+N" line and the next section below the grid at full width.
        target = grid(520.0);
        const size_t shown = std::min(list.size(), MAX_CARDS);
        for (size_t i = 0; i < shown; ++i) {
            const MarketCard::Offer offer = MarketCard::Offer::from(*list[i]);
            MarketCard::Shown how;
            how.seconds_left = Api::parse_time(offer.expires_at) - now;
            how.planet = planet;
            // An exact match is enough: with 500 wanted, a stock of 500 can accept and 499 cannot.
            // Own offers are never short, as withdrawing one costs nothing from the stock.
            how.short_of = !offer.mine && stock.value(offer.want.resource.toStdString()) < offer.want.amount;
            const int64_t id = offer.id;
            // By its id, so a card stays the same widget when offers above it come or go.
            QWidget* card = kept(QStringLiteral("offer:%1").arg(id), MarketCard::data_of(offer, how), [this, offer, how, id] {
                QWidget* made = MarketCard::card(offer, how);
                // Connected where the card is made, not on each build, so a card that is kept does
                // not fire twice per click. The id and the side are captured by value because the
                // loop's offer is gone by then.
                if (QAbstractButton* b = button_of(made))
                    connect(b, &QAbstractButton::clicked, this,
                            [this, id, mine = offer.mine] { mine ? withdraw(id) : accept(id); });
                return made;
            });
            // Set on every build because data_of() leaves the time out, so a kept card would
            // otherwise go on showing its older text.
            MarketCard::set_left(card, how.seconds_left);
            // Stored as a moment, not a duration: an offer with 90 seconds left at server time
            // 1000 is kept as 1090, and a tick at 1030 shows 60.
            _expiries.emplace_back(card, now + how.seconds_left);
            // Applied to kept cards too, since an order may have started or ended since the card
            // was made.
            if (QAbstractButton* b = button_of(card))
                b->setEnabled(!how.short_of && !_pressed.contains(id));
        }
        target = col;
        // With 130 offers, 100 cards are followed by "+30 weitere", while the section heading
        // still counts all 130.
        if (list.size() > shown) {
            const QString more = QStringLiteral("+%1 weitere").arg(qsizetype(list.size() - shown));
            kept(QStringLiteral("more"), Json(more.toStdString()), [more] { return Ui::label(more, 20, Ui::MUTED); });
        }
    };

    add(Cards::section(QStringLiteral("Angebote (%1)").arg(qsizetype(others.size()))));
    if (others.empty()) {
        kept(QStringLiteral("no_offers"), Json(), [] {
            Ui::Label* none = Ui::label(QStringLiteral("Gerade bietet niemand etwas an."), 20, Ui::MUTED, Qt::AlignLeft, true);
            none->setObjectName(QStringLiteral("market_none"));
            return none;
        });
    } else {
        cards(others);
    }

    _form(record);

    if (!own.empty()) {
        add(Cards::section(QStringLiteral("Deine Angebote (%1/%2)")
                               .arg(QString::number(own.size()), QString::number(json::integer(record, "maxOpen")))));
        cards(own);
    }
}

void MarketScreen::_form(const Json& record)
{
    const MarketForm::Limits limits{planet_name(), json::integer(record, "minAmount"), json::integer(record, "maxRatio")};
    const int start = MarketForm::start_amount(limits.min_amount);
    // The form is remade only when one of these values changes, so reloading after an accept does
    // not disturb what is being typed. The round is included because the limits alone are usually
    // the same after an offer was placed.
    const Json data =
        Json::array({limits.planet.toStdString(), limits.min_amount, limits.max_ratio, _form_round});
    // A new form starts from what was chosen and typed into the last one.
    QWidget* made = kept(QStringLiteral("market_form"), data, [this, limits, start] {
        // An amount the player never touched is empty here and takes the start from the current
        // minimum; one that was set is carried over even if the minimum changed.
        auto* form = new MarketForm(limits, {_give, _give_amount.value_or(start)}, {_want, _want_amount.value_or(start)});
        connect(form->give(), &MarketPicker::chosen, this, [this](const QString& r) { _give = r; });
        connect(form->want(), &MarketPicker::chosen, this, [this](const QString& r) { _want = r; });
        connect(form->give(), &MarketPicker::amount_changed, this, [this](int v) { _give_amount = v; });
        connect(form->want(), &MarketPicker::amount_changed, this, [this](int v) { _want_amount = v; });
        connect(form, &MarketForm::place_requested, this, &MarketScreen::place);
        return form;
    });
    _form_widget = qobject_cast<MarketForm*>(made);
    // Also needed on a form made while an offer is being sent, which would otherwise start with
    // its button enabled.
    if (_form_widget)
        _form_widget->set_sending(_placing);
}

// ---- orders ---------------------------------------------------------------------------

void MarketScreen::accept(int64_t offer_id)
{
    if (_pressed.contains(offer_id))
        return;
    // Recorded as well as disabling the button below: the set is what a rebuild consults, and it
    // stops a second call for the same offer.
    _pressed.insert(offer_id);
    // No rebuild follows a press, so the card on screen is searched for by the "offer_id" property
    // that MarketCard::card() put on it.
    for (QWidget* card : findChildren<QWidget*>(QStringLiteral("market_offer")))
        if (card->property("offer_id").toLongLong() == offer_id)
            if (QAbstractButton* b = button_of(card))
                b->setEnabled(false);
    // The answer is told even when the screen was left meanwhile: the trade
    // may well have happened, and the stock has changed then.
    const QPointer<MarketScreen> screen(this);
    Api::instance().api_post(
        QStringLiteral("/api/market/%1/accept").arg(offer_id), Json{{"planetId", Game::instance().planet_id}},
        &Game::instance(), [screen, offer_id](const ApiResult& result) {
            // Read before success is known; for a refused order answered() ignores this text and
            // shows the server's message.
            const double at = Api::parse_time(json::str(result.data, "arriveAt"));
            // Without a readable moment the trade is still told, just not when it lands.
            const QString text = at > 0 ? QStringLiteral("Handel abgeschlossen – Lieferung um %1 Uhr").arg(Ui::clock(at))
                                        : QStringLiteral("Handel abgeschlossen");
            answered(screen, text, result, [offer_id](MarketScreen& s) { s._pressed.remove(offer_id); });
        });
}

void MarketScreen::withdraw(int64_t offer_id)
{
    if (_pressed.contains(offer_id))
        return;
    _pressed.insert(offer_id);
    for (QWidget* card : findChildren<QWidget*>(QStringLiteral("market_offer")))
        if (card->property("offer_id").toLongLong() == offer_id)
            if (QAbstractButton* b = button_of(card))
                b->setEnabled(false);
    const QPointer<MarketScreen> screen(this);
    // The offer is named by the path, so the body is empty. Game is the context, not this screen,
    // so that the answer is handled after the screen is gone.
    Api::instance().api_post(QStringLiteral("/api/market/%1/cancel").arg(offer_id), Json::object(), &Game::instance(),
                             [screen, offer_id](const ApiResult& result) {
                                 answered(screen, QStringLiteral("Angebot zurückgezogen"), result,
                                          [offer_id](MarketScreen& s) { s._pressed.remove(offer_id); });
                             });
}

void MarketScreen::place()
{
    // There is no form until the first record has been built, and a second offer waits until the
    // first is answered.
    if (_placing || !_form_widget)
        return;
    // A number still being typed counts as typed.
    const int give_amount = _form_widget->give()->amount();
    const int want_amount = _form_widget->want()->amount();
    const Json body{{"planetId", Game::instance().planet_id},
                    {"give", {{"resource", _give.toStdString()}, {"amount", give_amount}}},
                    {"want", {{"resource", _want.toStdString()}, {"amount", want_amount}}}};
    _placing = true;
    _form_widget->set_sending(true);
    const QPointer<MarketScreen> screen(this);
    Api::instance().api_post(market_path(), body, &Game::instance(), [screen](const ApiResult& result) {
        Game& game = Game::instance();
        if (!result.ok) {
            // What was typed stays, and nothing is loaded again.
            game.toast(result.message, QStringLiteral("error"));
            if (screen) {
                // The same form stays in place here, so its button has to be enabled by hand; on
                // success a new form takes over that job.
                screen->_placing = false;
                if (screen->_form_widget)
                    screen->_form_widget->set_sending(false);
            }
            return;
        }
        game.toast(QStringLiteral("Angebot eingestellt"), QStringLiteral("good"));
        game.refresh();
        if (screen)
            screen->_placed();
    });
}

void MarketScreen::_placed()
{
    // The offer is made: the next form starts afresh, from the new record.
    _placing = false;
    // Only the amounts are forgotten; _give and _want keep the chosen resources for the next form.
    _give_amount.reset();
    _want_amount.reset();
    // Without this the form's data could be equal to the last one's, and the old form would stay
    // with its amounts and its disabled button.
    ++_form_round;
    load();
}
