#pragma once
// The mouse wheel as the platform delivers it, for tests.

class QWidget;

namespace TestEnv {

// One wheel turn of `delta` (120 a notch, positive away from the player)
// with the pointer on the centre of `over`, delivered as the window system
// does: to the widget under the pointer, as a spontaneous event, so that Qt
// applies the wheel focus policy and hands an ignored turn on to the
// parents. Returns the widget under the pointer.
QWidget* wheel_over(QWidget* over, int delta);

} // namespace TestEnv
