#pragma once
// The sheet the shell opens once when its universe has ended: where the
// awards are, and the way to them (routing again leads to the universe
// selection). Closed without the button, the player stays in the shell.

class QWidget;
class Shell;

namespace SeasonEndSheet {

QWidget* open(Shell* shell);

} // namespace SeasonEndSheet
