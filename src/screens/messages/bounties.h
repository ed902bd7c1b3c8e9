#pragma once
// The bounties screen ("bounties"): who is wanted and how much lies on each
// head, and the form to put a bounty on a rival from the current planet's
// stock. The galaxy hands over the owner of a planet as the name to fill in.
//
// It loads its own record, when created and after a bounty was placed, and
// does not follow the planet state. What the player typed into the form is
// the screen's own: it survives every rebuild and a refusal, and is cleared
// only once a bounty was placed.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

struct ApiResult;
class QLabel;

namespace Ui {
class Button;
class SpinBox;
}

class Bounties : public ScreenBase {
    Q_OBJECT
public:
    // Cards shown before a "+N weitere" line: a hostile server could send thousands.
    static constexpr size_t MAX_CARDS = 100;
    // Sponsor names on a card before "+N weitere".
    static constexpr int MAX_SPONSORS = 20;
    // The amount spinners' step.
    static constexpr int STEP = 500;

    static QString bounties_path();

    explicit Bounties(QWidget* parent = nullptr);

    // Takes `target` (a name) as the preset of the form's name field.
    void setup(const Json& args) override;
    const QString& preset() const { return _preset; }

    // The record shown; none until the first answer.
    const std::optional<Json>& record() const { return _record; }
    void load();

    // "Kopfgeld aussetzen": checks the name, asks, sends. Locked from the
    // question until the server has answered.
    void place();
    bool sending() const { return _sending; }

protected:
    void build() override;
    // Counts the cards' times left down.
    void tick_fast() override;

private:
    void _take(int seq, ApiResult& result);
    void _cards(const Json& record);
    void _form(const Json& record);
    void _send(const Json& body);
    void _set_sending(bool on);
    void _placed();

    std::optional<Json> _record;
    int _seq = 0;
    QString _preset;
    // The form's content: the name typed and the three amounts.
    QString _name;
    std::array<int, 3> _amounts{};
    // Bumped when a placed bounty empties the form, so a fresh one is made.
    int _form_round = 0;
    bool _sending = false;
    QPointer<Ui::Button> _place_button;
    std::array<QPointer<Ui::SpinBox>, 3> _spins;
    // The "läuft noch" lines of the last build and when each bounty runs out (server clock).
    std::vector<std::pair<QPointer<QLabel>, double>> _expiries;
};
