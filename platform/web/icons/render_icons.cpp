// Renders every icon svg of a folder to a png for the browser build without
// Qt's svg module (see platform/web/svg/QSvgRenderer): the longer side gets
// SIZE pixels, the shorter follows the svg's own proportions.
//
//   render_icons SVG_DIR OUT_DIR [SIZE]

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Exits with 2 on bad arguments, with 1 when a png cannot be written or none was, otherwise with
// 0; an svg that does not parse is skipped and does not change the code while another succeeds.
int main(int argc, char** argv)
{
    // Has to come before the application object, whose constructor picks the platform plugin; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: render_icons SVG_DIR OUT_DIR [SIZE]\n");
        return 2;
    }
    const QDir in(args[1]);
    const QDir out(args[2]);
    // Text that is not a number becomes 0 here and is refused by the lower limit of 8 below.
    const int size = args.size() > 3 ? args[3].toInt() : 192;
    if (size < 8 || !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "render_icons: bad size or output folder\n");
        return 2;
    }
    int written = 0;
    for (const QString& file : in.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
        QSvgRenderer svg(in.filePath(file));
        if (!svg.isValid()) {
            std::fprintf(stderr, "render_icons: %s does not parse, left out\n", qPrintable(file));
            continue;
        }
        QSizeF natural = svg.viewBoxF().size();
        if (natural.isEmpty())
            natural = svg.defaultSize();
        // With size 192 a 24×12 view box gives 192×96; a 1000×1 one would round to a height of 0,
        // so each side is kept at 1 or more.
        const QSize pixels = natural.scaled(QSizeF(size, size), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
        QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, and the drawing covers only part of them.
        img.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true);
            svg.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        // Only the last suffix is dropped: a.b.svg becomes a.b.png.
        const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".png");
        if (!img.save(out.filePath(name), "PNG", 9)) {
            std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(out.filePath(name)));
            return 1;
        }
        ++written;
    }
    std::printf("render_icons: %d pictures of %d px in %s\n", written, size, qPrintable(out.path()));
    return written > 0 ? 0 : 1;
}
