#include "ui/widgets/CProgressCtrlX.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <qdrawutil.h>

namespace {

// The text a printf-style format without arguments prints: "%%" is one "%".
QString FormatWithoutArguments(const QString& format)
{
    QString out;
    out.reserve(format.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        out += format[i];
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() &&
            format[i + 1] == QLatin1Char('%'))
            ++i;
    }
    return out;
}

// The room a text takes, from the leftmost to the rightmost of its advance and
// its glyphs' ink (a glyph may reach beyond its advance).
qreal TextExtent(const QFontMetricsF& fm, const QString& text)
{
    const QRectF ink = fm.boundingRect(text);
    return std::max(fm.horizontalAdvance(text), ink.right()) - std::min(0.0, ink.left());
}

// The gap the text keeps from the bar's edge on each side.
constexpr int kTextMargin = 2;

// The room inside a bar's two-pixel edge.
QRect Inside(const QRect& outer)
{
    return outer.adjusted(2, 2, -2, -2);
}

}  // namespace

bool CProgressCtrlX::TextFits(const QFont& font) const
{
    return TextExtent(QFontMetricsF(font, this), DisplayText()) <=
           Inside(rect()).width() - 2 * kTextMargin;
}

QFont CProgressCtrlX::DrawnFont() const
{
    return FontThatFitsAll(font(), {this});
}

QFont CProgressCtrlX::FontThatFitsAll(const QFont& font,
                                      const std::vector<const CProgressCtrlX*>& bars)
{
    const auto allFit = [&](const QFont& f) {
        return std::all_of(bars.begin(), bars.end(),
                           [&](const CProgressCtrlX* bar) { return bar->TextFits(f); });
    };
    if (bars.empty() || allFit(font))
        return font;
    // Made smaller a pixel at a time, only as much as the longest text needs.
    int pixels = font.pixelSize() > 0
                     ? font.pixelSize()
                     : qRound(font.pointSizeF() * bars.front()->logicalDpiY() / 72.0);
    QFont f = font;
    do {
        f.setPixelSize(std::max(--pixels, 1));
    } while (pixels > 1 && !allFit(f));
    return f;
}

CProgressCtrlX::CProgressCtrlX(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CProgressCtrlX::SetRange32(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    update();
}

void CProgressCtrlX::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

int CProgressCtrlX::SetStep(int step)
{
    return std::exchange(m_step, step);
}

int CProgressCtrlX::StepIt()
{
    const int old = m_pos;
    const long long next = static_cast<long long>(m_pos) + m_step;
    SetPos(static_cast<int>(std::clamp<long long>(next, INT32_MIN, INT32_MAX)));
    return old;
}

int CProgressCtrlX::SetPos(int pos)
{
    const int old = std::exchange(m_pos, pos);
    update();
    return old;
}

void CProgressCtrlX::SetGradientColors(COLORREF start, COLORREF end)
{
    m_gradientStart = start;
    m_gradientEnd = end;
    update();
}

void CProgressCtrlX::SetTextColor(COLORREF overBar, COLORREF overBackground)
{
    m_textOverBar = overBar;
    m_textOverBackground = overBackground;
    update();
}

void CProgressCtrlX::ModifyBarStyle(std::uint32_t remove, std::uint32_t add)
{
    m_style = (m_style & ~remove) | add;
    update();
}

void CProgressCtrlX::SetText(const QString& format)
{
    m_text = format;
    update();
}

double CProgressCtrlX::FilledFraction() const
{
    if (m_upper <= m_lower)
        return 0.0;
    const double f =
        (static_cast<double>(m_pos) - m_lower) / (static_cast<double>(m_upper) - m_lower);
    return std::clamp(f, 0.0, 1.0);
}

QString CProgressCtrlX::DisplayText() const
{
    switch (m_style & PBS_SHOW_MASK) {
    case PBS_SHOW_TEXTONLY: return FormatWithoutArguments(m_text);
    case PBS_SHOW_POSITION: return QString::number(m_pos);
    case PBS_SHOW_PERCENT:
        return QString::number(static_cast<int>(FilledFraction() * 100.0)) + QLatin1Char('%');
    default: return QString();
    }
}

void CProgressCtrlX::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect outer = rect();
    // The bar is opaque: nothing clears what was shown before it. The edge's
    // lines do not cover every device pixel of a scaled display, so the whole
    // rectangle is filled first.
    p.fillRect(outer, palette().color(QPalette::Base));
    // The sunken client edge, two pixels.
    qDrawWinPanel(&p, outer, palette(), true, nullptr);
    const QRect inner = Inside(outer);
    p.fillRect(inner, palette().color(QPalette::Base));

    const int filledWidth = static_cast<int>(inner.width() * FilledFraction() + 0.5);
    const QRect filled(inner.left(), inner.top(), filledWidth, inner.height());
    if (filledWidth > 0) {
        // The gradient spans the whole bar, so that a short bar stays dark.
        QLinearGradient gradient(inner.topLeft(), inner.topRight());
        gradient.setColorAt(0.0, ColorFromRef(m_gradientStart));
        gradient.setColorAt(1.0, ColorFromRef(m_gradientEnd));
        p.fillRect(filled, gradient);
    }

    const QString text = DisplayText();
    if (text.isEmpty())
        return;
    // The whole text stays visible: a text too long for the bar is drawn in
    // a smaller font rather than cut at both ends.
    p.setFont(DrawnFont());
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    p.save();
    p.setClipRect(filled);
    p.setPen(ColorFromRef(m_textOverBar));
    p.drawText(inner, flags, text);
    p.restore();
    p.setClipRect(
        QRect(filled.right() + 1, inner.top(), inner.right() - filled.right(), inner.height()));
    p.setPen(ColorFromRef(m_textOverBackground));
    p.drawText(inner, flags, text);
}
