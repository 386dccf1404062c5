#pragma once
// The frame of a scroll area (a multi-line edit, a list), drawn once more
// above its viewport and scroll bars.
//
// A scroll area draws its frame first and its viewport and scroll bars over
// it. On a display scaled by a fraction (1.5) a child's edge that falls in the
// middle of a device pixel takes that whole pixel, and the viewport, one
// logical pixel inside the frame, then covers the frame's last row or column:
// the box loses its bottom line and its scroll bar the line under its arrow.
// This child lies over the whole area, takes no input and draws only the
// frame, so the frame stays whole at every scale; at a whole scale it draws the
// very pixels the area drew.
//
//   ScrollAreaFrame::Attach(edit);  // the area owns it

#include <QWidget>

class QAbstractScrollArea;

class ScrollAreaFrame : public QWidget {
    Q_OBJECT

public:
    // Puts a frame above `area`'s children; the area owns it. Returns it.
    static ScrollAreaFrame* Attach(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit ScrollAreaFrame(QAbstractScrollArea* area);

    QAbstractScrollArea* m_area;
};
