#pragma once
// A text (and optionally icon) push button painted from a ButtonStyle.
// Checkable buttons show the pressed look while checked. The text shows at
// most a line's worth of characters (Label::MAX_LINE), however it was set:
// a name from the server can be of any length.
//
// Its accessible name is its text, or for an icon alone the icon's meaning:
// set the text with set_text so the name follows. It takes the focus by Tab,
// paints an ACCENT ring while the keyboard holds it there, and Return or
// Enter presses it.

#include "ui/button_style.h"

#include <QAbstractButton>

namespace Ui {

class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(const QString& text, const ButtonStyle& style = PRIMARY_BUTTON,
                    QWidget* parent = nullptr);

    // The text and, with it, the accessible name.
    void set_text(const QString& text);

    void set_button_style(const ButtonStyle& style);
    const ButtonStyle& button_style() const { return _style; }

    // Text size in units (default: the style's, 26).
    void set_font_size(double units);
    double font_size() const { return _font_size; }
    // An icon left of the text (or alone when the text is empty), tinted with
    // the text colour unless a tint is given. size in units.
    void set_icon(const QString& name, double size = 36, const QColor& tint = QColor());
    QString icon_name() const { return _icon; }

    // The box painted for the current state (normal, hover, pressed, disabled).
    const Box& current_box() const;
    // The text before eliding: text() cut to a line's worth.
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void _apply_font();
    void _name();

    ButtonStyle _style;
    double _font_size = 26;
    QString _icon;
    double _icon_size = 36;
    QColor _icon_tint;
    // The last text() and its cut, kept so a long text is not cut per pass.
    mutable QString _source;
    mutable QString _shown;
};

} // namespace Ui
