#pragma once
// Themed multi-line text field (plain text, wraps at word boundaries) with an
// optional maximum length.

#include <QPlainTextEdit>

namespace Ui {

class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(const QString& placeholder = {}, QWidget* parent = nullptr);

    // 0 = unlimited. Longer input (typed or pasted) is cut to this length.
    void set_max_length(int n);
    int max_length() const { return _max_length; }

    QString text() const { return toPlainText(); }
    void set_text(const QString& t) { setPlainText(t); }

protected:
    // The frame box is painted here: a scroll area's own paint events bypass
    // paintEvent (which paints the viewport).
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void _enforce_max_length();

    int _max_length = 0;
};

} // namespace Ui
