/*
 * Gives page scripts a JSON picture of the live widget tree. The two bound functions wrap probe
 * and view, which walk the widgets afresh on each call and cache nothing. Probing starts from the
 * application's top-level windows and needs no root, while view reads the root that install stored
 * and answers with empty names when there is none.
 */
#include "app/web_probe.h"

#include "app/root.h"
#include "base/json.h"
#include "screens/shell/shell.h"
#include "ui/overlay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#ifdef Q_OS_WASM
#include <emscripten/bind.h>

namespace {

// Turns null by itself when the root is destroyed, which is why view tests it on each call.
QPointer<Root> g_root;

// A line edit yields its placeholder, not what was typed into it; a widget of another kind has
// only its accessible name.
QString shown_text(const QWidget* w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->placeholderText();
    return w->accessibleName();
}

// Every visible widget of the top-level windows (the root and the overlay's
// layer) whose name or text is `query`, or that has either, for "".
Json probe(const QString& query)
{
    Json out = Json::array();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QList<QWidget*> all = top->findChildren<QWidget*>();
        // findChildren leaves out the window itself, so it is added by hand.
        all.prepend(top);
        for (QWidget* w : all) {
            if (!w->isVisibleTo(top) || w->width() <= 0 || w->height() <= 0)
                continue;
            const QString text = shown_text(w);
            const QString name = w->objectName();
            // A given query must equal the text or the name exactly, case included; part of a
            // label does not match.
            if (query.isEmpty() ? (text.isEmpty() && name.isEmpty()) : (text != query && name != query))
                continue;
            // Clipped away by a scroll area: not where a click would land.
            const QRect visible = w->visibleRegion().boundingRect();
            if (visible.isEmpty())
                continue;
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            // The visible rectangle is in the widget's own coordinates, hence the added origin. A
            // widget at y 40 with its top 10 pixels clipped reports y 40 and vy 50.
            out.push_back({{"name", name.toStdString()},
                           {"kind", w->metaObject()->className()},
                           {"text", text.toStdString()},
                           {"x", at.x()},
                           {"y", at.y()},
                           {"w", w->width()},
                           {"h", w->height()},
                           {"vx", at.x() + visible.x()},
                           {"vy", at.y() + visible.y()},
                           {"vw", visible.width()},
                           {"vh", visible.height()},
                           {"enabled", w->isEnabled()}});
        }
    }
    return out;
}

Json view()
{
    Json out = Json::object();
    out["view"] = g_root ? g_root->current_name().toStdString() : std::string();
    // The cast gives null for a view that is not the shell, and for no view at all, so "screen" is
    // then empty.
    const auto* shell = g_root ? qobject_cast<Shell*>(g_root->current()) : nullptr;
    out["screen"] = shell ? shell->screen_name().toStdString() : std::string();
    Json toasts = Json::array();
    for (QWidget* t : Overlay::instance().toasts())
        if (auto* label = t->findChild<QLabel*>())
            toasts.push_back(label->text().toStdString());
    out["toasts"] = toasts;
    return out;
}

std::string probe_js(std::string query) { return json::dump(probe(QString::fromStdString(query))).toStdString(); }
std::string view_js() { return json::dump(view()).toStdString(); }

// Registered while the module starts up, so both functions can be called before install has run.
EMSCRIPTEN_BINDINGS(quelvarn_probe)
{
    emscripten::function("quelvarnProbe", &probe_js);
    emscripten::function("quelvarnView", &view_js);
}

} // namespace
#endif

namespace WebProbe {

void install(Root* root)
{
#ifdef Q_OS_WASM
    g_root = root;
#else
    Q_UNUSED(root);
#endif
}

} // namespace WebProbe
