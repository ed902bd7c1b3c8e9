#include "ui/overlay.h"

#include "base/frame_clock.h"
#include "base/ticker.h"
#include "ui/snapshot.h"
#include "ui/touch_scroll.h"
#include "ui/ui.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

struct ToastKind {
    QColor colour;
    QString icon;
    double hold;
};

const ToastKind& toast_kind(const QString& kind)
{
    static const ToastKind INFO{Ui::ACCENT, QStringLiteral("nav_planet"), Overlay::TOAST_HOLD};
    static const ToastKind GOOD{Ui::GOOD, QStringLiteral("nav_star"), Overlay::TOAST_HOLD};
    static const ToastKind ERROR{Ui::BAD, QStringLiteral("nav_alert"), Overlay::TOAST_HOLD};
    static const ToastKind ALERT{Ui::BAD, QStringLiteral("nav_alert"), Overlay::ALERT_HOLD};
    if (kind == QLatin1String("good"))
        return GOOD;
    if (kind == QLatin1String("error"))
        return ERROR;
    if (kind == QLatin1String("alert"))
        return ALERT;
    return INFO;
}

const QColor TOAST_FILL = Ui::rgba(0.04, 0.06, 0.13, 0.94);
const QColor SHEET_FILL = Ui::rgba(0.035, 0.05, 0.12, 0.97);
constexpr double DIM_ALPHA = 0.6;
// Toast column: in from the sides, down from the top, gap between toasts.
constexpr double TOAST_SIDE = 20.0;
constexpr double TOAST_TOP = 60.0;
constexpr double TOAST_GAP = 8.0;
// A toast holds a line or two; a longer text is cut to about that.
constexpr int TOAST_MAX_CHARS = 200;

// Keeps a QGraphicsOpacityEffect on `widget` only while it is not fully opaque:
// an effect renders its widget through an offscreen pixmap on every paint.
void set_fade(QWidget* widget, double opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (opacity >= 1.0) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

void call_back(const QPointer<QObject>& guard, bool guarded, const std::function<void()>& f)
{
    if (guarded && !guard)
        return;
    f();
}

} // namespace

namespace OverlayParts {

// One toast: a panel in the kind's colour with icon and text; fades in,
// holds, fades out and then asks the overlay to drop it. It wants frames
// only while it fades; the hold is a ticker, so a toast on a still screen
// lets the process sleep.
class Toast : public Ui::Panel {
public:
    Toast(const QString& text, const ToastKind& kind)
        : Ui::Panel(Ui::box(TOAST_FILL, 16, 16.0, kind.colour, 2)
                        .with_shadow(Ui::at_alpha(kind.colour, 0.35), 14)),
          _text(text), _kind(&kind), _hold(kind.hold), _born(FrameClock::instance().monotonic()),
          _hold_end(1.0, nullptr, true)
    {
        setObjectName(QStringLiteral("toast"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = Ui::hbox(12);
        row->setContentsMargins(0, 0, 0, 0);
        setLayout(row);
        row->addWidget(Ui::icon_rect(kind.icon, 36), 0, Qt::AlignVCenter);
        auto* label = Ui::label(Ui::cut_text(text, TOAST_MAX_CHARS), 24, Ui::TEXT, Qt::AlignLeft, true);
        Ui::bold(label, 600);
        row->addWidget(label, 1);
        set_fade(this, 0.0);
        connect(&FrameClock::instance(), &FrameClock::frame, this, [this](double) { _advance(); });
        connect(&_hold_end, &Ticker::tick, this, [this] { _advance(); });
        FrameClock::instance().want_frames(this, true);
    }

    // Whether it still shows these words in this kind, not yet fading out.
    bool repeats(const QString& text, const ToastKind& kind) const
    {
        const double age = FrameClock::instance().monotonic() - _born;
        return !_gone && &kind == _kind && text == _text && age < Overlay::TOAST_FADE_IN + _hold;
    }

    void retire()
    {
        _gone = true;
        _hold_end.stop();
        FrameClock::instance().want_frames(this, false);
    }

private:
    void _advance()
    {
        if (_gone)
            return;
        const double t = FrameClock::instance().monotonic() - _born;
        const double out_start = Overlay::TOAST_FADE_IN + _hold;
        if (t >= out_start + Overlay::TOAST_FADE_OUT) {
            Overlay::instance()._drop_toast(this);
            return;
        }
        const bool holding = t >= Overlay::TOAST_FADE_IN && t < out_start;
        FrameClock::instance().want_frames(this, !holding);
        if (holding) {
            set_fade(this, 1.0);
            if (!_hold_end.active()) {
                _hold_end.set_period(out_start - t);
                _hold_end.start();
            }
        } else if (t < Overlay::TOAST_FADE_IN) {
            set_fade(this, t / Overlay::TOAST_FADE_IN);
        } else {
            set_fade(this, 1.0 - (t - out_start) / Overlay::TOAST_FADE_OUT);
        }
    }

    QString _text;
    const ToastKind* _kind;
    double _hold;
    double _born;  // on FrameClock::monotonic
    Ticker _hold_end;
    bool _gone = false;
};

// Black over the whole layer; a press closes the topmost sheet.
class Dimmer : public QWidget {
public:
    explicit Dimmer(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sheet_dimmer"));
    }

    void set_opacity(double o)
    {
        _opacity = std::clamp(o, 0.0, 1.0);
        update();
    }
    double opacity() const { return _opacity; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (_opacity <= 0.0)
            return;
        QPainter p(this);
        p.fillRect(rect(), Ui::at_alpha(Ui::BLACK, DIM_ALPHA * _opacity));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        Overlay::instance().close_sheet();
    }

private:
    double _opacity = 0.0;
};

// The sheet's panel: rounded top corners, square bottom corners, a dark glow
// above it.
//
//      ╭──────────────────────────╮   ← radius 28, glow above
//      │ 22  title        [close] │
//      │     ─ 14 ─               │
//      │     scroll view          │
//      │                      22  │
//      └──────────────────────────┘   ← bottom edge of the window
class SheetPanel : public QWidget {
public:
    static Ui::Box style()
    {
        return Ui::box(SHEET_FILL, 28, 22.0, Ui::BORDER, 1)
            .with_shadow(Ui::at_alpha(Ui::BLACK, 0.6), 24);
    }

    explicit SheetPanel(QWidget* parent) : QWidget(parent), _box(style())
    {
        setObjectName(QStringLiteral("sheet_panel"));
    }

    // Pixels above the visible panel where its whole glow is painted.
    double bleed() const { return std::ceil(Ui::pxf(_box.shadow_size)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The box reaches below the widget by its radius, so its lower
        // corners are cut off and the panel meets the bottom edge square.
        const double radius = Ui::pxf(_box.radius);
        paint_box(p, QRectF(0, bleed(), width(), height() - bleed() + radius + 2), _box);
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }

private:
    Ui::Box _box;
};

// One bottom sheet: a full-window layer holding the dimmer and the panel.
//
// The live dimmer and panel take their final place at once. The slide-in
// and the fade-out play on a stand-in above them (ui/snapshot.h): what the
// window showed below the layer (copied as the window paints it when the
// sheet opens), the dimming as a fill and the panel grabbed on the first
// frame; for the fade-out the whole layer as one picture over what lies
// below it then. So no frame repaints the panel or the screen behind it. At
// the end the stand-in goes and the live widgets show.
class SheetLayer : public QWidget {
public:
    SheetLayer(const QString& title, QWidget* content, bool full, QWidget* root)
        : QWidget(root), _full(full)
    {
        setObjectName(QStringLiteral("sheet"));
        _dimmer = new Dimmer(this);
        _panel = new SheetPanel(this);

        auto* column = Ui::vbox(14);
        const int margin = Ui::px(22);
        column->setContentsMargins(margin, margin + static_cast<int>(_panel->bleed()), margin,
                                   margin);
        _panel->setLayout(column);

        auto* head = Ui::hbox(10);
        head->setContentsMargins(0, 0, 0, 0);
        auto* heading = Ui::label(title, 30, Ui::TEXT, Qt::AlignLeft, true);
        heading->setFont(Ui::font(700, true, 30));
        heading->setObjectName(QStringLiteral("sheet_title"));
        head->addWidget(heading, 1, Qt::AlignVCenter);
        auto* close = Ui::icon_button(QStringLiteral("nav_close"), 60);
        close->setObjectName(QStringLiteral("sheet_close"));
        QObject::connect(close, &QAbstractButton::clicked, close,
                         [] { Overlay::instance().close_sheet(); });
        head->addWidget(close, 0, Qt::AlignTop);
        column->addLayout(head);

        // The content keeps its own height at the top of the view; only its
        // width follows the view.
        auto* holder = new QWidget;
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        if (content)
            stack->addWidget(content);
        stack->addStretch(1);
        QScrollArea* scroll = Ui::scroll_area(holder);
        scroll->setObjectName(QStringLiteral("sheet_scroll"));
        TouchScroll::attach(scroll);
        column->addWidget(scroll, 1);

        setGeometry(root->rect());
        place();
        // The views below come to rest first, so the backdrop shows them as
        // they will stay (sheets below keep their own animation).
        Snapshot::finish_inside(window(), root);
        // Until the slide begins the layer shows nothing: the live panel is
        // laid out but paints nothing, and the stand-in keeps what the window
        // paints under it as its backdrop.
        set_fade(_panel, 0.0);
        _cover_up();
        _cover->capture_backdrop();
        _offset = Ui::pxf(Overlay::SHEET_SLIDE_FROM);
        _show_slide(0.0);
        QObject::connect(&FrameClock::instance(), &FrameClock::frame, this,
                         [this](double dt) { _advance(dt); });
        FrameClock::instance().want_frames(this, true);
        show();
        raise();
        Overlay::instance()._update_covers();
    }

    // Lays dimmer and panel out in the layer, the panel within the column.
    void place()
    {
        _dimmer->setGeometry(rect());
        _panel->setGeometry(_panel_rect(0.0));
    }

    // The first frame: the panel has its laid-out look now.
    void slide_in()
    {
        if (_closing || !_cover || _sliding)
            return;
        _settle_backdrop();
        _under_panel_up();
        set_fade(_panel, 1.0);
        const QPixmap picture = Snapshot::take(_panel);
        if (_closing || !_cover)
            return;
        _panel_picture = picture;
        _sliding = true;
        _show_slide(0.0);
    }

    // Off the stack: lets presses through, fades out, then goes away.
    void fade_out()
    {
        if (_closing)
            return;
        _closing = true;
        _sliding = false;
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // What lies below is seen live again from now on.
        _drop_underlay();
        // The layer as it looks now, mid-slide or at rest.
        const QPixmap look = _cover ? _cover->composed() : Snapshot::take(this);
        if (_cover) {
            _settle_backdrop();
        } else {
            Snapshot::finish_inside(window(), parentWidget());
            const QPixmap backdrop = Snapshot::below(this);
            if (_gone)
                return;
            _cover_up();
            _cover->set_backdrop(backdrop);
            _update_opaque();
        }
        if (!_cover)
            return;
        _cover->set_fill(Qt::transparent);
        _look = look;
        _cover->set_pictures({{_look, QPoint(0, 0), 1.0}});
        FrameClock::instance().want_frames(this, true);
    }

    void remove_now()
    {
        _closing = true;
        _gone = true;
        FrameClock::instance().want_frames(this, false);
        _drop_underlay();
        hide();
        deleteLater();
        Overlay::instance()._update_covers();
    }

    // The overlay moved to another window: the picture under the panel
    // belongs to the old one.
    void host_changed() { _drop_underlay(); }

    bool closing() const { return _closing; }
    bool gone() const { return _gone; }
    // While a stand-in with a backdrop lies over the whole layer.
    bool covered() const { return _cover && _cover->testAttribute(Qt::WA_OpaquePaintEvent) && !isHidden(); }

protected:
    // A press anywhere in the layer stays in it: nothing below may react.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
    void resizeEvent(QResizeEvent*) override
    {
        // The pictures were taken at the old size.
        if (_cover && _cover->size() != size())
            _finish();
        if (_underlay && _underlay_size != size())
            _drop_underlay();
        place();
    }

private:
    // Where the panel widget lies with its top `offset` pixels below its
    // resting place: from there to the bottom edge, within the column.
    QRect _panel_rect(double offset) const
    {
        Overlay& overlay = Overlay::instance();
        const int left = Ui::px(overlay.inset_left());
        const int right = Ui::px(overlay.inset_right());
        const double top = height() * (_full ? Overlay::FULL_TOP : Overlay::PARTIAL_TOP);
        const int y = static_cast<int>(std::lround(top - _panel->bleed() + offset));
        return QRect(left, y, std::max(0, width() - left - right), height() - y);
    }

    // The stand-in over the whole layer, still without a backdrop.
    void _cover_up()
    {
        if (!_cover) {
            _cover = new Snapshot(this);
            _cover->setObjectName(QStringLiteral("sheet_snapshot"));
            _cover->on_press = [this](QPoint at) {
                // The dimmer's part closes the sheet; the panel's part stays in it.
                if (!_closing && !_panel_rect(_offset).contains(at))
                    Overlay::instance().close_sheet();
            };
            _cover->on_finish = [this] { _finish(); };
        }
        _cover->setGeometry(rect());
        _cover->show();
        _cover->raise();
    }

    // The backdrop as the window painted it since the sheet opened, or, when
    // nothing was painted meanwhile (a window not shown), painted now.
    void _settle_backdrop()
    {
        if (!_cover->freeze_backdrop() && !_cover->has_backdrop()) {
            const QPixmap backdrop = Snapshot::below(this);
            if (_cover)
                _cover->set_backdrop(backdrop);
        }
        _update_opaque();
    }

    // The layer and the overlay root claim to be opaque while the stand-in
    // is: Qt then paints nothing under it.
    void _update_opaque()
    {
        setAttribute(Qt::WA_OpaquePaintEvent, _cover && _cover->testAttribute(Qt::WA_OpaquePaintEvent));
        Overlay::instance()._update_covers();
    }

    void _uncover()
    {
        if (_cover) {
            _cover->hide();
            _cover->deleteLater();
            _cover = nullptr;
        }
        _panel_picture = QPixmap();
        _look = QPixmap();
        _update_opaque();
    }

    void _show_slide(double fade)
    {
        _cover->set_fill(Ui::at_alpha(Ui::BLACK, DIM_ALPHA * fade));
        if (_panel_picture.isNull())
            _cover->set_pictures({});
        else
            _cover->set_pictures({{_panel_picture, _panel_rect(_offset).topLeft(), fade}});
    }

    void _advance(double dt)
    {
        if (_gone)
            return;
        if (_closing) {
            _fade_t += dt;
            if (_fade_t >= Overlay::SHEET_FADE_OUT || !_cover) {
                remove_now();
                return;
            }
            _cover->set_pictures({{_look, QPoint(0, 0), 1.0 - _fade_t / Overlay::SHEET_FADE_OUT}});
            return;
        }
        if (!_sliding)
            return;
        _slide_t += dt;
        const double fade = std::min(1.0, _slide_t / Overlay::SHEET_FADE_IN);
        const double k = std::min(1.0, _slide_t / Overlay::SHEET_SLIDE);
        _offset = Ui::pxf(Overlay::SHEET_SLIDE_FROM) *
                  (1.0 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(k));
        if (k >= 1.0 && fade >= 1.0)
            _hand_over();
        else
            _show_slide(fade);
    }

    // The live dimmer and panel take over, exactly where the slide ends.
    void _hand_over()
    {
        _sliding = false;
        _offset = 0.0;
        _dimmer->set_opacity(1.0);
        set_fade(_panel, 1.0);
        _uncover();
        FrameClock::instance().want_frames(this, false);
    }

    // The views under the panel's body, as a frozen picture stacked between
    // them and the overlay: at rest the panel hides them but for a trace, so
    // Qt need not paint them there (at the hand-over, with every repaint
    // inside the sheet). It shows the part of the slide's backdrop under the
    // body, when that part holds nothing but the views (no sheet below; the
    // toasts lie above every sheet and are never in it); their live look
    // returns when the sheet closes.
    void _under_panel_up()
    {
        Overlay& overlay = Overlay::instance();
        QWidget* host = overlay.host();
        if (_underlay || !_cover || !_cover->has_backdrop() || !host || !parentWidget() ||
            parentWidget()->parentWidget() != host)
            return;
        const int top = static_cast<int>(_panel->bleed() + std::ceil(Ui::pxf(SheetPanel::style().radius)));
        const QRect body = _panel_rect(0.0).adjusted(0, top, 0, 0);
        if (body.isEmpty())
            return;
        for (const QPointer<SheetLayer>& other : std::as_const(overlay._layers))
            if (other && other != this && !other->isHidden())
                return;
        _underlay = new Snapshot(host);
        _underlay->setObjectName(QStringLiteral("sheet_underlay"));
        _underlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        _underlay->setGeometry(body.translated(mapTo(host, QPoint(0, 0))));
        _underlay->set_backdrop(_cover->backdrop(), body.topLeft());
        _underlay->show();
        _underlay_size = size();
    }

    void _drop_underlay()
    {
        if (!_underlay)
            return;
        _underlay->hide();
        _underlay->deleteLater();
        _underlay = nullptr;
    }

    // Asked to be at rest at once: a slide ends in place, a fade-out is over.
    void _finish()
    {
        if (_gone)
            return;
        if (_closing)
            remove_now();
        else
            _hand_over();
    }

    Dimmer* _dimmer;
    SheetPanel* _panel;
    Snapshot* _cover = nullptr;
    QPointer<Snapshot> _underlay;  // lives in the host, below the overlay
    QSize _underlay_size;
    QPixmap _panel_picture;
    QPixmap _look;  // the whole layer when its fade-out began
    bool _full;
    double _offset = 0.0;  // pixels below its resting place the panel is shown
    double _slide_t = 0.0;
    double _fade_t = 0.0;
    bool _sliding = false;
    bool _closing = false;
    bool _gone = false;
};

} // namespace OverlayParts

using OverlayParts::SheetLayer;
using OverlayParts::Toast;

namespace {
Overlay* g_overlay = nullptr;
} // namespace

Overlay& Overlay::instance()
{
    if (!g_overlay) {
        g_overlay = new Overlay;
        qAddPostRoutine(&Overlay::teardown);
    }
    return *g_overlay;
}

void Overlay::teardown() { delete std::exchange(g_overlay, nullptr); }

Overlay::Overlay() = default;

Overlay::~Overlay()
{
    // A root of our own goes with us; one hosted in a window went with it.
    // Without an application object no widget may be deleted.
    if (_root && !_root->parent() && QCoreApplication::instance())
        delete _root;
}

QWidget* Overlay::root()
{
    if (!_root)
        _build_root();
    return _root;
}

void Overlay::_build_root()
{
    _stack.clear();
    _layers.clear();
    _toasts.clear();
    _root = new QWidget(_host);
    _root->setObjectName(QStringLiteral("overlay_root"));
    _root->installEventFilter(this);

    _toast_column = new QWidget(_root);
    _toast_column->setObjectName(QStringLiteral("toast_column"));
    _toast_column->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* list = new QVBoxLayout(_toast_column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(Ui::px(TOAST_GAP));
    list->addStretch(1);

    if (_host) {
        _root->setGeometry(_host->rect());
        _root->show();
        _root->raise();
    }
    _update_input();
    _layout();
}

void Overlay::set_host(QWidget* window)
{
    if (_host == window && _root)
        return;
    if (_host)
        _host->removeEventFilter(this);
    _host = window;
    QWidget* r = root();
    for (const QPointer<SheetLayer>& layer : std::as_const(_layers))
        if (layer)
            layer->host_changed();
    r->setParent(window);
    if (window) {
        window->installEventFilter(this);
        r->setGeometry(window->rect());
        r->show();
        r->raise();
    }
    _layout();
}

void Overlay::set_insets(double left, double right)
{
    _inset_left = std::max(0.0, left);
    _inset_right = std::max(0.0, right);
    _layout();
}

void Overlay::set_theme() { Ui::make_theme(root()); }

bool Overlay::holds(const QWidget* view) const
{
    return _root && view && _root->isAncestorOf(view);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _host && _root) {
        if (event->type() == QEvent::Resize)
            _root->setGeometry(_host->rect());
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            // Whatever the root view adds later must stay below the overlay.
            if (static_cast<QChildEvent*>(event)->child() != _root)
                _root->raise();
        }
    } else if (watched == _root && event->type() == QEvent::Resize) {
        _layout();
    }
    return false;
}

void Overlay::_layout()
{
    if (!_root)
        return;
    const QRect area = _root->rect();
    const int left = Ui::px(_inset_left) + Ui::px(TOAST_SIDE);
    const int right = Ui::px(_inset_right) + Ui::px(TOAST_SIDE);
    const int top = Ui::px(TOAST_TOP);
    if (_toast_column) {
        _toast_column->setGeometry(left, top, std::max(0, area.width() - left - right),
                                   std::max(0, area.height() - top));
        // The column outlives scale changes; its gap follows them like its place.
        _toast_column->layout()->setSpacing(Ui::px(TOAST_GAP));
    }
    for (const QPointer<SheetLayer>& layer : _layers)
        if (layer)
            layer->setGeometry(area);
}

void Overlay::_raise_toasts()
{
    // A refusal raised from a sheet must be read over it, and a sheet opened
    // after a toast must not bury it.
    if (_toast_column)
        _toast_column->raise();
}

void Overlay::_update_input()
{
    if (_root)
        _root->setAttribute(Qt::WA_TransparentForMouseEvents, !has_sheet());
}

void Overlay::_update_covers()
{
    if (!_root)
        return;
    bool covered = false;
    for (const QPointer<SheetLayer>& layer : std::as_const(_layers))
        covered = covered || (layer && !layer->gone() && layer->covered());
    if (covered != _root->testAttribute(Qt::WA_OpaquePaintEvent))
        _root->setAttribute(Qt::WA_OpaquePaintEvent, covered);
}

// ---- toasts --------------------------------------------------------------------

void Overlay::toast(const QString& text, const QString& kind)
{
    if (text.isEmpty())
        return;
    root();
    const ToastKind& look = toast_kind(kind);
    // The same words still on screen are not stacked again: an order that
    // fails for want of a connection, and the refresh that follows it, tell
    // one thing.
    for (const QPointer<Toast>& shown : std::as_const(_toasts))
        if (shown && shown->repeats(text, look))
            return;
    auto* t = new Toast(text, look);
    _toasts.append(t);
    auto* list = static_cast<QVBoxLayout*>(_toast_column->layout());
    list->insertWidget(list->count() - 1, t);
    t->show();
    while (toasts().size() > MAX_TOASTS)
        _drop_toast(static_cast<Toast*>(toasts().first()));
}

QList<QWidget*> Overlay::toasts() const
{
    QList<QWidget*> out;
    for (const QPointer<Toast>& t : _toasts)
        if (t)
            out.append(t);
    return out;
}

void Overlay::_drop_toast(Toast* toast)
{
    _toasts.removeAll(toast);
    _toasts.removeAll(nullptr);
    toast->retire();
    if (_toast_column)
        _toast_column->layout()->removeWidget(toast);
    toast->hide();
    toast->deleteLater();
}

// ---- sheets --------------------------------------------------------------------

QList<SheetLayer*> Overlay::_live_stack() const
{
    QList<SheetLayer*> out;
    for (const QPointer<SheetLayer>& layer : _stack)
        if (layer)
            out.append(layer);
    return out;
}

QWidget* Overlay::sheet(const QString& title, QWidget* content, bool full, QObject* context,
                        std::function<void(QWidget*)> done)
{
    auto* layer = new SheetLayer(title, content, full, root());
    _raise_toasts();
    _layers.removeAll(nullptr);
    _layers.append(layer);
    _stack.append(layer);
    _update_input();
    _update_covers();

    const QPointer<SheetLayer> guard_layer(layer);
    const QPointer<QObject> guard_context(context);
    const bool guarded = context != nullptr;
    // The panel has its laid-out place only after a frame; a sheet closed
    // before then never slides in.
    connect(
        &FrameClock::instance(), &FrameClock::frame, this,
        [this, guard_layer, guard_context, guarded, done](double) {
            SheetLayer* l = guard_layer;
            const bool open = l && _stack.contains(l);
            if (open)
                l->slide_in();
            if (done)
                call_back(guard_context, guarded, [&] { done(open ? l : nullptr); });
        },
        Qt::SingleShotConnection);
    // That frame comes also when the sheet is gone before it.
    FrameClock::instance().request_frame();
    emit sheets_changed();
    return layer;
}

void Overlay::close_sheet()
{
    const QList<SheetLayer*> live = _live_stack();
    if (live.isEmpty())
        return;
    SheetLayer* top = live.last();
    _stack.removeAll(top);
    _stack.removeAll(nullptr);
    top->fade_out();
    _update_input();
    emit sheets_changed();
}

void Overlay::close_all()
{
    const bool any = !_stack.isEmpty() || !_layers.isEmpty();
    _stack.clear();
    for (const QPointer<SheetLayer>& layer : std::as_const(_layers))
        if (layer && !layer->gone())
            layer->remove_now();
    _layers.clear();
    _update_input();
    _update_covers();
    if (any)
        emit sheets_changed();
}

bool Overlay::has_sheet() const { return !_live_stack().isEmpty(); }

int Overlay::sheet_count() const { return static_cast<int>(_live_stack().size()); }

QWidget* Overlay::top_sheet() const
{
    const QList<SheetLayer*> live = _live_stack();
    return live.isEmpty() ? nullptr : live.last();
}

bool Overlay::is_top(const QWidget* view) const
{
    const QWidget* top = top_sheet();
    return top && view && (top == view || top->isAncestorOf(view));
}

// ---- confirmation --------------------------------------------------------------

void Overlay::confirm(const QString& text, QObject* context, std::function<void(bool)> done)
{
    confirm(text, QStringLiteral("Ja"), QStringLiteral("primary"), context, std::move(done));
}

void Overlay::confirm(const QString& text, const QString& yes_label, const QString& yes_style,
                      QObject* context, std::function<void(bool)> done)
{
    struct Answer {
        bool given = false;
        bool yes = false;
        bool scheduled = false;
    };
    auto answer = std::make_shared<Answer>();

    // Reported on the frame after the answer, or after the sheet left the
    // stack any other way (dimmer, close button, back button, close_all).
    // Nothing is polled while the question is open.
    auto* waiter = new QObject(this);
    const QPointer<QObject> guard_context(context);
    const bool guarded = context != nullptr;
    auto report_soon = [waiter, answer, guard_context, guarded, done] {
        if (answer->scheduled)
            return;
        answer->scheduled = true;
        connect(
            &FrameClock::instance(), &FrameClock::frame, waiter,
            [waiter, answer, guard_context, guarded, done](double) {
                waiter->deleteLater();
                if (done)
                    call_back(guard_context, guarded, [&] { done(answer->given && answer->yes); });
            },
            Qt::SingleShotConnection);
        FrameClock::instance().request_frame();
    };

    auto* content = new QWidget;
    auto* list = Ui::vbox(18);
    list->setContentsMargins(0, 0, 0, 0);
    content->setLayout(list);
    list->addWidget(Ui::label(text, 26, Ui::TEXT, Qt::AlignLeft, true));
    auto* row = Ui::hbox(12);
    Ui::Button* no_button = Ui::button(QStringLiteral("Abbrechen"), QStringLiteral("secondary"));
    Ui::Button* yes_button = Ui::button(yes_label, yes_style);
    for (Ui::Button* b : {no_button, yes_button}) {
        b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
        row->addWidget(b, 1);
    }
    list->addLayout(row);

    for (auto [button, yes] : {std::pair{no_button, false}, std::pair{yes_button, true}}) {
        // Copied by an init-capture: clang before 16 cannot capture a structured binding.
        connect(button, &QAbstractButton::clicked, button, [answer, yes = yes, report_soon] {
            answer->given = true;
            answer->yes = yes;
            report_soon();
            Overlay::instance().close_sheet();
        });
    }

    const QPointer<SheetLayer> layer(
        static_cast<SheetLayer*>(sheet(QStringLiteral("Bestätigen"), content, false)));
    connect(this, &Overlay::sheets_changed, waiter, [this, layer, report_soon] {
        if (!layer || !_stack.contains(layer.data()))
            report_soon();
    });
}

// ---- tests -----------------------------------------------------------------------

void Overlay::reset()
{
    close_all();
    for (QWidget* t : toasts())
        _drop_toast(static_cast<Toast*>(t));
    _inset_left = 0.0;
    _inset_right = 0.0;
    _layout();
}
