#include "ui/accessible.h"

#include "base/tr.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QHash>
#include <QKeyEvent>
#include <QApplication>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <vector>

namespace Ui {

QString icon_meaning(const QString& icon_name)
{
    static const QHash<QString, QString> meanings = {
        {QStringLiteral("nav_mail"), QStringLiteral("Nachrichten")},
        {QStringLiteral("nav_menu"), QStringLiteral("Menü")},
        {QStringLiteral("nav_close"), QStringLiteral("Schließen")},
        {QStringLiteral("nav_back"), QStringLiteral("Zurück")},
        {QStringLiteral("nav_next"), QStringLiteral("Weiter")},
        {QStringLiteral("nav_alert"), QStringLiteral("Angriff")},
        {QStringLiteral("nav_settings"), QStringLiteral("Einstellungen")},
        {QStringLiteral("nav_planet"), QStringLiteral("Planet")},
        {QStringLiteral("nav_fleet"), QStringLiteral("Flotte")},
        {QStringLiteral("nav_galaxy"), QStringLiteral("Galaxie")},
    };
    if (icon_name.startsWith(QLatin1String("res_")))
        return tr_key(QStringLiteral("RES_") + icon_name.mid(4));
    return meanings.value(icon_name);
}

bool shows_focus_ring(const QWidget* widget)
{
    return widget && widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint_focus_ring(QPainter& p, const QRectF& rect, double radius)
{
    const double width = std::max(2.0, pxf(3));
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ACCENT, width));
    const double half = width / 2.0;
    p.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
    p.restore();
}

bool focus_in_reading_order(QWidget* root, bool next)
{
    QWidget* current = QApplication::focusWidget();
    if (!root || !current || !root->isAncestorOf(current))
        return false;
    struct Place {
        QWidget* widget;
        QRect at; // in root's coordinates
    };
    std::vector<Place> places;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisible() || !w->isEnabled())
            continue;
        places.push_back({w, QRect(w->mapTo(root, QPoint()), w->size())});
    }
    // Lines: by the vertical centre; a widget whose centre lies within the
    // first of a line belongs to that line, whatever their heights.
    std::sort(places.begin(), places.end(),
              [](const Place& a, const Place& b) { return a.at.center().y() < b.at.center().y(); });
    std::vector<Place> order;
    for (size_t i = 0; i < places.size();) {
        const QRect first = places[i].at;
        size_t end = i + 1;
        while (end < places.size() && places[end].at.center().y() <= first.bottom())
            ++end;
        std::stable_sort(places.begin() + long(i), places.begin() + long(end),
                         [](const Place& a, const Place& b) { return a.at.left() < b.at.left(); });
        order.insert(order.end(), places.begin() + long(i), places.begin() + long(end));
        i = end;
    }
    const auto here = std::find_if(order.begin(), order.end(), [current](const Place& p) {
        return p.widget == current || p.widget->isAncestorOf(current);
    });
    if (here == order.end())
        return false;
    const long n = long(order.size());
    const long i = ((here - order.begin()) + (next ? 1 : n - 1)) % n;
    QWidget* target = order[size_t(i)].widget;
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* up = target->parentWidget(); up && up != root; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(target);
            break;
        }
    return true;
}

bool press_on_enter(QAbstractButton* button, QKeyEvent* event)
{
    const int key = event->key();
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Held down, the key must not fire the order over and over.
    if (!event->isAutoRepeat() && button->isEnabled())
        button->click();
    event->accept();
    return true;
}

} // namespace Ui
