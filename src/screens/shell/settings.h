#pragma once
// The settings screen ("settings", from the menu): what concerns the player
// rather than the planet. Vacation mode (starting asks first, ending does
// not), push notifications where the platform has a push plugin, a feedback
// form that sends the game situation along, the account with the client's
// version and server, and the other way of playing.
//
// Built from the planet state and rebuilt with every new one. The feedback
// form is the player's own: what is typed into it and the kind chosen
// survive every rebuild (the same field keeps its cursor and focus while the
// state ticks), and the text goes only once the server has taken it.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QPointer>
#include <QString>

class PushPlugin;

namespace Ui {
class Button;
class Dropdown;
class TextArea;
}

class SettingsScreen : public ScreenBase {
    Q_OBJECT
public:
    // The client's version as the game knows it: shown in the account line
    // and sent with every feedback.
    static inline const QString VERSION = QStringLiteral(QUELVARN_VERSION);
    static QString vacation_path() { return QStringLiteral("/api/vacation"); }
    static QString feedback_path() { return QStringLiteral("/api/feedback"); }
    static QString push_test_path() { return QStringLiteral("/api/push/test"); }
    // The server's address as the account line shows it: without a leading
    // "https://", any other scheme kept.
    static QString server_address(const QString& base_url);

    explicit SettingsScreen(QWidget* parent = nullptr);

    // "Urlaubsmodus starten" after asking, "… beenden" at once.
    void toggle_vacation();
    // "Benachrichtigungen erlauben".
    void allow_push();
    // The test notification.
    void test_push();
    // "Absenden": the snapshot of this moment with the form's kind and text.
    // Ignored while the last one is on its way.
    void send_feedback();

    const QString& feedback_text() const { return _feedback_text; }
    int feedback_kind() const { return _feedback_kind; }

protected:
    void build() override;

private:
    void _vacation(const Json& state);
    void _notifications(PushPlugin* plugin);
    void _feedback_form();
    void _account(const Json& state);
    void _watch(PushPlugin* plugin);
    Json _snapshot() const;
    void _set_vacation_sending(bool on);
    void _set_feedback_sending(bool on);
    void _feedback_sent(const QString& sent);

    // The form's content, kept apart from its widgets.
    QString _feedback_text;
    int _feedback_kind = 0;
    bool _feedback_sending = false;
    bool _vacation_sending = false;
    QPointer<Ui::TextArea> _text_field;
    QPointer<Ui::Button> _send_button;
    QPointer<Ui::Button> _vacation_button;
    // The plugin whose token is followed; its token may arrive any time.
    QPointer<PushPlugin> _watched;
};
