#include "ui/CSendDlg.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include "core/Globals.h"
#include "core/mail/SendResults.h"
#include "ui/MessageBox.h"

namespace {

const DlgTemplate& MakeTemplate()
{
    static const DlgTemplate t = [] {
        DlgTemplate d;
        d.id = IDD_SENDDLG;
        d.cx = 262;
        d.cy = 250;
        d.caption = QStringLiteral("Please enter your system information...");
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        const struct {
            int id;
            const char* label;
        } rows[] = {
            {CSendDlg::IDC_NAME, "Name"},
            {CSendDlg::IDC_EMAIL, "e-mail"},
            {CSendDlg::IDC_MANUFACTURER, "Manufacturer"},
            {CSendDlg::IDC_PRODUCTNAME, "Product Name"},
            {CSendDlg::IDC_CPU, "CPU"},
            {CSendDlg::IDC_MOTHERBOARD, "Motherboard"},
            {CSendDlg::IDC_CHIPSET, "Chipset"},
            {CSendDlg::IDC_BIOS, "BIOS"},
            {CSendDlg::IDC_MEMORY, "Memory Size/Type"},
            {CSendDlg::IDC_OS, "Operating System"},
        };
        int y = 9;
        for (const auto& r : rows) {
            d.controls.push_back(
                {IDC_STATIC, Ctl::Static, QString::fromUtf8(r.label), 7, y + 2, 70, 8});
            d.controls.push_back({r.id, Ctl::Edit, QString(), 80, y, 175, 12, WS_BORDER});
            y += 16;
        }
        d.controls.push_back(
            {IDC_STATIC, Ctl::Static, QStringLiteral("Additional Comments"), 7, y + 2, 70, 8});
        d.controls.push_back({CSendDlg::IDC_COMMENTS, Ctl::Edit, QString(), 80, y, 175, 46,
                              ES_MULTILINE | WS_BORDER});
        d.controls.push_back(
            {CSendDlg::IDC_SEND, Ctl::DefButton, QStringLiteral("&Send"), 151, 229, 50, 14});
        d.controls.push_back({IDCANCEL, Ctl::Button, QStringLiteral("Cancel"), 205, 229, 50, 14});
        return d;
    }();
    return t;
}

QString FieldText(const QWidget* dlg, int id)
{
    if (auto* line = GetDlgItem<QLineEdit>(dlg, id))
        return line->text();
    if (auto* text = GetDlgItem<QPlainTextEdit>(dlg, id))
        return text->toPlainText();
    return {};
}

void SetFieldText(QWidget* dlg, int id, const QString& value)
{
    if (auto* line = GetDlgItem<QLineEdit>(dlg, id)) {
        line->setText(value);
        line->setCursorPosition(0);  // a long text shows its beginning
    } else if (auto* text = GetDlgItem<QPlainTextEdit>(dlg, id))
        text->setPlainText(value);
}

bool& MailOpenFlag()
{
    static bool open = false;
    return open;
}

// Ends the wait for the mail dialog when it hides, and closes it when the
// main window closes (not when it is minimised: that hide is spontaneous).
class MailDialogWatch : public QObject {
public:
    MailDialogWatch(CSendDlg& dlg, QWidget* owner, QEventLoop& loop)
        : m_dlg(dlg)
        , m_owner(owner)
        , m_loop(loop)
    {
        dlg.installEventFilter(this);
        if (owner)
            owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !event->spontaneous()) {
            if (watched == &m_dlg)
                m_loop.quit();
            else if (watched == m_owner && m_dlg.isVisible())
                m_dlg.reject();
        }
        return false;
    }

private:
    CSendDlg& m_dlg;
    QWidget* m_owner;
    QEventLoop& m_loop;
};

}  // namespace

bool ResultsMailOpen()
{
    return MailOpenFlag();
}

void AskAndSendResults(QWidget* owner)
{
    MailOpenFlag() = true;
    // The run's wait cursor may still be up; the question and the dialog take input.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer =
        AfxMessageBox(QStringLiteral("Thank you for testing Korvane!\n"
                                     "We are building a database for our program\n"
                                     "Would you like to participate and submit your results?"),
                      MB_YESNO, owner);
    if (answer == IDYES) {
        // Not modal: the main window goes on repainting and taking input
        // while the dialog is up and while it sends.
        CSendDlg dlg(owner);
        QEventLoop loop;
        const MailDialogWatch watch(dlg, owner, loop);
        dlg.show();
        loop.exec();
    }
    QApplication::restoreOverrideCursor();
    MailOpenFlag() = false;
}

struct CSendDlg::Job {
    CSendResults mail;
    std::vector<std::string> reports;  // written by the thread until it ends
};

const DlgTemplate& CSendDlg::Template()
{
    return MakeTemplate();
}

CSendDlg::CSendDlg(QWidget* parent)
    : CSendDlg(parent, g_Options, g_Results)
{}

CSendDlg::CSendDlg(QWidget* parent, COptions& options, const CResults& results)
    : QDialog(parent)
    , m_sendDeadline(CSendResults::kSendDeadline)
    , m_options(options)
    , m_results(results)
{
    BuildDialog(this, Template());
    if (auto* send = GetDlgItem<QPushButton>(this, IDC_SEND))
        connect(send, &QPushButton::clicked, this, &CSendDlg::OnSend);
    if (auto* cancel = GetDlgItem<QPushButton>(this, IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &CSendDlg::reject);
    OnInitDialog();
}

CSendDlg::~CSendDlg()
{
    EndSend(true);
}

bool CSendDlg::OnInitDialog()
{
    m_strMemory = QStringLiteral("%1 MB").arg(MemoryMegabytes(m_options.m_dwTotalPhys));
    UpdateData(false);
    return true;
}

void CSendDlg::UpdateData(bool save)
{
    // The fields in template order, with what each is bound to.
    const auto s = [](std::string& text) { return &text; };
    const struct {
        int id;
        QString* member;
        std::string* record;
    } binds[] = {
        {IDC_NAME, &m_strName, nullptr},
        {IDC_EMAIL, &m_strEmail, nullptr},
        {IDC_MANUFACTURER, nullptr, s(m_options.m_strManufacturer)},
        {IDC_PRODUCTNAME, nullptr, s(m_options.m_strProductName)},
        {IDC_CPU, nullptr, s(m_options.m_strCPUName)},
        {IDC_MOTHERBOARD, nullptr, s(m_options.m_strMotherboard)},
        {IDC_CHIPSET, &m_strChipset, nullptr},
        {IDC_BIOS, nullptr, s(m_options.m_strBIOS)},
        {IDC_MEMORY, &m_strMemory, nullptr},
        {IDC_OS, nullptr, s(m_options.m_strOS)},
        {IDC_COMMENTS, &m_strComments, nullptr},
    };
    for (const auto& b : binds) {
        if (save) {
            const QString text = FieldText(this, b.id);
            if (b.member)
                *b.member = text;
            else
                *b.record = text.toStdString();
        } else {
            SetFieldText(this, b.id, b.member ? *b.member : QString::fromStdString(*b.record));
        }
    }
}

void CSendDlg::OnSend()
{
    if (IsSending())
        return;
    UpdateData(true);
    UserData user;
    user.name = m_strName.toStdString();
    user.email = m_strEmail.toStdString();
    user.chipset = m_strChipset.toStdString();
    user.memory = m_strMemory.toStdString();
    user.comments = m_strComments.toStdString();

    // Everything the send needs is made here, on the GUI thread; the thread
    // only talks to the server.
    m_pJob = std::make_shared<Job>();
    m_pJob->mail.m_retryPause = m_retryPause;
    m_pJob->mail.m_deadline = m_sendDeadline;
    m_pJob->mail.BuildBody(BuildResultsReport(user, m_options), m_results);

    for (QWidget* child : findChildren<QWidget*>())
        if (child->objectName() != QString::number(IDCANCEL))
            child->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Sender send = m_sender;
    if (!send)
        send = [](CSendResults& mail, const CSendResults::ErrorReport& report) {
            mail.SendMail(report);
        };
    m_pWorker = QThread::create([job = m_pJob, send = std::move(send)] {
        send(job->mail, [&job](const std::string& text) { job->reports.push_back(text); });
    });
    connect(m_pWorker, &QThread::finished, this, &CSendDlg::OnSendDone, Qt::QueuedConnection);
    m_pWorker->start();
}

void CSendDlg::EndSend(bool cancel)
{
    if (!m_pWorker)
        return;
    QThread* worker = m_pWorker;
    m_pWorker = nullptr;
    disconnect(worker, nullptr, this, nullptr);
    if (cancel)
        m_pJob->mail.Cancel();
    // Without Cancel the thread has finished already. A cancelled send ends
    // at once; should the thread still be in a call that takes longer, the
    // user does not wait for it: it ends on its own, with its share of the
    // job, and its QThread goes when it has.
    if (cancel ? worker->wait(QDeadlineTimer(kWindDown.count())) : worker->wait()) {
        delete worker;
    } else {
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        if (worker->isFinished())  // finished before the connection was made
            worker->deleteLater();
    }
    QApplication::restoreOverrideCursor();
    for (QWidget* child : findChildren<QWidget*>())
        child->setEnabled(true);
}

void CSendDlg::OnSendDone()
{
    if (!m_pWorker)
        return;  // cancelled meanwhile
    EndSend(false);
    const std::shared_ptr<Job> job = std::move(m_pJob);
    for (const std::string& text : job->reports)
        AfxMessageBox(QString::fromStdString(text), MB_ICONERROR, this);
    accept();  // closes whether the mail went out or not
}

void CSendDlg::reject()
{
    // Nothing of a cut-off message reaches the mailbox, and the user asked
    // for no report.
    EndSend(true);
    m_pJob.reset();
    QDialog::reject();
}
