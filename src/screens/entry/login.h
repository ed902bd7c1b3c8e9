#pragma once
// The login view: one form that logs in to an existing account or creates a
// new one. Every problem, found here or by the server, goes to the one error
// line under the fields. On success the token is stored and `logged_in`
// tells the root to route.

#include "ui/top_view.h"

class QVBoxLayout;

namespace Ui {
class Button;
class Label;
class Panel;
class TextField;
}

class Login : public TopView {
    Q_OBJECT
public:
    static constexpr int MIN_PASSWORD = 8;

    explicit Login(QWidget* parent = nullptr);

    bool registering() const { return _register; }
    // True while a login or registration request is out.
    bool busy() const { return _busy; }

    void relayout() override;

signals:
    void logged_in();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void _build();
    void _set_mode(bool register_mode);
    void _show_mode();
    void _submit();
    void _show_error(const QString& text);
    void _set_busy(bool busy);
    void _fit_column();

    bool _register = false;
    bool _busy = false;

    QVBoxLayout* _column = nullptr;
    Ui::Label* _form_title = nullptr;
    Ui::Label* _hint = nullptr;
    Ui::TextField* _email = nullptr;
    Ui::TextField* _password = nullptr;
    Ui::TextField* _repeat = nullptr;
    Ui::Label* _error = nullptr;
    Ui::Button* _submit_button = nullptr;
    Ui::Button* _switch_button = nullptr;
};
