#pragma once
// The device that printed pages go to, and the small value types the printing
// framework shares with it. The device works in device units (printer pixels);
// PrintDC puts logical units, the mapping mode and the selected font on top.
// The program prints through QtPrintDevice; tests put a recording device in its
// place, so that layouts can be checked without a printer.

#include <optional>

#include <QPoint>
#include <QSize>
#include <QString>

class QFont;
class QPaintDevice;

// GetDeviceCaps indices.
inline constexpr int HORZRES = 8;      // printable width, device units
inline constexpr int VERTRES = 10;     // printable height, device units
inline constexpr int LOGPIXELSX = 88;  // device units per inch, across
inline constexpr int LOGPIXELSY = 90;  // device units per inch, down

// Mapping modes.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// DrawText formats.
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_BOTTOM = 0x0008;
inline constexpr unsigned DT_WORDBREAK = 0x0010;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_EXPANDTABS = 0x0040;
inline constexpr unsigned DT_NOCLIP = 0x0100;
inline constexpr unsigned DT_NOPREFIX = 0x0800;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;

// Font weights and character sets.
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;
inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;

inline constexpr int SP_ERROR = -1;  // StartDoc refused

// A rectangle with exclusive right and bottom edges, as the layout computes them.
struct PrintRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Swaps the edges where left > right or top > bottom.
    void Normalize();
    bool operator==(const PrintRect&) const = default;
};

// A font's description. The height is in the logical units of the context it
// is used in: negative for the character height (the em), positive for the
// cell height, 0 for the device's default size.
struct LogFont {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    int lfCharSet = 0;
    int lfOutPrecision = 0;
    int lfClipPrecision = 0;
    int lfQuality = 0;
    int lfPitchAndFamily = 0;
    QString lfFaceName;  // at most 31 characters

    bool operator==(const LogFont&) const = default;
};

struct TextMetric {
    int tmHeight = 0;  // ascent + descent
    int tmAscent = 0;
    int tmDescent = 0;
    int tmAveCharWidth = 0;
};

// What StartDoc is told about the document. A name that is not set is null.
struct DocInfo {
    int cbSize = 0;
    std::optional<QString> lpszDocName;
    std::optional<QString> lpszOutput;  // the file that the document goes to
};

class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    virtual int GetDeviceCaps(int index) const = 0;

    // Document and page brackets. StartDoc returns a positive job number, or
    // SP_ERROR when the document cannot be started.
    virtual int StartDoc(const DocInfo& info) = 0;
    virtual int EndDoc() = 0;
    virtual int AbortDoc() = 0;
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
    // Why the last StartDoc or EndDoc failed, for the user; empty when the
    // device does not say.
    virtual QString FailureReason() const { return {}; }
    // What the last EndDoc that succeeded has to tell the user besides (a
    // copy of a print file's old content that an earlier write left beside
    // it); empty when there is nothing.
    virtual QString Note() const { return {}; }

    // Text in `font`, whose sizes are already in device units.
    virtual TextMetric GetTextMetrics(const LogFont& font) const = 0;
    virtual QSize GetTextExtent(const LogFont& font, const QString& text) const = 0;
    // Draws `text` in `rect` with DrawText formats; returns the height of the text.
    virtual int DrawText(const LogFont& font, const QString& text, const PrintRect& rect,
                         unsigned format) = 0;
    // A line of one device unit's width with the default pen.
    virtual void DrawLine(QPoint from, QPoint to) = 0;

    // The paint device that wrapped text is laid out for; null when there is none
    // (the layout then uses the screen's font metrics at the same pixel sizes).
    virtual QPaintDevice* PaintDevice() const { return nullptr; }
    // The Qt font that text in `font` is laid out and drawn with.
    virtual QFont LayoutFont(const LogFont& font) const;
};
