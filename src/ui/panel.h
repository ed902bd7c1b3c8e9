#pragma once
// A container that paints a Box behind its children. Its contents margins are
// the box's margins, so any layout set on it keeps them.

#include "ui/box.h"

#include <QWidget>

namespace Ui {

class Panel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double press_scale READ press_scale WRITE set_press_scale)
public:
    explicit Panel(const Box& box, QWidget* parent = nullptr);

    void set_box(const Box& box);
    const Box& box() const { return _box; }

    double press_scale() const { return _press_scale; }
    void set_press_scale(double s);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Box _box;
    double _press_scale = 1.0;
};

} // namespace Ui
