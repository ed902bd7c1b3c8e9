#pragma once
// A text (and optionally icon) push button painted from a ButtonStyle.
// Checkable buttons show the pressed look while checked. The text shows at
// most a line's worth of characters (Label::MAX_LINE), however it was set:
// a name from the server can be of any length.
//
// How a text wider than the button fits is the button's `fit`: cut with "…"
// (the default, for texts of any length), kept whole by a minimum width as
// wide as the text (for the interface's own short words in a shared row), or
// wrapped onto further lines, the button growing in height (for a long
// sentence of the interface in a narrow column).
//
// Its accessible name is its text, or for an icon alone the icon's meaning:
// set the text with set_text so the name follows. It takes the focus by Tab,
// paints an ACCENT ring while the keyboard holds it there, and Return or
// Enter presses it.

#include "ui/button_style.h"

#include <QAbstractButton>

class QPainter;

namespace Ui {

class Button : public QAbstractButton {
    Q_OBJECT
public:
    enum class Fit { Elide, Whole, Wrap };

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

    void set_fit(Fit fit);
    Fit fit() const { return _fit; }

    // The box painted for the current state (normal, hover, pressed, disabled).
    const Box& current_box() const;
    // The text before eliding: text() cut to a line's worth.
    QString shown_text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void _apply_font();
    void _name();
    // Room for the text beside the icon in a button `width` pixels wide.
    int _text_room(int width) const;
    // The wrapped text's height at `room` pixels.
    int _wrapped_height(int room) const;
    void _paint_wrapped(QPainter& p, const QRectF& outer, const QRectF& inner, int room, const QColor& text_colour);

    ButtonStyle _style;
    double _font_size = 26;
    QString _icon;
    double _icon_size = 36;
    QColor _icon_tint;
    Fit _fit = Fit::Elide;
    // The last text() and its cut, kept so a long text is not cut per pass.
    mutable QString _source;
    mutable QString _shown;
};

} // namespace Ui
