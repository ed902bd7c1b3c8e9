#pragma once
// The overview's hero: the planet turning between the back and the front
// half of its orbit, so the moon (or the station) passes behind the planet
// and in front of it.

#include <QWidget>

class Orbit;
class PlanetView;

class OverviewHero : public QWidget {
    Q_OBJECT
public:
    static constexpr double HEIGHT = 430;
    static constexpr double PLANET_SIZE = 360;

    OverviewHero(int temperature, int64_t planet_id, bool station, QWidget* parent = nullptr);

    PlanetView* planet() const { return _planet; }
    Orbit* back() const { return _back; }
    Orbit* front() const { return _front; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Orbit* _back = nullptr;
    PlanetView* _planet = nullptr;
    Orbit* _front = nullptr;
};
