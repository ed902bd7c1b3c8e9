/*
 * Builds a tall scrolled column with the effect's holder on top, then hides and shows the effect
 * in one of four ways. add_ways() supplies the names that take_out_of_sight() and bring_back()
 * branch on; give both the same name so that one undoes the other.
 */
#include "sight_scene.h"

#include "ui/overlay.h"
#include "ui/ui.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace TestEnv {

SightScene::SightScene(const std::function<void(QWidget* holder)>& fill)
{
    window.resize(720, 600);
    auto* column = new QWidget;
    auto* list = new QVBoxLayout(column);
    holder = new QWidget;
    fill(holder);
    list->addWidget(holder);
    // Makes the column far taller than the 600 pixel window, so scrolling to the end moves the
    // holder out of view.
    list->addSpacing(3000);
    scroll = Ui::scroll_area(column);
    (new QVBoxLayout(&window))->addWidget(scroll);
    Overlay::instance().set_host(&window);
}

void SightScene::add_ways()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("hidden itself") << "self";
    QTest::newRow("parent hidden") << "parent";
    QTest::newRow("scrolled out of sight") << "scrolled";
    QTest::newRow("under a sheet") << "sheet";
}

// Any name other than the first three opens a sheet, so a new row in add_ways() needs its own
// branch here and in bring_back().
void SightScene::take_out_of_sight(QWidget* effect, const QString& how)
{
    if (how == QLatin1String("self"))
        effect->hide();
    else if (how == QLatin1String("parent"))
        holder->hide();
    else if (how == QLatin1String("scrolled"))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    else
        Overlay::instance().sheet(QStringLiteral("Blatt"), new QWidget);
}

void SightScene::bring_back(QWidget* effect, const QString& how)
{
    if (how == QLatin1String("self"))
        effect->show();
    else if (how == QLatin1String("parent"))
        holder->show();
    else if (how == QLatin1String("scrolled"))
        scroll->verticalScrollBar()->setValue(0);
    else
        Overlay::instance().close_all();
}

} // namespace TestEnv
