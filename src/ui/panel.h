#pragma once
// A container that paints a Box behind its children. Its contents margins are
// the box's margins, so any layout set on it keeps them.

#include "ui/box.h"

#include <QWidget>

namespace Ui {

class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(const Box& box, QWidget* parent = nullptr);

    void set_box(const Box& box);
    const Box& box() const { return _box; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Box _box;
};

} // namespace Ui
