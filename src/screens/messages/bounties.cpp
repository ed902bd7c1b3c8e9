/*
 * Lists the wanted players from a server record and lets the player put up a bounty of their own.
 * The constructor asks for the record, _take() stores it and rebuilds, and build() lays out the
 * cards and then the form. Between rebuilds the form's content lives in _name and _amounts, which
 * its fields write on each change and a new form reads back. Placing runs from place() through a
 * question to _send(), with _sending set from the question to the answer. On success _placed()
 * empties the form, rebuilds and loads the record again. tick_fast() touches nothing but the time
 * labels gathered in _expiries.
 */
#include "screens/messages/bounties.h"

#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QGridLayout>
#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The card of a bounty on the player's own head (isMe) gets this fill, the others get GLASS.
const QColor WANTED_ME_FILL = Ui::rgba(0.3, 0.06, 0.06, 0.85);
const QColor FORM_FILL = Ui::rgba(0.2, 0.06, 0.1, 0.85);

// The spinners count in int, so this is the largest bound a stock can give them.
constexpr int INT_TOP = std::numeric_limits<int>::max();

// A stock of any size as a spinner bound: whole units, never below 0.
int whole_stock(double v)
{
    // Written as a negated comparison so that NaN lands here too: it compares false with
    // everything, and casting it to int would be undefined.
    if (!(v > 0.0))
        return 0;
    // The bound is tested before the cast, since a double outside the int range has no defined
    // conversion. 1234.9 becomes 1234, 3e9 becomes 2147483647.
    return v >= double(INT_TOP) ? INT_TOP : int(std::floor(v));
}

// An amount spinner whose typed value is snapped to the step before it is
// capped at the stock, so the whole stock can be offered also when it is no
// multiple of the step. The stock itself stays as it is: the spinner reads
// its own text again whenever it loses focus, and a value it shows must not
// change by that.
class StockSpin : public Ui::SpinBox {
public:
    StockSpin(int maximum, int step) : Ui::SpinBox(0, maximum, step) {}

protected:
    int valueFromText(const QString& text) const override
    {
        // Text that cannot be read as a number leaves the spinner at the value it had.
        const std::optional<qint64> read = read_typed(text);
        if (!read)
            return value();
        const qint64 typed = *read;
        // Must come before the snapping: with a stock of 1234 and a step of 500, typing 1234 keeps
        // 1234, where rounding would give 1000. Typing 5000 ends at 1234 as well.
        if (typed >= maximum())
            return maximum();
        // At least 1, so the division below cannot be by zero; a double, so that it keeps its
        // fraction.
        const double step = std::max(1, singleStep());
        // Rounds to the nearest step counted from the minimum: with a step of 500, 700 is 1.4
        // steps and becomes 500, while 800 is 1.6 steps and becomes 1000.
        const double on_grid = minimum() + std::round(double(typed - minimum()) / step) * step;
        // Rounding can leave the range: with a stock of 1300, a typed 1280 goes up to 1500 and is
        // brought back to 1300. A negative number ends at the minimum.
        return int(std::clamp(on_grid, double(minimum()), double(maximum())));
    }
};

// Joins the first MAX_SPONSORS names and counts the rest, so 23 names give 20 and " +3 weitere".
// Empty names are neither shown nor counted; with no name left the result is empty, which _cards()
// relies on to drop the clause.
QString sponsors_text(const Json& sponsors)
{
    QStringList names;
    qsizetype more = 0;
    for (const Json& s : sponsors) {
        const QString name = json::as_str(s);
        if (name.isEmpty())
            continue;
        if (names.size() < Bounties::MAX_SPONSORS)
            names << name;
        else
            ++more;
    }
    QString text = names.join(QStringLiteral(", "));
    if (more > 0)
        text += QStringLiteral(" +%1 weitere").arg(more);
    return text;
}

// Shared by the build and the tick, so that tick_fast() can compare its text with what the label
// already shows.
QString left_text(double seconds) { return QStringLiteral("läuft noch %1").arg(Ui::format_duration(seconds)); }

// QLayout itself has no addLayout(), hence the cast. It holds only for a panel that was given a
// Ui::vbox first, as _form() does.
QVBoxLayout* column_of(QWidget* panel) { return static_cast<QVBoxLayout*>(panel->layout()); }

} // namespace

QString Bounties::bounties_path() { return QStringLiteral("/api/bounties"); }

Bounties::Bounties(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("bounties"));
    listen_state = false;
    load();
}

// Replaces the typed name as well as the preset, so it belongs before the player starts typing.
// Arguments that are no object are read as an empty one.
void Bounties::setup(const Json& args)
{
    _preset = json::str(args.is_object() ? args : Json::object(), "target");
    _name = _preset;
}

// ---- loading ---------------------------------------------------------------------------

void Bounties::load()
{
    // Numbers the request so that late answers can be told apart: if loads 1 and 2 are both under
    // way, answer 1 finds _seq at 2 and is dropped.
    const int seq = ++_seq;
    Api::instance().api_get(bounties_path(), this, [this, seq](ApiResult& result) { _take(seq, result); });
}

void Bounties::_take(int seq, ApiResult& result)
{
    // A newer load is on its way, or the shell has put another screen up
    // (it hides the one it replaces before disposing of it).
    if (seq != _seq || isHidden())
        return;
    // A failed load leaves _record alone, so the cards shown before stay up.
    if (!result.ok) {
        // An expired session says so itself.
        if (result.status != 401)
            Game::instance().toast(result.message, QStringLiteral("error"));
        return;
    }
    // Has to be stored before the rebuild, because build() reads the record from the member and
    // not from the answer.
    _record = std::move(result.data);
    rebuild();
}

// ---- build ------------------------------------------------------------------------

void Bounties::build()
{
    header(QStringLiteral("Kopfgeld"),
           QStringLiteral("Setze Rohstoffe auf einen Rivalen aus. Wer ihn im Kampf besiegt und ihm genug zerstört, "
                          "kassiert."));
    // Emptied before the early return, so that no label of the previous build is left to the tick;
    // _cards() fills it again.
    _expiries.clear();
    // Until the first answer has come the screen consists of its header.
    if (!_record)
        return;
    _cards(*_record);
    _form(*_record);
}

void Bounties::_cards(const Json& record)
{
    // Points into the record instead of copying the entries. That holds because the record is not
    // changed while the cards are built. Entries that are no objects are left out and do not count
    // in the heading.
    std::vector<const Json*> bounties;
    for (const Json& b : json::arr(record, "bounties"))
        if (b.is_object())
            bounties.push_back(&b);
    // Counts the bounties behind the card limit too: 130 of them give "Gesucht (130)", 100 cards
    // and "+30 weitere".
    add(Cards::section(QStringLiteral("Gesucht (%1)").arg(qsizetype(bounties.size()))));
    if (bounties.empty()) {
        const QString text = QStringLiteral("Niemand wird gesucht – noch.");
        kept(QStringLiteral("no_bounties"), Json(text.toStdString()), [text] {
            Ui::Label* label = Ui::label(text, 20, Ui::MUTED, Qt::AlignLeft, true);
            label->setObjectName(QStringLiteral("no_bounties"));
            return label;
        });
        return;
    }

    // The share of the sum that must be destroyed to claim it: a total of 10000 with a share of
    // 0.25 names 2500 in the condition.
    const double claim_share = json::num(record, "claimShare");
    // Read once, so that the cards of one build are measured against the same moment, and from the
    // server's clock, to which the expiry times belong.
    const double now = Api::instance().server_now();
    QWidget* cards = grid(560.0);
    // What kept() yields from here on goes into the grid, the "+N weitere" line included, until
    // target is set back at the end.
    target = cards;
    const size_t shown = std::min(bounties.size(), MAX_CARDS);
    for (size_t i = 0; i < shown; ++i) {
        const Json& b = *bounties[i];
        const bool me = json::boolean(b, "isMe");
        const double total = json::num(b, "total");
        const QString name = json::str(b, "target") + (me ? QStringLiteral("  (du!)") : QString());
        // Without a sponsor to name, the clause about them is left out.
        const QString sponsors = sponsors_text(json::arr(b, "sponsors"));
        QString points = Ui::count_text_num(json::num(b, "points"), QStringLiteral("Punkt"), QStringLiteral("Punkte"));
        if (!sponsors.isEmpty())
            points += QStringLiteral(" · ausgesetzt von ") + sponsors;
        const QString condition = QStringLiteral("Bedingung: Sieg und Verluste im Wert von mind. %1")
                                      .arg(Ui::format_num(total * claim_share));
        const double expires = Api::parse_time(json::str(b, "expiresAt"));
        const QString sum = Ui::format_num(total, true);
        // The time left is not part of it: the fast tick counts it down on the card as it stands.
        const Json data =
            Json::array({name.toStdString(), me, points.toStdString(), condition.toStdString(), sum.toStdString()});
        // The data decides whether the standing card can stay or the maker runs again, so whatever
        // the maker draws has to be part of it. The fill and the name's colour depend on "me",
        // which is why that is in the data beside the name.
        QWidget* card = kept(QStringLiteral("bounty"), data, [=] {
            Ui::Panel* panel = Ui::panel(me ? WANTED_ME_FILL : Ui::GLASS);
            panel->setObjectName(QStringLiteral("bounty_card"));
            auto* row = Ui::hbox(14);
            panel->setLayout(row);
            row->addWidget(Ui::icon_rect(QStringLiteral("nav_bounty"), 56), 0, Qt::AlignTop);
            auto* texts = Ui::vbox(4);
            Ui::Label* who = Ui::label(name, 22, me ? Ui::BAD : Ui::TEXT, Qt::AlignLeft, true);
            who->setObjectName(QStringLiteral("bounty_target"));
            Ui::bold(who);
            texts->addWidget(who);
            for (const QString& line : {points, condition})
                texts->addWidget(Ui::label(line, 19, Ui::MUTED, Qt::AlignLeft, true));
            // Starts empty; the text is set below, once kept() has returned the card.
            Ui::Label* left = Ui::label(QString(), 19, Ui::MUTED, Qt::AlignLeft, true);
            left->setObjectName(QStringLiteral("bounty_left"));
            texts->addWidget(left);
            row->addLayout(texts, 1);
            Ui::Label* amount = Ui::title(sum, 28, Ui::WARN);
            amount->setObjectName(QStringLiteral("bounty_total"));
            row->addWidget(amount, 0, Qt::AlignTop | Qt::AlignRight);
            return panel;
        });
        // Done outside the maker because a card that was kept needs it as well: _expiries was
        // cleared at the start of the build, and the expiry may have moved without the data
        // changing.
        if (auto* left = card ? card->findChild<QLabel*>(QStringLiteral("bounty_left")) : nullptr) {
            _expiries.emplace_back(left, expires);
            left->setText(left_text(expires - now));
        }
    }
    if (bounties.size() > shown) {
        const QString more = QStringLiteral("+%1 weitere").arg(qsizetype(bounties.size() - shown));
        kept(QStringLiteral("more_bounties"), Json(more.toStdString()),
             [more] { return Ui::label(more, 20, Ui::MUTED); });
    }
    // Without this the form, which is built next, would end up among the cards.
    target = col;
}

void Bounties::tick_fast()
{
    // The time left is worked out from the clock on each tick and not counted down, so a tick that
    // comes late adds no drift. The label pointers turn null when their card is deleted, hence the
    // test, and an unchanged text is not set again.
    const double now = Api::instance().server_now();
    for (const auto& [label, expires] : _expiries) {
        const QString text = left_text(expires - now);
        if (label && label->text() != text)
            label->setText(text);
    }
}

// ---- the form ---------------------------------------------------------------------------

void Bounties::_form(const Json& record)
{
    const QString planet = PlanetState::planet(Game::instance().state).name;
    const QString line =
        QStringLiteral("Von %1 · mindestens %2 Rohstoffe · gilt %3, sonst kommt es zurück")
            .arg(planet, Ui::format_num(json::num(record, "minTotal")),
                 Ui::count_text(json::integer(record, "days"), QStringLiteral("Tag"), QStringLiteral("Tage")));
    // The stock as it stands now sets the spinners' upper bounds, cut down to whole units.
    const PlanetState::ResourceSet stock = Game::instance().resources_now();
    std::array<int, 3> maxima{};
    for (size_t i = 0; i < maxima.size(); ++i)
        maxima[i] = whole_stock(stock.value(Game::RESOURCES[i]));
    // The stocks are part of the data because a standing spinner keeps its old maximum, and the
    // content width because the number of columns follows from it. The round makes the form new
    // after a placed bounty even if nothing else has changed.
    const Json data =
        Json::array({line.toStdString(), maxima[0], maxima[1], maxima[2], _form_round, Ui::content_width});
    // A new form starts from what the player had typed into the last one.
    kept(QStringLiteral("bounty_form"), data, [this, line, maxima] {
        Ui::Panel* panel = Ui::panel(FORM_FILL);
        panel->setObjectName(QStringLiteral("bounty_form"));
        panel->setLayout(Ui::vbox(14));
        panel->layout()->addWidget(Cards::section(QStringLiteral("Kopfgeld aussetzen"), line));

        Ui::TextField* field = Ui::text_field(QStringLiteral("Spielername"));
        field->setObjectName(QStringLiteral("bounty_name"));
        Ui::set_name(field, QStringLiteral("Name des Gesuchten"));
        field->setText(_name);
        // Stored with each change, so that a rebuild at any moment can put the text back.
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { _name = text; });
        panel->layout()->addWidget(field);

        // Side by side where the column is wide enough, else one below the other.
        const int columns = std::min(int(maxima.size()), Ui::columns(420.0));
        auto* amounts = new QGridLayout;
        amounts->setHorizontalSpacing(Ui::px(18));
        amounts->setVerticalSpacing(Ui::px(14));
        for (int c = 0; c < columns; ++c)
            amounts->setColumnStretch(c, 1);
        column_of(panel)->addLayout(amounts);
        for (size_t i = 0; i < maxima.size(); ++i) {
            const QString res = QString::fromLatin1(Game::RESOURCES[i]);
            auto* row = Ui::hbox(12);
            Ui::IconView* icon = Ui::icon_rect(QStringLiteral("res_") + res, 48);
            icon->set_tint(Ui::res_color(res));
            row->addWidget(icon, 0, Qt::AlignVCenter);
            // Bounded by the planet's stock of this resource, with whole_stock() having made sure
            // that the bound is not negative.
            auto* spin = new StockSpin(maxima[i], STEP);
            spin->setMinimumHeight(Ui::px(60));
            spin->setObjectName(QStringLiteral("bounty_") + res);
            Ui::set_name(spin, QStringLiteral("Kopfgeld in ") + Ui::icon_meaning(QStringLiteral("res_") + res));
            // Amounts of the last form are on the grid already: only the new stock bounds them.
            spin->setValue(std::min(_amounts[i], maxima[i]));
            // Written back by hand, since the signal is connected only afterwards. If 2000 was
            // entered and the stock is now 1234, the amount to be sent becomes 1234 too, as the
            // spinner shows.
            _amounts[i] = spin->value();
            connect(spin, &QSpinBox::valueChanged, this, [this, i](int v) { _amounts[i] = v; });
            row->addWidget(spin, 1);
            // Fills row by row: with two columns the third resource (i = 2) goes to row 1, column
            // 0.
            amounts->addLayout(row, int(i) / columns, int(i) % columns);
            _spins[i] = spin;
        }

        Ui::Button* place_button = Ui::button(QStringLiteral("Kopfgeld aussetzen"), QStringLiteral("danger"));
        place_button->setObjectName(QStringLiteral("bounty_place"));
        // A form rebuilt while a question or a request is open must start out locked.
        place_button->setEnabled(!_sending);
        connect(place_button, &QAbstractButton::clicked, this, &Bounties::place);
        panel->layout()->addWidget(place_button);
        _place_button = place_button;
        return panel;
    });
}

// ---- placing ---------------------------------------------------------------------------

void Bounties::place()
{
    // True also while the question is still open, so a second one cannot be stacked on it.
    if (_sending)
        return;
    // A number still being typed counts as typed.
    for (const QPointer<Ui::SpinBox>& spin : _spins)
        if (spin)
            spin->interpretText();
    const QString name = _name.trimmed();
    // Tested after trimming, so a name of blanks is refused like an empty one.
    if (name.isEmpty()) {
        Game::instance().toast(QStringLiteral("Wen suchst du?"), QStringLiteral("error"));
        return;
    }
    // Built after interpretText(), whose valueChanged signals bring _amounts up to date. The
    // question's callback keeps a copy, so what is sent is what the player was asked about.
    const Json body{{"target", name.toStdString()},
                    {"planetId", Game::instance().planet_id},
                    {"ore", _amounts[0]},
                    {"silicon", _amounts[1]},
                    {"helium", _amounts[2]}};
    // Added as doubles because each amount may reach 2147483647, and the sum of three would
    // overflow an int.
    const double total = double(_amounts[0]) + double(_amounts[1]) + double(_amounts[2]);
    _set_sending(true);
    Overlay::instance().confirm(
        QStringLiteral("%1 Rohstoffe Kopfgeld auf %2 aussetzen?").arg(Ui::format_num(total), name),
        QStringLiteral("Aussetzen"), QStringLiteral("danger"), this, [this, body](bool yes) {
            // After a yes the lock stays on; the server's answer lifts it in _send().
            if (yes)
                _send(body);
            else
                _set_sending(false);
        });
}

void Bounties::_send(const Json& body)
{
    // The answer is told even when the screen was left meanwhile: the
    // bounty may well have been placed, and the stock has changed then.
    const QPointer<Bounties> screen(this);
    Api::instance().api_post(bounties_path(), body, &Game::instance(), [screen](const ApiResult& result) {
        Game& game = Game::instance();
        if (!result.ok) {
            game.toast(result.message, QStringLiteral("error"));
            // On a refusal just the lock is lifted; name and amounts stay for another try.
            if (screen)
                screen->_set_sending(false);
            return;
        }
        game.toast(QStringLiteral("Kopfgeld ausgesetzt"), QStringLiteral("good"));
        game.refresh();
        if (screen)
            screen->_placed();
    });
}

// The flag is what place() checks. The button merely shows it and may be missing, as before the
// first record.
void Bounties::_set_sending(bool on)
{
    _sending = on;
    if (_place_button)
        _place_button->setEnabled(!on);
}

void Bounties::_placed()
{
    // The fields are emptied and the round is raised before the rebuild, because the form's maker
    // reads them then.
    _preset.clear();
    _name.clear();
    _amounts = {};
    ++_form_round;
    // Also ahead of the rebuild, so that the new form's button comes up enabled.
    _set_sending(false);
    // Shows the emptied form at once with the old record; the load then brings the list up to date
    // and outdates any answer still under way.
    rebuild();
    load();
}
