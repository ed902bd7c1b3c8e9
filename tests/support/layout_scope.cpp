/*
 * Saves three Ui values before apply_to_ui runs, which relies on _steps being declared last, and
 * restores them on destruction.
 */
#include "layout_scope.h"

#include "ui/ui.h"

LayoutScope::LayoutScope(QSize window)
    : _was_scale(Ui::scale)
    , _was_wide(Ui::wide)
    , _was_width(Ui::content_width)
    , _steps(LayoutSteps::apply_to_ui(window.width(), window.height()))
{
    Ui::make_theme();
}

LayoutScope::~LayoutScope()
{
    Ui::scale = _was_scale;
    Ui::wide = _was_wide;
    Ui::content_width = _was_width;
    Ui::make_theme();
}
