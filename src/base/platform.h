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

// The browser build keeps the session in the browser's own storage (a file
// written in a page is gone with the next reload): true there only, whatever
// the test hooks say, so that desktop tests never touch a real store.
bool session_in_browser_storage();
// The token kept there ("" when none) and writing it (an empty one removes it).
QString browser_session_token();
void save_browser_session_token(const QString& token);

// The page's notices (the browser build's stand-in for a system tray): the
// Notification permission ("granted", "denied", "default", or "" where the
// page has no notices at all, and always "" outside the browser build), asking
// for it (a browser asks only on a click of the player), and showing one;
// a click on it brings the tab forward.
QString notification_permission();
void request_notification_permission();
void show_page_notification(const QString& title, const QString& text);
// Whether the player looks at the page: visible and focused (outside the
// browser build: true).
bool page_in_front();

// Test hooks: replace the page origin, the browser flag and the URL opener.
void set_page_origin_for_tests(const QString& origin, bool browser);
void set_url_opener(std::function<void(const QUrl&)> opener);
void set_safe_area_for_tests(const QMarginsF& margins);

} // namespace Platform
