/*
 * Draws SVG icons without interpreting their shapes: the constructor reads only the root element
 * for sizes and loads a PNG with the same base name from the resources, and render paints that
 * picture. If the file cannot be opened or its root is not svg, no picture is loaded and render
 * draws nothing.
 */
#include <QSvgRenderer>

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

double length_of(QStringView text)
{
    // "24", "24px", "24.5": the number in front; units other than px do not
    // occur in the icon set.
    static const QRegularExpression number(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)"));
    const QRegularExpressionMatch m = number.match(text.toString());
    // Text that does not start with a number, such as "auto" or "-3", gives 0, which the
    // constructor treats as no size.
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

} // namespace

QSvgRenderer::QSvgRenderer(const QString& file)
{
    QFile svg(file);
    if (!svg.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&svg);
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (!xml.isStartElement() || xml.name() != QLatin1String("svg"))
        return;
    const QXmlStreamAttributes a = xml.attributes();
    const QStringList box = a.value(QLatin1String("viewBox")).toString().split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                                                           Qt::SkipEmptyParts);
    if (box.size() == 4)
        _view_box = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
    const double w = length_of(a.value(QLatin1String("width")));
    const double h = length_of(a.value(QLatin1String("height")));
    // Both lengths must be usable; with only a width given, the viewBox supplies the whole size.
    if (w > 0 && h > 0)
        _default_size = QSize(qRound(w), qRound(h));
    else if (_view_box.isValid())
        _default_size = _view_box.size().toSize();

    const QString name = QFileInfo(file).completeBaseName();
    _picture = QImage(QStringLiteral(":/assets/icons_png/%1.png").arg(name));
    if (!_picture.isNull())
        _picture = _picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void QSvgRenderer::render(QPainter* painter, const QRectF& bounds)
{
    if (!painter || _picture.isNull() || bounds.isEmpty())
        return;
    // Scaled down once with area averaging: a painter's bilinear scaling
    // from a large picture to a small icon leaves it ragged.
    const QRectF device = painter->deviceTransform().mapRect(bounds);
    // Under a painter scaled by 2, bounds 24 wide need 48 pixels. The minimum of 1 keeps tiny
    // bounds from rounding to an empty image.
    const QSize pixels(qMax(1, qRound(device.width())), qMax(1, qRound(device.height())));
    const QImage fitted =
        pixels == _picture.size() ? _picture : _picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(bounds, fitted);
    painter->restore();
}
