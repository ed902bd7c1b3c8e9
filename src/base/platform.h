#pragma once
// Seams to the platform: what differs between the desktop, phone and browser
// builds. Desktop implementations here; tests replace them through the setters.

#include <QMarginsF>
#include <QString>
#include <QUrl>

#include <functional>

namespace Platform {

// True in the browser build.
bool is_browser();
// The hosting page's origin in the browser build ("" elsewhere).
QString page_origin();
// Opens an address in the system browser.
void open_url(const QUrl& url);
// The display's safe area insets in layout units (notches, gesture bars).
QMarginsF safe_area();
// "desktop", "android" or "web".
QString name();

// Test hooks: replace the page origin, the browser flag and the URL opener.
void set_page_origin_for_tests(const QString& origin, bool browser);
void set_url_opener(std::function<void(const QUrl&)> opener);
void set_safe_area_for_tests(const QMarginsF& margins);

} // namespace Platform
