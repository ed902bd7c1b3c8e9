/*
 * Draws a line edit in three layers: the theme box, Qt's own text on a transparent background, and
 * a caret in the accent colour. Focus starts a blink timer whose ticks flip the caret flag and
 * repaint; losing focus stops the timer and hides the caret. The field kind sets masking and
 * keyboard hints and can be changed later.
 */
#include "ui/text_field.h"

#include "ui/ui.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>
#include <QTimerEvent>

namespace Ui {

// The field's look; the focused look only swaps the border colour.
static Box field_box(bool focused)
{
    return box(rgba(0.04, 0.06, 0.14, 0.90), 12, 16, focused ? ACCENT : BORDER, 2);
}

TextField::TextField(const QString& placeholder, FieldKind kind, QWidget* parent)
    : QLineEdit(parent), _kind(kind)
{
    // With no frame the style is given a line width of 0 and draws no panel, so only the box from
    // paintEvent shows.
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setPlaceholderText(placeholder);
    setFont(Ui::font(500, false, 26));
    const int side = px(16);
    setTextMargins(side, 0, side, 0);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, CLEAR);
    pal.setColor(QPalette::Text, TEXT);
    pal.setColor(QPalette::PlaceholderText, MUTED);
    pal.setColor(QPalette::Highlight, at_alpha(ACCENT, 0.45));
    pal.setColor(QPalette::HighlightedText, WHITE);
    setPalette(pal);
    set_kind(kind);
}

void TextField::set_kind(FieldKind kind)
{
    _kind = kind;
    switch (kind) {
    case FieldKind::Text:
        setEchoMode(QLineEdit::Normal);
        setInputMethodHints(Qt::ImhNone);
        break;
    case FieldKind::Email:
        setEchoMode(QLineEdit::Normal);
        setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        break;
    case FieldKind::Password:
        setEchoMode(QLineEdit::Password);
        setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                            Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
        break;
    }
}

void TextField::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    _caret_on = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers one on and one off phase, so 1000 ms flips the caret every 500 ms.
    // With 0 or less no timer starts and the caret stays lit. The test for 0 keeps a repeated
    // focus event from starting a second timer.
    if (_blink_timer == 0 && flash > 0)
        _blink_timer = startTimer(flash / 2);
    update();
}

void TextField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (_blink_timer != 0) {
        killTimer(_blink_timer);
        _blink_timer = 0;
    }
    _caret_on = false;
    update();
}

void TextField::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == _blink_timer) {
        _caret_on = !_caret_on;
        update();
        return;
    }
    QLineEdit::timerEvent(e);
}

void TextField::paintEvent(QPaintEvent* e)
{
    {
        // This painter must end before the base class opens its own on the same widget, hence the
        // inner block.
        QPainter p(this);
        paint_box(p, rect(), field_box(hasFocus()));
    }
    QLineEdit::paintEvent(e);
    // The theme style hides Qt's caret (which takes the text colour) so the
    // caret can be drawn in the accent colour here.
    if (hasFocus() && _caret_on && !isReadOnly() && !hasSelectedText()) {
        QPainter p(this);
        const QRect c = cursorRect();
        const int w = std::max(2, px(2));
        p.fillRect(QRect(c.center().x() - w / 2 + 1, c.top(), w, c.height()), ACCENT);
    }
}

} // namespace Ui
