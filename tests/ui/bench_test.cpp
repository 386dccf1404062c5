// The progress dialog and "&Run Test" with a scripted engine: the dialog's
// rows, values, bar and message as the run goes on, no way to close it, one
// run at a time, and closing the main window during a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <latch>
#include <map>
#include <mutex>

#include "../support/RunFakes.h"
#include "core/Format.h"
#include "core/Globals.h"
#include "core/run/RunTable.h"
#include "ui/CKorvaneDlg.h"
#include "res/ResourceIds.h"
#include "ui/MessageBox.h"
#include "ui/bench/BenchmarkLauncher.h"
#include "ui/bench/CBenchDlg.h"
#include "ui/pages/CDlgMain.h"
#include "ui/pages/CDlgResults.h"
#include "ui/widgets/CDigitST.h"
#include "ui/widgets/CListCtrlEx.h"

namespace {

using BT = BenchTest;

// Runs `f` on the GUI thread and waits for it: how the engine, on the
// benchmark thread, looks at the screen in the middle of a run.
void OnGuiThread(const std::function<void()>& f)
{
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

class BenchGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedOptions = g_Options;
        savedResults = g_Results;
        g_Options = COptions();
        g_Options.m_bMMX = g_Options.m_bSSE = g_Options.m_bSSE2 = g_Options.m_b3DNow = true;
        g_Options.m_dCPUSpeed = 2000.0;
        g_Options.m_strAppDir = dir.path().toStdString();
        for (const char* f : {"data.qz", "data.qzw", "data.qzo", "data.qzp"}) {
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
    void TearDown() override
    {
        g_Options = savedOptions;
        g_Results = savedResults;
    }

    bool TempFilesGone() const
    {
        return !QFile::exists(dir.filePath("data.qzw")) &&
               !QFile::exists(dir.filePath("data.qzo")) &&
               !QFile::exists(dir.filePath("data.qzp")) && QFile::exists(dir.filePath("data.qz"));
    }

    QTemporaryDir dir;
    COptions savedOptions;
    CResults savedResults;
    FakeEngine engine;
    FakePlacer placer;
};

TEST(BenchDlg, TemplateHasNoCloseBoxAndItsTexts)
{
    CBenchDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Benchmark in progress...");
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowTitleHint);
    ASSERT_NE(dlg.m_ctlProgress, nullptr);
    ASSERT_NE(dlg.m_ctlMessage, nullptr);
    ASSERT_NE(dlg.m_ctlList, nullptr);
    EXPECT_EQ(dlg.m_ctlMessage->text(), "Progress Message");
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());

    dlg.InitProgress(53);
    EXPECT_EQ(dlg.m_ctlProgress->maximum(), 53);
    EXPECT_EQ(dlg.m_ctlProgress->value(), 0);
    EXPECT_EQ(dlg.m_ctlMessage->text(), "Test 0 of 53 is completed");
    ASSERT_EQ(dlg.m_ctlList->GetColumnCount(), 2);
    EXPECT_EQ(dlg.m_ctlList->headerItem()->text(0), "Benchmarking...");
    EXPECT_EQ(dlg.m_ctlList->headerItem()->text(1), " ");
    EXPECT_EQ(dlg.m_ctlList->columnWidth(0), 240);
    EXPECT_GE(dlg.m_ctlList->columnWidth(1), 40)
        << "at least its own width, and the rest of the list";
}

TEST_F(BenchGuiTest, ProgressDialogFollowsTheRunAndCannotBeClosed)
{
    QWidget owner;
    owner.show();
    BenchmarkLauncher launcher(&owner, engine, placer);

    // For every call: how many rows the list showed, and the last row's text.
    std::map<int, std::pair<int, QString>> shownAtCall;  // by call number
    std::atomic<int> calls{0};
    std::vector<BT> callTests;
    bool escapeKeptOpen = false, closeKeptOpen = false, secondRunRefused = false;
    int dialogs = 0;
    engine.onCall = [&](BT test) {
        const int n = calls++;
        OnGuiThread([&, n, test] {
            CBenchDlg* dlg = launcher.Dialog();
            ASSERT_NE(dlg, nullptr);
            const int rows = dlg->m_ctlList->GetItemCount();
            shownAtCall[n] = {rows, dlg->m_ctlList->GetItemText(rows - 1, 0)};
            callTests.push_back(test);
            if (test == BT::MemSSE && !escapeKeptOpen) {
                QTest::keyClick(dlg, Qt::Key_Escape);
                escapeKeptOpen = dlg->isVisible();
                dlg->close();
                closeKeptOpen = dlg->isVisible();
                secondRunRefused = !launcher.OnRunTest();
                dialogs = static_cast<int>(owner.findChildren<CBenchDlg*>().size());
            }
        });
    };

    // At the end, before the dialog goes: its final state.
    int finalRows = 0, finalBar = 0, finalMax = 0;
    QString finalMessage, row18Value, row38Value, row1Label;
    QObject::connect(&launcher, &BenchmarkLauncher::runFinished, [&] {
        CBenchDlg* dlg = launcher.Dialog();
        ASSERT_NE(dlg, nullptr);
        finalRows = dlg->m_ctlList->GetItemCount();
        finalBar = dlg->m_ctlProgress->value();
        finalMax = dlg->m_ctlProgress->maximum();
        finalMessage = dlg->m_ctlMessage->text();
        row1Label = dlg->m_ctlList->GetItemText(0, 0);
        row18Value = dlg->m_ctlList->GetItemText(17, 1);
        row38Value = dlg->m_ctlList->GetItemText(37, 1);
    });
    engine.Script(BT::SSEMul, {777});
    engine.Script(BT::MemSSE2movapd, {500, 520, 510});

    QSignalSpy finished(&launcher, &BenchmarkLauncher::runFinished);
    ASSERT_TRUE(launcher.OnRunTest());
    EXPECT_TRUE(launcher.RunUnderWay());
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.front().front().toBool());

    // Each single-threaded call came with its own row already on screen.
    const auto table = RunTable();
    int row = 0;
    for (int n = 0; n < calls && row < 49; ++n) {
        const RunRow& r = table[row];
        EXPECT_EQ(shownAtCall[n].first, row + 1) << BenchTestName(callTests[n]);
        EXPECT_EQ(shownAtCall[n].second, QString::fromStdString(RunRowLabel(r)));
        n += (r.kind == RowKind::Stored ? r.calls : 1) - 1;
        ++row;
    }
    EXPECT_EQ(row, 49);

    EXPECT_EQ(finalRows, 53);
    EXPECT_EQ(finalBar, 53);
    EXPECT_EQ(finalMax, 53);
    EXPECT_EQ(finalMessage, "Test 53 of 53 is completed");
    EXPECT_EQ(row1Label, "Integer Addition " + QString(75, '.'));
    EXPECT_EQ(row18Value, "777");
    EXPECT_EQ(row38Value, "520");

    // The benchmark thread ran every single-thread row bound to the second
    // processor; the GUI thread only lowered its priority and kept its binding.
    const auto allCalls = engine.Calls();
    ASSERT_FALSE(allCalls.empty());
    const std::thread::id benchmarkThread = allCalls.front().thread;
    EXPECT_NE(benchmarkThread, std::this_thread::get_id());
    int singleThreadCalls = 0;
    for (const auto& call : allCalls)
        if (call.thread == benchmarkThread) {
            ++singleThreadCalls;
            EXPECT_EQ(call.requestedCpu, 1) << BenchTestName(call.test);
        }
    // All but the workers: four calls (int, float), three (sort) and one (FFT)
    // in each of two workers of two passes.
    EXPECT_EQ(singleThreadCalls, calls - (4 + 4 + 3 + 1) * 2 * 2);
    for (const auto& r : placer.Requests())
        if (r.thread == std::this_thread::get_id()) {
            EXPECT_EQ(r.kind, FakePlacer::Request::Priority);
        }

    EXPECT_TRUE(escapeKeptOpen);
    EXPECT_TRUE(closeKeptOpen);
    EXPECT_TRUE(secondRunRefused);
    EXPECT_EQ(dialogs, 1);

    // The records got the run's values on the GUI thread, and the dialog is gone.
    EXPECT_EQ(g_Results.m_nMemSSE2movapd, 520);
    EXPECT_GT(g_Results.m_nScore, 0);
    EXPECT_TRUE(TempFilesGone());
    EXPECT_FALSE(launcher.RunUnderWay());
    QTest::qWait(50);
    EXPECT_EQ(launcher.Dialog(), nullptr);
    EXPECT_TRUE(owner.findChildren<CBenchDlg*>().empty());
}

class MainWindowRun : public BenchGuiTest {
protected:
    void SetUp() override
    {
        BenchGuiTest::SetUp();
        CKorvaneDlg::SetBenchEngine(&engine);
        // A completed run offers to mail the results; the test declines.
        SetMessageBoxHandler([this](QWidget*, const QString& text, int type) {
            questions << text;
            EXPECT_EQ(type, MB_YESNO);
            return IDNO;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        CKorvaneDlg::SetBenchEngine(nullptr);
        BenchGuiTest::TearDown();
    }
    QStringList questions;
};

TEST_F(MainWindowRun, RunTestShowsTheNewScoreOnTheMainPage)
{
    CKorvaneDlg dlg(g_Options);
    dlg.OnInitDialog();
    dlg.show();
    auto* run = GetDlgItem<QPushButton>(g_pDlgMain, CDlgMain::IDC_RUNTEST);
    ASSERT_NE(run, nullptr);
    QSignalSpy finished(dlg.Launcher(), &BenchmarkLauncher::runFinished);
    run->click();
    run->click();  // a second press during the run does nothing
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_GT(g_Results.m_nScore, 0);
    EXPECT_EQ(g_pDlgMain->ScoreDigits()->GetValue(), g_Results.m_nScore);
    EXPECT_EQ(engine.CallCount(BT::IntAdd), 1 + 4);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith("Thank you for testing Korvane!\n"));
}

TEST_F(MainWindowRun, ClosingTheMainWindowStopsTheRunAfterTheCurrentTest)
{
    g_Results.m_nMemCpy = -3;
    g_Results.m_nMemRepMovsd = -4;
    g_Results.m_nScore = 11;
    CKorvaneDlg dlg(g_Options);
    dlg.OnInitDialog();
    dlg.show();
    engine.onCall = [&](BT test) {
        if (test == BT::MemC)
            OnGuiThread([&] { dlg.close(); });
    };
    QSignalSpy closed(&dlg, &QDialog::finished);
    GetDlgItem<QPushButton>(g_pDlgMain, CDlgMain::IDC_RUNTEST)->click();
    ASSERT_TRUE(closed.wait(60000));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(engine.CallCount(BT::MemC), 3);  // the test under way ran to its end
    EXPECT_EQ(engine.CallCount(BT::MemRepMovsd), 0);
    EXPECT_TRUE(TempFilesGone());
    // A broken-off run leaves the values of the rows it completed, the one
    // under way included, and no score.
    EXPECT_EQ(g_Results.m_nMemCpy, FakeEngine::DefaultRate(BT::MemCpy));
    EXPECT_EQ(g_Results.m_nMemC, FakeEngine::DefaultRate(BT::MemC));
    EXPECT_EQ(g_Results.m_nMemRepMovsd, -4);
    EXPECT_EQ(g_Results.m_nScore, 11);
    EXPECT_FALSE(dlg.Launcher()->RunUnderWay());
    EXPECT_TRUE(questions.empty());  // no offer after a broken-off run
}

// What the Results page shows while a test is timed: one moment of the run.
struct PageMoment {
    BT test;    // the moment: the first call of this test
    int shown;  // value rows on the page (the others read "N/A")
    // Rows that show their value, and rows that still read "N/A".
    std::vector<std::pair<const char*, int>> values;
    std::vector<const char*> empty;
};

int Average(std::initializer_list<BT> tests)
{
    long sum = 0;
    for (BT t : tests)
        sum += FakeEngine::DefaultRate(t);
    return static_cast<int>(sum / static_cast<long>(tests.size()));
}

TEST_F(MainWindowRun, TheResultsPageShowsTheRowsCompletedSoFar)
{
    g_Results = CResults();
    CKorvaneDlg dlg(g_Options);
    dlg.OnInitDialog();
    dlg.show();

    const PageMoment moments[] = {
        // Rows 1 to 44 done: the four group averages, 15 memory and 6 sort results.
        {BT::FFTBench,
         25,
         {{"MMX Instructions", Average({BT::MMXAdd, BT::MMXSub, BT::MMXMul})},
          {"3DNow! Instructions",
           Average({BT::_3DNowAdd, BT::_3DNowSub, BT::_3DNowMul, BT::_3DNowDiv})},
          {"Memory fillrate memcpy method", FakeEngine::DefaultRate(BT::MemCpy)},
          {"Memory fillrate SSE2 movapd 128-bit", FakeEngine::DefaultRate(BT::MemSSE2movapd)},
          {"Shell Sort", FakeEngine::DefaultRate(BT::shellSort)},
          {"Large Objects Sort(Quick Sort method)", FakeEngine::DefaultRate(BT::largeObjectSort)}},
         {"Integer Instructions", "Fast Fourier Transform (Standard)", "Ogg Vorbis Audio Decoding",
          "PPMD Compression Algorithm(Optimized)", "Multi-threaded Integer Instructions"}},
        // In the first two-thread row: everything but the two-thread results and
        // what the score step computes.
        {BT::IntAdd,
         30,
         {{"Fast Fourier Transform (Optimized)", FakeEngine::DefaultRate(BT::FFTBenchOpt)},
          {"Ogg Vorbis Audio Encoding", FakeEngine::DefaultRate(BT::vorbisEncode)},
          {"PPMD Compression Algorithm(Optimized)", FakeEngine::DefaultRate(BT::PPMDBench)}},
         {"Floating-point Instructions", "Multi-threaded Integer Instructions",
          "Multi-threaded Fast Fourier Transforms Benchmarks"}},
    };
    // IntAdd's first call is row 1's; its second is the first worker's.
    const std::map<BT, int> momentCall = {{BT::FFTBench, 1}, {BT::IntAdd, 2}};
    std::mutex callsMutex;  // the workers of a two-thread row call at once
    std::map<BT, int> callsSeen;

    std::vector<std::map<QString, QString>> seen;  // per moment: label -> value text
    engine.onCall = [&](BT test) {
        int n = 0;
        {
            std::lock_guard lock(callsMutex);
            n = ++callsSeen[test];
        }
        if (!momentCall.count(test) || momentCall.at(test) != n)
            return;
        OnGuiThread([&] {
            dlg.OnPageButton(ID_PAGE_RESULTS);  // the page fills itself when shown
            CListCtrlEx* list = g_pDlgResults->ResultsList();
            std::map<QString, QString> rows;
            for (int r = 1; r < list->GetItemCount(); ++r)  // row 0: the ratio
                if (!list->GetItemText(r, 1).isEmpty())     // not a separator
                    rows[list->GetItemText(r, 0)] = list->GetItemText(r, 1);
            seen.push_back(rows);
            dlg.OnPageButton(ID_PAGE_MAIN);
        });
    };
    QSignalSpy finished(dlg.Launcher(), &BenchmarkLauncher::runFinished);
    GetDlgItem<QPushButton>(g_pDlgMain, CDlgMain::IDC_RUNTEST)->click();
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_EQ(seen.size(), std::size(moments));

    for (std::size_t m = 0; m < seen.size(); ++m) {
        const PageMoment& moment = moments[m];
        const auto& rows = seen[m];
        int shown = 0;
        for (const auto& [label, text] : rows)
            shown += text.startsWith("N/A") ? 0 : 1;
        EXPECT_EQ(shown, moment.shown) << BenchTestName(moment.test);
        for (const auto& [label, value] : moment.values) {
            ASSERT_TRUE(rows.count(label)) << label;
            EXPECT_TRUE(
                rows.at(label).startsWith(QString::fromStdString(FormatThousands(value)) + ' '))
                << label << ": " << rows.at(label).toStdString();
        }
        for (const char* label : moment.empty) {
            ASSERT_TRUE(rows.count(label)) << label;
            EXPECT_TRUE(rows.at(label).startsWith("N/A")) << label;
        }
    }
    // At the end the record has the score as well.
    EXPECT_GT(g_Results.m_nInt, 0);
    EXPECT_GT(g_Results.m_nScore, 0);
}

TEST_F(BenchGuiTest, ALauncherThatGoesAwayMidRunLetsTheBenchmarkThreadEnd)
{
    QWidget owner;
    auto launcher = std::make_unique<BenchmarkLauncher>(&owner, engine, placer);
    // Row 1's test holds the benchmark thread until the GUI thread has stopped
    // handling events; the benchmark thread then waits for row 2 to be shown
    // while the launcher and its dialog go away.
    std::atomic<bool> inRow1{false};
    std::latch guiBusy(1);
    engine.onCall = [&](BT test) {
        if (test == BT::IntAdd) {
            inRow1 = true;
            guiBusy.wait();
        } else {
            ADD_FAILURE() << BenchTestName(test) << " was timed after its dialog had gone";
        }
    };
    ASSERT_TRUE(launcher->OnRunTest());
    QDeadlineTimer deadline(10000);
    while (!inRow1 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(inRow1.load());
    guiBusy.count_down();
    QThread::msleep(100);  // by now it waits for row 2
    launcher.reset();      // returns only once the benchmark thread has ended
    EXPECT_EQ(engine.CallCount(BT::IntAdd), 1);
    EXPECT_TRUE(TempFilesGone());
}

}  // namespace
