#pragma once
// The program's widget style: Fusion, with the keyboard focus marked the way
// the desktop the program was first written for marks it, by a dotted
// rectangle inside the control that has the focus. Fusion marks a focused push
// button or drop-down list only by the blue outline it also gives the default
// button, which the eye cannot tell from the default; a focus rectangle is
// drawn on these too. As with Fusion's own marks, the rectangle shows once the
// keyboard has moved the focus in that window (Tab, the arrow keys), not after
// a mouse click.
//
//   QApplication::setStyle(new AppStyle);  // the application owns the style

#include <QProxyStyle>
#include <QRect>

class QColor;
class QPainter;

class AppStyle : public QProxyStyle {
    Q_OBJECT

public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;
};

// A focus rectangle: every other pixel of the rectangle's edge, in `color`.
void DrawFocusRect(QPainter* painter, const QRect& rect, const QColor& color);

// Where a button's focus rectangle goes: three pixels inside the edge of the
// button's `bounds`, as the platform puts it.
inline QRect FocusRectInside(const QRect& bounds)
{
    return bounds.adjusted(3, 3, -4, -4);
}

// The contrast ratio of two colours by their relative luminance, from 1 (the
// same) to 21 (black and white).
double ContrastRatio(const QColor& a, const QColor& b);

// Black or white, whichever stands out more from `background` (black when
// both do equally): the colour of a focus rectangle drawn on it.
QColor FocusRectColor(const QColor& background);

// Whether the style should mark the keyboard focus on a control drawn with
// this option: it has the focus, and the keyboard moved it there.
bool ShowsKeyboardFocus(const QStyleOption& option);
