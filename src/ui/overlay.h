#pragma once
// The layer above every view: toasts that fade by themselves, stacked bottom
// sheets, and a yes/no confirmation built on a sheet. One instance for the
// whole run. Every animation moves on FrameClock frames and wants them only
// while it moves; sheets slide and fade as snapshots (ui/snapshot.h).
//
// The root view hands the overlay its window (`set_host`); `root` then covers
// that window and stays above its other children. Sheets dim and block the
// whole window, while their panels and the toasts keep to the column left
// between the side insets (`set_insets`). Toasts lie above every sheet, its
// dimmer and its stand-in, also above sheets opened after them: what a sheet's
// order answers is read over that sheet.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace OverlayParts {
class SheetLayer;
class Toast;
}

class Overlay : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_TOASTS = 3;
    static constexpr double TOAST_FADE_IN = 0.2;  // seconds
    static constexpr double TOAST_HOLD = 3.2;
    static constexpr double ALERT_HOLD = 5.0;
    static constexpr double TOAST_FADE_OUT = 0.4;
    static constexpr double SHEET_FADE_IN = 0.2;
    static constexpr double SHEET_SLIDE = 0.3;
    static constexpr double SHEET_SLIDE_FROM = 300.0;  // units below its place
    static constexpr double SHEET_FADE_OUT = 0.15;
    // Where a panel's top edge sits, as a share of the height from the top.
    static constexpr double FULL_TOP = 0.08;
    static constexpr double PARTIAL_TOP = 0.30;

    // Made on first use; ends with `teardown` or with the application
    // object, never after it: its widgets must go while it exists.
    static Overlay& instance();
    static void teardown();
    ~Overlay() override;

    // The overlay's full-window area. It takes no pointer input while no
    // sheet is open, so the views below stay usable.
    QWidget* root();
    // Puts `root` over `window` (a child of it, kept above its other children
    // and at its size); null detaches it.
    void set_host(QWidget* window);
    QWidget* host() const { return _host; }
    // Side insets of the column for panels and toasts, in units.
    void set_insets(double left, double right);
    double inset_left() const { return _inset_left; }
    double inset_right() const { return _inset_right; }
    // Applies Ui's theme to `root` (it may sit in a window with another one).
    void set_theme();
    // True when `view` lies inside `root`.
    bool holds(const QWidget* view) const;

    // Shows a toast of "info", "good", "error" or "alert" (any other kind
    // looks like "info"). An empty text shows nothing.
    void toast(const QString& text, const QString& kind = QStringLiteral("info"));
    // The toasts in the column, oldest first.
    QList<QWidget*> toasts() const;

    // Opens a bottom sheet with `content` (taken over) in a scroll view with
    // touch scrolling and returns its layer at once. After one frame the
    // panel slides in and `done` gets the layer, or null when the sheet was
    // closed in the meantime; `done` is dropped when `context` is destroyed
    // first (a null context keeps it).
    QWidget* sheet(const QString& title, QWidget* content, bool full = false,
                   QObject* context = nullptr, std::function<void(QWidget*)> done = {});
    // Takes the topmost sheet off the stack at once and fades it out.
    void close_sheet();
    // Removes every sheet at once, without fading.
    void close_all();
    bool has_sheet() const;
    int sheet_count() const;
    // The topmost sheet's layer, or null.
    QWidget* top_sheet() const;
    // True when a sheet is open and `view` lies inside the topmost one.
    bool is_top(const QWidget* view) const;

    // Asks `text` in a partial sheet titled "Bestätigen" with "Abbrechen" and
    // a yes button. `done` gets true only when the yes button was pressed;
    // closing the sheet any other way gives false. Dropped with `context`.
    void confirm(const QString& text, const QString& yes_label, const QString& yes_style,
                 QObject* context, std::function<void(bool)> done);
    void confirm(const QString& text, QObject* context, std::function<void(bool)> done);

    // Back to a fresh overlay: no sheets, no toasts, no insets (tests).
    void reset();

signals:
    // A sheet was opened or left the stack.
    void sheets_changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Overlay();

    void _build_root();
    void _layout();
    void _update_input();
    // The toast column above every sheet layer.
    void _raise_toasts();
    QList<OverlayParts::SheetLayer*> _live_stack() const;
    void _drop_toast(OverlayParts::Toast* toast);
    // The root claims to be opaque while a sheet's stand-in covers it all, so
    // that Qt paints nothing of the views below during the animation.
    void _update_covers();

    QPointer<QWidget> _root;
    QPointer<QWidget> _host;
    QPointer<QWidget> _toast_column;
    QList<QPointer<OverlayParts::SheetLayer>> _stack;   // open sheets, topmost last
    QList<QPointer<OverlayParts::SheetLayer>> _layers;  // open and fading ones
    QList<QPointer<OverlayParts::Toast>> _toasts;
    double _inset_left = 0.0;
    double _inset_right = 0.0;

    friend class OverlayParts::SheetLayer;
    friend class OverlayParts::Toast;
};
