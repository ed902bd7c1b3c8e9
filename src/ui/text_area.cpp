/*
 * Gives a plain-text editor a painted frame box and a length limit. The frame is drawn beneath a
 * transparent viewport when the widget itself gets a paint event, and focus changes ask for that
 * paint. A textChanged signal leads to the length check, which rewrites text that is too long.
 */
#include "ui/text_area.h"

#include "ui/ui.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

namespace Ui {

TextArea::TextArea(const QString& placeholder, QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setPlaceholderText(placeholder);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(Ui::font(500, false, 26));
    const int m = px(14);
    setViewportMargins(m, m, m, m);
    document()->setDocumentMargin(px(2));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, CLEAR);
    pal.setColor(QPalette::Text, TEXT);
    pal.setColor(QPalette::PlaceholderText, MUTED);
    pal.setColor(QPalette::Highlight, at_alpha(ACCENT, 0.45));
    pal.setColor(QPalette::HighlightedText, WHITE);
    setPalette(pal);
    // Together with the clear Base colour, this keeps the viewport from covering the box that
    // event() paints beneath it.
    viewport()->setAutoFillBackground(false);
    setCursorWidth(std::max(2, px(2)));
    connect(this, &QPlainTextEdit::textChanged, this, &TextArea::_enforce_max_length);
}

void TextArea::set_max_length(int n)
{
    _max_length = std::max(0, n);
    _enforce_max_length();
}

void TextArea::_enforce_max_length()
{
    if (_max_length <= 0)
        return;
    const QString t = toPlainText();
    if (t.size() <= _max_length)
        return;
    // setPlainText moves the caret to the start, so its place is saved first and capped to the new
    // end: with a limit of 5, a caret at 8 goes to 5 and one at 3 stays.
    const int pos = std::min<int>(textCursor().position(), _max_length);
    // Without this, setPlainText would emit textChanged and re-enter this method.
    const QSignalBlocker block(this);
    setPlainText(t.left(_max_length));
    QTextCursor c = textCursor();
    c.setPosition(pos);
    setTextCursor(c);
    emit textChanged();
}

bool TextArea::event(QEvent* e)
{
    if (e->type() == QEvent::Paint) {
        QPainter p(this);
        paint_box(p, rect(),
                  box(rgba(0.04, 0.06, 0.14, 0.90), 12, 16, hasFocus() ? ACCENT : BORDER, 2));
        return true;
    }
    return QPlainTextEdit::event(e);
}

void TextArea::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    update();
}

void TextArea::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    update();
}

} // namespace Ui
