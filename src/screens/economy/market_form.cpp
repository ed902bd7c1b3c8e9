/*
 * Lays out the form for a new offer: the limits as a line of text, two pickers and the button. It
 * sends nothing itself; a click is passed on as place_requested, and the screen reads the amounts
 * from the pickers.
 */
#include "screens/economy/market_form.h"

#include "ui/ui.h"
#include "widgets/cards.h"

#include <QGridLayout>

#include <algorithm>

namespace {

const QColor FORM_FILL = Ui::rgba(0.05, 0.12, 0.22, 0.85);
// The narrowest a picker's toggles and spinner are comfortable at.
constexpr double PICKER_WIDTH = 520.0;

} // namespace

int MarketForm::start_amount(int64_t min_amount)
{
    // Clamped while still 64 bits wide, so a huge minimum ends at MAX_AMOUNT instead of wrapping
    // in the cast to int. A minimum of -5 starts at 0.
    return int(std::clamp<int64_t>(min_amount, 0, MarketPicker::MAX_AMOUNT));
}

QString MarketForm::limits_text(const Limits& limits)
{
    // One pass: a planet named "%3" stays as it is.
    return QStringLiteral("Von %1 · mindestens %2 je Seite, Verhältnis höchstens 1:%3")
        .arg(limits.planet, Ui::format_num(double(limits.min_amount)), QString::number(limits.max_ratio));
}

MarketForm::MarketForm(const Limits& limits, const Choice& give, const Choice& want)
    : Ui::Panel(Ui::panel_box(FORM_FILL))
{
    setObjectName(QStringLiteral("market_form"));
    auto* list = Ui::vbox(16);
    setLayout(list);
    list->addWidget(Cards::section(QStringLiteral("Neues Angebot"), limits_text(limits)));

    _give = new MarketPicker(QStringLiteral("Du gibst"), give.resource, give.amount);
    _give->setObjectName(QStringLiteral("market_give"));
    _want = new MarketPicker(QStringLiteral("Du willst"), want.resource, want.amount);
    _want->setObjectName(QStringLiteral("market_want"));
    // Side by side where the column is wide enough, else one below the other.
    const bool beside = Ui::columns(PICKER_WIDTH) >= 2;
    auto* pickers = new QGridLayout;
    pickers->setHorizontalSpacing(Ui::px(28));
    pickers->setVerticalSpacing(Ui::px(16));
    pickers->addWidget(_give, 0, 0);
    pickers->addWidget(_want, beside ? 0 : 1, beside ? 1 : 0);
    pickers->setColumnStretch(0, 1);
    pickers->setColumnStretch(1, beside ? 1 : 0);
    list->addLayout(pickers);

    _place = Ui::button(QStringLiteral("Angebot einstellen"), QStringLiteral("primary"));
    _place->setObjectName(QStringLiteral("market_place"));
    connect(_place, &QAbstractButton::clicked, this, &MarketForm::place_requested);
    list->addWidget(_place);
}

void MarketForm::set_sending(bool sending)
{
    // Only the button is locked; the pickers stay usable while the offer is on its way.
    _place->setEnabled(!sending);
}
