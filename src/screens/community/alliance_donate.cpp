/*
 * Builds the donation sheet of one alliance project and sends what the player chose. The
 * constructor turns the project's cost, what is already funded and the current stock into one
 * DonationSpin per lacking resource. body() reads those spinners back and send() posts them. While
 * a post is on its way _sending blocks a second one, and the answer is handled outside the sheet's
 * lifetime, so it may find the sheet already gone. DonationSpin snaps stepped and typed amounts
 * through the same on_grid().
 */
#include "screens/community/alliance_donate.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/community/alliance.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The largest int as a double, so most() can compare before it converts: casting a larger double
// to int is undefined.
constexpr double INT_TOP = double(std::numeric_limits<int>::max());

} // namespace

// ---- the spinner ------------------------------------------------------------------------

DonationSpin::DonationSpin(int maximum, int step) : Ui::SpinBox(0, maximum, step) {}

int DonationSpin::on_grid(qint64 v) const
{
    // At least 1, so a step of 0 cannot divide by zero.
    const double step = std::max(1, singleStep());
    const double snapped = std::round(double(v) / step) * step;
    // Clamped after snapping and before the cast. With step 100 and maximum 634, 640 snaps to 600
    // and stays, while 650 snaps to 700 and is cut to 634.
    return int(std::clamp(snapped, double(minimum()), double(maximum())));
}

void DonationSpin::stepBy(int steps)
{
    // Counted in 64 bits, as value plus steps times step can pass the int range before on_grid()
    // bounds it.
    setValue(on_grid(qint64(value()) + qint64(steps) * singleStep()));
    selectAll();
}

int DonationSpin::valueFromText(const QString& text) const
{
    // Unreadable text keeps the current value. With maximum 634, a typed 9999 is first cut to 734,
    // snaps to 700 and ends at 634; the extra step lets a number past the maximum reach it.
    const std::optional<qint64> typed = read_typed(text);
    if (!typed)
        return value();
    // Bounded first: a typed number near the 64-bit limit must not overflow the snapping.
    return on_grid(std::clamp<qint64>(*typed, minimum(), qint64(maximum()) + singleStep()));
}

void DonationSpin::fixup(QString& input) const { input = textFromValue(valueFromText(input)); }

// ---- the sheet --------------------------------------------------------------------------

int AllianceDonate::most(double missing, double stock)
{
    // The negated test also turns a NaN into 0, together with negative amounts and fractions below
    // one.
    const double m = std::min(missing, stock);
    if (!(m >= 1.0))
        return 0;
    return m >= INT_TOP ? int(INT_TOP) : int(std::floor(m));
}

AllianceDonate::AllianceDonate(const Json& project, QWidget* parent) : QWidget(parent)
{
    const Reuse::Suspend own_parts;
    setObjectName(QStringLiteral("donation_sheet"));
    _type = json::str(project, "type");
    auto* list = Ui::vbox(16);
    setLayout(list);

    const QString planet = PlanetState::planet(Game::instance().state).name;
    Ui::Label* from =
        Ui::label(QStringLiteral("Von %1 – es wird nur genommen, was dem Projekt noch fehlt.").arg(planet), 21,
                  Ui::MUTED, Qt::AlignLeft, true);
    from->setObjectName(QStringLiteral("donation_from"));
    list->addWidget(from);

    const Json& cost = json::obj(project, "cost");
    const Json& funded = json::obj(project, "funded");
    const PlanetState::ResourceSet stock = Game::instance().resources_now();
    for (std::string_view r : Game::RESOURCES) {
        // Overfunding counts as nothing lacking, and such a resource gets no row. One that is
        // lacking but not in stock still gets a row, with a spinner fixed at 0.
        const double missing = std::max(0.0, json::num(cost, r) - json::num(funded, r));
        if (!(missing > 0.0))
            continue;
        const QString res = QString::fromLatin1(r.data(), qsizetype(r.size()));
        auto* row = Ui::hbox(14);
        Ui::IconView* icon = Ui::icon_rect(QStringLiteral("res_") + res, 48);
        icon->set_tint(Ui::res_color(res));
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto* spin = new DonationSpin(most(missing, stock.value(r)), STEP);
        spin->setObjectName(QStringLiteral("donate_") + res);
        Ui::set_name(spin, QStringLiteral("Spende in ") + Ui::icon_meaning(QStringLiteral("res_") + res));
        spin->setMinimumHeight(Ui::px(60));
        // Starts on the grid rather than at the maximum: cost 5000 with 4366 funded lacks 634, so
        // with enough stock it starts at 600. A maximum of 40 starts at 0.
        spin->setValue(spin->on_grid(spin->maximum()));
        row->addWidget(spin, 1);
        Ui::Label* lacking = Ui::label(QStringLiteral("fehlt %1").arg(Ui::format_num(missing, true)), 20, Ui::MUTED);
        lacking->setObjectName(QStringLiteral("donate_missing_") + res);
        lacking->setMinimumWidth(Ui::px(150));
        row->addWidget(lacking, 0, Qt::AlignVCenter);
        list->addLayout(row);
        _spins[res] = spin;
    }

    Ui::Button* send_button = Ui::button(QStringLiteral("Spenden"), QStringLiteral("good"));
    send_button->setObjectName(QStringLiteral("donate_send"));
    connect(send_button, &QAbstractButton::clicked, this, &AllianceDonate::send);
    list->addWidget(send_button);
    _send = send_button;
}

AllianceDonate* AllianceDonate::open(const Json& project, QObject* context, std::function<void()> answered)
{
    auto* form = new AllianceDonate(project);
    form->_context = context;
    form->_answered = std::move(answered);
    Overlay::instance().sheet(tr_key(QStringLiteral("AP_") + form->_type), form);
    return form;
}

DonationSpin* AllianceDonate::spin(const QString& resource) const
{
    auto it = _spins.find(resource);
    return it == _spins.end() ? nullptr : it->second.data();
}

Json AllianceDonate::body() const
{
    Json out{{"planetId", Game::instance().planet_id}};
    // Resources without a spinner are left out; a spinner standing at 0 is sent as 0.
    for (std::string_view r : Game::RESOURCES)
        if (DonationSpin* s = spin(QString::fromLatin1(r.data(), qsizetype(r.size()))))
            out[std::string(r)] = s->value();
    return out;
}

void AllianceDonate::send()
{
    if (_sending)
        return;
    // A number still being typed counts as typed.
    for (auto& [res, s] : _spins)
        if (s)
            s->interpretText();
    // Locked before the post, after the typed texts have become values that body() can read.
    _set_sending(true);
    const QPointer<AllianceDonate> form(this);
    const QPointer<QObject> context = _context;
    // Remembered now, because later a null pointer alone could not tell "opened without a context"
    // from "the context has died".
    const bool has_context = !_context.isNull();
    const std::function<void()> answered = _answered;
    // The request hangs on the Game, not on the sheet, so closing the sheet does not lose the
    // answer. For that reason the callback holds guarded pointers and copies instead of `this`.
    Api::instance().api_post(
        AllianceScreen::contribute_path(_type), body(), &Game::instance(),
        [form, context, has_context, answered](const ApiResult& result) {
            Game& game = Game::instance();
            if (result.ok)
                game.toast(json::boolean(result.data, "complete") ? QStringLiteral("Projekt fertig – neue Stufe!")
                                                                  : QStringLiteral("Danke für die Spende!"),
                           QStringLiteral("good"));
            else if (result.status != 401)
                game.toast(result.message, QStringLiteral("error"));
            // Only this sheet: the player may have opened another one over it;
            // then it stays, usable again.
            if (form)
                form->_set_sending(false);
            if (form && Overlay::instance().is_top(form))
                Overlay::instance().close_sheet();
            game.refresh();
            if (answered && (!has_context || context))
                answered();
        });
}

void AllianceDonate::_set_sending(bool on)
{
    _sending = on;
    if (_send)
        _send->setEnabled(!on);
}
