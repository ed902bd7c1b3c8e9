#pragma once
// The planet chooser, opened from the shell's planet button: one button per
// planet of the player (up to a few screens' worth, the current one always
// among them, then a line saying how many more there are), the current one
// lit; pressing another switches to it. Below them the way to the rename
// sheet.

class QWidget;
class Shell;

namespace PlanetChooser {

// Opens the sheet and returns its layer.
QWidget* open(Shell* shell);

} // namespace PlanetChooser
