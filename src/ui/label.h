#pragma once
// A plain-text label. With word wrap on it wraps at word boundaries and breaks
// a word only when the word does not fit on a line by itself (QLabel alone
// would let such a word overflow).

#include <QLabel>
#include <QTextLayout>

#include <memory>

namespace Ui {

class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(const QString& text = {}, QWidget* parent = nullptr);

    // The text colour (the palette's WindowText).
    void set_colour(const QColor& c);
    QColor colour() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The wrapped text, shaped once and broken into lines at the width last
    // asked for. Layout passes ask for heights at several widths and every
    // repaint needs the lines: shaping the text each time was a large part
    // of a screen's cost, breaking lines again is cheap.
    struct Laid {
        QString text;
        QFont font;
        Qt::Alignment align;
        std::shared_ptr<QTextLayout> layout;
        int width = -1;
        double height = 0.0;
    };
    const Laid& _laid(int width) const;
    mutable Laid _cache;
};

} // namespace Ui
