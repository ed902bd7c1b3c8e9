/*
 * Answers questions about the platform by compile-time branches on Q_OS_WASM and Q_OS_ANDROID,
 * with one shared record of runtime overrides checked first by `is_browser`, `page_origin`,
 * `open_url` and `safe_area`. The name, session storage and notification functions ignore that
 * record and follow the build alone. In the browser build, the page is reached through emscripten
 * values and the session token through QSettings.
 */
#include "base/platform.h"

#include <QDesktopServices>
#include <QSettings>

#ifdef Q_OS_WASM
#include <emscripten/val.h>
#endif

namespace {
struct Overrides {
    // Guards `origin` and `browser` only; `opener` and `safe` take effect without it.
    bool set = false;
    QString origin;
    bool browser = false;
    std::function<void(const QUrl&)> opener;
    QMarginsF safe;
};
Overrides& overrides()
{
    static Overrides o;
    return o;
}
} // namespace

namespace Platform {

bool is_browser()
{
    if (overrides().set)
        return overrides().browser;
#ifdef Q_OS_WASM
    return true;
#else
    return false;
#endif
}

QString page_origin()
{
    if (overrides().set)
        return overrides().origin;
#ifdef Q_OS_WASM
    return QString::fromStdString(emscripten::val::global("location")["origin"].as<std::string>());
#else
    return {};
#endif
}

void open_url(const QUrl& url)
{
    // An empty function passed to `set_url_opener` tests false here and so brings back the
    // system's own handler.
    if (overrides().opener) {
        overrides().opener(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

// Zero on all sides until the setter has been called.
QMarginsF safe_area() { return overrides().safe; }

QString name()
{
#if defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_WASM)
    return QStringLiteral("web");
#else
    return QStringLiteral("desktop");
#endif
}

bool session_in_browser_storage()
{
#ifdef Q_OS_WASM
    return true;
#else
    return false;
#endif
}

namespace {
// Qt keeps native settings of a page in window.localStorage, under keys
// named after the organisation and application given here.
const QString SESSION_KEY = QStringLiteral("session/token");
} // namespace

QString browser_session_token()
{
    if (!session_in_browser_storage())
        return {};
    QSettings settings(QStringLiteral("quelvarn"), QStringLiteral("session"));
    return settings.value(SESSION_KEY).toString();
}

void save_browser_session_token(const QString& token)
{
    if (!session_in_browser_storage())
        return;
    QSettings settings(QStringLiteral("quelvarn"), QStringLiteral("session"));
    // Removing the key reads back the same as never having stored one: an empty string.
    if (token.isEmpty())
        settings.remove(SESSION_KEY);
    else
        settings.setValue(SESSION_KEY, token);
    settings.sync();
}

QString notification_permission()
{
#ifdef Q_OS_WASM
    const emscripten::val notification = emscripten::val::global("Notification");
    // Reading `permission` from an undefined global would throw in JavaScript.
    if (notification.isUndefined())
        return {};
    return QString::fromStdString(notification["permission"].as<std::string>());
#else
    return {};
#endif
}

void request_notification_permission()
{
#ifdef Q_OS_WASM
    const emscripten::val notification = emscripten::val::global("Notification");
    // The returned promise is not awaited, so the player's answer shows only in a later
    // `notification_permission` call.
    if (!notification.isUndefined())
        notification.call<emscripten::val>("requestPermission");
#endif
}

void show_page_notification(const QString& title, const QString& text)
{
#ifdef Q_OS_WASM
    // Also covers a page without the Notification API, where the permission is "", so the
    // constructor used below exists.
    if (notification_permission() != QLatin1String("granted"))
        return;
    emscripten::val options = emscripten::val::object();
    options.set("body", text.toStdString());
    // Notices sharing a tag replace one another instead of piling up.
    options.set("tag", std::string("quelvarn-alert"));
    emscripten::val shown = emscripten::val::global("Notification").new_(title.toStdString(), options);
    // A click brings the tab forward; the window's own handlers see the focus.
    shown.set("onclick", emscripten::val::global("Function").new_(std::string("window.focus(); this.close();")));
#else
    Q_UNUSED(title);
    Q_UNUSED(text);
#endif
}

bool page_in_front()
{
#ifdef Q_OS_WASM
    const emscripten::val document = emscripten::val::global("document");
    // Both are needed: a page visible beside another, focused window is not hidden, yet has no
    // focus.
    return !document["hidden"].as<bool>() && document.call<bool>("hasFocus");
#else
    return true;
#endif
}

void set_page_origin_for_tests(const QString& origin, bool browser)
{
    // Stays set from here on: passing "" and false imitates a desktop build but does not lift the
    // override.
    overrides().set = true;
    overrides().origin = origin;
    overrides().browser = browser;
}

void set_url_opener(std::function<void(const QUrl&)> opener) { overrides().opener = std::move(opener); }

void set_safe_area_for_tests(const QMarginsF& margins) { overrides().safe = margins; }

} // namespace Platform
