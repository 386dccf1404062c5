#include "ui/bench/CBenchDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidgetItem>

#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "ui/widgets/CListCtrlEx.h"

const DlgTemplate& CBenchDlg::Template()
{
    static const DlgTemplate t = {
        IDD_BENCHDLG,
        222,
        218,
        QStringLiteral("Benchmark in progress..."),
        WS_POPUP | WS_CAPTION | DS_CENTER,
        WS_EX_TOOLWINDOW,
        {
            {IDC_STATIC, Ctl::GroupBox, QStringLiteral("Progress"), 5, 3, 212, 40},
            {IDC_BENCH_PROGRESS, Ctl::Progress, QString(), 11, 14, 198, 11, WS_BORDER},
            {IDC_BENCH_MESSAGE, Ctl::Static, QStringLiteral("Progress Message"), 11, 31, 198, 8,
             SS_CENTER},
            {IDC_STATIC, Ctl::GroupBox, QStringLiteral("Benchmarking"), 5, 44, 212, 143},
            {IDC_BENCH_LIST, Ctl::List, QString(), 8, 54, 206, 129, WS_BORDER},
            {IDC_STATIC, Ctl::Static,
             QStringLiteral("Your system is being tested throughly please do not move your mouse "
                            "or type anything."),
             5, 189, 208, 26},
        }};
    return t;
}

CBenchDlg::CBenchDlg(QWidget* owner)
    : QDialog(owner)
{
    BuildDialog(this, Template());
    m_ctlProgress = GetDlgItem<QProgressBar>(this, IDC_BENCH_PROGRESS);
    m_ctlMessage = GetDlgItem<QLabel>(this, IDC_BENCH_MESSAGE);
    m_ctlList = GetDlgItem<CListCtrlEx>(this, IDC_BENCH_LIST);
    setModal(false);
}

QString CBenchDlg::ProgressMessage(int done, int total)
{
    return LoadResString(IDS_TEST_COMPLETED).arg(QString::number(done), QString::number(total));
}

void CBenchDlg::InitProgress(int total)
{
    m_ctlProgress->setRange(0, total);
    m_ctlProgress->setValue(0);
    m_ctlMessage->setText(ProgressMessage(0, total));
    m_ctlList->InsertColumn(0, QStringLiteral("Benchmarking..."), LVCFMT_LEFT, 240);
    m_ctlList->InsertColumn(1, QStringLiteral(" "), LVCFMT_CENTER, 40);
    // Today's rates have more digits than 40 pixels hold: no value is cut, and
    // the labels take what is left of the list.
    m_ctlList->SetValueColumn(1);
    repaint();
}

void CBenchDlg::OnRowStarting(int index, const QString& label)
{
    const int row = m_ctlList->InsertItem(index, label);
    // The list scrolls down with the run, so the new row is always in view.
    if (QTreeWidgetItem* item = m_ctlList->topLevelItem(row))
        m_ctlList->scrollToItem(item);
    repaint();
}

void CBenchDlg::OnRowDone(int index, int step, int total, int value)
{
    m_ctlProgress->setValue(step);
    m_ctlMessage->setText(ProgressMessage(step, total));
    m_ctlList->SetItemText(index, 1, QString::number(value));
    // The value column is centred, its items as well as its heading.
    if (QTreeWidgetItem* item = m_ctlList->topLevelItem(index))
        item->setTextAlignment(1, Qt::AlignHCenter | Qt::AlignVCenter);
}

void CBenchDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog; Enter would press a default button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CBenchDlg::closeEvent(QCloseEvent* event)
{
    if (m_bCanClose)
        event->accept();
    else
        event->ignore();
}

void CBenchDlg::reject()
{
    if (m_bCanClose)
        QDialog::reject();
}
