#pragma once
// A balloon with a title, an icon and a text of several lines, pointing at a
// spot on the screen. Tab characters in the text move to the next tab stop, so
// that captions and values line up in columns: a text of lines that each start
// with a caption and a run of tabs, fewer tabs after a longer caption, was
// written for evenly spaced stops in another font. The balloon chooses its
// first stops from its own font's widths of those captions, so that each
// caption's tabs end on one column, the same for every line, a little to the
// right of the widest caption; later stops follow 8 average characters apart.
// A text whose captions cannot be lined up so keeps the even stops.
//
//   CBalloonHelp::LaunchBalloon(title, text, QCursor::pos(), icon,
//                               CBalloonHelp::unCLOSE_ON_ANY_CLICK | CBalloonHelp::unSHOW_CLOSE_BUTTON,
//                               owner);
//
// The balloon is a window of its own that closes and deletes itself by the
// rules its options select; `owner` deletes it at the latest.

#include <functional>
#include <vector>

#include <QIcon>
#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class CBalloonHelp : public QWidget {
    Q_OBJECT

public:
    // Closing rules and decorations.
    static constexpr unsigned unCLOSE_ON_ANY_CLICK = 0x0001;  // a mouse button pressed anywhere
    static constexpr unsigned unCLOSE_ON_KEYPRESS = 0x0040;   // a key pressed anywhere
    static constexpr unsigned unSHOW_CLOSE_BUTTON = 0x0800;   // a close box in the corner

    // Shows a balloon whose tail points at `anchor` (screen coordinates). A
    // `timeoutMs` above 0 closes it after that time; 0 keeps it until a closing
    // rule or its close box closes it.
    static CBalloonHelp* LaunchBalloon(const QString& title, const QString& content, QPoint anchor,
                                       const QIcon& icon, unsigned options, QWidget* owner,
                                       int timeoutMs = 0);

    QString Title() const { return m_title; }
    QString Content() const { return m_content; }
    unsigned Options() const { return m_options; }
    QPoint Anchor() const { return m_anchor; }
    // The close box, in the balloon's coordinates; empty without one.
    QRect CloseButtonRect() const { return m_closeRect; }
    // Where the text's lines are drawn, one every fontMetrics().lineSpacing()
    // from the top, in the balloon's coordinates.
    QRect TextRect() const { return m_textRect; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CBalloonHelp(const QString& title, const QString& content, QPoint anchor, const QIcon& icon,
                 unsigned options, QWidget* owner);
    void Layout();
    // Walks a line's tab-separated parts with the x at which each starts;
    // returns the line's width with its tabs expanded.
    int ForEachTabPart(const QString& line,
                       const std::function<void(int x, const QString& part)>& each) const;
    QPainterPath Shape() const;
    int TabWidth() const;
    // Chooses m_tabStops for these lines of text.
    void ChooseTabStops(const QStringList& lines);
    // The first tab stop to the right of x.
    int NextTabStop(int x) const;

    QString m_title;
    QString m_content;
    QPoint m_anchor;
    QIcon m_icon;
    unsigned m_options;
    QFont m_titleFont;
    bool m_tailUp = true;  // the balloon hangs below its anchor
    QRect m_body;          // the rounded body, without the tail
    QRect m_closeRect;
    QRect m_textRect;
    int m_tailX = 0;  // the tail's tip, x in the balloon
    // The first tab stops, in pixels from the text's left edge, left to right;
    // further stops follow at TabWidth() from the last.
    std::vector<int> m_tabStops;
};
