#pragma once
// A stat tile of the overview: a caption over a large value. A tappable tile
// acts when the pointer is let go inside it while no sheet is open, so a drag
// that the touch scroller takes over (it lets go far outside) opens nothing.

#include "ui/panel.h"

#include <QColor>
#include <QString>

#include <functional>

class QLabel;

class StatTile : public Ui::Panel {
    Q_OBJECT
public:
    // A tile with an action gets " ›" after its caption.
    StatTile(const QString& caption, const QString& value, const QColor& colour,
             std::function<void()> action = {});

    QString value() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* _value = nullptr;
    std::function<void()> _action;
};
