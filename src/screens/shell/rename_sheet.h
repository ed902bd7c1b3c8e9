#pragma once
// Renaming the current planet: a field with its name and "Speichern". The
// sheet closes when the server took the new name and stays open, with the
// server's message as a toast, when it refused.

class QWidget;

namespace RenameSheet {

// The longest name the field takes.
constexpr int MAX_NAME = 20;

// Closes the topmost sheet (the chooser it is opened from), opens this one
// and returns its layer.
QWidget* open();

} // namespace RenameSheet
