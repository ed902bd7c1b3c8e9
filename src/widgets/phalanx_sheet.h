#pragma once
// The sensor phalanx: a full bottom sheet in which the player picks a system
// of the home sector within the phalanx's reach, pays the helium fee for a
// scan and reads the fleet movements the server found there. It is built
// from the planet state of the moment it opens and scans for that planet,
// even after the store has moved on to another one.

#include "base/json.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

struct ApiResult;
class QVBoxLayout;

namespace Ui {
class Button;
class SpinBox;
}

class PhalanxSheet : public QWidget {
    Q_OBJECT
public:
    // A hostile answer could list any number of fleets; the sheet shows this
    // many panels and counts the rest in one line.
    static constexpr int MAX_FLEETS = 100;
    static const QColor ATTACK_FILL;

    // The systems a phalanx reaches, both ends included.
    struct Range {
        int low = 1;
        int high = 1;
        bool contains(int64_t system) const { return system >= low && system <= high; }
    };
    // From the home system, the reach on either side and the systems of a
    // sector (0 or less: not known, no upper end but the home's reach).
    // Never empty, whatever the numbers.
    static Range range_of(int64_t home, int64_t reach, int64_t systems);
    static QString scan_path(int64_t planet_id);
    // "Angriff", "Transport", …; any other mission id as it is.
    static QString mission_noun(const QString& mission);

    // Builds the sheet's content from the store's planet state of this
    // moment, with the spinner on `system` (none or 0: the home system)
    // pulled into the range.
    explicit PhalanxSheet(std::optional<int64_t> system = std::nullopt, QWidget* parent = nullptr);
    // Opens a new sheet "Sensorphalanx" (full height) and returns its content.
    static PhalanxSheet* open(std::optional<int64_t> system = std::nullopt);

    const Range& range() const { return _range; }
    int64_t planet_id() const { return _planet; }
    double cost() const { return _cost; }
    int selected_system() const;
    bool scanning() const { return _scanning; }

    // Scans `system` for the fee. A system outside the range is refused with
    // an error toast and nothing is sent; while a scan is on its way, or
    // once the sheet is closed, nothing happens. True when a scan was sent.
    bool scan(int64_t system);

private:
    void _take(int64_t system, const ApiResult& result);
    void _show_record(int64_t asked, const Json& record);
    void _clear_results();
    void _set_scanning(bool on);
    // The sheet holding the view is the topmost of `depth` sheets; once
    // fewer are open it is closed, even while its layer still fades.
    void _watch(int depth);

    int64_t _planet = 0;
    double _cost = 0.0;
    Range _range;
    Ui::SpinBox* _system = nullptr;
    Ui::Button* _scan = nullptr;
    QWidget* _results = nullptr;
    QVBoxLayout* _results_list = nullptr;
    bool _scanning = false;
    bool _closed = false;
};
