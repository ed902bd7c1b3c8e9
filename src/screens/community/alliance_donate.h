#pragma once
// The donation sheet of an alliance project: for each resource the project
// still lacks, a spinner from 0 to what is lacking or what the current
// planet holds, whichever is less, and "Spenden". The server takes only
// what the project still lacks; the client sends what the spinners hold.
//
// The answer is told even when the sheet was closed meanwhile: toasted, the
// sheet closed, the planet state refreshed, and whoever opened it told (the
// alliance screen reloads) — after a refusal as well.

#include "base/json.h"
#include "ui/spin_box.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

namespace Ui {
class Button;
}

// Whole amounts on the grid of STEP from 0, capped at the maximum: a
// maximum of 634 is reached by stepping or typing past it, and starts the
// sheet at 600; one of 690 starts it at 690.
class DonationSpin : public Ui::SpinBox {
    Q_OBJECT
public:
    DonationSpin(int maximum, int step);
    // v on the grid, then within 0..maximum.
    int on_grid(qint64 v) const;
    void stepBy(int steps) override;

protected:
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
};

class AllianceDonate : public QWidget {
    Q_OBJECT
public:
    static constexpr int STEP = 100;

    // The most a spinner offers: min(missing, stock) in whole units, 0 for
    // nothing (or nonsense) lacking or held, bounded to an int.
    static int most(double missing, double stock);

    // The sheet of a project record, the stock counted forward to now.
    explicit AllianceDonate(const Json& project, QWidget* parent = nullptr);

    // Opens the sheet titled with the project's name. `answered` runs once
    // the server has answered, while `context` lives.
    static AllianceDonate* open(const Json& project, QObject* context, std::function<void()> answered);

    const QString& type() const { return _type; }
    // The spinner of a resource, null when it lacks nothing.
    DonationSpin* spin(const QString& resource) const;
    // "planetId" and one integer per spinner.
    Json body() const;
    void send();
    bool sending() const { return _sending; }

private:
    void _set_sending(bool on);

    QString _type;
    std::map<QString, QPointer<DonationSpin>> _spins;
    QPointer<Ui::Button> _send;
    QPointer<QObject> _context;
    std::function<void()> _answered;
    bool _sending = false;
};
