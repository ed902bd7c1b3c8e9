/*
 * Shows one form for both login and registration and turns its input into a request for a session
 * token. _build creates the widgets, _set_mode switches between the two uses, and _submit checks
 * the fields, posts them and handles the reply. The mode and the busy flag live in members rather
 * than in widgets, so relayout can throw the whole widget tree away and restore its state. The
 * widget pointers are valid only after _build, which therefore has to run before any of the
 * methods that show something.
 */
#include "screens/entry/login.h"

#include "base/tr.h"
#include "game/api.h"
#include "screens/entry/glow_title.h"
#include "ui/accessible.h"
#include "ui/touch_scroll.h"
#include "ui/ui.h"
#include "widgets/planet_view.h"

#include <QScrollArea>

#include <algorithm>

namespace {

// Side, top and bottom margins of the view, units.
constexpr double SIDE = 40.0;
constexpr double TOP = 60.0;
constexpr double BOTTOM = 40.0;
// The form never grows wider than a phone column, even in a wide window.
constexpr double MAX_FORM = 680.0;

const QString TITLE_LOGIN = QStringLiteral("Anmelden");
const QString TITLE_REGISTER = QStringLiteral("Neues Konto erstellen");
// The 8 is written out here and again in the error text of _submit; both have to follow
// MIN_PASSWORD if it changes.
const QString HINT_REGISTER = QStringLiteral(
    "Wähle ein Passwort mit mindestens 8 Zeichen. Mit diesem Konto spielst du in der App und im Browser.");
const QString SUBMIT_LOGIN = QStringLiteral("Anmelden");
const QString SUBMIT_REGISTER = QStringLiteral("Konto erstellen");
const QString SWITCH_TO_REGISTER = QStringLiteral("Noch kein Konto? Jetzt registrieren");
const QString SWITCH_TO_LOGIN = QStringLiteral("Ich habe schon ein Konto – anmelden");

} // namespace

Login::Login(QWidget* parent)
    : TopView(parent)
{
    setObjectName(QStringLiteral("login"));
    _build();
    _set_mode(false);
}

void Login::relayout()
{
    // Everything sized in units is built anew; what the player typed, the
    // mode, the error line and a request still out carry over.
    const QString email = _email->text();
    const QString password = _password->text();
    const QString repeat = _repeat->text();
    // isHidden tells whether the line itself was hidden; isVisible would also be false while the
    // whole view is not on screen.
    const bool error_shown = !_error->isHidden();
    const QString error = _error->text();
    // The focused widget is about to be deleted, so it is remembered by its object name, which
    // _build gives to the new one as well.
    QWidget* focused = focusWidget();
    const QString focus_name = focused ? focused->objectName() : QString();

    // Deleting the direct children takes everything nested in them along. The old layout has to go
    // too, because a widget accepts no second layout while it still has one.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    _build();

    _email->setText(email);
    _password->setText(password);
    _repeat->setText(repeat);
    // Not _set_mode, which would clear the repeated password just put back.
    _show_mode();
    if (error_shown)
        _show_error(error);
    // New buttons start enabled. The reply handler of a pending request reads the member pointers
    // when it runs, so it reaches these new widgets and ends the busy state on them.
    _set_busy(_busy);
    if (!focus_name.isEmpty())
        if (auto* again = findChild<QWidget*>(focus_name))
            again->setFocus();
}

void Login::_build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* scroll = Ui::scroll_area(content);
    // The form fits a phone screen; scrolling is only the fallback for a
    // very short window, so no bar narrows the centred column.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TouchScroll::attach(scroll);
    outer->addWidget(scroll);

    _column = Ui::vbox(12);
    content->setLayout(_column);
    _fit_column();
    // This stretch and the one after the form share the spare height and so centre the content
    // vertically.
    _column->addStretch(1);

    auto* planet = new PlanetView;
    planet->setup(60, 3.3, false, 340);
    planet->spin = 0.08;
    _column->addWidget(planet, 0, Qt::AlignHCenter);

    auto* title = new GlowTitle(QStringLiteral("QUELVARN"), 52, Ui::TEXT, Ui::ACCENT);
    title->setObjectName(QStringLiteral("title"));
    _column->addWidget(title, 0, Qt::AlignHCenter);

    _column->addWidget(Ui::label(QStringLiteral("Jahr 3400 · Deine Kolonie wartet, Gouverneur"), 24,
                                 Ui::MUTED, Qt::AlignHCenter, true));
    _column->addWidget(Ui::spacer(20));

    Ui::Panel* form = Ui::panel();
    form->setObjectName(QStringLiteral("form"));
    auto* fields = Ui::vbox(16);
    form->setLayout(fields);

    _form_title = Ui::title(TITLE_LOGIN, 34);
    _form_title->setObjectName(QStringLiteral("form_title"));
    _form_title->setAlignment(Qt::AlignCenter);
    fields->addWidget(_form_title);

    _hint = Ui::label(HINT_REGISTER, 21, Ui::MUTED, Qt::AlignHCenter, true);
    _hint->setObjectName(QStringLiteral("hint"));
    fields->addWidget(_hint);

    _email = Ui::text_field(QStringLiteral("E-Mail"), Ui::FieldKind::Email);
    _email->setObjectName(QStringLiteral("email"));
    Ui::set_name(_email, QStringLiteral("E-Mail"));
    fields->addWidget(_email);

    _password = Ui::text_field(QStringLiteral("Passwort"), Ui::FieldKind::Password);
    _password->setObjectName(QStringLiteral("password"));
    Ui::set_name(_password, QStringLiteral("Passwort"));
    fields->addWidget(_password);

    _repeat = Ui::text_field(QStringLiteral("Passwort wiederholen"), Ui::FieldKind::Password);
    _repeat->setObjectName(QStringLiteral("repeat"));
    Ui::set_name(_repeat, QStringLiteral("Passwort wiederholen"));
    fields->addWidget(_repeat);

    // Hidden until _show_error, so an empty line takes no room between the fields and the button.
    _error = Ui::label(QString(), 22, Ui::BAD, Qt::AlignHCenter, true);
    _error->setObjectName(QStringLiteral("error"));
    _error->hide();
    fields->addWidget(_error);

    _submit_button = Ui::button(SUBMIT_LOGIN);
    _submit_button->setObjectName(QStringLiteral("submit"));
    fields->addWidget(_submit_button);

    _switch_button = Ui::button(SWITCH_TO_REGISTER, QStringLiteral("ghost"), 60);
    _switch_button->setObjectName(QStringLiteral("switch"));
    _switch_button->set_font_size(21);
    fields->addWidget(_switch_button);

    _column->addWidget(form);
    _column->addStretch(1);

    connect(_submit_button, &QAbstractButton::clicked, this, &Login::_submit);
    connect(_switch_button, &QAbstractButton::clicked, this, [this] { _set_mode(!_register); });
    connect(_email, &QLineEdit::returnPressed, this, [this] { _password->setFocus(); });
    // The repeat field is hidden in login mode, so Enter submits from here; when registering it
    // moves on to the repetition first.
    connect(_password, &QLineEdit::returnPressed, this, [this] {
        if (_register)
            _repeat->setFocus();
        else
            _submit();
    });
    connect(_repeat, &QLineEdit::returnPressed, this, &Login::_submit);
}

void Login::resizeEvent(QResizeEvent* e)
{
    TopView::resizeEvent(e);
    _fit_column();
}

void Login::_fit_column()
{
    // A resize can only be fitted once _build has made the column.
    if (!_column)
        return;
    // The margins grow once the window is wider than form and side margins together. At one pixel
    // per unit, a width of 1000 gives (1000 - 680) / 2 = 160 on each side, while 700 would give 10
    // and so falls back to 40.
    const int side = std::max(Ui::px(SIDE), (width() - Ui::px(MAX_FORM)) / 2);
    _column->setContentsMargins(side, Ui::px(TOP), side, Ui::px(BOTTOM));
}

// Switching starts the other mode without the old error and repetition; e-mail and password stay,
// so the player need not type them again.
void Login::_set_mode(bool register_mode)
{
    _register = register_mode;
    _repeat->clear();
    _error->hide();
    _show_mode();
}

void Login::_show_mode()
{
    _form_title->setText(_register ? TITLE_REGISTER : TITLE_LOGIN);
    _hint->setVisible(_register);
    _repeat->setVisible(_register);
    _submit_button->set_text(_register ? SUBMIT_REGISTER : SUBMIT_LOGIN);
    _switch_button->set_text(_register ? SWITCH_TO_LOGIN : SWITCH_TO_REGISTER);
}

void Login::_show_error(const QString& text)
{
    _error->setText(text);
    _error->show();
}

// Only the buttons are locked. The fields stay editable, and Enter in them is held off by the
// _busy check in _submit.
void Login::_set_busy(bool busy)
{
    _busy = busy;
    _submit_button->setEnabled(!busy);
    _switch_button->setEnabled(!busy);
}

void Login::_submit()
{
    // Enter in a field reaches here too; one request at a time.
    if (_busy)
        return;
    _error->hide();
    const QString email = _email->text().trimmed();
    // Unlike the e-mail, the password is not trimmed: spaces at its ends belong to it.
    const QString password = _password->text();
    if (email.isEmpty() || password.isEmpty()) {
        _show_error(QStringLiteral("Bitte E-Mail und Passwort eingeben."));
        return;
    }
    // These rules apply to new accounts only; a login sends any password that is not empty.
    if (_register) {
        if (!email.contains(QLatin1Char('@')) || !email.contains(QLatin1Char('.'))) {
            _show_error(QStringLiteral("Bitte eine gültige E-Mail-Adresse eingeben."));
            return;
        }
        // Characters as the player sees them, not UTF-16 units.
        if (password.toUcs4().size() < MIN_PASSWORD) {
            _show_error(QStringLiteral("Das Passwort braucht mindestens 8 Zeichen."));
            return;
        }
        if (password != _repeat->text()) {
            _show_error(QStringLiteral("Die Passwörter stimmen nicht überein."));
            return;
        }
    }

    // The request carries copies of the values read above, so typing while it is out does not
    // alter it.
    _set_busy(true);
    const QString path = _register ? QStringLiteral("/api/auth/register") : QStringLiteral("/api/auth/login");
    const Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    Api::instance().api_post(path, body, this, [this](const ApiResult& r) {
        // Comes first for every outcome, so that after an error the player can try again.
        _set_busy(false);
        if (!r.ok) {
            _show_error(r.message);
            return;
        }
        const QString token = json::str(r.data, "token");
        // A success without a token would only lead back here with an empty
        // session; say so instead of pretending to be logged in.
        if (token.isEmpty()) {
            _show_error(tr_key(QStringLiteral("ERR_UNKNOWN")));
            return;
        }
        // The token has to be stored before the signal, since whoever handles logged_in goes on
        // with the new session.
        Api::instance().save_token(token);
        emit logged_in();
    });
}
