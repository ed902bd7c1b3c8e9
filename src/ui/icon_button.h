#pragma once
// A square button that shows one tinted icon on a round translucent backdrop.

#include <QAbstractButton>
#include <QColor>

namespace Ui {

class IconButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double press_scale READ press_scale WRITE set_press_scale)
public:
    // size in units.
    explicit IconButton(const QString& icon_name, double size = 64,
                        const QColor& tint = QColor(255, 255, 255), QWidget* parent = nullptr);

    void set_icon_name(const QString& name);
    QString icon_name() const { return _icon; }
    void set_tint(const QColor& tint);
    QColor tint() const { return _tint; }

    double press_scale() const { return _press_scale; }
    void set_press_scale(double s);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString _icon;
    double _size;
    QColor _tint;
    double _press_scale = 1.0;
};

} // namespace Ui
