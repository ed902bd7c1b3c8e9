#pragma once
// The galaxy view ("galaxy", tab "Galaxie"): one star system at a time — its
// sun, a row for each position the server reports (a planet, an anomaly or a
// free place, and any debris field), and the expanses at position 16 where
// expeditions go. The player steps from system to system (wrapping at the
// ends of the sector), jumps by number or back home, and opens a position's
// sheet with the fleet missions that fit it.
//
// It loads its own records: it is built again after each successful load
// and on a new layout, never on a new planet state. Only the answer to the
// newest request is taken, so an answer for a system the player has already
// left is dropped. What a row shows is kept as it is when a load brings the
// same values, so reloading a system changes nothing on screen.

#include "base/json.h"
#include "screens/fleet/galaxy_record.h"
#include "screens/screen_base.h"

#include <QPointer>
#include <QString>

#include <optional>

class Sun;
struct ApiResult;

class Galaxy : public ScreenBase {
    Q_OBJECT
public:
    // Systems per sector while the answer does not say.
    static constexpr int DEFAULT_SYSTEMS = 40;
    // The expanses beyond a system's planets.
    static constexpr int EXPANSE_POSITION = 16;

    explicit Galaxy(QWidget* parent = nullptr);

    // {"system", "sector"}: that system instead of the current planet's.
    void setup(const Json& args) override;

    static QString galaxy_path(int sector, int system);
    // The system `delta` away from `system`, wrapped into 1..systems.
    static int stepped(int system, int delta, int systems);

    // Where the view is headed: the sector and system of the last request.
    int sector() const { return _sector; }
    int system() const { return _system; }
    // The last record received and the sector it was asked for.
    const std::optional<GalaxyRecord>& record() const { return _record; }
    int record_sector() const { return _record_sector; }
    // The system count navigation works with.
    int systems() const;

    // Each of these loads the system it leads to.
    void step(int delta);
    void jump_to(int system);
    void go_home();

    Sun* sun() const;

protected:
    void build() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _open();
    void _load();
    void _take(int seq, int sector, int system, const ApiResult& result);

    void _navigation(int sector, int system);
    void _jump_row(int system);
    void _star(int system);
    void _place_star();
    void _phalanx(int sector, int system);
    void _slots(int sector, int system);
    void _expanses(int sector, int system);

    int _sector = 1;
    int _system = 1;
    bool _named = false;   // setup named a system
    bool _opened = false;  // the first load has been sent
    int _seq = 0;          // numbers every load; only the newest answer counts
    std::optional<GalaxyRecord> _record;
    // A system typed into the jump field and not jumped to yet; a build
    // from scratch (a new scale) makes a new field.
    std::optional<int> _typed_system;
    int _record_sector = 1;
    QPointer<Sun> _sun;
    QPointer<QWidget> _sun_room;
};
