#include "ui/reuse.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QVariant>

#include <algorithm>

namespace Reuse {

namespace {
Pool* active = nullptr;
const char* const KEY = "reuse_key";
const char* const DISCARDED = "reuse_discarded";
} // namespace

void Pool::begin()
{
    _to_show.clear();
    _last = std::move(_now);
    _now.clear();
    _places.clear();
    _cursor.clear();
    _placed.clear();
}

void Pool::clear()
{
    _last.clear();
    _now.clear();
    _places.clear();
}

namespace {
// Out of whichever layout holds it, the widget itself untouched.
void lift(QWidget* widget)
{
    QWidget* holder = widget->parentWidget();
    if (holder && holder->layout())
        holder->layout()->removeWidget(widget);
}
} // namespace

void Pool::put(QWidget* container, QWidget* widget)
{
    QLayout* layout = container->layout();
    int& n = _cursor[container];
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        QLayoutItem* at = n < box->count() ? box->itemAt(n) : nullptr;
        if (!at || at->widget() != widget) {
            lift(widget);
            box->insertWidget(std::min(n, box->count()), widget);
        }
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        const int columns = std::max(1, container->property("grid_columns").toInt());
        QLayoutItem* at = grid->itemAtPosition(n / columns, n % columns);
        if (!at || at->widget() != widget) {
            lift(widget);
            grid->addWidget(widget, n / columns, n % columns);
        }
    } else if (layout) {
        if (layout->indexOf(widget) < 0)
            layout->addWidget(widget);
    } else if (widget->parentWidget() != container) {
        widget->setParent(container);
    }
    ++n;
    _placed.insert(widget);
    _containers.insert(container, container);
    // Shown when the build ends rather than by Qt's queued show, so the
    // layout that follows this build already counts it; not here, since
    // showing a child of a visible widget lays out its ancestors again, and
    // a list of n new rows would cost n such passes.
    if (widget->isHidden() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
        _to_show.emplace_back(widget);
}

void Pool::finish()
{
    QHash<const QWidget*, QPointer<QWidget>> used;
    for (const QPointer<QWidget>& container : std::as_const(_containers)) {
        if (!container || !container->layout())
            continue;
        QLayout* layout = container->layout();
        std::vector<QWidget*> stale;
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget(); w && !_placed.contains(w))
                stale.push_back(w);
        // Deferred: the build may have been started by one of these (a tab,
        // a filter) from inside its own signal.
        for (QWidget* w : stale)
            discard(w);
        if (_cursor.contains(container))
            used.insert(container, container);
    }
    _containers = std::move(used);
    _placed.clear();
    // Each child shown into a shown widget lays out its ancestors again, so
    // a container that takes many new widgets is taken out of sight while
    // they are shown and comes back once: one layout instead of one per row.
    // Not one that holds the focus, which hiding would move away.
    QHash<QWidget*, std::vector<QWidget*>> by_parent;
    std::vector<QWidget*> parents;
    for (const QPointer<QWidget>& w : _to_show) {
        QWidget* parent = w ? w->parentWidget() : nullptr;
        if (!parent || !w->isHidden() || w->testAttribute(Qt::WA_WState_ExplicitShowHide) || !parent->isVisible())
            continue;
        auto& children = by_parent[parent];
        if (children.empty())
            parents.push_back(parent);
        children.push_back(w);
    }
    _to_show.clear();
    const QWidget* focus = QApplication::focusWidget();
    for (QWidget* parent : parents) {
        const std::vector<QWidget*>& children = by_parent[parent];
        const bool batch = children.size() >= BATCH_SHOW && parent->parentWidget() && !parent->isWindow()
                           && !(focus && parent->isAncestorOf(focus));
        if (batch)
            parent->setVisible(false);
        for (QWidget* w : children)
            w->show();
        if (batch)
            parent->setVisible(true);
    }
}

QWidget* Pool::take(const QString& key)
{
    if (key.isEmpty())
        return nullptr;
    const QPointer<QWidget> w = _last.take(key);
    // One scheduled for deletion would vanish from wherever it is put next.
    if (!w || discarded(w))
        return nullptr;
    return w.data();
}

void Pool::keep(QWidget* widget)
{
    const QString key = key_of(widget);
    if (!key.isEmpty())
        _now.insert(key, widget);
}

QString Pool::place(const QString& kind)
{
    int& n = _places[kind];
    return kind + QLatin1Char('#') + QString::number(n++);
}

Scope::Scope(Pool& pool) : _outer(active) { active = &pool; }
Scope::~Scope() { active = _outer; }

Suspend::Suspend() : _outer(active) { active = nullptr; }
Suspend::~Suspend() { active = _outer; }

Pool* current() { return active; }

void discard(QWidget* widget)
{
    if (!widget)
        return;
    widget->setProperty(DISCARDED, true);
    lift(widget);
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

bool discarded(const QWidget* widget)
{
    return widget && widget->property(DISCARDED).toBool();
}

QString key_of(const QWidget* widget)
{
    return widget ? widget->property(KEY).toString() : QString();
}

void set_key(QWidget* widget, const QString& key)
{
    if (widget)
        widget->setProperty(KEY, key);
}

void keep(QWidget* widget)
{
    if (active)
        active->keep(widget);
}

QString place(const QString& kind)
{
    return active ? active->place(kind) : QString();
}

} // namespace Reuse
