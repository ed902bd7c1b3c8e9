#include "screens/economy/market_picker.h"

#include "base/tr.h"
#include "game/game.h"
#include "ui/accessible.h"
#include "ui/ui.h"

#include <algorithm>

namespace {

// The secondary look, pressed (and chosen) as a dark accent box with a light
// border. Made on first use: the secondary style lives in another file's
// static data.
const Ui::ButtonStyle& toggle_style()
{
    static const Ui::ButtonStyle style = Ui::SECONDARY_BUTTON.with_pressed(
        Ui::box(Ui::darkened(Ui::ACCENT, 0.2), 14, 14, Ui::lightened(Ui::ACCENT, 0.3), 2));
    return style;
}

} // namespace

MarketPicker::MarketPicker(const QString& caption, const QString& choice, int amount) : _choice(choice)
{
    auto* list = Ui::vbox(8);
    list->setContentsMargins(0, 0, 0, 0);
    setLayout(list);
    list->addWidget(Ui::label(caption, 20, Ui::MUTED));

    auto* row = Ui::hbox(10);
    list->addLayout(row);
    for (size_t i = 0; i < _buttons.size(); ++i) {
        const QString res = QString::fromLatin1(Game::RESOURCES[i]);
        Ui::Button* b = Ui::button(QString(), toggle_style(), 64);
        b->set_icon(QStringLiteral("res_") + res, 36, Ui::res_color(res));
        b->setCheckable(true);
        b->setChecked(res == _choice);
        b->setMinimumWidth(Ui::px(80));
        b->setObjectName(QStringLiteral("market_res"));
        b->setProperty("resource", res);
        b->setToolTip(tr_key(QStringLiteral("RES_") + res));
        connect(b, &QAbstractButton::clicked, this, [this, res] { choose(res); });
        row->addWidget(b);
        _buttons[i] = b;
    }
    _spin = Ui::spin_box(0, MAX_AMOUNT, STEP, 0, 64);
    // Shown as the server gave it, even off the grid; typed values snap.
    _spin->setValue(std::clamp(amount, 0, MAX_AMOUNT));
    _spin->setObjectName(QStringLiteral("market_amount"));
    Ui::set_name(_spin, QStringLiteral("%1: Menge").arg(caption));
    _spin->setMinimumWidth(Ui::px(180));
    connect(_spin, &QSpinBox::valueChanged, this, &MarketPicker::amount_changed);
    row->addWidget(_spin, 1);
}

void MarketPicker::choose(const QString& resource)
{
    _choice = resource;
    for (Ui::Button* b : _buttons)
        b->setChecked(b->property("resource").toString() == resource);
    emit chosen(resource);
}

int MarketPicker::amount()
{
    _spin->interpretText();
    return _spin->value();
}
