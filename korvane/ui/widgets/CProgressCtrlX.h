#pragma once
// A horizontal progress bar that draws itself: a gradient over the filled part,
// a text over the bar in one colour where the bar is filled and in another
// where it is not, inside a sunken client edge.
//
// The text shown depends on the bar style: PBS_SHOW_PERCENT the position as a
// percentage of the range, PBS_SHOW_POSITION the position, PBS_SHOW_TEXTONLY the
// bar's own text. The bar's text is a printf-style format without arguments:
// "%%" is drawn as a single "%".
//
// The text is centred and always drawn whole: in the bar's font when it fits,
// otherwise in that font made only as much smaller as the text needs. A page
// that shows bars side by side gives them one font that fits all their texts
// (FontThatFitsAll), so that the texts are drawn in one size.

#include <cstdint>
#include <vector>

#include <QFont>
#include <QString>
#include <QWidget>

#include "res/ColorRef.h"

class CProgressCtrlX : public QWidget {
    Q_OBJECT

public:
    static constexpr std::uint32_t PBS_SHOW_PERCENT = 0x100;
    static constexpr std::uint32_t PBS_SHOW_POSITION = 0x200;
    static constexpr std::uint32_t PBS_SHOW_TEXTONLY = 0x300;
    static constexpr std::uint32_t PBS_SHOW_MASK = 0x300;

    explicit CProgressCtrlX(QWidget* parent = nullptr);

    // The range; a range whose upper end is not above the lower one shows an
    // empty bar.
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetStep(int step);  // returns the previous step
    int StepIt();           // moves by the step; returns the previous position
    int SetPos(int pos);    // returns the previous position
    int GetPos() const { return m_pos; }

    void SetGradientColors(COLORREF start, COLORREF end);
    // The text colour over the filled part and over the unfilled part.
    void SetTextColor(COLORREF overBar, COLORREF overBackground);
    COLORREF GetTextColor() const { return m_textOverBar; }
    COLORREF GetTextBkColor() const { return m_textOverBackground; }
    COLORREF GetGradientStart() const { return m_gradientStart; }
    COLORREF GetGradientEnd() const { return m_gradientEnd; }

    // The bar style bits; bits other than the text mode are kept for the caller
    // and change nothing in the drawing.
    std::uint32_t GetBarStyle() const { return m_style; }
    void ModifyBarStyle(std::uint32_t remove, std::uint32_t add);

    // The bar's text (a format, see above) and what it draws.
    void SetText(const QString& format);
    QString Text() const { return m_text; }
    QString DisplayText() const;

    // The share of the bar that is filled, 0 to 1.
    double FilledFraction() const;

    // Whether the bar's text fits whole inside its edge in `font`.
    bool TextFits(const QFont& font) const;
    // The font the text is drawn in: the bar's font, or that font made only
    // as much smaller as the text needs to fit.
    QFont DrawnFont() const;
    // The font in which every one of `bars` shows its text whole: `font` when
    // all fit in it, else the largest smaller pixel size at which all do (the
    // font engine draws whole pixel sizes), one pixel when none does.
    static QFont FontThatFitsAll(const QFont& font, const std::vector<const CProgressCtrlX*>& bars);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_step = 10;
    COLORREF m_gradientStart = 0x000000;
    COLORREF m_gradientEnd = 0xFF0000;
    COLORREF m_textOverBar = 0xFFFFFF;
    COLORREF m_textOverBackground = 0x000000;
    std::uint32_t m_style = 0;
    QString m_text;
};
