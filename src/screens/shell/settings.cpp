/*
 * Builds the settings as a grid of cards for vacation mode, push notifications, feedback and the
 * account, and sends the orders behind their buttons. build() reads the game state and runs one
 * method per card, which passes kept() a name, the data the card depends on and a function that
 * makes it. What must outlast a card, such as the feedback draft and the flags for requests under
 * way, lives in the screen's fields, from which a new card is filled. Server answers arrive later,
 * so those handlers that touch the screen first check that it still exists.
 */
#include "screens/shell/settings.h"

#include "base/platform.h"
#include "base/push_plugin.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QSysInfo>
#include <QUrl>

#include <array>
#include <cmath>

namespace {

// Cards side by side only where two fit, as in landscape.
constexpr double MIN_COLUMN = 560.0;

const QString KIND_INFO = QStringLiteral("info");
const QString KIND_GOOD = QStringLiteral("good");
const QString KIND_ERROR = QStringLiteral("error");

// The id goes to the server as the report's kind, the label is what the player reads.
// _feedback_kind holds an index into the list below, so the drop-down's rows and the list must
// keep the same order.
struct FeedbackKind {
    const char* id;
    QString label;
};
// In the drop-down's order; the first is preselected.
const std::array<FeedbackKind, 2>& FEEDBACK_KINDS()
{
    static const std::array<FeedbackKind, 2> kinds = {{
        {"bug", QStringLiteral("Fehler (Bug)")},
        {"idea", QStringLiteral("Idee / Wunsch")},
    }};
    return kinds;
}

// "×2", "×1,5": whole paces without a fraction.
QString pace_text(double speed)
{
    // NaN equals nothing, itself included, so the rounding test alone would let it through to the
    // branch for fractions. 2.0 equals its rounded value and ends here.
    if (!std::isfinite(speed) || std::fabs(speed) >= 1e6 || speed == std::round(speed))
        return Ui::format_num(std::round(speed));
    // Four significant digits, trailing zeros dropped, with a decimal comma: 1.5 gives "1,5" and
    // 1.23456 gives "1,235".
    return QString::number(speed, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(','));
}

Ui::Label* line(const QString& text, const QString& name, const QColor& colour = Ui::TEXT, double size = 20)
{
    Ui::Label* label = Ui::label(text, size, colour, Qt::AlignLeft, true);
    label->setObjectName(name);
    return label;
}

// A card of the grid; `done` closes it, so that a card taller by its row
// keeps its content at the top.
Ui::Panel* card(const QString& name)
{
    Ui::Panel* panel = Ui::panel(Ui::GLASS);
    panel->setObjectName(name);
    panel->setLayout(Ui::vbox(14));
    return panel;
}

Ui::Panel* done(Ui::Panel* panel)
{
    // The cast is unchecked and relies on the vertical box that card() installed. Call this after
    // the last widget is in, since one added later would land below the stretch.
    static_cast<QVBoxLayout*>(panel->layout())->addStretch(1);
    return panel;
}

} // namespace

// Only the https scheme is cut off; a base that starts with plain http is shown whole.
QString SettingsScreen::server_address(const QString& base_url)
{
    const QString secure = QStringLiteral("https://");
    return base_url.startsWith(secure) ? base_url.mid(secure.size()) : base_url;
}

SettingsScreen::SettingsScreen(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("settings"));
}

// ---- build ------------------------------------------------------------------------

void SettingsScreen::build()
{
    const Json& state = Game::instance().state;
    header(QStringLiteral("Einstellungen"));
    QWidget* cards = grid(MIN_COLUMN);
    // The card methods run with target on the grid, and it goes back to col at the end. A return
    // in between would leave it on the grid.
    target = cards;
    _vacation(state);
    if (PushPlugin* plugin = Game::instance().push_plugin())
        _notifications(plugin);
    _feedback_form();
    _account(state);
    target = col;
}

void SettingsScreen::_vacation(const Json& state)
{
    const bool on = PlanetState::player(state).on_vacation;
    // Only the mode itself is the card's data. Whether an order is under way is not part of it,
    // because _set_vacation_sending() switches the existing button directly.
    kept(QStringLiteral("vacation"), Json(on), [this, on] {
        Ui::Panel* panel = card(QStringLiteral("vacation_panel"));
        panel->layout()->addWidget(Cards::section(
            QStringLiteral("Urlaubsmodus"),
            QStringLiteral("Pausiert die Produktion und schützt vor Angriffen. Mindestens 12 Stunden. Flotten müssen zu "
                           "Hause sein.")));
        Ui::Button* button = on ? Ui::button(QStringLiteral("Urlaubsmodus beenden"), QStringLiteral("secondary"))
                                : Ui::button(QStringLiteral("Urlaubsmodus starten"), QStringLiteral("primary"));
        button->setObjectName(QStringLiteral("vacation_button"));
        // A card made anew while an order is still out must start with its button off, or the
        // player could send a second one.
        button->setEnabled(!_vacation_sending);
        connect(button, &QAbstractButton::clicked, this, &SettingsScreen::toggle_vacation);
        panel->layout()->addWidget(button);
        _vacation_button = button;
        return done(panel);
    });
}

void SettingsScreen::_notifications(PushPlugin* plugin)
{
    _watch(plugin);
    const bool permitted = plugin->hasPermission();
    const bool token = !Game::instance().push_token.isEmpty();
    // Permission is looked at first: without it the status is "nicht erlaubt", token or not. With
    // permission but no token yet it is "wird eingerichtet …", and only both together give
    // "aktiv".
    const QString status = permitted && token ? QStringLiteral("aktiv")
                           : !permitted       ? QStringLiteral("nicht erlaubt – bitte erlauben")
                                              : QStringLiteral("wird eingerichtet …");
    const bool good = permitted && token;
    // The colour flag can stay out of the data, as it is true exactly when the status is "aktiv"
    // and so cannot change alone.
    kept(QStringLiteral("notifications"), Json::array({status.toStdString(), permitted}), [this, status, good, permitted] {
        Ui::Panel* panel = card(QStringLiteral("push_panel"));
        panel->layout()->addWidget(Cards::section(
            QStringLiteral("Benachrichtigungen"),
            QStringLiteral("Angriffe, Kampfberichte, fertige Bauten und Nachrichten – wenn die App geschlossen ist.")));
        panel->layout()->addWidget(
            line(QStringLiteral("Status: %1").arg(status), QStringLiteral("push_status"), good ? Ui::GOOD : Ui::WARN));
        Ui::Button* button = nullptr;
        if (!permitted) {
            button = Ui::button(QStringLiteral("Benachrichtigungen erlauben"), QStringLiteral("secondary"));
            connect(button, &QAbstractButton::clicked, this, &SettingsScreen::allow_push);
        } else {
            button = Ui::button(QStringLiteral("Test-Benachrichtigung (kommt in 15 s – App solange schließen)"),
                                Ui::SECONDARY_BUTTON.with_font_size(20));
            // A sentence: in a narrow column of the wide layout it takes a second line.
            button->set_fit(Ui::Button::Fit::Wrap);
            connect(button, &QAbstractButton::clicked, this, &SettingsScreen::test_push);
        }
        button->setObjectName(QStringLiteral("push_button"));
        panel->layout()->addWidget(button);
        return done(panel);
    });
}

void SettingsScreen::_feedback_form()
{
    // The same form for as long as the screen shows at one scale: a new
    // planet state must not take the field from under the player's fingers.
    kept(QStringLiteral("feedback"), Json(true), [this] {
        Ui::Panel* panel = card(QStringLiteral("feedback_panel"));
        panel->layout()->addWidget(Cards::section(QStringLiteral("Fehler melden oder Idee teilen"),
                                                  QStringLiteral("Der Admin bekommt deinen Text plus den aktuellen "
                                                                 "Spielstand.")));
        QStringList labels;
        for (const FeedbackKind& kind : FEEDBACK_KINDS())
            labels << kind.label;
        Ui::Dropdown* kinds = Ui::dropdown(labels, _feedback_kind, 64);
        kinds->setObjectName(QStringLiteral("feedback_kind"));
        Ui::set_name(kinds, QStringLiteral("Art der Meldung"));
        // Qt reports -1 when a drop-down has no current entry; the last real choice is then kept.
        connect(kinds, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0)
                _feedback_kind = index;
        });
        panel->layout()->addWidget(kinds);

        Ui::TextArea* text = Ui::text_area(QStringLiteral("Was ist passiert bzw. was wünschst du dir?"), 220);
        text->setObjectName(QStringLiteral("feedback_text"));
        Ui::set_name(text, QStringLiteral("Text der Meldung"));
        // The draft goes in before the signal is connected, so restoring it does not run the
        // handler that writes it back. From then on each edit is copied to _feedback_text, and a
        // form built anew continues with the same text.
        text->set_text(_feedback_text);
        connect(text, &QPlainTextEdit::textChanged, this, [this, text] { _feedback_text = text->text(); });
        panel->layout()->addWidget(text);
        _text_field = text;

        Ui::Button* send = Ui::button(QStringLiteral("Absenden"), QStringLiteral("primary"));
        send->setObjectName(QStringLiteral("feedback_send"));
        send->setEnabled(!_feedback_sending);
        connect(send, &QAbstractButton::clicked, this, &SettingsScreen::send_feedback);
        panel->layout()->addWidget(send);
        _send_button = send;
        return done(panel);
    });
}

void SettingsScreen::_account(const Json& state)
{
    const PlanetState::Player player = PlanetState::player(state);
    const PlanetState::Universe universe = PlanetState::universe(state);
    const QString base = Api::instance().base_url;
    const bool browser = Platform::is_browser();
    // One arg() call with three texts fills the places in a single pass. Chained calls would
    // search the inserted names again, and a player called "%2" would have the universe's name put
    // into theirs.
    const QString who = QStringLiteral("Spieler: %1 · Universum: %2 (Tempo ×%3)")
                            .arg(player.name, universe.name, pace_text(universe.speed));
    const QString build = QStringLiteral("Quelvarn %1 (%2) · Server: %3")
                              .arg(VERSION, browser ? QStringLiteral("Browser") : QStringLiteral("App"),
                                   server_address(base));
    // A page has no tray: attack alerts come as the page's notices once the
    // player allows them ("" where there are none, and outside the browser).
    const QString notices = browser ? Platform::notification_permission() : QString();
    // Everything the card's texts and buttons are made from has to be listed here; a value used
    // below but left out could change without the card following.
    const Json data =
        Json::array({who.toStdString(), build.toStdString(), base.toStdString(), browser, notices.toStdString()});
    kept(QStringLiteral("account"), data, [this, who, build, base, browser, notices] {
        Ui::Panel* panel = card(QStringLiteral("account_panel"));
        panel->layout()->addWidget(Cards::section(QStringLiteral("Konto")));
        panel->layout()->addWidget(line(who, QStringLiteral("account_line")));
        panel->layout()->addWidget(line(build, QStringLiteral("version_line"), Ui::MUTED));
        if (browser) {
            Ui::Button* app = Ui::button(QStringLiteral("Android-App herunterladen"), QStringLiteral("secondary"));
            app->setObjectName(QStringLiteral("app_download"));
            connect(app, &QAbstractButton::clicked, this,
                    [base] { Platform::open_url(QUrl(base + QStringLiteral("/download/quelvarn.apk"))); });
            panel->layout()->addWidget(app);
            // "default" is the browser's word for a question not yet answered. After a yes or a no
            // the button is left out, as it is when the text is empty.
            if (notices == QLatin1String("default")) {
                Ui::Button* allow =
                    Ui::button(QStringLiteral("Angriffswarnungen im Browser erlauben"), QStringLiteral("secondary"));
                allow->setObjectName(QStringLiteral("page_notices"));
                connect(allow, &QAbstractButton::clicked, this, [] { Platform::request_notification_permission(); });
                panel->layout()->addWidget(allow);
            }
        } else {
            panel->layout()->addWidget(line(QStringLiteral("Du kannst auch im Browser spielen: %1/spielen/").arg(base),
                                            QStringLiteral("browser_line"), Ui::MUTED));
        }
        return done(panel);
    });
}

// ---- vacation ---------------------------------------------------------------------

void SettingsScreen::toggle_vacation()
{
    if (_vacation_sending)
        return;
    // Read at the press and not taken from the card, so the order goes by the newest state the
    // game holds.
    const bool on = PlanetState::player(Game::instance().state).on_vacation;
    // Shared by both directions: it locks the button, sends the order and unlocks on the answer,
    // whether that was a success or not. The dialog's handler below keeps its own copy, since this
    // local is gone by the time the player answers.
    const auto order = [this](bool enable) {
        _set_vacation_sending(true);
        const QPointer<SettingsScreen> screen(this);
        Game::instance().act(vacation_path(), Json{{"enable", enable}, {"planetId", Game::instance().planet_id}},
                             enable ? QStringLiteral("Gute Erholung, Gouverneur!")
                                    : QStringLiteral("Urlaubsmodus beendet"),
                             this, [screen](bool) {
                                 if (screen)
                                     screen->_set_vacation_sending(false);
                             });
    };
    // Ending goes out at once. Starting binds the player for hours, so it is asked about first,
    // and a no sends nothing.
    if (on) {
        order(false);
        return;
    }
    Overlay::instance().confirm(
        QStringLiteral("Urlaubsmodus starten? Du kannst ihn frühestens nach 12 Stunden beenden."),
        QStringLiteral("Starten"), QStringLiteral("primary"), this, [order](bool yes) {
            if (yes)
                order(true);
        });
}

void SettingsScreen::_set_vacation_sending(bool on)
{
    // The flag is set even when there is no button, because the next card reads it to decide
    // whether its button starts enabled.
    _vacation_sending = on;
    if (_vacation_button)
        _vacation_button->setEnabled(!on);
}

// ---- notifications ----------------------------------------------------------------

void SettingsScreen::_watch(PushPlugin* plugin)
{
    // _notifications() comes through here on every build. Connecting again each time would stack
    // connections, and one token would then rebuild the screen several times over.
    if (_watched == plugin)
        return;
    // Drops every connection from the old plugin to this screen, so that its late tokens no longer
    // cause a rebuild.
    if (_watched)
        disconnect(_watched, nullptr, this, nullptr);
    _watched = plugin;
    // Queued: the store takes the token first, then the status line reads it.
    connect(plugin, &PushPlugin::token_received, this, &SettingsScreen::rebuild, Qt::QueuedConnection);
}

void SettingsScreen::allow_push()
{
    Game::instance().setup_push();
    Game::instance().toast(
        QStringLiteral("Falls keine Abfrage erscheint: Android-Einstellungen › Apps › Quelvarn › Benachrichtigungen"),
        KIND_INFO);
    // A platform may grant at once.
    rebuild();
}

void SettingsScreen::test_push()
{
    // The handler captures nothing of the screen; success and failure both end in a toast, and the
    // button stays enabled throughout.
    Api::instance().api_post(push_test_path(), Json::object(), this, [](const ApiResult& result) {
        if (result.ok)
            Game::instance().toast(QStringLiteral("Jetzt die App schließen oder wechseln …"), KIND_INFO);
        else
            Game::instance().toast(result.message, KIND_ERROR);
    });
}

// ---- feedback ---------------------------------------------------------------------

Json SettingsScreen::_snapshot() const
{
    // The report carries selected parts of the state and not the whole. The resources come from
    // resources_now() instead of the stored state, and the size is that of the whole window, not
    // of this screen, written like "1280x720".
    const Json& state = Game::instance().state;
    const QWidget* view = window();
    const QString os = QStringLiteral("%1 · %2").arg(Platform::name(), QSysInfo::prettyProductName());
    const QString area = QStringLiteral("%1x%2").arg(view->width()).arg(view->height());
    return Json{{"planet", json::obj(state, "planet")},
                {"levels", json::obj(state, "levels")},
                {"research", json::obj(state, "research")},
                {"units", json::obj(state, "units")},
                {"resources", Game::instance().resources_now().to_json()},
                {"version", VERSION.toStdString()},
                {"os", os.toStdString()},
                {"screen", area.toStdString()}};
}

void SettingsScreen::send_feedback()
{
    if (_feedback_sending)
        return;
    const auto& kinds = FEEDBACK_KINDS();
    // The cast turns a negative index into a huge number, so one comparison catches both ends: -1
    // and 2 both fall back to 0, the bug report.
    const size_t kind = size_t(_feedback_kind) < kinds.size() ? size_t(_feedback_kind) : 0;
    // Trimmed once and kept for the answer, where _feedback_sent() compares it with the draft of
    // that moment.
    const QString text = _feedback_text.trimmed();
    const Json body{{"kind", kinds[kind].id}, {"text", text.toStdString()}, {"snapshot", _snapshot()}};
    _set_feedback_sending(true);
    // Told even when the screen was left meanwhile: the feedback may well
    // have arrived.
    const QPointer<SettingsScreen> screen(this);
    Api::instance().api_post(feedback_path(), body, &Game::instance(), [screen, text](const ApiResult& result) {
        if (!result.ok) {
            // The draft is left alone here, so after a failure the player can press again without
            // retyping.
            Game::instance().toast(result.message, KIND_ERROR);
            if (screen)
                screen->_set_feedback_sending(false);
            return;
        }
        Game::instance().toast(QStringLiteral("Danke für dein Feedback!"), KIND_GOOD);
        if (screen)
            screen->_feedback_sent(text);
    });
}

void SettingsScreen::_set_feedback_sending(bool on)
{
    _feedback_sending = on;
    if (_send_button)
        _send_button->setEnabled(!on);
}

void SettingsScreen::_feedback_sent(const QString& sent)
{
    // Comes before the comparison because the button must be freed on both ways out. With "abc"
    // sent, a draft of "abc " still counts as the same and is cleared, while "abc d" stays.
    _set_feedback_sending(false);
    // What the player went on to write while it was on its way is not thrown away.
    if (_feedback_text.trimmed() != sent)
        return;
    // Cleared by hand and not left to the field's signal, since there may be no field at this
    // point and the next form would bring the sent text back.
    _feedback_text.clear();
    if (_text_field)
        _text_field->clear();
}
