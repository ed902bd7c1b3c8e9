#include "base/platform.h"

#include <QDesktopServices>

#ifdef Q_OS_WASM
#include <emscripten/val.h>
#endif

namespace {
struct Overrides {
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
    if (overrides().opener) {
        overrides().opener(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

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

void set_page_origin_for_tests(const QString& origin, bool browser)
{
    overrides().set = true;
    overrides().origin = origin;
    overrides().browser = browser;
}

void set_url_opener(std::function<void(const QUrl&)> opener) { overrides().opener = std::move(opener); }

void set_safe_area_for_tests(const QMarginsF& margins) { overrides().safe = margins; }

} // namespace Platform
