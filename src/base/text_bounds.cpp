/*
 * Cuts text to a limit of at least one character; the ellipsis comes on top of it.
 */
#include "base/text_bounds.h"

#include <algorithm>

namespace Ui {

QString cut_text(const QString& text, int max_chars)
{
    max_chars = std::max(1, max_chars);
    if (text.size() <= max_chars)
        return text;
    qsizetype n = max_chars;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n) + QChar(0x2026);
}

} // namespace Ui
