// The animated baseline: the still one plus a 16 ms timer repainting a
// 100×100 rectangle.
#include "baseline_window.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Baseline::TimerWindow window;
    window.show();
    return app.exec();
}
