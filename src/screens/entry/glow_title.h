#pragma once
// A one-line title with a soft glow behind its letters: the text in the glow
// colour, blurred once into a cached image, under the crisp text. The widget
// keeps room around the text so the glow is not cut off.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class GlowTitle : public QWidget {
    Q_OBJECT
public:
    // size and glow radius in layout units.
    GlowTitle(const QString& text, double size, const QColor& colour, const QColor& glow,
              double glow_radius = 16.0, QWidget* parent = nullptr);

    QString text() const { return _text; }
    QColor glow_colour() const { return _glow; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    // The blurred text at the widget's current size (device pixels).
    const QImage& _glow_image();
    int _pad() const;

    QString _text;
    QColor _colour;
    QColor _glow;
    double _glow_radius;
    QImage _cache;
};
