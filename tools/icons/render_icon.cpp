// Makes the desktop icon from one of the game's own glyphs: the glyph on a
// night-sky disc in the client's colours. The composed drawing is written once
// as the scalable SVG, and every PNG is rendered from that SVG, so all sizes
// show the same picture and nothing binary is kept in the repository.
//
//   render_icon GLYPH.svg OUT_DIR NAME SIZE...
//   writes OUT_DIR/scalable/apps/NAME.svg and OUT_DIR/<S>x<S>/apps/NAME.png
//   (the hicolor theme's layout, so the tree is installed as it stands)

#include "ui/palette.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// The drawing's own coordinate space, in units of a 256-pixel icon.
constexpr double CANVAS = 256.0;
constexpr double DISC_RADIUS = 120.0;
constexpr double RIM = 6.0;
// The glyph fills this square in the middle of the disc; the rest is sky.
constexpr double GLYPH_BOX = 152.0;

// The glyphs are white so that the client can tint them; the icon tints them
// once, here, to the client's text colour.
const QString GLYPH_WHITE = QStringLiteral("#ffffff");
// Root attributes that size the glyph's own canvas; the group replaces them.
const QStringList CANVAS_ATTRIBUTES = {QStringLiteral("width"), QStringLiteral("height"),
                                       QStringLiteral("viewBox"), QStringLiteral("version")};

QString colour(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

void fail(const QString& message)
{
    std::fprintf(stderr, "render_icon: %s\n", qPrintable(message));
}

// Copies the glyph's elements into a group placed and scaled into the glyph
// box, with its white swapped for the tint. The glyph's root attributes
// (fill, stroke and the like) move onto the group, so they still apply.
bool write_glyph(QXmlStreamReader& in, QXmlStreamWriter& out)
{
    int depth = 0;
    while (!in.atEnd()) {
        in.readNext();
        if (in.isStartElement()) {
            if (depth == 0) {
                if (in.name() != QStringLiteral("svg"))
                    return false;
                const QStringList box = in.attributes().value(QStringLiteral("viewBox"))
                                            .toString().simplified().split(QLatin1Char(' '));
                if (box.size() != 4)
                    return false;
                const double x = box[0].toDouble(), y = box[1].toDouble();
                const double w = box[2].toDouble(), h = box[3].toDouble();
                if (w <= 0 || h <= 0)
                    return false;
                const double s = GLYPH_BOX / std::max(w, h);
                const double left = (CANVAS - w * s) / 2.0 - x * s;
                const double top = (CANVAS - h * s) / 2.0 - y * s;
                out.writeStartElement(QStringLiteral("g"));
                out.writeAttribute(QStringLiteral("transform"),
                                   QStringLiteral("translate(%1 %2) scale(%3)").arg(left).arg(top).arg(s));
                for (const QXmlStreamAttribute& a : in.attributes())
                    if (!CANVAS_ATTRIBUTES.contains(a.qualifiedName().toString()))
                        out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            } else {
                out.writeStartElement(in.qualifiedName().toString());
                for (const QXmlStreamAttribute& a : in.attributes())
                    out.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
            ++depth;
        } else if (in.isEndElement()) {
            out.writeEndElement();
            --depth;
        } else if (in.isCharacters() && !in.isWhitespace()) {
            out.writeCharacters(in.text().toString());
        }
    }
    return !in.hasError() && depth == 0;
}

std::optional<QByteArray> compose(const QByteArray& glyph)
{
    const QString tint = colour(Ui::TEXT);
    QByteArray svg;
    QXmlStreamWriter out(&svg);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeStartElement(QStringLiteral("svg"));
    out.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    const QString side = QString::number(CANVAS);
    out.writeAttribute(QStringLiteral("width"), side);
    out.writeAttribute(QStringLiteral("height"), side);
    out.writeAttribute(QStringLiteral("viewBox"), QStringLiteral("0 0 %1 %1").arg(side));

    // A sky lit from the upper left, fading into the client's background.
    out.writeStartElement(QStringLiteral("defs"));
    out.writeStartElement(QStringLiteral("radialGradient"));
    out.writeAttribute(QStringLiteral("id"), QStringLiteral("sky"));
    out.writeAttribute(QStringLiteral("cx"), QStringLiteral("0.35"));
    out.writeAttribute(QStringLiteral("cy"), QStringLiteral("0.3"));
    out.writeAttribute(QStringLiteral("r"), QStringLiteral("0.85"));
    const QList<QPair<QString, QColor>> stops = {
        {QStringLiteral("0"), Ui::GLASS_LIGHT}, {QStringLiteral("1"), Ui::BG}};
    for (const auto& [offset, c] : stops) {
        out.writeEmptyElement(QStringLiteral("stop"));
        out.writeAttribute(QStringLiteral("offset"), offset);
        out.writeAttribute(QStringLiteral("stop-color"), colour(c));
    }
    out.writeEndElement();
    out.writeEndElement();

    out.writeEmptyElement(QStringLiteral("circle"));
    const QString centre = QString::number(CANVAS / 2.0);
    out.writeAttribute(QStringLiteral("cx"), centre);
    out.writeAttribute(QStringLiteral("cy"), centre);
    out.writeAttribute(QStringLiteral("r"), QString::number(DISC_RADIUS));
    out.writeAttribute(QStringLiteral("fill"), QStringLiteral("url(#sky)"));
    out.writeAttribute(QStringLiteral("stroke"), colour(Ui::ACCENT));
    out.writeAttribute(QStringLiteral("stroke-width"), QString::number(RIM));

    QString glyph_text = QString::fromUtf8(glyph);
    glyph_text.replace(GLYPH_WHITE, tint, Qt::CaseInsensitive);
    QXmlStreamReader in(glyph_text);
    if (!write_glyph(in, out))
        return std::nullopt;

    out.writeEndElement();
    out.writeEndDocument();
    return svg;
}

bool write_file(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        fail(QStringLiteral("usage: render_icon GLYPH.svg OUT_DIR NAME SIZE..."));
        return 2;
    }
    const QString glyph_path = QString::fromLocal8Bit(argv[1]);
    const QString out_dir = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);

    QFile glyph(glyph_path);
    if (!glyph.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1").arg(glyph_path));
        return 1;
    }
    const std::optional<QByteArray> svg = compose(glyph.readAll());
    if (!svg) {
        fail(QStringLiteral("%1 is not a glyph with a viewBox").arg(glyph_path));
        return 1;
    }
    if (!write_file(QStringLiteral("%1/scalable/apps/%2.svg").arg(out_dir, name), *svg))
        return 1;

    QSvgRenderer renderer(*svg);
    if (!renderer.isValid()) {
        fail(QStringLiteral("the composed icon does not render"));
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0) {
            fail(QStringLiteral("bad size %1").arg(QString::fromLocal8Bit(argv[i])));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, size, size));
        p.end();
        const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(out_dir).arg(size).arg(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.save(path, "PNG")) {
            fail(QStringLiteral("cannot write %1").arg(path));
            return 1;
        }
    }
    return 0;
}
