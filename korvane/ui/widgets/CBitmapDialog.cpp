#include "ui/widgets/CBitmapDialog.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QChildEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

CBitmapDialog::CBitmapDialog(QWidget* parent)
    : QDialog(parent)
{}
CBitmapDialog::~CBitmapDialog() = default;

bool CBitmapDialog::SetBackground(unsigned id, int mode)
{
    m_nBackgroundMode = mode;
    const bool loaded = m_bmpBackground.LoadFromResource(static_cast<int>(id & 0xFFFF));
    BackgroundChanged();
    return loaded;
}

void CBitmapDialog::BackgroundChanged()
{
    for (QObject* child : children())
        if (child->isWidgetType())
            ApplyCtlColor(static_cast<QWidget*>(child));
    update();
}

CBitmapDialog::CtlColor CBitmapDialog::OnCtlColor(const QWidget* control) const
{
    if (!HasBackground() || !control)
        return CtlColor::Base;
    if (qobject_cast<const QAbstractSlider*>(control))
        return CtlColor::Base;  // trackbars, scroll bars
    if (qobject_cast<const QAbstractButton*>(control) || qobject_cast<const QGroupBox*>(control))
        return CtlColor::Transparent;
    // Plain statics: labels and frames (a QFrame exactly, not an edit or a list).
    if (qobject_cast<const QLabel*>(control) || control->metaObject() == &QFrame::staticMetaObject)
        return CtlColor::Transparent;
    return CtlColor::Base;
}

// A transparent control paints over the dialog's picture without filling its
// background; a control with the base colours fills its rectangle with the
// dialog's colour first. Without a background nothing is changed.
void CBitmapDialog::ApplyCtlColor(QWidget* control)
{
    if (!HasBackground())
        return;
    control->setAutoFillBackground(OnCtlColor(control) == CtlColor::Base);
}

bool CBitmapDialog::event(QEvent* event)
{
    if (event->type() == QEvent::ChildPolished) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            ApplyCtlColor(static_cast<QWidget*>(child));
    }
    return QDialog::event(event);
}

void CBitmapDialog::paintEvent(QPaintEvent* event)
{
    // The window system has already erased the client area with the dialog's
    // background colour; that is all a dialog without a bitmap shows.
    if (!HasBackground()) {
        QDialog::paintEvent(event);
        return;
    }
    // The client area: the widget less the border that a dialog without a
    // caption draws around it (its contents margins).
    const QRect client = contentsRect();
    QPainter dc(this);
    dc.setClipRect(client);
    dc.translate(client.topLeft());
    const int cw = client.width();
    const int ch = client.height();
    const int w = m_bmpBackground.GetWidth();
    const int h = m_bmpBackground.GetHeight();
    switch (m_nBackgroundMode) {
    case BITMAP_STRETCH: m_bmpBackground.PaintStretched(&dc, 0, 0, cw, ch); break;
    case BITMAP_CENTER:
        // A bitmap larger than the client area gets a negative offset and is
        // clipped on both sides.
        dc.fillRect(0, 0, cw, ch, palette().color(QPalette::Window));
        m_bmpBackground.PaintAt(&dc, (cw - w) / 2, (ch - h) / 2);
        break;
    default:
        // Tiles left to right, rows top to bottom; an image without area has
        // nothing to tile.
        if (w <= 0 || h <= 0)
            break;
        for (int y = 0; y < ch; y += h)
            for (int x = 0; x < cw; x += w)
                m_bmpBackground.PaintAt(&dc, x, y);
        break;
    }
}
