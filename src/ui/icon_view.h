#pragma once
// Shows one icon scaled to fit, centred, keeping its aspect ratio; ignores the
// pointer. A missing icon leaves it empty (it still takes its size).

#include <QColor>
#include <QWidget>

namespace Ui {

class IconView : public QWidget {
    Q_OBJECT
public:
    // size: minimum width and height in units.
    explicit IconView(const QString& name, double size = 72.0, QWidget* parent = nullptr);

    void set_icon_name(const QString& name);
    QString icon_name() const { return _name; }
    // True when the named icon has no file.
    bool is_empty() const;
    // An invalid colour (the default) paints the icon in its own colour (white).
    void set_tint(const QColor& tint);
    QColor tint() const { return _tint; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _name;
    double _size;
    QColor _tint;
};

} // namespace Ui
