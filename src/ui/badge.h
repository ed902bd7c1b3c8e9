#pragma once
// A small pill with a bold label, transparent to the pointer.

#include "ui/panel.h"

class QLabel;

namespace Ui {

class Badge : public Panel {
    Q_OBJECT
public:
    // size: text size in units.
    Badge(const QString& text, const QColor& colour, double size = 18, QWidget* parent = nullptr);

    QLabel* label() const { return _label; }
    void set_text(const QString& text);
    QString text() const;

private:
    QLabel* _label;
};

} // namespace Ui
