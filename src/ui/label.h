#pragma once
// A plain-text label. With word wrap on it wraps at word boundaries and breaks
// a word only when the word does not fit on a line by itself (QLabel alone
// would let such a word overflow).

#include <QLabel>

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
};

} // namespace Ui
