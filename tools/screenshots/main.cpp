// The screenshot tour's harness: registers the fonts, applies the theme, runs
// every page (or those named on the command line) and writes PNGs to --out.
//
//   screenshots [--out DIR] [page ...]      (default folder: shots/)

#include "shots.h"

#include "screens/screen_base.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/starfield.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QScopeGuard>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<QString, void (*)(const ShotContext&)>>& pages()
{
    static std::vector<std::pair<QString, void (*)(const ShotContext&)>> list;
    return list;
}

} // namespace

ShotRegistrar::ShotRegistrar(const char* name, void (*page)(const ShotContext&))
{
    pages().emplace_back(QString::fromLatin1(name), page);
}

void save_shot(const ShotContext& ctx, QWidget* widget, const QString& name, QSize size,
               bool backdrop)
{
    widget->setAttribute(Qt::WA_DontShowOnScreen, true);
    widget->resize(size);
    widget->show();
    // Let layouts settle and polish run before painting.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    widget->resize(size);
    QApplication::processEvents();

    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Ui::BG);
    {
        QPainter p(&img);
        if (backdrop) {
            StarfieldPainter stars;
            stars.set_param(QStringLiteral("resolution"), QSizeF(size) / Ui::scale);
            stars.paint(p, QRectF(QPointF(0, 0), QSizeF(size)));
        }
        widget->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QString path = QDir(ctx.out_dir).filePath(name + QStringLiteral(".png"));
    if (!img.save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

void save_whole(const ShotContext& ctx, QWidget* host, const ScreenBase& screen, const QString& name, int width,
                int at_least)
{
    // Wrapped lines and grid rows find their height only at the width they
    // stand in, so the picture grows by what the column still runs past its
    // view until nothing of it is cut.
    int tall = std::max(at_least, screen.scroll->widget()->sizeHint().height() + Ui::px(8));
    host->setAttribute(Qt::WA_DontShowOnScreen, true);
    host->show();
    for (int round = 0; round < 8; ++round) {
        host->resize(width, tall);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const int over = screen.scroll->verticalScrollBar()->maximum();
        if (over <= 0)
            break;
        tall += over;
    }
    save_shot(ctx, host, name, QSize(width, tall));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The singletons the run makes end before the application object does.
    const auto end_singletons = qScopeGuard([] {
        Game::teardown();
        Overlay::teardown();
        Api::teardown();
    });
    QApplication::setApplicationName(QStringLiteral("quelvarn-screenshots"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (!Ui::load_fonts())
        std::fprintf(stderr, "warning: fonts could not be registered\n");
    Ui::make_theme();

    ShotContext ctx;
    ctx.out_dir = QStringLiteral("shots");
    QStringList wanted;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            ctx.out_dir = args[++i];
        else if (args[i].startsWith(QLatin1String("--out=")))
            ctx.out_dir = args[i].mid(6);
        else if (args[i] == QLatin1String("--list")) {
            for (const auto& [name, page] : pages())
                std::printf("%s\n", qPrintable(name));
            return 0;
        } else
            wanted << args[i];
    }
    if (!QDir().mkpath(ctx.out_dir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(ctx.out_dir));
        return 1;
    }

    int ran = 0;
    for (const auto& [name, page] : pages()) {
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        page(ctx);
        ++ran;
    }
    for (const QString& w : wanted) {
        const bool known = std::any_of(pages().begin(), pages().end(),
                                       [&](const auto& entry) { return entry.first == w; });
        if (!known)
            std::fprintf(stderr, "unknown page %s\n", qPrintable(w));
    }
    return ran > 0 ? 0 : 1;
}
