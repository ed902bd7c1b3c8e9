#pragma once
// Keyed reuse of widgets between two builds of a screen.
//
// A screen describes its whole content on every build. While it builds, the
// factories ask the pool for the widget the last build made under the same
// key (a card by its type id, a progress row by its job, a section by its
// title, anything else by its place: the n-th grid, the n-th panel) and set
// the new values on it instead of making a new one. So a new state changes,
// lays out and repaints only what differs, and the outcome is what a build
// from scratch would show.
//
// Only what factories hand out under a key goes into the pool; the parts
// inside a composite belong to it and are updated by it. A part that a
// composite is handed under a key has a key that names the composite (a
// card's effect row the card's type id), never only its place: after a list
// changed, the n-th of a kind can be another card's. Outside a build there
// is no pool and every factory makes new widgets.
//
// A widget given up goes through `discard`: it is deleted later (a build
// may run inside its own signal), and the pool never hands it out again.

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <vector>

namespace Reuse {

class Pool {
public:
    // New widgets of one container from which it is shown once around them.
    static constexpr size_t BATCH_SHOW = 4;

    // Starts a build: what the last build placed becomes what can be taken.
    void begin();
    // Forgets everything (a new scale: nothing of the old build fits).
    void clear();

    // The last build's widget under `key`, once; null when there is none or
    // it was discarded.
    QWidget* take(const QString& key);
    // Records a handed-out widget (one that carries a key) for the next build.
    void keep(QWidget* widget);

    // "kind#n" for the n-th request of that kind in this build.
    QString place(const QString& kind);

    // Puts `widget` next in `container`, in the order of this build: a widget
    // already in that place stays where it is (no layout change), any other
    // is moved there. A box layout takes it at the next index, a grid at the
    // next cell of its "grid_columns" columns.
    void put(QWidget* container, QWidget* widget);
    // Ends a build: what the containers of this and the last build hold and
    // this build did not put there goes.
    void finish();

private:
    QHash<QString, QPointer<QWidget>> _last;
    QHash<QString, QPointer<QWidget>> _now;
    QHash<QString, int> _places;
    QHash<const QWidget*, int> _cursor;
    QSet<const QWidget*> _placed;
    QHash<const QWidget*, QPointer<QWidget>> _containers;
    // New widgets of this build, shown together when it ends.
    std::vector<QPointer<QWidget>> _to_show;
};

// Makes `pool` the one factories use for as long as it lives.
class Scope {
public:
    explicit Scope(Pool& pool);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Pool* _outer;
};

// No pool for as long as it lives: the parts a composite makes for itself
// must not take widgets of the screen's last build.
class Suspend {
public:
    Suspend();
    ~Suspend();
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;

private:
    Pool* _outer;
};

// The pool of the build in progress, or null.
Pool* current();

// Takes `widget` out of its layout and out of sight and deletes it later;
// no pool hands it out from now on.
void discard(QWidget* widget);
bool discarded(const QWidget* widget);

// The key a widget was made under (empty for one made outside the pool).
QString key_of(const QWidget* widget);
void set_key(QWidget* widget, const QString& key);

// The last build's widget of type T under `key`, or null. A widget of another
// type under the key is left alone (a new one of the right type is made).
template <typename T>
T* take(const QString& key)
{
    Pool* pool = current();
    if (!pool)
        return nullptr;
    return qobject_cast<T*>(pool->take(key));
}

// Records `widget` (made under a key) for the next build of the current pool.
void keep(QWidget* widget);

// The last build's widget of type T under `key`, or a new one from `make`;
// either way kept for the next build.
template <typename T, typename Make>
T* reuse(const QString& key, Make&& make)
{
    T* w = take<T>(key);
    if (!w) {
        w = make();
        set_key(w, key);
    }
    keep(w);
    return w;
}

// A key by place for a kind ("grid" → "grid#0", "grid#1", …), or empty
// outside a build.
QString place(const QString& kind);

} // namespace Reuse
