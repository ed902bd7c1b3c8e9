// The still baseline: a 540×960 window with one label, nothing moving.
#include "baseline_window.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Baseline::Window window(QStringLiteral("baseline-label"));
    window.show();
    return app.exec();
}
