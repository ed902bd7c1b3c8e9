/*
 * Registers the bundled font files with Qt and builds the interface's fonts from a weight, a
 * family choice and a size in units.
 */
#include "ui/ui.h"

#include <QDir>
#include <QFontDatabase>

namespace Ui {

bool load_fonts()
{
    // -1 means not tried yet; 0 and 1 keep the first outcome, so a failed load is not repeated.
    static int result = -1;
    if (result >= 0)
        return result == 1;
    // Static weights: this Qt cannot set a variable font's weight axis.
    const QDir dir(QStringLiteral(":/assets/fonts"));
    const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    bool ok = !files.isEmpty();
    // The load stands left of &&, so one bad file doesn't stop the rest from loading.
    for (const QString& f : files)
        ok = QFontDatabase::addApplicationFont(dir.filePath(f)) >= 0 && ok;
    result = ok ? 1 : 0;
    return ok;
}

QFont font(int weight, bool title, double size)
{
    QFont f;
    if (title)
        f.setFamilies({FONT_TITLE, FONT_TEXT});
    else
        f.setFamilies({FONT_TEXT});
    f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    // Qt rejects pixel sizes of 0 or less, which a small scale could produce.
    f.setPixelSize(std::max(1, px(size)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

} // namespace Ui
