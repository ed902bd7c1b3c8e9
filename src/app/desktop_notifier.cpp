#include "app/desktop_notifier.h"

#include "game/attack_alerts.h"
#include "ui/ui.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {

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

} // namespace

namespace DesktopNotifier {

Notifier* create(QObject* parent) { return new TrayNotifier(parent); }

AttackAlerts* alerts_for_window(QWidget* window, QObject* parent)
{
    const QPointer<QWidget> w = window ? window->window() : nullptr;
    Notifier* notifier = create(nullptr);
    auto* alerts = new AttackAlerts(
        notifier, [w] { return w && w->isActiveWindow() && !w->isMinimized(); },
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
