#include "ui/widgets/CButtonST.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "ui/AppStyle.h"
#include "ui/widgets/UrlOpener.h"

CButtonST::CButtonST(QWidget* parent)
    : QPushButton(parent)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF text = RefFromColor(palette().color(QPalette::ButtonText));
    m_crColors[BTNST_COLOR_BK_IN] = face;
    m_crColors[BTNST_COLOR_FG_IN] = text;
    m_crColors[BTNST_COLOR_BK_OUT] = face;
    m_crColors[BTNST_COLOR_FG_OUT] = text;
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, &CButtonST::OnClicked);
}

void CButtonST::SetFlat(bool flat)
{
    m_bIsFlat = flat;
    setFlat(flat);
    update();
}

void CButtonST::DrawBorder(bool draw)
{
    m_bDrawBorder = draw;
    update();
}

void CButtonST::SetIcon(const QIcon& in, const QIcon& out)
{
    m_iconIn = in;
    m_iconOut = out;
    update();
}

void CButtonST::SetColor(ColorIndex index, COLORREF color, bool repaint)
{
    m_crColors[index] = color;
    if (repaint)
        update();
}

void CButtonST::SetBtnCursor(const QCursor& cursor)
{
    setCursor(cursor);
}

COLORREF CButtonST::CurrentTextColor() const
{
    return (m_bMouseOnButton || isDown()) ? m_crColors[BTNST_COLOR_FG_IN]
                                          : m_crColors[BTNST_COLOR_FG_OUT];
}

void CButtonST::enterEvent(QEnterEvent* event)
{
    m_bMouseOnButton = true;
    update();
    QPushButton::enterEvent(event);
}

void CButtonST::leaveEvent(QEvent* event)
{
    m_bMouseOnButton = false;
    update();
    QPushButton::leaveEvent(event);
}

void CButtonST::OnClicked()
{
    if (!m_strURL.isEmpty() && !OpenLinkTarget(m_strURL))
        emit LinkNotOpened(m_strURL);
}

void CButtonST::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    const QRect r = rect();
    const bool over = m_bMouseOnButton || isDown();
    const QColor background =
        ColorFromRef(over ? m_crColors[BTNST_COLOR_BK_IN] : m_crColors[BTNST_COLOR_BK_OUT]);
    dc.fillRect(r, background);

    // A plain button always has its bevel; a flat one only while the mouse is
    // over it, and then only when it draws its border.
    if (!m_bIsFlat || (over && m_bDrawBorder)) {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        opt.icon = QIcon();
        if (m_bIsFlat)
            opt.features &= ~QStyleOptionButton::Flat;
        style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &dc, this);
    }

    // The icon at the left, the text centred in the rest.
    const QIcon& icon = (over || m_iconOut.isNull()) ? m_iconIn : m_iconOut;
    int textLeft = r.left() + 3;
    if (!icon.isNull()) {
        const int side = qMin(16, r.height() - 2);
        const QRect iconRect(r.left() + 3, r.top() + (r.height() - side) / 2, side, side);
        icon.paint(&dc, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        textLeft = iconRect.right() + 4;
    }
    const QRect textRect(textLeft, r.top(), r.right() - textLeft - 2, r.height());
    dc.setFont(font());
    dc.setPen(isEnabled() ? ColorFromRef(CurrentTextColor())
                          : palette().color(QPalette::Disabled, QPalette::ButtonText));
    dc.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                dc.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    // The keyboard focus is marked as on every other button, flat or not: the
    // style's focus rectangle inside the edge, in the colour that stands out
    // from the button's face.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = FocusRectInside(r);
        focus.backgroundColor = background;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &dc, this);
    }
}
