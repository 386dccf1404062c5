#include "ui/DialogBuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "res/Fonts.h"
#include "res/ResourceRegistry.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/CListCtrlEx.h"
#include "ui/widgets/GroupBox.h"
#include "ui/widgets/ScrollAreaFrame.h"

namespace {

void SetStaticLayout(QLabel* label, DWORD style, const QString& text)
{
    const int flags = StaticTextFlags(style, text);
    label->setAlignment(Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
    label->setWordWrap((flags & Qt::TextWordWrap) != 0);
    label->setText(StaticDisplayText(text));
    if (style & SS_SUNKEN) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
}

// A black box of one pixel, with nothing inside it drawn.
QFrame* NewBlackFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(pal);
    return frame;
}

QWidget* CreateControl(QWidget* parent, const DlgControl& c)
{
    if (c.create) {
        QWidget* w = c.create(parent);
        if (w && w->parentWidget() != parent)
            w->setParent(parent);
        if (w && !c.text.isEmpty())
            w->setProperty("text", c.text);
        return w;
    }
    switch (c.kind) {
    case Ctl::Static: {
        auto* label = new QLabel(parent);
        SetStaticLayout(label, c.style, c.text);
        return label;
    }
    case Ctl::Label: {
        auto* label = new CLabel(parent);
        label->setText(c.text);
        label->ModifyStyle(0, c.style);
        return label;
    }
    case Ctl::Icon: {
        auto* label = new QLabel(parent);
        label->setPixmap(ResourceRegistry::IconPixmap(c.resource, 32));
        label->setAlignment((c.style & SS_CENTERIMAGE) ? Qt::AlignCenter
                                                       : Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case Ctl::Frame: return NewBlackFrame(parent);
    case Ctl::GroupBox: return new GroupBox(c.text, parent);
    case Ctl::Button:
    case Ctl::DefButton: {
        auto* button = new QPushButton(c.text, parent);
        button->setAutoDefault(false);
        if (c.kind == Ctl::DefButton || (c.style & BS_DEFPUSHBUTTON))
            button->setDefault(true);
        return button;
    }
    case Ctl::CheckBox: return new QCheckBox(c.text, parent);
    case Ctl::Radio: return new QRadioButton(c.text, parent);
    case Ctl::Edit: {
        if (c.style & ES_MULTILINE) {
            auto* edit = new QPlainTextEdit(c.text, parent);
            edit->setReadOnly(c.style & ES_READONLY);
            ScrollAreaFrame::Attach(edit);
            return edit;
        }
        auto* edit = new QLineEdit(c.text, parent);
        edit->setReadOnly(c.style & ES_READONLY);
        if (c.style & ES_PASSWORD)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case Ctl::List: {
        auto* list = new CListCtrlEx(parent);
        ScrollAreaFrame::Attach(list);
        return list;
    }
    case Ctl::DropList: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        return combo;
    }
    case Ctl::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    case Ctl::Trackbar: return new QSlider(Qt::Horizontal, parent);
    }
    return nullptr;
}

}  // namespace

DialogUnits BuildDialog(QWidget* dialog, const DlgTemplate& t)
{
    const QFont font = MakeFont(t.fontFace, t.fontPoints);
    dialog->setFont(font);
    dialog->setObjectName(QString::number(t.id));
    const DialogUnits units(font);

    // A window without a caption draws its thin border (WS_BORDER) itself: a
    // black line of one pixel around the client area, as the window system
    // draws it around a popup. The template's sizes and places are those of
    // the client area inside it.
    const bool ownBorder = !(t.style & WS_CHILD) && (t.style & WS_CAPTION) == WS_BORDER;
    const int border = ownBorder ? 1 : 0;

    if (!(t.style & WS_CHILD)) {
        Qt::WindowFlags flags = (t.exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Dialog;
        // WS_CAPTION is two bits, one of them WS_BORDER: a caption needs both.
        if ((t.style & WS_CAPTION) == WS_CAPTION) {
            flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
            if (t.style & WS_SYSMENU)
                flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (t.style & WS_MINIMIZEBOX)
                flags |= Qt::WindowMinimizeButtonHint;
        } else {
            flags |= Qt::FramelessWindowHint;
        }
        dialog->setWindowFlags(flags);
        dialog->setWindowTitle(t.caption);
    }
    dialog->setFixedSize(units.ToPixelsX(t.cx) + 2 * border, units.ToPixelsY(t.cy) + 2 * border);
    if (ownBorder)
        dialog->setContentsMargins(border, border, border, border);

    std::vector<QWidget*> groupBoxes;
    for (const DlgControl& c : t.controls) {
        QWidget* w = CreateControl(dialog, c);
        if (!w)
            continue;
        if (c.id != IDC_STATIC)
            w->setObjectName(QString::number(c.id));
        QRect r = units.ToPixels(c.x, c.y, c.cx, c.cy).translated(border, border);
        if (qobject_cast<QComboBox*>(w))
            r.setHeight(w->sizeHint().height());
        w->setGeometry(r);
        if (auto* label = qobject_cast<CLabel*>(w))
            label->AttachFont();
        if (c.hidden)
            w->hide();
        if (qobject_cast<QGroupBox*>(w))
            groupBoxes.push_back(w);
    }
    // Group boxes frame controls that are their siblings: they stay beneath them,
    // so that clicks reach the controls.
    for (QWidget* box : groupBoxes)
        box->lower();
    if (ownBorder) {
        // Above the controls, so that none covers the line; clicks pass
        // through it.
        QFrame* frame = NewBlackFrame(dialog);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->setGeometry(dialog->rect());
        frame->raise();
    }
    return units;
}
