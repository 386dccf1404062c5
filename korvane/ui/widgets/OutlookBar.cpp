#include "ui/widgets/OutlookBar.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/AppStyle.h"

namespace {

// A button of the bar. The arrow keys move the keyboard focus from button to
// button and Space presses the focused one; the button with the focus shows a
// focus rectangle inside its edge, in the white of its label (the style
// sheet that draws the bar's buttons draws none).
class OutlookButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        if (!ShowsKeyboardFocus(option))
            return;
        QPainter p(this);
        DrawFocusRect(&p, FocusRectInside(rect()), Qt::white);
    }
};

}  // namespace

OutlookBar::OutlookBar(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_pane = new QLabel(this);
    m_pane->setAlignment(Qt::AlignCenter);
    m_pane->setAutoFillBackground(true);
    QPalette panePal = m_pane->palette();
    panePal.setColor(QPalette::Window, QColor(0xD4, 0xD0, 0xC8));
    panePal.setColor(QPalette::WindowText, Qt::black);
    m_pane->setPalette(panePal);
    m_pane->setFrameShape(QFrame::Panel);
    m_pane->setFrameShadow(QFrame::Raised);
    m_pane->setMinimumHeight(fontMetrics().height() + 8);
    outer->addWidget(m_pane);

    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(2, 8, 2, 8);
    m_layout->setSpacing(6);
    outer->addLayout(m_layout);
    outer->addStretch(1);
}

void OutlookBar::SetPaneText(const QString& text)
{
    m_pane->setText(text);
}

QString OutlookBar::PaneText() const
{
    return m_pane->text();
}

QToolButton* OutlookBar::AddButton(const QIcon& icon, const QString& text, int commandId)
{
    auto* b = new OutlookButton(this);
    b->setObjectName(QString::number(commandId));
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setText(text);
    b->setToolTip(text);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The white label stays on a grey that is darker than the bar's when the
    // mouse is over the button and darker still while it is pressed (the
    // style's own raised look would put it on a near-white panel).
    b->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: transparent; border: 1px solid transparent;"
        " border-radius: 3px; padding: 2px; }"
        "QToolButton:hover { background: rgba(0, 0, 0, 40); border-color: rgba(255, 255, 255, "
        "140); }"
        "QToolButton:pressed { background: rgba(0, 0, 0, 90); border-color: rgba(0, 0, 0, 140); "
        "}"));
    connect(b, &QToolButton::clicked, this, [this, commandId] { emit command(commandId); });
    m_layout->addWidget(b);
    ++m_buttons;
    return b;
}

QToolButton* OutlookBar::Button(int commandId) const
{
    return findChild<QToolButton*>(QString::number(commandId), Qt::FindDirectChildrenOnly);
}
