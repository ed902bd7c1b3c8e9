#include "ui/theme_style.h"
#include "ui/ui.h"

#include <QApplication>
#include <QWidget>

namespace Ui {

QPalette theme_palette()
{
    QPalette pal;
    const QColor popup = rgba(0.06, 0.09, 0.18, 0.98);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Window, BG);
        pal.setColor(g, QPalette::WindowText, TEXT);
        pal.setColor(g, QPalette::Base, popup);
        pal.setColor(g, QPalette::AlternateBase, GLASS_LIGHT);
        pal.setColor(g, QPalette::Text, TEXT);
        pal.setColor(g, QPalette::PlaceholderText, MUTED);
        pal.setColor(g, QPalette::Button, darkened(ACCENT, 0.15));
        pal.setColor(g, QPalette::ButtonText, TEXT);
        pal.setColor(g, QPalette::BrightText, WHITE);
        pal.setColor(g, QPalette::Highlight, at_alpha(ACCENT, 0.55));
        pal.setColor(g, QPalette::HighlightedText, WHITE);
        pal.setColor(g, QPalette::ToolTipBase, popup);
        pal.setColor(g, QPalette::ToolTipText, TEXT);
        pal.setColor(g, QPalette::Link, lightened(ACCENT, 0.3));
        pal.setColor(g, QPalette::Light, lightened(ACCENT, 0.3));
        pal.setColor(g, QPalette::Mid, BORDER);
        pal.setColor(g, QPalette::Dark, BG);
        pal.setColor(g, QPalette::Shadow, BLACK);
    }
    pal.setColor(QPalette::Disabled, QPalette::Window, BG);
    pal.setColor(QPalette::Disabled, QPalette::Base, popup);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                  QPalette::PlaceholderText})
        pal.setColor(QPalette::Disabled, r, MUTED);
    pal.setColor(QPalette::Disabled, QPalette::Button, rgba(0.20, 0.24, 0.36, 0.70));
    pal.setColor(QPalette::Disabled, QPalette::Highlight, at_alpha(MUTED, 0.4));
    return pal;
}

QStyle* theme_style()
{
    if (auto* app_style = qobject_cast<ThemeStyle*>(QApplication::style()))
        return app_style;
    // For widgets themed before (or without) the application: kept for the
    // whole run, since QWidget::setStyle does not take ownership.
    static ThemeStyle* own = new ThemeStyle();
    return own;
}

void make_theme(QWidget* target)
{
    load_fonts();
    // A widget's style does not pass on to its children, so the style always
    // goes to the whole application (which takes ownership of it); palette
    // and font do pass on and go where they are asked for.
    if (!qobject_cast<ThemeStyle*>(QApplication::style()))
        QApplication::setStyle(new ThemeStyle());
    const QFont base = font(500, false, 26);
    if (target) {
        target->setPalette(theme_palette());
        target->setFont(base);
        return;
    }
    QApplication::setPalette(theme_palette());
    QApplication::setFont(base);
}

} // namespace Ui
