/*
 * Overrides the points where Qt asks a style for sizes, behaviour, geometry and painting, and
 * passes on to a base style what it does not handle. Geometry and painting belong together: a
 * control moved in one must be moved through the rectangles that the other reads. The drawing
 * helpers are const and keep no state between calls.
 */
#pragma once
// The small proxy style of the theme: paints what the palette cannot reach
// (spinner and drop-down fields, scroll bars, sliders) and drops focus rings.

#include <QImage>
#include <QProxyStyle>

namespace Ui {

class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    ThemeStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* data = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
    // Single source for the parts' positions; both drawing and hit testing depend on it.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                         SubControl sub, const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& pos, const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    void _draw_field(QPainter* p, const QRect& r, bool focused, bool enabled) const;
    void _draw_chevron(QPainter* p, const QRectF& r, bool up, const QColor& c) const;
    QImage _knob(int state) const;  // 0 normal, 1 highlighted, 2 disabled

    // Filled in the constructor and only read afterwards, indexed by the state that _knob() takes.
    QImage _knobs[3];
};

} // namespace Ui
