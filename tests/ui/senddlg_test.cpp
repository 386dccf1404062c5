// The results mail's question and dialog: the fields and what they are bound
// to, sending through a local aiosmtpd, a refused connection, Cancel (also
// while the sending thread is stuck), a silent server while the main window
// goes on working, and every control drawn whole at the scales of a display.
// Also the Add-system dialog's pre-filled fields, which share the mail
// dialog's long texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "LocalSmtpServer.h"
#include "core/refdb/GraphData.h"
#include "core/Options.h"
#include "core/Results.h"
#include "core/Settings.h"
#include "ui/CAddDialog.h"
#include "ui/CSendDlg.h"
#include "ui/MessageBox.h"

namespace {

COptions SampleOptions()
{
    COptions o;
    o.m_dwTotalPhys = 536330240;
    o.m_nProcessors = 1;
    o.m_strCPUName = "Detected CPU";
    o.m_strManufacturer = "Maker";
    o.m_strProductName = "Model 7";
    o.m_strMotherboard = "Board";
    o.m_strBIOS = "BIOS 1.0";
    o.m_strOS = "Debian GNU/Linux 12";
    return o;
}

struct MessageBoxes {
    struct Shown {
        QString text;
        int type;
    };
    std::vector<Shown> shown;
    int answer = IDNO;
    MessageBoxes()
    {
        SetMessageBoxHandler([this](QWidget*, const QString& text, int type) {
            shown.push_back({text, type});
            return answer;
        });
    }
    ~MessageBoxes() { SetMessageBoxHandler({}); }
};

struct MailTo {
    explicit MailTo(int port)
    {
        Settings s;
        s.Set(Settings::kMailServer, "127.0.0.1");
        s.Set(Settings::kMailPort, std::to_string(port));
        s.Set(Settings::kMailTo, "results@site.example");
        Settings::Replace(s);
    }
    ~MailTo() { Settings::Replace(Settings()); }
};

QLineEdit* Edit(CSendDlg& dlg, int id)
{
    return GetDlgItem<QLineEdit>(&dlg, id);
}

// "&Send" returns at once; the dialog closes when the send is over.
bool WaitUntilClosed(QDialog& dlg, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (dlg.isVisible() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !dlg.isVisible();
}

TEST(SendDialog, FieldsShowTheRecordAndTheMemoryInMegabytes)
{
    COptions options = SampleOptions();
    CResults results;
    CSendDlg dlg(nullptr, options, results);
    EXPECT_EQ(dlg.windowTitle(), "Please enter your system information...");
    const struct {
        int id;
        const char* text;
    } fields[] = {
        {CSendDlg::IDC_NAME, ""},
        {CSendDlg::IDC_EMAIL, ""},
        {CSendDlg::IDC_MANUFACTURER, "Maker"},
        {CSendDlg::IDC_PRODUCTNAME, "Model 7"},
        {CSendDlg::IDC_CPU, "Detected CPU"},
        {CSendDlg::IDC_MOTHERBOARD, "Board"},
        {CSendDlg::IDC_CHIPSET, ""},
        {CSendDlg::IDC_BIOS, "BIOS 1.0"},
        {CSendDlg::IDC_MEMORY, "511 MB"},
        {CSendDlg::IDC_OS, "Debian GNU/Linux 12"},
    };
    for (const auto& f : fields) {
        ASSERT_NE(Edit(dlg, f.id), nullptr) << f.id;
        EXPECT_EQ(Edit(dlg, f.id)->text(), f.text) << f.id;
    }
    EXPECT_NE(GetDlgItem<QPlainTextEdit>(&dlg, CSendDlg::IDC_COMMENTS), nullptr);
}

TEST(SendDialog, SendMailsTheEditedTextsAndKeepsThemInTheRecord)
{
    LocalSmtpServer server;
    ASSERT_GT(server.Port(), 0) << "aiosmtpd did not start";
    MailTo settings(server.Port());
    MessageBoxes boxes;
    COptions options = SampleOptions();
    CResults results;
    results.m_nScore = 1956;
    results.m_dRatio = 1.726;
    CSendDlg dlg(nullptr, options, results);
    dlg.show();
    Edit(dlg, CSendDlg::IDC_NAME)->setText(QStringLiteral("Zo\u00EB"));
    Edit(dlg, CSendDlg::IDC_CPU)->setText(QStringLiteral("Edited CPU"));
    GetDlgItem<QPlainTextEdit>(&dlg, CSendDlg::IDC_COMMENTS)->setPlainText(QStringLiteral("fast"));
    GetDlgItem<QPushButton>(&dlg, CSendDlg::IDC_SEND)->click();
    ASSERT_TRUE(WaitUntilClosed(dlg));

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(options.m_strCPUName, "Edited CPU");  // the record keeps the edit
    EXPECT_EQ(dlg.m_strName, QStringLiteral("Zo\u00EB"));
    ASSERT_EQ(server.MessageCount(), 1);
    const std::string eml = server.Read("msg-1.eml");
    for (const char* line :
         {"\r\n Name: Zo=EB\r\n email:=20\r\n Manufacturer: Maker\r\n", "\r\n Memory: 511 MB\r\n",
          "\r\n Comments: fast\r\n", "PROGRAM DATA =3D=3D",
          "\r\n CPU: Edited CPU\r\n Total Processors: 1\r\n", "\r\n Total Ram: 511\r\n",
          "<Overall>1956</Overall>\r\n<fCPUToMHz>172</fCPUToMHz>\r\n"})
        EXPECT_NE(eml.find(line), std::string::npos) << line;
}

TEST(SendDialog, RefusedConnectionIsReportedAndTheDialogCloses)
{
    MailTo settings(LocalSmtpServer::UnusedPort());
    MessageBoxes boxes;
    COptions options = SampleOptions();
    CResults results;
    CSendDlg dlg(nullptr, options, results);
    dlg.m_retryPause = std::chrono::milliseconds(0);
    dlg.show();
    GetDlgItem<QPushButton>(&dlg, CSendDlg::IDC_SEND)->click();
    ASSERT_TRUE(WaitUntilClosed(dlg));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Couldn't connect to server!  127.0.0.1");
    EXPECT_EQ(boxes.shown[0].type, MB_ICONERROR);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsSending());
}

TEST(SendDialog, CancelSendsNothingAndKeepsTheRecord)
{
    LocalSmtpServer server;
    ASSERT_GT(server.Port(), 0);
    MailTo settings(server.Port());
    COptions options = SampleOptions();
    CResults results;
    CSendDlg dlg(nullptr, options, results);
    dlg.show();
    Edit(dlg, CSendDlg::IDC_OS)->setText(QStringLiteral("Edited OS"));
    GetDlgItem<QPushButton>(&dlg, IDCANCEL)->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(options.m_strOS, "Debian GNU/Linux 12");
    EXPECT_EQ(server.MessageCount(), 0);
}

TEST(SendDialog, CancelReturnsAtOnceWhileTheSendingThreadIsStuck)
{
    // A sending thread that Cancel does not stop (as one in a call that
    // takes long): the dialog goes at once and leaves the thread to end.
    MailTo settings(LocalSmtpServer::UnusedPort());
    MessageBoxes boxes;
    COptions options = SampleOptions();
    CResults results;
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    std::atomic<bool> entered{false};
    std::atomic<bool> ended{false};
    {
        CSendDlg dlg(nullptr, options, results);
        dlg.m_sender = [&](CSendResults&, const std::function<void(const std::string&)>& report) {
            entered = true;
            {
                std::unique_lock lock(mutex);
                // Not forever: a dialog that waits for the thread fails below
                // rather than hanging.
                wake.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
            }
            report("a report after Cancel");  // shown nowhere
            ended = true;
        };
        dlg.show();
        GetDlgItem<QPushButton>(&dlg, CSendDlg::IDC_SEND)->click();
        QElapsedTimer t;
        t.start();
        while (!entered && t.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(entered);
        t.restart();
        GetDlgItem<QPushButton>(&dlg, IDCANCEL)->click();
        EXPECT_LT(t.elapsed(), 1500);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.IsSending());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }  // the dialog goes while the thread still runs
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    wake.notify_all();
    QElapsedTimer t;
    t.start();
    while (!ended && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ended);
    QApplication::processEvents(QEventLoop::AllEvents, 100);  // the thread's object goes
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(ResultsQuestion, YesOpensTheDialogNoDoesNot)
{
    QWidget owner;
    for (int answer : {IDNO, IDYES}) {
        MessageBoxes boxes;
        boxes.answer = answer;
        bool dialogShown = false;
        // Look for the dialog once it is up, and cancel it.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = owner.findChild<CSendDlg*>();
            if (dlg && dlg->isVisible()) {
                dialogShown = true;
                EXPECT_TRUE(ResultsMailOpen());
                dlg->reject();
            }
        });
        poll.start(10);
        AskAndSendResults(&owner);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  "Thank you for testing Korvane!\nWe are building a database for our program\n"
                  "Would you like to participate and submit your results?");
        EXPECT_EQ(boxes.shown[0].type, MB_YESNO);
        EXPECT_EQ(dialogShown, answer == IDYES);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(ResultsMailOpen());
    }
}

TEST(ResultsQuestion, MainWindowWorksDuringASendAndCancelEndsItAtOnce)
{
    // A server that takes the connection and never answers.
    LocalSmtpServer server = LocalSmtpServer::Scripted("silent");
    ASSERT_GT(server.Port(), 0);
    MailTo settings(server.Port());
    MessageBoxes boxes;
    boxes.answer = IDYES;
    QWidget owner;
    auto* pageButton = new QPushButton(QStringLiteral("Graph"), &owner);
    int pageSwitches = 0;
    QObject::connect(pageButton, &QPushButton::clicked, [&] { ++pageSwitches; });
    owner.show();

    enum { Opening, Sending, Cancelled } step = Opening;
    QElapsedTimer sinceCancel;
    bool waitCursorWhileSending = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = owner.findChild<CSendDlg*>();
        if (!dlg || !dlg->isVisible())
            return;
        if (step == Opening) {
            step = Sending;
            QTest::mouseClick(GetDlgItem<QPushButton>(dlg, CSendDlg::IDC_SEND), Qt::LeftButton);
        } else if (step == Sending && server.Read("log") == "connect\n") {
            // The send waits for the server: the main window still takes
            // clicks (through its window, where a modal dialog would stop them).
            waitCursorWhileSending = QApplication::overrideCursor() &&
                                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {},
                              pageButton->mapTo(&owner, pageButton->rect().center()));
            step = Cancelled;
            sinceCancel.start();
            QTest::mouseClick(GetDlgItem<QPushButton>(dlg, IDCANCEL), Qt::LeftButton);
        }
    });
    poll.start(10);
    QTimer::singleShot(20000, [&] {
        if (auto* dlg = owner.findChild<CSendDlg*>())
            dlg->reject();  // a stuck test ends, and fails below
    });
    AskAndSendResults(&owner);

    ASSERT_EQ(step, Cancelled);
    EXPECT_LT(sinceCancel.elapsed(), 2000);
    EXPECT_EQ(pageSwitches, 1);
    EXPECT_TRUE(waitCursorWhileSending);
    EXPECT_EQ(boxes.shown.size(), 1u);  // the question only: a cancelled send says nothing
    EXPECT_EQ(server.Read("log"), "connect\n");
    EXPECT_EQ(server.MessageCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PrefilledFields, LongTextsShowTheirBeginning)
{
    COptions options = SampleOptions();
    options.m_strOS = "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC x86_64";
    options.m_strCPUName = "AMD Ryzen 7 PRO 5850U with Radeon Graphics, 8 cores, 16 threads";
    CResults results;
    const auto database = std::make_unique<CGraphData>();
    CSendDlg send(nullptr, options, results);
    CAddDialog add(options, *database, results);
    for (QDialog* dlg : {static_cast<QDialog*>(&send), static_cast<QDialog*>(&add)}) {
        dlg->show();
        int filled = 0;
        for (QLineEdit* edit : dlg->findChildren<QLineEdit*>()) {
            if (edit->text().isEmpty())
                continue;
            ++filled;
            EXPECT_EQ(edit->cursorPosition(), 0) << edit->text().toStdString();
        }
        EXPECT_GE(filled, 4);
    }
}

// The dialog drawn into an image of `scale` device pixels to the logical one,
// as a display of that scale shows it.
QImage RenderAtScale(QWidget& w, qreal scale)
{
    QImage image(QSize(qCeil(w.width() * scale), qCeil(w.height() * scale)), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    w.render(&image);
    return image;
}

// Whether the line along one edge of `box` (logical pixels) is drawn in
// `image` all along it: in every device column (or row) of the edge, leaving
// the rounded corners, one of the device pixels the edge's logical pixel
// covers is as dark as a frame line, darker than both the dialog's and the
// field's background.
bool EdgeDrawn(const QImage& image, const QRect& box, Qt::Edge edge)
{
    const qreal s = image.devicePixelRatio();
    const bool across = edge == Qt::TopEdge || edge == Qt::BottomEdge;
    const int line = edge == Qt::TopEdge      ? box.top()
                     : edge == Qt::BottomEdge ? box.bottom()
                     : edge == Qt::LeftEdge   ? box.left()
                                              : box.right();
    const int from = across ? box.left() + 3 : box.top() + 3;
    const int to = across ? box.right() - 3 : box.bottom() - 3;
    for (int along = qCeil(from * s); along <= qFloor(to * s); ++along) {
        bool dark = false;
        for (int d = qFloor(line * s); d < qCeil((line + 1) * s) && !dark; ++d)
            dark = qGray(across ? image.pixel(along, d) : image.pixel(d, along)) < 225;
        if (!dark)
            return false;
    }
    return true;
}

// Every control of the dialog lies inside it and clear of the others, and
// each field, the comment box with its scroll bar and each button is drawn
// whole at the scales of the displays the program meets: a display scaled by
// 1.5 puts half of the box's edges in the middle of a device pixel, where the
// box's inside must not cover its frame.
TEST(SendDialog, EveryControlIsWholeAtEveryScale)
{
    COptions options = SampleOptions();
    CResults results;
    CSendDlg dlg(nullptr, options, results);
    auto* comments = GetDlgItem<QPlainTextEdit>(&dlg, CSendDlg::IDC_COMMENTS);
    ASSERT_NE(comments, nullptr);
    // More lines than the box holds: its scroll bar shows.
    comments->setPlainText(QStringLiteral("A line of comments\n").repeated(20));
    dlg.show();
    QApplication::processEvents();
    QScrollBar* scrollBar = comments->verticalScrollBar();
    ASSERT_TRUE(scrollBar->isVisible());
    const QRect scrollBarBox(scrollBar->mapTo(&dlg, QPoint()), scrollBar->size());
    EXPECT_TRUE(comments->geometry().adjusted(1, 1, -1, -1).contains(scrollBarBox))
        << "the scroll bar inside the box's frame";

    std::vector<QWidget*> controls;
    for (QWidget* w : dlg.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            controls.push_back(w);
    ASSERT_EQ(controls.size(), 24u) << "11 labels, 11 fields, 2 buttons";
    for (size_t i = 0; i < controls.size(); ++i) {
        const QRect box = controls[i]->geometry();
        EXPECT_TRUE(dlg.rect().contains(box)) << controls[i]->objectName().toStdString();
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(box.intersects(controls[j]->geometry()))
                << controls[i]->objectName().toStdString() << " and "
                << controls[j]->objectName().toStdString();
    }

    for (const qreal scale : {1.0, 1.5, 2.0}) {
        const QImage image = RenderAtScale(dlg, scale);
        for (QWidget* w : controls) {
            if (qobject_cast<QLabel*>(w))
                continue;
            for (const Qt::Edge edge : {Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge})
                EXPECT_TRUE(EdgeDrawn(image, w->geometry(), edge))
                    << "scale " << scale << ", control " << w->objectName().toStdString()
                    << ", edge " << edge;
        }
    }
}

}  // namespace
