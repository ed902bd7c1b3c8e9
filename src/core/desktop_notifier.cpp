/*
 * Shows notices as system tray messages and reports a click on the message or the icon through one
 * `clicked` signal. The tray icon is created by the first notice, shown again by each later one
 * and hidden after a click.
 */
#include "core/desktop_notifier.h"

#include "ui/ui.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSystemTrayIcon>

namespace {

class TrayNotifier : public DesktopNotifier {
public:
    explicit TrayNotifier(QObject* parent) : DesktopNotifier(parent) {}

    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void notify(const QString& title, const QString& text) override
    {
        // Asked at each notice, so a tray that appears later is used from then on.
        if (!available())
            return;
        if (!_tray) {
            _tray = new QSystemTrayIcon(tray_icon(), this);
            connect(_tray, &QSystemTrayIcon::messageClicked, this, &TrayNotifier::_on_clicked);
            connect(_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
                // Other activations, such as a context-menu request, do not count as a click.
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
        // Hidden, not deleted: this runs inside the icon's own signal, and the next notice reuses
        // it.
        if (_tray)
            _tray->hide();
        emit clicked();
    }

    QSystemTrayIcon* _tray = nullptr;
};

} // namespace

DesktopNotifier* DesktopNotifier::create_desktop(QObject* parent) { return new TrayNotifier(parent); }
