#include "ui/widgets/ScrollAreaFrame.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionFrame>

ScrollAreaFrame* ScrollAreaFrame::Attach(QAbstractScrollArea* area)
{
    return new ScrollAreaFrame(area);
}

ScrollAreaFrame::ScrollAreaFrame(QAbstractScrollArea* area)
    : QWidget(area)
    , m_area(area)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(area->rect());
    raise();
    area->installEventFilter(this);
}

bool ScrollAreaFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area) {
        switch (event->type()) {
        case QEvent::Resize: setGeometry(m_area->rect()); break;
        // A child the area makes later (a scroll bar's widget, a corner)
        // would lie above the frame.
        case QEvent::ChildAdded:
            if (static_cast<QChildEvent*>(event)->child() != this)
                raise();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollAreaFrame::paintEvent(QPaintEvent*)
{
    if (m_area->frameShape() == QFrame::NoFrame)
        return;
    // The option the area's own paint gives the style for its frame.
    QStyleOptionFrame option;
    option.initFrom(m_area);
    option.rect = m_area->frameRect();
    option.frameShape = m_area->frameShape();
    switch (m_area->frameShape()) {
    case QFrame::Box:
    case QFrame::HLine:
    case QFrame::VLine:
    case QFrame::StyledPanel:
    case QFrame::Panel:
        option.lineWidth = m_area->lineWidth();
        option.midLineWidth = m_area->midLineWidth();
        break;
    default: option.lineWidth = m_area->frameWidth(); break;
    }
    if (m_area->frameShadow() == QFrame::Sunken)
        option.state |= QStyle::State_Sunken;
    else if (m_area->frameShadow() == QFrame::Raised)
        option.state |= QStyle::State_Raised;
    // Drawn in logical pixels first and then scaled to the display: every
    // device pixel a line's logical pixel covers takes its colour, so that the
    // line keeps a device pixel of its own wherever its edge falls.
    QImage frame(size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    {
        QPainter logical(&frame);
        m_area->style()->drawControl(QStyle::CE_ShapedFrame, &option, &logical, m_area);
    }
    QPainter painter(this);
    painter.drawImage(rect(), frame);
}
