#pragma once
// Looking into what a test has on screen, and letting frames pass.

#include <QStringList>

class QAbstractButton;
class QWidget;

namespace TestEnv {

// The texts of every label below `w` (none when `w` is null).
QStringList texts_in(const QWidget* w);

// The button of the top sheet that reads `text`, or null.
QAbstractButton* sheet_button(const QString& text);

// A sheet is open and its slide-in is over: the stand-in picture that moved
// in its place is gone and the live panel shows.
bool sheet_at_rest();

// `seconds` of frames of `step`, the event loop run before each and after the last.
void frames(double seconds, double step = 1.0 / 60.0);

} // namespace TestEnv
