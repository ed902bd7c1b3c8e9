/*
 * Swaps in a different accessible interface for chosen widgets and adds keyboard helpers for focus
 * and Enter. The read_as functions store two dynamic properties on a widget through mark(), which
 * also installs the factory on its first call. When Qt next asks for that widget's interface,
 * read_as_factory reads the properties back and builds the matching class, or declines so that Qt
 * goes on with its own. The focus helpers share the window's WA_KeyboardFocusChange flag:
 * focus_in_reading_order sets it, shows_focus_ring reads it.
 */
#include "ui/accessible.h"

#include "base/tr.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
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
    // Only the prefix changes case, the rest goes into the key as it stands: "res_ore" looks up
    // "RES_ore".
    if (icon_name.startsWith(QLatin1String("res_")))
        return tr_key(QStringLiteral("RES_") + icon_name.mid(4));
    // An unknown name gives an empty string, which leaves an icon-only Button without an
    // accessible name.
    return meanings.value(icon_name);
}

// `resource` comes without a prefix: "ore" looks up "RES_ore", the same key that icon_meaning
// builds from "res_ore".
QString spoken_amount(const QString& resource, double amount)
{
    return tr_key(QStringLiteral("RES_") + resource) + QLatin1Char(' ') + format_num(amount);
}

namespace {

// The mark `read_as_*` leaves on a widget for the factory: how it is read,
// and with which role.
const char* const READ_AS = "_ui_read_as";
const char* const READ_ROLE = "_ui_read_role";
// Starts at 1 because a missing property reads as 0 through toInt(): mark() can then never take an
// unmarked widget for one already marked.
enum class ReadAs { One = 1, Tab, Role, Choice };

// The four child methods must agree: no children, no index for one and none found at a point.
// Otherwise a reader could still reach an inner label by one of these ways.
class OnePiece : public QAccessibleWidget {
public:
    OnePiece(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Worked out on every question, so a widget that gets its name later becomes readable without
    // being marked again.
    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        // Nothing to say (an empty cost line): nothing to stop at.
        if (widget()->accessibleName().isEmpty())
            st.invisible = true;
        return st;
    }
};

// The static_cast in button() relies on the factory, which builds this class only after a
// qobject_cast to QAbstractButton succeeded.
class PageTab : public QAccessibleWidget {
public:
    explicit PageTab(QAbstractButton* b) : QAccessibleWidget(b, QAccessible::PageTab) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    // An accessible name set on the widget wins. Only an empty Name falls back to the button's
    // text; other kinds of text, such as a description, stay empty.
    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        return own.isEmpty() && t == QAccessible::Name ? button()->text() : own;
    }
    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.selectable = true;
        st.selected = button()->isChecked();
        // A tab is selected, not checked: the reader must not say "checked".
        st.checkable = false;
        st.checked = false;
        return st;
    }
    // The press action is put in front of whatever the base class offers, and doAction must handle
    // each name added here.
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // A press on a disabled tab ends here without effect and is not handed on to the base
        // class.
        if (name == pressAction()) {
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Qt's own drop-down interface on Linux gives its current choice as its
// name and leaves the name to a label beside it (a relation); a drop-down
// here stands without one.
class Choice : public QAccessibleWidget {
public:
    explicit Choice(QComboBox* c) : QAccessibleWidget(c, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    // The value is the current choice in every case. The name falls back to that choice only when
    // no accessible name is set, so an unnamed drop-down still says something.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        const QString own = QAccessibleWidget::text(t);
        return own.isEmpty() && t == QAccessible::Name ? combo()->currentText() : own;
    }
    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.expandable = true;
        // The list view is visible just while the popup is open, so no open flag has to be kept.
        st.expanded = combo()->view()->isVisible();
        return st;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        // Both actions open the popup, so a reader that knows only "press" can use the drop-down
        // too. When it is disabled the action is dropped.
        if (name == showMenuAction() || name == pressAction()) {
            if (combo()->isEnabled())
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// Qt asks this for objects of every kind, not just marked ones. Returning nullptr declines, and Qt
// looks further for an interface, in the end its own for the class.
QAccessibleInterface* read_as_factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant mark = object->property(READ_AS);
    if (!mark.isValid())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    const auto role = QAccessible::Role(object->property(READ_ROLE).toInt());
    switch (ReadAs(mark.toInt())) {
    case ReadAs::One:
        return new OnePiece(w, role);
    case ReadAs::Tab:
        // A mark on a widget of the wrong class is declined rather than cast, so the widget keeps
        // Qt's interface.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            return new PageTab(b);
        return nullptr;
    case ReadAs::Role:
        return new QAccessibleWidget(w, role);
    case ReadAs::Choice:
        if (auto* c = qobject_cast<QComboBox*>(w))
            return new Choice(c);
        return nullptr;
    }
    return nullptr;
}

// Records how the widget is read and makes sure a later question is answered from that record. The
// properties have to be set before the old interface is dropped, as the factory reads them when
// the next one is made.
void mark(QWidget* widget, ReadAs how, QAccessible::Role role)
{
    // A static local is initialised once, so the factory is installed on the first mark and not
    // again for each widget.
    static const bool installed = [] {
        QAccessible::installFactory(&read_as_factory);
        return true;
    }();
    Q_UNUSED(installed);
    // The same mark again leaves the existing interface in place instead of deleting and
    // rebuilding it.
    if (widget->property(READ_AS).toInt() == int(how) && widget->property(READ_ROLE).toInt() == int(role))
        return;
    widget->setProperty(READ_AS, int(how));
    widget->setProperty(READ_ROLE, int(role));
    // Qt keeps the first interface it made for an object (a name set before
    // the mark makes one): drop it, so the next question reaches the factory.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void read_as_one(QWidget* widget, QAccessible::Role role)
{
    mark(widget, ReadAs::One, role);
}

void read_as_tab(QAbstractButton* tab)
{
    mark(tab, ReadAs::Tab, QAccessible::PageTab);
    // The event names which state flag changed, not its new value; the reader then asks
    // PageTab::state(). When the selection moves, the tab losing it and the one gaining it both
    // announce. With the tab as context the connection ends with it.
    QObject::connect(tab, &QAbstractButton::toggled, tab, [tab] {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(tab, changed);
        QAccessible::updateAccessibility(&event);
    });
}

void read_as(QWidget* widget, QAccessible::Role role)
{
    mark(widget, ReadAs::Role, role);
}

void read_as_choice(QComboBox* dropdown)
{
    mark(dropdown, ReadAs::Choice, QAccessible::ComboBox);
}

void set_name(QWidget* control, const QString& name)
{
    if (control->accessibleName() != name)
        control->setAccessibleName(name);
}

// Qt keeps the keyboard flag on the window, not on the focused widget, hence the two separate
// tests.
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
    // A pen is centred on its path, so the path moves in by half the width. With a 4 pixel pen in
    // a rect from 0 to 100 it runs from 2 to 98, and the stroke covers 0 to 4 without leaving the
    // rect.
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
    // Hidden or disabled parents count too, since isVisible() and isEnabled() include them. A
    // widget with a focus proxy is skipped because it would only pass the focus on.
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
    // The first widget of a line sets its lower limit. If it spans y 0 to 39, one spanning 10 to
    // 69 has its centre at 39 and joins; one spanning 12 to 71 has it at 41 and starts the next
    // line. `end` is at least i + 1, so the loop always moves on.
    for (size_t i = 0; i < places.size();) {
        const QRect first = places[i].at;
        size_t end = i + 1;
        while (end < places.size() && places[end].at.center().y() <= first.bottom())
            ++end;
        // Stable, so widgets with the same left edge keep their order by vertical centre.
        std::stable_sort(places.begin() + long(i), places.begin() + long(end),
                         [](const Place& a, const Place& b) { return a.at.left() < b.at.left(); });
        order.insert(order.end(), places.begin() + long(i), places.begin() + long(end));
        i = end;
    }
    // The focus may sit on an inner part of a listed control, so an ancestor of the focused widget
    // matches as well.
    const auto here = std::find_if(order.begin(), order.end(), [current](const Place& p) {
        return p.widget == current || p.widget->isAncestorOf(current);
    });
    if (here == order.end())
        return false;
    const long n = long(order.size());
    // Going back adds n - 1 instead of subtracting 1, which keeps the number from turning
    // negative: with 5 controls, back from 0 gives (0 + 4) % 5 = 4, and forward from 4 gives 0.
    const long i = ((here - order.begin()) + (next ? 1 : n - 1)) % n;
    QWidget* target = order[size_t(i)].widget;
    // Set before the focus moves, so that shows_focus_ring is already true when the target
    // repaints.
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Scrolls only the nearest scroll area between the target and `root`; the walk stops before
    // `root` itself.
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
    // Enter on the number pad carries KeypadModifier, so that one is ignored. With Ctrl, Shift or
    // Alt the key is left to the caller.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Held down, the key must not fire the order over and over.
    if (!event->isAutoRepeat() && button->isEnabled())
        button->click();
    // Taken even when nothing was clicked, so a repeat or a press on a disabled button does not
    // travel on to a parent.
    event->accept();
    return true;
}

} // namespace Ui
