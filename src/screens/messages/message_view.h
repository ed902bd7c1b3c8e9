#pragma once
// The content of one message's sheet, top to bottom: the arrival time and
// the sender, what the message carries for its kind (combat report,
// espionage report, notice content), the body, and the buttons to reply
// (mail from a player or the alliance with a sender) and to delete.
//
// The view decides nothing itself: it asks for a reply or a deletion by its
// signals, and hands `reload` to a decision taken from a notice. It lives
// only as long as its sheet, so `reload` must not depend on it.

#include "base/json.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace Ui {
class Button;
}

class MessageView : public QWidget {
    Q_OBJECT
public:
    // Whether a message offers "Antworten": mail with a sender.
    static bool can_reply(const Json& message);
    // The subject a reply starts with.
    static QString reply_subject(const Json& message);

    MessageView(const Json& message, std::function<void()> reload, QWidget* parent = nullptr);

    const Json& message() const { return _message; }
    // While its deletion is on its way the delete button is locked.
    void set_deleting(bool on);
    bool deleting() const { return _deleting; }

signals:
    void reply_requested(const QString& to, const QString& subject);
    void delete_requested();

private:
    Json _message;
    Ui::Button* _delete = nullptr;
    bool _deleting = false;
};
