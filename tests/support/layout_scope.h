#pragma once
// Lays Ui out the way the root would for a window of a given size, and puts
// the previous values back when it goes (screenshot pages and benchmarks).

#include "app/layout_steps.h"

#include <QSize>

class LayoutScope {
public:
    explicit LayoutScope(QSize window);
    ~LayoutScope();
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;

    const LayoutSteps& steps() const { return _steps; }

private:
    double _was_scale;
    bool _was_wide;
    double _was_width;
    LayoutSteps _steps;
};
