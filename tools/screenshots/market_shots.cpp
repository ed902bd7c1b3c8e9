// Screenshot pages of the market screen, loaded through a scripted server,
// each in portrait (also the whole column) and landscape: the others' offers
// (one the planet cannot pay) over the form and the own offers; the form
// after the server refused an offer, what was chosen and typed kept and the
// refusal toasted; and a quiet market without offers.

#include "screen_stage.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/market.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// Takes pictures of the market from made-up offers, with every time counted from this one instant
// so that remaining times are equal in each run. shoot() builds a Stage for each size, whose base
// is given the instant, the planet's state and the server's routes. Once the market record has
// arrived, the page's own step runs on the stage, and save_stage() writes the result. Only the
// error page has such a step: it fills in the form and has its offer refused.
constexpr double NOW = 1'800'000'000.0;

// Takes seconds relative to NOW: stamp(0) is the server's time, stamp(600) ten minutes later.
std::string stamp(double from_now)
{
    return QDateTime::fromSecsSinceEpoch(qint64(NOW + from_now), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Production is zero, so the stocks stay as given. The 1234 helium matter most: too little for the
// offer that wants 2500, yet enough for the 1200 that refused() puts up.
Json planet_state()
{
    return Json{{"serverTime", stamp(0)},
                {"planet", {{"id", 7}, {"name", "Heimatwelt"}, {"coords", "1:42:7"}}},
                {"player", {{"name", "Kommandantin Ilse"}}},
                {"resources", {{"ore", 184320.6}, {"silicon", 92111}, {"helium", 1234}}},
                {"capacity", {{"ore", 1e6}, {"silicon", 1e6}, {"helium", 1e6}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

// `give` is what the seller hands over and `want` the price; `expires` counts in seconds from NOW.
Json offer(int id, bool mine, const char* seller, const char* coords, const char* give, double give_amount,
           const char* want, double want_amount, double expires)
{
    return Json{{"id", id},
                {"mine", mine},
                {"seller", seller},
                {"coords", coords},
                {"expiresAt", stamp(expires)},
                {"give", {{"resource", give}, {"amount", give_amount}}},
                {"want", {{"resource", want}, {"amount", want_amount}}}};
}

Json offers()
{
    // The remaining times run from 10 minutes (600) to 2 days 10 hours, so that days, hours and
    // minutes all occur. Two of the five offers are the player's own.
    return Json::array({offer(31, false, "Graf Oskar", "1:12:8", "ore", 120000, "silicon", 60000, 2 * 86400 + 3600),
                        offer(28, true, "Kommandantin Ilse", "1:42:7", "silicon", 25000, "helium", 5000, 86400 + 7200),
                        offer(27, false, "Piratenjäger mit einem sehr langen Namen", "3:7:11", "helium", 4000, "ore",
                              32000, 5 * 3600 + 120),
                        offer(22, false, "Vega", "2:40:4", "silicon", 8000, "helium", 2500, 2 * 86400 + 10 * 3600),
                        offer(19, true, "Kommandantin Ilse", "1:42:7", "ore", 12500000, "silicon", 4000000, 600)});
}

Json record(Json list)
{
    // With two own offers against a limit of 5, the form is not at its maximum. The ratio of 4 is
    // the rule that refused() breaks.
    return Json{{"offers", std::move(list)}, {"maxOpen", 5}, {"minAmount", 1000}, {"maxRatio", 4}};
}

using TestEnv::frames;

// The market answered with `answer`; placing an offer is refused.
struct Stage : ServedStage<MarketScreen> {
    Stage(QSize size, const Json& answer)
        : ServedStage(size, "market_shots", {NOW, planet_state(), [&answer](ScriptedServer& server) {
                          // `answer` is captured by reference; it belongs to the caller of shoot()
                          // and outlives the stage.
                          server.route("GET", MarketScreen::market_path(), {200, json::dump(answer)});
                          // Same path as the list, told apart by the method. Any offer placed gets
                          // this 409, whatever it contains.
                          server.route("POST", MarketScreen::market_path(),
                                       {409, R"({"message":"Das Verhältnis der beiden Mengen darf höchstens 1:4 sein."})"});
                      }})
    {
        settle([this] { return screen->record().has_value(); });
    }

    // Helium for ore at 1:10, which the server refuses.
    void refused()
    {
        // The resource buttons share one object name, so the side is found through its picker and
        // the button through its "resource" property. A picker that is not found is passed over
        // silently.
        const auto press = [this](const char* side, const char* res) {
            if (auto* picker = screen->findChild<QWidget*>(QStringLiteral("market_") + QLatin1String(side)))
                for (QAbstractButton* b : picker->findChildren<QAbstractButton*>(QStringLiteral("market_res")))
                    if (b->property("resource").toString() == QLatin1String(res))
                        b->click();
        };
        const auto amount = [this](const char* side, int value) {
            if (auto* picker = screen->findChild<QWidget*>(QStringLiteral("market_") + QLatin1String(side)))
                if (auto* spin = picker->findChild<Ui::SpinBox*>(QStringLiteral("market_amount")))
                    spin->setValue(value);
        };
        press("give", "helium");
        press("want", "ore");
        // 1200 is above the minimum of 1000 and within the stock, so only the ratio breaks a rule:
        // 12000 / 1200 = 10, more than 4.
        amount("give", 1200);
        amount("want", 12000);
        screen->place();
        // The button being enabled is taken as the sign that the answer is in; after 5 s the page
        // goes on regardless.
        if (!QTest::qWaitFor([this] { return screen->findChild<QAbstractButton*>("market_place")->isEnabled(); }, 5000))
            std::fprintf(stderr, "market_shots: no refusal\n");
        frames(0.3);
        // The form in view, under the toast.
        if (auto* form = screen->findChild<QWidget*>(QStringLiteral("market_form")))
            screen->scroll->verticalScrollBar()->setValue(form->mapTo(screen->scroll->widget(), QPoint()).y() -
                                                          Ui::px(200));
        // Handles what the scrolling has posted before the picture is taken.
        QCoreApplication::processEvents();
    }
};

// `prepare` runs once for each size, so it is called as it stands and not forwarded, which could
// use it up the first time.
template <typename Prepare>
void shoot(const ShotContext& ctx, const QString& name, const Json& answer, Prepare&& prepare)
{
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        Stage stage(size, answer);
        prepare(stage);
        save_stage(ctx, stage, name, size);
    }
}

} // namespace

SHOT_PAGE(market)
{
    shoot(ctx, QStringLiteral("market"), record(offers()), [](Stage&) {});
}

SHOT_PAGE(market_error)
{
    // The same offers as the plain market page; only the refused attempt differs.
    shoot(ctx, QStringLiteral("market_error"), record(offers()), [](Stage& s) { s.refused(); });
}

SHOT_PAGE(market_empty)
{
    // No offers, but the limits are still sent, as record() adds them to any list.
    shoot(ctx, QStringLiteral("market_empty"), record(Json::array()), [](Stage&) {});
}
