#pragma once
// The compose sheet "Nachricht schreiben": recipient, a switch to write to
// every member of the own alliance instead (only for a player in one),
// subject and text, and "Senden". The client checks no field; the server's
// refusal comes back as a toast and the sheet keeps everything typed. A
// message is sent once: the button is locked while it is on its way.

#include "base/json.h"

#include <QString>
#include <QWidget>

namespace Ui {
class Button;
class Switch;
class TextArea;
class TextField;
}

class ComposeSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int MAX_SUBJECT = 80;
    static QString send_path();

    explicit ComposeSheet(const QString& to = {}, const QString& subject = {}, QWidget* parent = nullptr);

    // Opens a new form in the full sheet "Nachricht schreiben" and returns it.
    static ComposeSheet* open(const QString& to = {}, const QString& subject = {});

    // What "Senden" sends now: the trimmed subject and text, and either
    // "toAlliance" or the trimmed recipient.
    Json body() const;
    void send();
    bool sending() const { return _sending; }

    Ui::TextField* recipient() const { return _to; }
    // Null when the player is in no alliance.
    Ui::Switch* to_alliance() const { return _alliance; }
    Ui::TextField* subject() const { return _subject; }
    Ui::TextArea* text() const { return _text; }
    Ui::Button* send_button() const { return _send; }

private:
    void _set_sending(bool on);

    Ui::TextField* _to = nullptr;
    Ui::Switch* _alliance = nullptr;
    Ui::TextField* _subject = nullptr;
    Ui::TextArea* _text = nullptr;
    Ui::Button* _send = nullptr;
    bool _sending = false;
};
