#pragma once
// Themed single-line text field: box, focus border, placeholder, masking.

#include <QLineEdit>

namespace Ui {

enum class FieldKind {
    Text,
    Email,     // asks the platform for an e-mail keyboard
    Password,  // masks its input, password keyboard, no prediction
};

class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(const QString& placeholder = {}, FieldKind kind = FieldKind::Text,
                       QWidget* parent = nullptr);

    void set_kind(FieldKind kind);
    FieldKind kind() const { return _kind; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    FieldKind _kind;
    int _blink_timer = 0;
    bool _caret_on = false;
};

} // namespace Ui
