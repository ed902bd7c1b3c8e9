/*
 * Shows a cost as icon and amount pairs and keeps them current against a stock. Each call of set
 * first compares which resources cost something with the entries that exist and rebuilds them all
 * if that differs, then brings texts, colours and the spoken name up to date. _shown and _amounts
 * describe the same entries and have to change together.
 */
#include "widgets/cost_line.h"

#include "game/game.h"
#include "ui/accessible.h"
#include "ui/reuse.h"
#include "ui/ui.h"

CostLine::CostLine(double size, QWidget* parent) : QWidget(parent), _size(size)
{
    setObjectName(QStringLiteral("cost_line"));
    new Ui::FlowLayout(12, 4, this);
    // The height depends on the width, since a narrow line wraps its entries onto more rows.
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // Read as one line that says what each amount is, not as bare numbers.
    Ui::read_as_one(this);
}

void CostLine::set(const PlanetState::ResourceSet& cost, const PlanetState::ResourceSet* have)
{
    std::array<bool, 3> shown{};
    for (size_t i = 0; i < Game::RESOURCES.size(); ++i)
        shown[i] = cost.value(Game::RESOURCES[i]) > 0;
    // Ore going from 100 to 250 skips this block; helium joining the cost rebuilds every entry. A
    // first call without any cost matches the initial state and builds nothing.
    if (shown != _shown) {
        const Reuse::Suspend own_parts;
        QLayout* flow = layout();
        while (QLayoutItem* old = flow->takeAt(0)) {
            // Deleting a layout item does not delete the widget it manages, so both are deleted
            // here.
            delete old->widget();
            delete old;
        }
        // The old labels are gone with their entries; a pointer left over would be used by the
        // loop below.
        _amounts = {nullptr, nullptr, nullptr};
        for (size_t i = 0; i < Game::RESOURCES.size(); ++i) {
            if (!shown[i])
                continue;
            const QString res = QString::fromLatin1(Game::RESOURCES[i].data(), qsizetype(Game::RESOURCES[i].size()));
            auto* entry = new QWidget;
            entry->setObjectName(res);
            auto* line = Ui::hbox(6);
            entry->setLayout(line);
            // The icon files are white; each resource shows in its own colour.
            Ui::IconView* picture = Ui::icon_rect(QStringLiteral("res_") + res, _size + 8);
            picture->set_tint(Ui::res_color(res));
            line->addWidget(picture);
            // Starts empty, as the loop after the rebuild sets text and colour for new and old
            // entries alike.
            Ui::Label* amount = Ui::label(QString(), _size);
            Ui::bold(amount, 600);
            line->addWidget(amount);
            flow->addWidget(entry);
            _amounts[i] = amount;
        }
        _shown = shown;
    }
    for (size_t i = 0; i < Game::RESOURCES.size(); ++i) {
        Ui::Label* amount = _amounts[i];
        if (!amount)
            continue;
        const double need = cost.value(Game::RESOURCES[i]);
        const QString text = Ui::format_num(need);
        if (amount->text() != text)
            amount->setText(text);
        // A stock equal to the need is enough: of 400 needed, 400 shows in the normal colour and
        // 399 in the bad one.
        const bool short_of = have && have->value(Game::RESOURCES[i]) < need;
        const QColor colour = short_of ? Ui::BAD : Ui::TEXT;
        if (amount->colour() != colour)
            amount->set_colour(colour);
    }
    Ui::set_name(this, spoken(cost, have));
}

QString CostLine::spoken(const PlanetState::ResourceSet& cost, const PlanetState::ResourceSet* have)
{
    QStringList parts;
    for (const std::string_view res : Game::RESOURCES) {
        const double need = cost.value(res);
        // Same test as for the visible entries, so nothing is read out that has no icon.
        if (!(need > 0))
            continue;
        QString part = Ui::spoken_amount(QString::fromLatin1(res.data(), qsizetype(res.size())), need);
        // The red of a short amount, in words.
        if (have && have->value(res) < need)
            part += QStringLiteral(" (zu wenig)");
        parts << part;
    }
    return parts.isEmpty() ? QString() : QStringLiteral("Kosten: ") + parts.join(QStringLiteral(", "));
}
