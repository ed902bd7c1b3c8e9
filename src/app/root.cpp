#include "app/root.h"

#include "app/desktop_notifier.h"
#include "app/layout_steps.h"
#include "app/loading_view.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/attack_alerts.h"
#include "game/game.h"
#include "screens/entry/login.h"
#include "screens/entry/universe.h"
#include "screens/shell/shell.h"
#include "ui/overlay.h"
#include "ui/snapshot.h"
#include "ui/top_view.h"
#include "ui/ui.h"
#include "widgets/starfield.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QResizeEvent>

#include <cmath>

Root::Root(QWidget* parent)
    : QWidget(parent)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    Ui::load_fonts();
    Ui::make_theme(this);
    setFocusPolicy(Qt::StrongFocus);

    _background = new Starfield(this);
    _background->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A star under a panel does not twinkle: its repaint would repaint the
    // panel and everything in it.
    _background->set_cover([this] { return _covered_background(); });
    _on_resized();
    _holder = new QWidget(this);
    _on_resized();

    Overlay::instance().set_host(this);
    Overlay::instance().set_theme();

    connect(&Api::instance(), &Api::session_expired, this, &Root::_show_login);
    connect(&Game::instance(), &Game::toast, this,
            [](const QString& text, const QString& kind) { Overlay::instance().toast(text, kind); });
    connect(&FrameClock::instance(), &FrameClock::frame, this, &Root::_on_frame);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // Only a real suspension counts: a desktop window losing focus is not a pause.
        if (s == Qt::ApplicationSuspended)
            on_pause();
        else if (s == Qt::ApplicationActive && _paused)
            on_resume();
    });
}

Root::~Root() = default;

void Root::begin()
{
    if (Api::instance().token.isEmpty())
        _show_login();
    else
        _route();
}

QString Root::current_name() const { return _current ? _current->objectName() : QString(); }

QString Root::loading_text() const
{
    auto* loading = qobject_cast<LoadingView*>(_current.data());
    return loading ? loading->text() : QString();
}

void Root::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    _on_resized();
}

void Root::_on_resized()
{
    const double w_px = width();
    const double h_px = height();
    if (w_px <= 0 || h_px <= 0)
        return;
    // The fades' pictures were taken at the old size.
    if (!_fades.empty())
        _finish_fades();
    const LayoutSteps steps = LayoutSteps::apply_to_ui(w_px, h_px);
    const double scale = Ui::scale;

    if (_background) {
        _background->setGeometry(rect());
        _background->set_param(QStringLiteral("resolution"), QSizeF(w_px / scale, h_px / scale));
    }
    if (_holder) {
        const int pad = int(std::round(steps.pad * scale));
        _holder->setGeometry(pad, 0, std::max(0, int(w_px) - 2 * pad), int(h_px));
        for (QObject* child : _holder->children())
            if (auto* view = qobject_cast<QWidget*>(child))
                view->setGeometry(_holder->rect());
    }
    Overlay::instance().set_insets(steps.sheet_pad, steps.sheet_pad);

    const bool rescaled = _last_scale > 0 && std::abs(_last_scale - scale) > 1e-6;
    _last_scale = scale;
    if (rescaled) {
        Ui::make_theme(this);
        Overlay::instance().set_theme();
        if (_current)
            _current->relayout();
    }
    const int cols = Ui::columns(LayoutSteps::COLUMN_MIN);
    if (cols != _last_columns) {
        _last_columns = cols;
        emit Game::instance().layout_changed();
    }
}

void Root::_route()
{
    _loading(QStringLiteral("Verbinde mit dem Quelvarn …"));
    Api::instance().api_get(QStringLiteral("/api/me"), this, [this](const ApiResult& r) {
        if (!r.ok) {
            if (r.status == 401) {
                // A refused token has already brought the login view.
                if (current_name() != QLatin1String("login"))
                    _show_login();
            } else
                _loading(r.message, [this] { _route(); });
            return;
        }
        Game::instance().is_admin = json::boolean(json::obj(r.data, "user"), "isAdmin", false);
        for (const Json& player : json::arr(r.data, "players")) {
            if (json::str(player, "universeStatus") == QLatin1String("ended"))
                continue;
            const int64_t home = json::integer(player, "homePlanetId", 0);
            if (!json::has(player, "homePlanetId") || player["homePlanetId"].is_null() || home <= 0)
                continue;
            _start_game(home);
            return;
        }
        _show_universes();
    });
}

void Root::_start_game(int64_t planet_id)
{
    _loading(QStringLiteral("Landeanflug auf deine Kolonie …"));
    Game::instance().start(planet_id, this, [this] {
        if (!Game::instance().has_state()) {
            // The session expired during the fetch: the login view has taken over.
            if (Api::instance().token.isEmpty())
                return;
            // Nothing runs behind the failure view (live channel, refreshes):
            // the retry starts the game anew.
            Game::instance().stop();
            _loading(QStringLiteral("Der Planet konnte nicht geladen werden."), [this] { _route(); });
            return;
        }
        auto* shell = new Shell;
        // Desktop notices of attacks while the window is in the background, for as long as this shell runs.
        DesktopNotifier::alerts_for_window(this, shell);
        connect(shell, &Shell::logout_requested, this, &Root::_logout);
        connect(shell, &Shell::reroute_requested, this, &Root::_route);
        _show(shell);
    });
}

void Root::_show_login()
{
    Game::instance().stop();
    auto* login = new Login;
    connect(login, &Login::logged_in, this, &Root::_route);
    _show(login);
}

void Root::_show_universes()
{
    auto* view = new Universe;
    connect(view, &Universe::joined, this, &Root::_route);
    connect(view, &Universe::logout_requested, this, &Root::_logout);
    _show(view);
}

void Root::_logout()
{
    Game& game = Game::instance();
    game.stop();
    const Json body = game.push_token.isEmpty() ? Json::object()
                                                : Json{{"pushToken", game.push_token.toStdString()}};
    // The token is cleared whatever the server answers.
    Api::instance().api_post(QStringLiteral("/api/auth/logout"), body, this, [this](const ApiResult&) {
        Game::instance().push_token.clear();
        Api::instance().clear_session();
        if (current_name() != QLatin1String("login"))
            _show_login();
    });
}

void Root::_loading(const QString& text, std::function<void()> retry)
{
    _show(new LoadingView(text, std::move(retry)));
}

void Root::_show(TopView* view)
{
    Overlay::instance().close_all();
    if (_current) {
        QPointer<TopView> old = _current;
        old->setEnabled(false);
        _fade(old, 1.0, 0.0, 0.2, [old] {
            if (old)
                old->deleteLater();
        });
    }
    _current = view;
    view->setParent(_holder);
    view->setGeometry(_holder->rect());
    view->show();
    view->raise();
    _fade(view, 0.0, 1.0, 0.35, {});
}

void Root::_fade(QWidget* w, double from, double to, double seconds, std::function<void()> done)
{
    // A new fade replaces one still running on the same widget.
    std::erase_if(_fades, [w](const Fade& f) { return f.widget == w; });
    Fade fade{w, from, to, seconds, 0.0, std::move(done), {}};
    if (from > 0.0) {
        // The view's own animations (the shell's screen switch) end first:
        // the picture shows it at rest.
        Snapshot::finish_inside(w);
        fade.picture = Snapshot::take(w);
    }
    if (!_fade_cover) {
        const QPixmap backdrop = Snapshot::below(_holder);
        _fade_cover = new Snapshot(_holder);
        _fade_cover->setObjectName(QStringLiteral("fade_snapshot"));
        // The views sit in their place: presses reach the new one as before.
        _fade_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
        _fade_cover->on_finish = [this] { _finish_fades(); };
        _fade_cover->setGeometry(_holder->rect());
        _fade_cover->set_backdrop(backdrop);
        _fade_cover->show();
    }
    _fades.push_back(std::move(fade));
    _fade_cover->raise();
    _show_fades();
    FrameClock::instance().want_frames(this, true);
}

void Root::_show_fades()
{
    if (!_fade_cover)
        return;
    // In the views' stacking order, each at its fade's opacity.
    std::vector<Snapshot::Picture> pictures;
    for (QObject* child : _holder->children())
        for (const Fade& f : _fades)
            if (f.widget == child && !f.picture.isNull() && !(f.ended && f.to <= 0.0)) {
                const double k = std::min(1.0, f.t / f.seconds);
                pictures.push_back({f.picture, f.widget->pos(), f.from + (f.to - f.from) * k});
            }
    _fade_cover->set_pictures(std::move(pictures));
}

void Root::_on_frame(double dt)
{
    if (_fades.empty())
        return;
    // Pictures first: taking one settles layouts, and a resize ends every fade.
    for (size_t i = 0; i < _fades.size(); ++i) {
        const QPointer<QWidget> w = _fades[i].widget;
        if (!w || _fades[i].ended || !_fades[i].picture.isNull())
            continue;
        Snapshot::finish_inside(w);
        const QPixmap picture = w ? Snapshot::take(w) : QPixmap();
        if (i < _fades.size() && _fades[i].widget == w)
            _fades[i].picture = picture;
    }
    if (_fades.empty())
        return;
    // Callbacks run last: they may start new fades.
    std::vector<std::function<void()>> done;
    for (Fade& f : _fades) {
        if (!f.widget || f.ended)
            continue;
        f.t += dt;
        if (f.t >= f.seconds) {
            // A view faded out is hidden at once, not shown until its deletion.
            f.ended = true;
            if (f.to <= 0.0)
                f.widget->hide();
            if (f.done)
                done.push_back(std::move(f.done));
        }
    }
    std::erase_if(_fades, [](const Fade& f) { return !f.widget; });
    // A view whose fade ended is drawn at rest until the last fade ends.
    if (std::all_of(_fades.begin(), _fades.end(), [](const Fade& f) { return f.ended; }))
        _finish_fades();
    else
        _show_fades();
    for (const std::function<void()>& f : done)
        f();
}

// Every fade at its end at once: the live views take over.
void Root::_finish_fades()
{
    std::vector<Fade> fades = std::move(_fades);
    _fades.clear();
    if (_fade_cover) {
        _fade_cover->hide();
        _fade_cover->deleteLater();
        _fade_cover = nullptr;
    }
    FrameClock::instance().want_frames(this, false);
    for (Fade& f : fades) {
        if (!f.widget || f.ended)
            continue;
        if (f.to <= 0.0)
            f.widget->hide();
        if (f.done)
            f.done();
    }
}

namespace {

// Holders of other widgets paint nothing themselves: plain widgets without
// a visible fill, scroll views without a frame, the views and screens.
bool paints(const QWidget* w)
{
    if (w->metaObject() == &QWidget::staticMetaObject)
        return w->autoFillBackground() && w->palette().color(w->backgroundRole()).alpha() > 0;
    if (qobject_cast<const TopView*>(w) || qobject_cast<const ScreenBase*>(w))
        return false;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w))
        return area->frameShape() != QFrame::NoFrame || area->autoFillBackground();
    return true;
}

// The parts of `clip` where `w` or one of its children paints; `at` is
// where `w` lies, in the same coordinates as `clip`.
void add_painted(const QWidget* w, QPoint at, const QRect& clip, QRegion& out)
{
    if (w->isHidden() || w->isWindow())
        return;
    const QRect box = QRect(at, w->size()) & clip;
    if (box.isEmpty())
        return;
    if (paints(w)) {
        out += box;
        return;
    }
    for (const QObject* o : w->children())
        if (const auto* child = qobject_cast<const QWidget*>(o))
            add_painted(child, at + child->pos(), box, out);
}

} // namespace

// Everything that paints over the starfield: the view's panels, bars and
// texts, toasts and sheets. The gaps between them show the sky.
QRegion Root::_covered_background() const
{
    QRegion out;
    for (const QObject* o : children())
        if (const auto* child = qobject_cast<const QWidget*>(o); child && child != _background)
            add_painted(child, child->pos(), rect(), out);
    return out;
}

void Root::on_pause()
{
    _paused = true;
    if (Game::instance().has_state())
        Api::instance().stop_live();
}

void Root::on_resume()
{
    _paused = false;
    if (Game::instance().has_state()) {
        Api::instance().start_live();
        Game::instance().refresh();
    }
}

void Root::on_back()
{
    Overlay& overlay = Overlay::instance();
    if (overlay.has_sheet()) {
        overlay.close_sheet();
        return;
    }
    if (_current)
        _current->go_back();
}

void Root::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Back || e->key() == Qt::Key_Escape) {
        on_back();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
