#include "ui/AppStyle.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPolygon>
#include <QStyleFactory>
#include <QStyleOption>

AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

void DrawFocusRect(QPainter* painter, const QRect& rect, const QColor& color)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    // The dots follow the parity of x + y, so that two rectangles that share
    // an edge, and the corners of one, keep the pattern.
    QPolygon dots;
    const auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            dots << QPoint(x, y);
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        if (rect.bottom() != rect.top())
            dot(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        if (rect.right() != rect.left())
            dot(rect.right(), y);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(color, 0));
    painter->drawPoints(dots);
    painter->restore();
}

double ContrastRatio(const QColor& a, const QColor& b)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto luminance = [&](const QColor& c) {
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor FocusRectColor(const QColor& background)
{
    const QColor black(Qt::black), white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

bool ShowsKeyboardFocus(const QStyleOption& option)
{
    return (option.state & QStyle::State_HasFocus) &&
           (option.state & QStyle::State_KeyboardFocusChange);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                             QPainter* painter, const QWidget* widget) const
{
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (!(option->state & State_KeyboardFocusChange))
        return;
    QColor background = option->palette.color(QPalette::Window);
    if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
        focus && focus->backgroundColor.isValid())
        background = focus->backgroundColor;
    DrawFocusRect(painter, option->rect, FocusRectColor(background));
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion draws no focus rectangle on a push button.
    if (element == CE_PushButton && ShowsKeyboardFocus(*option)) {
        DrawFocusRect(painter, FocusRectInside(option->rect),
                      FocusRectColor(option->palette.color(QPalette::Button)));
    }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // Nor on a drop-down list: it frames the field that shows the choice.
    if (control == CC_ComboBox && ShowsKeyboardFocus(*option)) {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (combo && !combo->editable) {
            const QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
            DrawFocusRect(painter, field.adjusted(0, 1, 0, -1),
                          FocusRectColor(option->palette.color(QPalette::Button)));
        }
    }
}
