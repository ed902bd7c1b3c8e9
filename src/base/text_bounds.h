#pragma once
// Texts bounded by length: what every layer uses to cut a server's text to
// what its place can show, with a mark where it was cut.

#include <QString>

namespace Ui {

// `text` when it has at most `max_chars` characters, else its first
// `max_chars` (one fewer where that would split a surrogate pair) and "…".
QString cut_text(const QString& text, int max_chars);

} // namespace Ui
