#include "screens/economy/amount_picker.h"

#include "ui/accessible.h"
#include "ui/reuse.h"
#include "ui/ui.h"

#include <algorithm>

namespace {
// The minus sign (U+2212), not the shorter hyphen.
const QString MINUS = QStringLiteral("\u2212");
}

AmountPicker::AmountPicker(const QString& unit)
{
    // Its buttons are its own, never a screen's buttons of the last build.
    const Reuse::Suspend own_parts;
    setObjectName(QStringLiteral("amount_picker"));
    auto* row = Ui::hbox(8);
    row->setContentsMargins(0, 0, 0, 0);
    setLayout(row);
    // In the wide layout the card's own button is smaller; these follow it.
    const auto fit = [](Ui::Button* b) {
        if (Ui::wide)
            b->set_font_size(21);
        return b;
    };

    Ui::Button* minus = fit(Ui::button(MINUS, QStringLiteral("secondary"), 60));
    minus->setObjectName(QStringLiteral("amount_minus"));
    minus->setFixedWidth(Ui::px(64));
    connect(minus, &QAbstractButton::clicked, this, [this] { _step(-1); });
    row->addWidget(minus);

    _spin = Ui::spin_box(1, 1, 1, 1, 60);
    _spin->setObjectName(QStringLiteral("amount_spin"));
    Ui::set_name(_spin, QStringLiteral("Anzahl %1").arg(unit));
    _spin->setFont(Ui::font(500, false, 24));
    _spin->setAlignment(Qt::AlignCenter);
    // "−" and "+" are its arrows.
    _spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    connect(_spin, &QSpinBox::valueChanged, this, [this] {
        if (_on_change)
            _on_change();
    });
    row->addWidget(_spin, 1);

    Ui::Button* plus = fit(Ui::button(QStringLiteral("+"), QStringLiteral("secondary"), 60));
    plus->setObjectName(QStringLiteral("amount_plus"));
    plus->setFixedWidth(Ui::px(64));
    connect(plus, &QAbstractButton::clicked, this, [this] { _step(1); });
    row->addWidget(plus);

    _max = fit(Ui::button(QString(), QStringLiteral("ghost"), 60));
    _max->setObjectName(QStringLiteral("amount_max"));
    // Wide enough for the usual limits, so the spinners of a column line up.
    _max->setMinimumWidth(Ui::px(Ui::wide ? 120 : 150));
    connect(_max, &QAbstractButton::clicked, this, [this] { _spin->set_value(_spin->maximum()); });
    row->addWidget(_max);

    set_limit(0);
}

void AmountPicker::set_limit(int64_t can_build)
{
    const int64_t limit = std::clamp<int64_t>(can_build, 0, MAX_AMOUNT);
    if (limit == _limit)
        return;
    _limit = limit;
    // setMaximum clamps the value; the player's amount otherwise stays.
    _spin->setMaximum(int(std::max<int64_t>(1, limit)));
    _max->set_text(QStringLiteral("Max %1").arg(limit));
}

int AmountPicker::amount()
{
    _spin->interpretText();
    return _spin->value();
}

void AmountPicker::reset() { _spin->set_value(1); }

void AmountPicker::_step(int by)
{
    const int64_t next = std::clamp<int64_t>(int64_t(_spin->value()) + by, _spin->minimum(), _spin->maximum());
    _spin->set_value(int(next));
}
