#pragma once
// Keyboard and screen-reader support shared by the painted buttons: what an
// icon means when it stands alone, the focus ring a button paints while the
// keyboard has put the focus on it, and Return/Enter as a press.

#include <QString>

class QAbstractButton;
class QKeyEvent;
class QPainter;
class QRectF;
class QWidget;

namespace Ui {

// The German meaning of an icon shown without text ("nav_mail" →
// "Nachrichten", "res_ore" → the resource's name); empty when none is known.
QString icon_meaning(const QString& icon_name);

// True while `widget` has the focus and it came there by the keyboard (Tab,
// Backtab or a shortcut), so a click does not leave a ring behind.
bool shows_focus_ring(const QWidget* widget);
// An ACCENT ring just inside `rect`, with corners of `radius` pixels.
void paint_focus_ring(QPainter& p, const QRectF& rect, double radius);

// Moves the focus to the next (or previous) control under `root` in reading
// order: lines top to bottom, left to right within a line, wrapping around.
// Widgets that a build kept and one it made anew stand where they show, not
// where they were created. Done on the key press only; false (nothing moved)
// when the focus is not on one of those controls.
bool focus_in_reading_order(QWidget* root, bool next);

// Return or Enter on a button presses it (a click, with its press effect);
// true when the key was taken. Auto-repeat does not press again.
bool press_on_enter(QAbstractButton* button, QKeyEvent* event);

} // namespace Ui
