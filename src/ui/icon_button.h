#pragma once
// A square button that shows one tinted icon on a round translucent backdrop.
// Its accessible name is the icon's meaning; like the text button it paints
// a focus ring for the keyboard and takes Return or Enter as a press.

#include <QAbstractButton>
#include <QColor>

namespace Ui {

class IconButton : public QAbstractButton {
    Q_OBJECT
public:
    // size in units.
    explicit IconButton(const QString& icon_name, double size = 64,
                        const QColor& tint = QColor(255, 255, 255), QWidget* parent = nullptr);

    void set_icon_name(const QString& name);
    QString icon_name() const { return _icon; }
    void set_tint(const QColor& tint);
    QColor tint() const { return _tint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QString _icon;
    double _size;
    QColor _tint;
};

} // namespace Ui
