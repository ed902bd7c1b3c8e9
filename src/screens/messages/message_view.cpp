/*
 * Builds the content of an opened message once, from its own copy of the record, and turns the
 * buttons into signals. The constructor works from top to bottom: time line, the part chosen by
 * kind, body, buttons; a part with nothing to show adds no widget. The owner acts on
 * delete_requested and reports back through set_deleting, which locks the delete button until it
 * is called again with false.
 */
#include "screens/messages/message_view.h"

#include "screens/messages/combat_report.h"
#include "screens/messages/espionage_report.h"
#include "screens/messages/message_row.h"
#include "screens/messages/reports.h"
#include "ui/reuse.h"
#include "ui/ui.h"

namespace {

// What the message carries for its kind, or null.
QWidget* content_for(const QString& kind, const Json& data, std::function<void()> reload)
{
    // Player and alliance mail end at the null below even when they carry data. The reload
    // callback goes to the notice view alone, as that is where a decision can be opened.
    if (!data.is_object())
        return nullptr;
    if (kind == QLatin1String("combat"))
        return CombatReport::view(data);
    if (kind == QLatin1String("espionage"))
        return EspionageReport::view(data);
    if (kind == QLatin1String("fleet") || kind == QLatin1String("expedition") || kind == QLatin1String("system"))
        return Reports::notice_view(data, std::move(reload));
    return nullptr;
}

} // namespace

bool MessageView::can_reply(const Json& message)
{
    const QString kind = json::str(message, "kind");
    return !json::str(message, "from").isEmpty() &&
           (kind == QLatin1String("player") || kind == QLatin1String("alliance"));
}

QString MessageView::reply_subject(const Json& message)
{
    // The prefix is added without looking at the title: "Hallo" gives "Re: Hallo", and "Re: Hallo"
    // gives "Re: Re: Hallo".
    return QStringLiteral("Re: ") + json::str(message, "title");
}

// Anything but an object is replaced by an empty one, so the lookup of "data" and the readers
// below work on an object.
MessageView::MessageView(const Json& message, std::function<void()> reload, QWidget* parent)
    : QWidget(parent), _message(message.is_object() ? message : Json::object())
{
    const Reuse::Suspend own_parts;
    setObjectName(QStringLiteral("message_view"));
    auto* list = Ui::vbox(16);
    setLayout(list);

    const QString time = MessageRow::time_line(_message);
    if (!time.isEmpty()) {
        Ui::Label* line = Ui::label(time, 20, Ui::MUTED, Qt::AlignLeft, true);
        line->setObjectName(QStringLiteral("message_time"));
        list->addWidget(line);
    }

    const auto data = _message.find("data");
    if (data != _message.end())
        if (QWidget* content = content_for(json::str(_message, "kind"), *data, std::move(reload)))
            list->addWidget(content);

    const QString body = json::str(_message, "body");
    if (!body.isEmpty()) {
        Ui::Label* text = Ui::label(body, 22, Ui::TEXT, Qt::AlignLeft, true);
        text->setObjectName(QStringLiteral("message_body"));
        list->addWidget(text);
    }

    auto* buttons = Ui::hbox(12);
    if (can_reply(_message)) {
        Ui::Button* reply = Ui::button(QStringLiteral("Antworten"), QStringLiteral("primary"), 68);
        reply->setObjectName(QStringLiteral("reply_button"));
        const QString to = json::str(_message, "from");
        const QString subject = reply_subject(_message);
        connect(reply, &QAbstractButton::clicked, this, [this, to, subject] { emit reply_requested(to, subject); });
        buttons->addWidget(reply, 1);
    }
    _delete = Ui::button(QStringLiteral("Löschen"), QStringLiteral("danger"), 68);
    _delete->setObjectName(QStringLiteral("delete_button"));
    // The flag is tested besides the disabled button, so a click that still arrives during a
    // deletion emits nothing.
    connect(_delete, &QAbstractButton::clicked, this, [this] {
        if (!_deleting)
            emit delete_requested();
    });
    buttons->addWidget(_delete, 1);
    list->addLayout(buttons);
}

void MessageView::set_deleting(bool on)
{
    _deleting = on;
    _delete->setEnabled(!on);
}
