#pragma once
// Attack alerts while the player is away: when the window is not active (or
// is minimised) and a hostile fleet (an attack or espionage) turns up that
// was not seen before — in a live "incoming" event that names it, or in a
// new planet state — a desktop notice names the attacker, the target planet
// and the arrival time. Clicking it brings the window forward on the fleet
// screen. One notice per fleet: fleets listed when the alerts start, or seen
// while the window was active, never get one.
//
// Whether the window is active and how it is brought forward come in as
// functions, and the notices go through a Notifier (the application gives
// the desktop's), so all of this runs headless in tests.

#include "base/json.h"
#include "game/notifier.h"
#include "game/planet_state.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class AttackAlerts : public QObject {
    Q_OBJECT
public:
    // Notices raised for one state or event at most; more new fleets than
    // that share one further notice.
    static constexpr int MAX_NOTICES = 3;
    // Server texts in a notice are cut to this many characters.
    static constexpr int MAX_NAME = 60;

    // `window_active`: whether the player looks at the window now.
    // `bring_forward`: shows and activates the window (before the fleet
    // screen opens). The fleets of the held state count as seen.
    AttackAlerts(Notifier* notifier, std::function<bool()> window_active,
                 std::function<void()> bring_forward, QObject* parent = nullptr);

    // The notice for one fleet: title and line.
    struct Notice {
        QString title;
        QString text;
    };
    static Notice notice_for(const PlanetState::Incoming& fleet);

private:
    // A hostile fleet with the key it is known by.
    struct Sighting {
        QString key;
        PlanetState::Incoming fleet;
    };
    void _on_changed();
    void _on_live(const Json& message);
    // Marks the fleets seen; notices for the new ones while the window is inactive.
    void _take(const std::vector<Sighting>& sightings);
    void _forget_gone(const std::vector<Sighting>& listed);
    void _on_clicked();
    static std::vector<Sighting> _hostile_of(const Json& state);

    QPointer<Notifier> _notifier;
    std::function<bool()> _window_active;
    std::function<void()> _bring_forward;
    // Key → arrival (Unix seconds) of every fleet seen.
    QHash<QString, double> _seen;
};
