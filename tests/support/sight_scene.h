#pragma once
// The scene of the tests that an effect wants frames only while it can be
// seen: a holder at the top of a long scrolled column, in a window that
// hosts the overlay, and the four ways the effect goes out of sight (hidden
// itself, its parent hidden, scrolled away, under a sheet) and comes back.

#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace TestEnv {

class SightScene {
public:
    // `fill` puts the effect into the holder before the column is scrolled,
    // so the scroll area lays it out from the start.
    explicit SightScene(const std::function<void(QWidget* holder)>& fill);

    // The "how" column of a data table, one row per way out of sight.
    static void add_ways();
    void take_out_of_sight(QWidget* effect, const QString& how);
    void bring_back(QWidget* effect, const QString& how);

    QWidget window;
    QWidget* holder = nullptr;
    QScrollArea* scroll = nullptr;
};

} // namespace TestEnv
