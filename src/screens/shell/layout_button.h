#pragma once
// A button whose face is a layout of ordinary widgets (a planet picture
// beside two lines, an icon before a clipped label) over a box per state
// from a ButtonStyle. The children ignore the pointer, so every press lands
// on the button. It paints a focus ring for the keyboard and takes Return
// or Enter as a press.

#include "ui/button_style.h"

#include <QAbstractButton>

class QLayout;

class LayoutButton : public QAbstractButton {
    Q_OBJECT
public:
    // No look of its own: every state is a clear box without margins.
    static const Ui::ButtonStyle PLAIN;

    explicit LayoutButton(const Ui::ButtonStyle& style = PLAIN, QWidget* parent = nullptr);

    // Takes over the layout; its widgets become transparent for the pointer.
    // Without a name of its own, the button is named by the texts its face
    // shows at that moment, joined by ", ".
    void set_content(QLayout* layout);
    void set_button_style(const Ui::ButtonStyle& style);
    const Ui::Box& current_box() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent* e) override;

private:
    void _mute_children();

    Ui::ButtonStyle _style;
};
