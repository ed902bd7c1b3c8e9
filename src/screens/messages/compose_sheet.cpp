/*
 * The form for writing a message to one player or to the whole alliance. open() builds it and
 * hands it to the overlay as a sheet, and send() posts what body() gathers from the fields. The
 * _sending flag locks the form from the press until the answer, which arrives through a guarded
 * pointer because the sheet may be closed by then. Success closes the sheet, a refusal leaves it
 * open with its text.
 */
#include "screens/messages/compose_sheet.h"

#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"

#include <QPointer>

QString ComposeSheet::send_path() { return QStringLiteral("/api/messages/send"); }

ComposeSheet::ComposeSheet(const QString& to, const QString& subject, QWidget* parent) : QWidget(parent)
{
    // Held to the end of the constructor, so it covers every field made below.
    const Reuse::Suspend own_parts;
    setObjectName(QStringLiteral("compose_sheet"));
    auto* list = Ui::vbox(16);
    setLayout(list);

    _to = Ui::text_field(QStringLiteral("Empfänger (Spielername)"));
    _to->setObjectName(QStringLiteral("compose_to"));
    Ui::set_name(_to, QStringLiteral("Empfänger"));
    _to->setText(to);
    list->addWidget(_to);

    // The switch is made for alliance members alone, so whoever uses _alliance must test the
    // pointer first, as body() does.
    if (PlanetState::player(Game::instance().state).has_alliance) {
        auto* row = Ui::hbox(14);
        _alliance = Ui::toggle(false);
        _alliance->setObjectName(QStringLiteral("compose_alliance"));
        Ui::set_name(_alliance, QStringLiteral("An alle Allianzmitglieder"));
        row->addWidget(_alliance, 0, Qt::AlignVCenter);
        row->addWidget(Ui::label(QStringLiteral("An alle Allianzmitglieder"), 22), 1, Qt::AlignVCenter);
        list->addLayout(row);
        // The recipient is ignored then; the field keeps its text for when the switch goes off.
        connect(_alliance, &QAbstractButton::toggled, _to, [this](bool on) { _to->setEnabled(!on); });
    }

    // The limit is set on the field itself, so body() does not check the length again.
    _subject = Ui::text_field(QStringLiteral("Betreff"), Ui::FieldKind::Text, MAX_SUBJECT);
    _subject->setObjectName(QStringLiteral("compose_subject"));
    Ui::set_name(_subject, QStringLiteral("Betreff"));
    _subject->setText(subject);
    list->addWidget(_subject);

    _text = Ui::text_area(QStringLiteral("Nachricht …"), 280);
    _text->setObjectName(QStringLiteral("compose_text"));
    Ui::set_name(_text, QStringLiteral("Nachricht"));
    _text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks inside a word where it has to, so a long unbroken string wraps instead of running out
    // of the field.
    _text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    list->addWidget(_text);

    _send = Ui::button(QStringLiteral("Senden"), QStringLiteral("primary"));
    _send->setObjectName(QStringLiteral("compose_send"));
    connect(_send, &QAbstractButton::clicked, this, &ComposeSheet::send);
    list->addWidget(_send);
}

ComposeSheet* ComposeSheet::open(const QString& to, const QString& subject)
{
    auto* form = new ComposeSheet(to, subject);
    Overlay::instance().sheet(QStringLiteral("Nachricht schreiben"), form, true);
    return form;
}

// Puts in exactly one of "toAlliance" and "to". With the switch on, a name still standing in the
// disabled field is not sent.
Json ComposeSheet::body() const
{
    Json out{{"title", _subject->text().trimmed().toStdString()}, {"body", _text->text().trimmed().toStdString()}};
    if (_alliance && _alliance->isChecked())
        out["toAlliance"] = true;
    else
        out["to"] = _to->text().trimmed().toStdString();
    return out;
}

void ComposeSheet::send()
{
    if (_sending)
        return;
    // Locks before the request goes out, so a second press cannot send the message twice.
    _set_sending(true);
    // The answer is told even when the sheet was closed meanwhile: the
    // message may well have gone out.
    const QPointer<ComposeSheet> form(this);
    Api::instance().api_post(send_path(), body(), &Game::instance(), [form](const ApiResult& result) {
        Game& game = Game::instance();
        // Free again whatever the answer: a sheet that could not be closed stays usable.
        if (form)
            form->_set_sending(false);
        if (!result.ok) {
            game.toast(result.message, QStringLiteral("error"));
            return;
        }
        // close_sheet() names no sheet, so it is called only while this form is on top; otherwise
        // it could close one opened over it.
        if (form && Overlay::instance().is_top(form))
            Overlay::instance().close_sheet();
        game.toast(QStringLiteral("Nachricht gesendet"), QStringLiteral("good"));
    });
}

// The flag stops send(), the disabled button shows it. The button needs no test here, since the
// constructor makes it in any case.
void ComposeSheet::_set_sending(bool on)
{
    _sending = on;
    _send->setEnabled(!on);
}
