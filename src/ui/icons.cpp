#include "ui/ui.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <memory>

namespace Ui {

namespace {

// name → renderer, or null for a name without a file; never emptied.
QHash<QString, std::shared_ptr<QSvgRenderer>>& icons()
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    return cache;
}

int g_lookups = 0;

// Rendered, tinted pixmaps. Unlike the renderer cache this one is bounded:
// sizes change with the layout scale.
QHash<QString, QPixmap>& pixmaps()
{
    static QHash<QString, QPixmap> cache;
    return cache;
}

QSizeF natural_size(const QSvgRenderer* r)
{
    const QSizeF s = r->viewBoxF().size();
    if (s.width() > 0 && s.height() > 0)
        return s;
    return QSizeF(r->defaultSize());
}

} // namespace

const QSvgRenderer* icon(const QString& name)
{
    auto& cache = icons();
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it->get();
    ++g_lookups;
    std::shared_ptr<QSvgRenderer> renderer;
    // Names come from the server: keep them to plain file names.
    static const QRegularExpression SAFE(QStringLiteral("^[A-Za-z0-9_\\-]+$"));
    const QString path = QStringLiteral(":/assets/icons/%1.svg").arg(name);
    if (SAFE.match(name).hasMatch() && QFile::exists(path)) {
        renderer = std::make_shared<QSvgRenderer>(path);
        if (!renderer->isValid())
            renderer.reset();
    }
    cache.insert(name, renderer);
    return renderer.get();
}

int icon_lookups()
{
    return g_lookups;
}

QPixmap icon_pixmap(const QString& name, QSize pixels, const QColor& tint)
{
    const QSvgRenderer* r = icon(name);
    if (!r || pixels.isEmpty())
        return QPixmap();
    const QString key = QStringLiteral("%1|%2x%3|%4")
                            .arg(name)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(tint.isValid() ? tint.rgba64().toArgb32() : 0u, 0, 16)
                            + (tint.isValid() ? QString() : QStringLiteral("|own"));
    auto& cache = pixmaps();
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QSizeF fitted = natural_size(r).scaled(QSizeF(pixels), Qt::KeepAspectRatio);
        const QRectF target((pixels.width() - fitted.width()) / 2.0,
                            (pixels.height() - fitted.height()) / 2.0, fitted.width(),
                            fitted.height());
        const_cast<QSvgRenderer*>(r)->render(&p, target);
        if (tint.isValid()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), tint);
        }
    }
    if (cache.size() > 4000)
        cache.clear();
    QPixmap pm = QPixmap::fromImage(img);
    cache.insert(key, pm);
    return pm;
}

void paint_icon(QPainter& p, const QRectF& rect, const QString& name, const QColor& tint)
{
    const QSvgRenderer* r = icon(name);
    if (!r || rect.isEmpty())
        return;
    const QSizeF fitted = natural_size(r).scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center().x() - fitted.width() / 2.0,
                        rect.center().y() - fitted.height() / 2.0, fitted.width(), fitted.height());
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(std::max(1, qRound(target.width() * dpr)),
                       std::max(1, qRound(target.height() * dpr)));
    QPixmap pm = icon_pixmap(name, pixels, tint);
    pm.setDevicePixelRatio(dpr);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawPixmap(target, pm, QRectF(0, 0, pm.width(), pm.height()));
    p.restore();
}

IconView* icon_rect(const QString& name, double size)
{
    return new IconView(name, size);
}

} // namespace Ui
