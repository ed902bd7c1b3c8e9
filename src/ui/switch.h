#pragma once
// A painted on/off toggle (checkable button); `toggled(bool)` tells changes.

#include <QAbstractButton>

class QVariantAnimation;

namespace Ui {

class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(bool on = false, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _knob = 0.0;  // 0 = off position, 1 = on position (animated)
    QVariantAnimation* _slide;
};

} // namespace Ui
