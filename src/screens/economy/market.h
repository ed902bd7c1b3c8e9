#pragma once
// The market screen ("market"): other governors' offers, each to be accepted
// from the current planet; the form for a new offer; the governor's own open
// offers, each to be withdrawn.
//
// It loads its own record, when created and after each of its orders, and
// does not follow the planet state: the accept buttons are those of the
// last build; the times left count down on the fast tick. Only the answer to the newest load is taken,
// and none after the screen was left. The resources chosen in the form live
// as long as the screen; so do the amounts the player typed, until an offer
// was placed (untyped amounts follow the server's minimum).

#include "base/json.h"
#include "screens/screen_base.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct ApiResult;
class MarketForm;

class MarketScreen : public ScreenBase {
    Q_OBJECT
public:
    // Cards per list before a "+N weitere" line: a hostile server could send thousands.
    static constexpr size_t MAX_CARDS = 100;

    static QString market_path();

    explicit MarketScreen(QWidget* parent = nullptr);

    // The record shown; none until the first answer.
    const std::optional<Json>& record() const { return _record; }
    const QString& give_choice() const { return _give; }
    const QString& want_choice() const { return _want; }
    void load();

    // The orders. Each press is sent once: its button stays disabled until
    // the record that follows the answer.
    void accept(int64_t offer_id);
    void withdraw(int64_t offer_id);
    void place();

protected:
    void build() override;
    void tick_fast() override;

private:
    void _take(int seq, ApiResult& result);
    void _offers(const Json& record);
    void _form(const Json& record);
    void _placed();

    std::optional<Json> _record;
    int _seq = 0;
    QString _give = QStringLiteral("ore");
    QString _want = QStringLiteral("silicon");
    // The amounts the player set; none: the server's minimum.
    std::optional<int> _give_amount;
    std::optional<int> _want_amount;
    // Bumped when a placed offer empties the form, so a fresh one is made.
    int _form_round = 0;
    bool _placing = false;
    QPointer<MarketForm> _form_widget;
    // Offers whose accept or withdraw is on its way.
    QSet<int64_t> _pressed;
    // The cards of the last build and when each offer lapses (server clock).
    std::vector<std::pair<QPointer<QWidget>, double>> _expiries;
};
