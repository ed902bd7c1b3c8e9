#include "ui/snapshot.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// An opaque fill keeps the picture without an alpha channel: a backdrop is
// then copied, not blended, on every frame.
QPixmap blank(QSize size, double dpr, const QColor& fill = Qt::transparent)
{
    QPixmap picture((QSizeF(size) * dpr).toSize());
    picture.setDevicePixelRatio(dpr);
    picture.fill(fill);
    return picture;
}

} // namespace

QRect Snapshot::Picture::rect() const { return QRect(at, pixmap.deviceIndependentSize().toSize()); }

Snapshot::Snapshot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("snapshot"));
}

QPixmap Snapshot::take(QWidget* widget)
{
    if (!widget || widget->width() <= 0 || widget->height() <= 0)
        return {};
    // A widget shown this frame has its final layout only once the posted
    // layout requests ran; the event loop would run them before painting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QPixmap picture = blank(widget->size(), widget->devicePixelRatioF());
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// The window paints itself, then its children bottom to top, each with its
// own children. So what lies below `widget` is: each ancestor's own paint,
// and before the next ancestor down, the siblings stacked under it.
QPixmap Snapshot::below(QWidget* widget)
{
    if (!widget || widget->width() <= 0 || widget->height() <= 0)
        return {};
    QWidget* top = widget->window();
    if (widget == top)
        return {};  // nothing lies below a window
    const QPoint origin = widget->mapTo(top, QPoint(0, 0));
    const QRect area(origin, widget->size());
    // The window paints its background over all of it.
    QPixmap picture = blank(area.size(), widget->devicePixelRatioF(), Qt::black);

    std::vector<QWidget*> chain;
    for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        chain.insert(chain.begin(), w);

    QPainter p(&picture);
    auto paint = [&](QWidget* w, QWidget::RenderFlags flags) {
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        const QRect part = area.intersected(QRect(at, w->size()));
        if (!part.isEmpty())
            w->render(&p, at - origin, QRegion(part.translated(-at)), flags);
    };
    paint(top, QWidget::DrawWindowBackground);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        QWidget* next = chain[i + 1];
        for (QObject* o : chain[i]->children()) {
            if (o == next)
                break;
            auto* child = qobject_cast<QWidget*>(o);
            if (child && !child->isWindow() && !child->isHidden())
                paint(child, QWidget::DrawChildren);
        }
        if (next != widget)
            paint(next, {});
    }
    return picture;
}

void Snapshot::finish_inside(QWidget* widget, const QWidget* except)
{
    if (!widget)
        return;
    std::vector<QPointer<Snapshot>> found;
    for (Snapshot* s : widget->findChildren<Snapshot*>())
        if (!except || (s != except && !except->isAncestorOf(s)))
            found.emplace_back(s);
    for (const QPointer<Snapshot>& s : found) {
        if (!s || !s->on_finish)
            continue;
        // The host usually deletes the stand-in from here.
        const std::function<void()> finish = s->on_finish;
        finish();
    }
}

void Snapshot::set_backdrop(const QPixmap& picture, QPoint from)
{
    _backdrop = picture;
    _backdrop_from = from;
    _update_opaque();
    update();
}

void Snapshot::capture_backdrop()
{
    _capturing = true;
    _captured = QImage();
    _seen = QRegion();
}

bool Snapshot::freeze_backdrop()
{
    const bool whole = _capturing && !_captured.isNull() && (QRegion(rect()) - _seen).isEmpty();
    _capturing = false;
    if (whole) {
        _captured.setDevicePixelRatio(devicePixelRatioF());
        _backdrop = QPixmap::fromImage(std::move(_captured));
        _backdrop_from = QPoint(0, 0);
    }
    _captured = QImage();
    _seen = QRegion();
    _update_opaque();
    return whole;
}

// Qt paints a window bottom to top in one pass: when the stand-in paints,
// the window's image already holds everything under it.
void Snapshot::_capture(QPainter& p, const QRegion& region)
{
    QPaintEngine* engine = p.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const QImage& window_image = *static_cast<const QImage*>(device);
    const QTransform to_window = p.deviceTransform();
    if (to_window.type() > QTransform::TxScale)
        return;
    // Device pixels throughout; the ratio is set when the copy becomes the
    // backdrop. Rows are copied as they are: same format, no blending.
    const double dpr = devicePixelRatioF();
    if (_captured.isNull() || _captured.format() != window_image.format()) {
        _captured = QImage((QSizeF(size()) * dpr).toSize(), window_image.format());
        _seen = QRegion();
    }
    const int bytes_per_pixel = window_image.depth() / 8;
    if (bytes_per_pixel <= 0 || window_image.depth() % 8 != 0)
        return;
    for (const QRect& r : region) {
        const QRect from = to_window.mapRect(QRectF(r)).toAlignedRect();
        const QRect to(QPoint(int(std::lround(r.x() * dpr)), int(std::lround(r.y() * dpr))), from.size());
        if (!window_image.rect().contains(from) || !_captured.rect().contains(to))
            continue;
        for (int row = 0; row < from.height(); ++row)
            std::memcpy(_captured.scanLine(to.y() + row) + to.x() * bytes_per_pixel,
                        window_image.constScanLine(from.y() + row) + from.x() * bytes_per_pixel,
                        size_t(from.width()) * size_t(bytes_per_pixel));
        _seen += r;
    }
}

void Snapshot::set_fill(const QColor& colour)
{
    if (colour == _fill)
        return;
    _fill = colour;
    update();
}

void Snapshot::set_pictures(std::vector<Picture> pictures)
{
    QRegion dirty;
    const size_t n = std::max(pictures.size(), _pictures.size());
    for (size_t i = 0; i < n; ++i) {
        const Picture* was = i < _pictures.size() ? &_pictures[i] : nullptr;
        const Picture* now = i < pictures.size() ? &pictures[i] : nullptr;
        if (was && now && was->pixmap.cacheKey() == now->pixmap.cacheKey() && was->at == now->at &&
            was->opacity == now->opacity)
            continue;
        if (was)
            dirty += was->rect();
        if (now)
            dirty += now->rect();
    }
    _pictures = std::move(pictures);
    if (!dirty.isEmpty())
        update(dirty);
}

QPixmap Snapshot::composed() const
{
    QPixmap picture = blank(size(), devicePixelRatioF());
    QPainter p(&picture);
    _paint(p, false);
    return picture;
}

void Snapshot::_paint(QPainter& p, bool with_backdrop) const
{
    if (with_backdrop && !_backdrop.isNull()) {
        // The source rectangle is in the picture's device pixels.
        const double dpr = _backdrop.devicePixelRatio();
        p.drawPixmap(QPointF(0, 0), _backdrop, QRectF(QPointF(_backdrop_from) * dpr, QSizeF(size()) * dpr));
    }
    if (_fill.alpha() > 0)
        p.fillRect(rect(), _fill);
    for (const Picture& picture : _pictures) {
        if (picture.pixmap.isNull() || !(picture.opacity > 0.0))
            continue;
        p.setOpacity(std::min(1.0, picture.opacity));
        p.drawPixmap(picture.at, picture.pixmap);
    }
    p.setOpacity(1.0);
}

void Snapshot::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (_capturing)
        _capture(p, event->region() & rect());
    _paint(p, true);
}

void Snapshot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _update_opaque();
}

// Opaque only while the backdrop covers every pixel: Qt then paints nothing
// under the stand-in.
void Snapshot::_update_opaque()
{
    const bool covers = !_backdrop.isNull() && QRect(QPoint(0, 0), _backdrop.deviceIndependentSize().toSize())
                                                    .contains(rect().translated(_backdrop_from));
    if (covers != testAttribute(Qt::WA_OpaquePaintEvent))
        setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void Snapshot::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (on_press) {
        const std::function<void(QPoint)> press = on_press;
        press(event->position().toPoint());
    }
}

void Snapshot::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void Snapshot::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void Snapshot::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void Snapshot::wheelEvent(QWheelEvent* event) { event->accept(); }
