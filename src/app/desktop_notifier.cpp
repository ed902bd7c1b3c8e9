#include "app/desktop_notifier.h"

#include "base/platform.h"
#include "game/attack_alerts.h"
#include "ui/ui.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QWidget>

// The browser build has no tray (and its Qt none of the class).
#if QT_CONFIG(systemtrayicon) && !defined(Q_OS_WASM)
#define QUELVARN_TRAY 1
#include <QSystemTrayIcon>
#endif

namespace {

#ifdef QUELVARN_TRAY
class TrayNotifier : public Notifier {
public:
    explicit TrayNotifier(QObject* parent) : Notifier(parent) {}

    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void notify(const QString& title, const QString& text) override
    {
        if (!available())
            return;
        if (!_tray) {
            _tray = new QSystemTrayIcon(tray_icon(), this);
            connect(_tray, &QSystemTrayIcon::messageClicked, this, &TrayNotifier::_on_clicked);
            connect(_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
                    _on_clicked();
            });
        }
        // Most trays show a message only for an icon that is shown; it stays
        // until the player has come back through it.
        _tray->show();
        _tray->showMessage(title, text, QSystemTrayIcon::Warning);
    }

private:
    static QIcon tray_icon()
    {
        const QIcon own = QGuiApplication::windowIcon();
        if (!own.isNull())
            return own;
        return QIcon(Ui::icon_pixmap(QStringLiteral("nav_alert"), QSize(64, 64), Ui::BAD));
    }

    void _on_clicked()
    {
        if (_tray)
            _tray->hide();
        emit clicked();
    }

    QSystemTrayIcon* _tray = nullptr;
};
#else
// A page has no tray: its notices go through the browser's Notification,
// once the player allowed them (asked from the settings screen).
class PageNotifier : public Notifier {
public:
    explicit PageNotifier(QObject* parent) : Notifier(parent) {}

    bool available() const override { return Platform::notification_permission() == QLatin1String("granted"); }
    void notify(const QString& title, const QString& text) override { Platform::show_page_notification(title, text); }
};
#endif

} // namespace

namespace DesktopNotifier {

Notifier* create(QObject* parent)
{
#ifdef QUELVARN_TRAY
    return new TrayNotifier(parent);
#else
    return new PageNotifier(parent);
#endif
}

AttackAlerts* alerts_for_window(QWidget* window, QObject* parent)
{
    const QPointer<QWidget> w = window ? window->window() : nullptr;
    Notifier* notifier = create(nullptr);
    auto* alerts = new AttackAlerts(
        notifier, [w] { return w && w->isActiveWindow() && !w->isMinimized() && Platform::page_in_front(); },
        [w] {
            if (!w)
                return;
            // Out of the task bar without losing a maximised state.
            w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            w->show();
            w->raise();
            w->activateWindow();
        },
        parent);
    notifier->setParent(alerts);
    return alerts;
}

} // namespace DesktopNotifier
