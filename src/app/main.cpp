#include "core/api.h"
#include "core/frame_clock.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelvarn"));
    Api::instance().resolve(QApplication::arguments().mid(1));
    FrameClock::instance().start();
    return 0;
}
