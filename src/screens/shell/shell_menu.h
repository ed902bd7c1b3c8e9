#pragma once
// The shell's menu: who the player is, every screen that is not a tab, the
// admin area for admins, and "Abmelden".

#include <QString>

#include <vector>

class QWidget;
class Shell;

namespace ShellMenu {

struct Entry {
    QString screen;
    QString icon;
    QString label;
};
// In grid order: left to right, top to bottom.
const std::vector<Entry>& ENTRIES();

// Opens the sheet (full height) and returns its layer.
QWidget* open(Shell* shell);

} // namespace ShellMenu
