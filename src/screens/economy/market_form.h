#pragma once
// The market's form for a new offer from the current planet: the limits the
// server reports, the picker of what to give and the one of what to want,
// and "Angebot einstellen". It only shows the limits; the server enforces
// them. What the player chose and typed is told as it changes, so the
// screen can hand it to the next form it makes.

#include "screens/economy/market_picker.h"
#include "ui/panel.h"

#include <QString>

#include <cstdint>

namespace Ui {
class Button;
}

class MarketForm : public Ui::Panel {
    Q_OBJECT
public:
    struct Limits {
        QString planet;
        int64_t min_amount = 0;
        int64_t max_ratio = 0;
    };
    struct Choice {
        QString resource;
        int amount = 0;
    };

    // The spinners' start for a reported minimum: inside their range.
    static int start_amount(int64_t min_amount);
    static QString limits_text(const Limits& limits);

    MarketForm(const Limits& limits, const Choice& give, const Choice& want);

    MarketPicker* give() const { return _give; }
    MarketPicker* want() const { return _want; }
    // Enabled unless an offer is on its way.
    void set_sending(bool sending);

signals:
    void place_requested();

private:
    MarketPicker* _give = nullptr;
    MarketPicker* _want = nullptr;
    Ui::Button* _place = nullptr;
};
