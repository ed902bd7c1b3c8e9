#pragma once
// A still stand-in for live widgets while they slide or fade.
//
// The live widgets are grabbed once when their animation starts; each frame
// then costs a few blits instead of a repaint of the whole widget tree under
// and inside them (a sheet over the buildings screen is hundreds of widgets
// with text and shadows). The stand-in lies above the live widgets, which
// already sit in their final place. With a backdrop — what the window showed
// beneath them — it is opaque, so Qt paints neither the live widgets under it
// nor the view behind it while it is up. When the animation ends its host
// removes it and the live widgets show as they are.
//
// Presses on the stand-in stay in it (the widgets under it are not where
// the picture shows them) and are handed to `on_press`; a host that lets
// presses through makes it transparent for mouse events.

#include <QColor>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <vector>

class Snapshot : public QWidget {
    Q_OBJECT
public:
    struct Picture {
        QPixmap pixmap;
        QPoint at;            // top left in the stand-in, pixels
        double opacity = 1.0;
        QRect rect() const;
    };

    explicit Snapshot(QWidget* parent);

    // What `widget` paints with its children right now, transparent where it
    // paints nothing. Pending layouts are settled first.
    static QPixmap take(QWidget* widget);
    // What the window shows in `widget`'s rectangle without `widget` and
    // without everything stacked above it (opaque; null for a window).
    static QPixmap below(QWidget* widget);
    // Ends at once every animation whose stand-in lies inside `widget` (but
    // not inside `except`): a picture of `widget` must show it at rest.
    static void finish_inside(QWidget* widget, const QWidget* except = nullptr);

    // Painted first, its point `from` at the stand-in's top left (a part of
    // a larger picture, shared, not copied). A backdrop that covers the
    // stand-in makes it opaque.
    void set_backdrop(const QPixmap& picture, QPoint from = QPoint(0, 0));
    bool has_backdrop() const { return !_backdrop.isNull(); }
    const QPixmap& backdrop() const { return _backdrop; }
    // Until `freeze_backdrop`, every paint of the stand-in copies what the
    // window has just painted under it: a stand-in that shows nothing yet
    // gets its backdrop for the price of a copy instead of painting the
    // window once more. Works where the window paints into an image (raster
    // backing stores). Freezing keeps what was copied as the backdrop when
    // all of the stand-in was seen, and says so; else the caller paints one.
    void capture_backdrop();
    bool freeze_backdrop();
    // A fill over the backdrop and under the pictures (a sheet's dimming).
    void set_fill(const QColor& colour);
    QColor fill() const { return _fill; }
    // Above backdrop and fill, in order. Repaints only what changed.
    void set_pictures(std::vector<Picture> pictures);
    const std::vector<Picture>& pictures() const { return _pictures; }
    // Fill and pictures without the backdrop, as one picture of the stand-in's size.
    QPixmap composed() const;

    // Asked for by finish_inside: the host hands over to its live widgets.
    std::function<void()> on_finish;
    // A press on the stand-in, in its coordinates.
    std::function<void(QPoint)> on_press;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void _paint(QPainter& p, bool with_backdrop) const;
    void _capture(QPainter& p, const QRegion& region);
    void _update_opaque();

    QPixmap _backdrop;
    QPoint _backdrop_from;
    bool _capturing = false;
    QImage _captured;
    QRegion _seen;
    QColor _fill = Qt::transparent;
    std::vector<Picture> _pictures;
};
