/*
 * Turns an icon name into pixels in three steps: the name is checked against the resource folder,
 * its SVG renderer is loaded or reused, and a tinted pixmap is rendered or reused. paint_icon runs
 * the whole path and chooses the pixel size for the painter's device. The caches are
 * function-local statics that live as long as the process.
 */
#include "ui/ui.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include <memory>

namespace Ui {

namespace {

int g_lookups = 0;

// The names of the icons shipped, read from the icon folder once: a name
// that is none costs a look-up here and is kept nowhere, however many
// different ones the server sends.
const QSet<QString>& shipped()
{
    static const QSet<QString> names = [] {
        // Counts the one folder listing; icon() adds one per file it loads, so cache hits and
        // unknown names leave the total unchanged.
        ++g_lookups;
        QSet<QString> out;
        QDirIterator files(QStringLiteral(":/assets/icons"), {QStringLiteral("*.svg")}, QDir::Files);
        while (files.hasNext())
            out.insert(QFileInfo(files.next()).completeBaseName());
        return out;
    }();
    return names;
}

// Shipped name → renderer (null for a file that does not parse); at most one
// entry per file, loaded when first asked for.
QHash<QString, std::shared_ptr<QSvgRenderer>>& icons()
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    return cache;
}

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

// The cache owns the renderer and never drops an entry, so the returned pointer stays valid while
// other icons load.
const QSvgRenderer* icon(const QString& name)
{
    if (!shipped().contains(name))
        return nullptr;
    auto& cache = icons();
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it->get();
    ++g_lookups;
    auto renderer = std::make_shared<QSvgRenderer>(QStringLiteral(":/assets/icons/%1.svg").arg(name));
    // A file that fails to parse is stored as null, so later calls return null without loading it
    // again.
    if (!renderer->isValid())
        renderer.reset();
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
    // Opaque white at 48x48 gives "name|48x48|ffffffff". An invalid tint and a fully transparent
    // black both yield 0, so "|own" keeps them apart.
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
        // A 24x12 icon in 48x48 pixels becomes 48x24, drawn 12 pixels from the top.
        const QSizeF fitted = natural_size(r).scaled(QSizeF(pixels), Qt::KeepAspectRatio);
        const QRectF target((pixels.width() - fitted.width()) / 2.0,
                            (pixels.height() - fitted.height()) / 2.0, fitted.width(),
                            fitted.height());
        const_cast<QSvgRenderer*>(r)->render(&p, target);
        if (tint.isValid()) {
            // SourceIn keeps the drawn alpha and replaces the colour, so the fill leaves empty
            // pixels transparent.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), tint);
        }
    }
    // Checked before the insert, so the cache peaks at 4001 entries.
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
    // A 20x10 target at ratio 1.5 asks for 30x15 pixels. The minimum of 1 stops a very thin icon
    // from rounding to an empty size, which icon_pixmap rejects.
    const QSize pixels(std::max(1, qRound(target.width() * dpr)),
                       std::max(1, qRound(target.height() * dpr)));
    QPixmap pm = icon_pixmap(name, pixels, tint);
    // Changes this copy only; the cached pixmap keeps its ratio. The source rectangle below is in
    // the pixmap's own pixels.
    pm.setDevicePixelRatio(dpr);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawPixmap(target, pm, QRectF(0, 0, pm.width(), pm.height()));
    p.restore();
}

// The view has no parent yet; the caller owns it until a layout or parent takes it.
IconView* icon_rect(const QString& name, double size)
{
    return new IconView(name, size);
}

} // namespace Ui
