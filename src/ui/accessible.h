#pragma once
// Keyboard and screen-reader support shared by the painted widgets: what an
// icon means when it stands alone, the focus ring a button paints while the
// keyboard has put the focus on it, Return/Enter as a press, and how a
// screen reader sees a widget whose standard accessible interface would say
// the wrong thing.
//
// The reader learns of a widget through its QAccessibleInterface. Most
// widgets get Qt's own; the `read_as_*` calls mark a widget so that the
// factory installed here hands it one of ours instead (an interface Qt made
// before is dropped). Marking again the same way costs nothing.

#include <QAccessible>
#include <QString>

class QAbstractButton;
class QComboBox;
class QKeyEvent;
class QPainter;
class QRectF;
class QWidget;

namespace Ui {

// The German meaning of an icon shown without text ("nav_mail" →
// "Nachrichten", "res_ore" → the resource's name); empty when none is known.
QString icon_meaning(const QString& icon_name);

// A resource amount as a reader says it: "Erz 1.200" (the resource's name,
// the amount in German grouping).
QString spoken_amount(const QString& resource, double amount);

// `widget` is read as one piece with `role`, named by its accessible name;
// its children are not read one by one (a chip's bare "17.193" means
// nothing without the chip's resource). With no name it is not read at all.
void read_as_one(QWidget* widget, QAccessible::Role role = QAccessible::StaticText);
// `tab` is a page tab: role PageTab, selected while it is checked, pressed
// by the reader's press action. A change of the selection is announced.
void read_as_tab(QAbstractButton* tab);
// `dropdown` is named by its accessible name and tells its current choice
// as its value (Qt's own interface gives the choice as the name on Linux).
void read_as_choice(QComboBox* dropdown);
// `widget` keeps its children but shows as `role` (the bar that holds the
// page tabs is a PageTabList).
void read_as(QWidget* widget, QAccessible::Role role);

// Names a control by what it sets ("Anzahl Leichter Jäger", "System"), and
// only when the name differs: a reader is told of every change. Without it
// a spin box or slider has no name, a text field only its placeholder (a
// hint, not a name) and a drop-down its current choice.
void set_name(QWidget* control, const QString& name);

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
