#include "ui/bench/BenchmarkLauncher.h"

#include <QApplication>
#include <QCursor>

#include <cstring>

#include "core/Globals.h"
#include "core/run/DataDirCheck.h"
#include "core/run/ThreadPlacement.h"
#include "ui/bench/CBenchDlg.h"
#include "ui/bench/CBenchDlgThread.h"
#include "ui/MessageBox.h"

namespace {

// The lines of a data-directory message that name the tests and the reasons.
QString TestsAndReasons(const std::vector<std::string>& tests,
                        const std::vector<std::string>& reasons)
{
    QString text;
    for (const std::string& test : tests)
        text += QStringLiteral("    %1\n").arg(QString::fromStdString(test));
    text += QStringLiteral("Why:\n");
    for (const std::string& reason : reasons)
        text += QStringLiteral("    %1\n").arg(QString::fromStdString(reason));
    return text;
}

}  // namespace

BenchmarkLauncher::BenchmarkLauncher(QWidget* owner, BenchEngine& engine, ThreadPlacer& placer,
                                     ScoreStep score)
    : QObject(owner)
    , m_owner(owner)
    , m_engine(engine)
    , m_placer(placer)
    , m_score(std::move(score))
{}

BenchmarkLauncher::~BenchmarkLauncher()
{
    // The dialog goes first: a row hand-over that waits for it is released, so
    // the benchmark thread can reach the end of its test and stop.
    delete m_pBenchDlg.data();
    m_pThread.reset();
    if (m_bRunning)
        QApplication::restoreOverrideCursor();
}

bool BenchmarkLauncher::OnRunTest()
{
    if (m_bRunning)
        return false;

    const std::string& dataDir = g_Options.m_strAppDir;
    const QString shownDir = QString::fromStdString(dataDir);
    const RunLock::Result locked = m_lock.Acquire(dataDir);
    if (locked == RunLock::Result::Busy) {
        AfxMessageBox(QStringLiteral("Another Korvane is running its benchmark in the data "
                                     "directory \"%1\".\nThe test does not start; run it "
                                     "again when that one has finished.")
                          .arg(shownDir),
                      MB_ICONWARNING, m_owner);
        return false;
    }
    // Without the lock another Korvane could run in the same directory at the
    // same time, spoiling both runs' scratch files.
    if (locked == RunLock::Result::Unavailable || locked == RunLock::Result::Link) {
        const QString lockFile = QString::fromStdString(RunLock::PathIn(dataDir));
        const QString why =
            locked == RunLock::Result::Link
                ? QStringLiteral("is a symbolic link, which the program does not follow: remove "
                                 "it, and the next run makes a lock file of its own")
                : QStringLiteral("cannot be locked: %1")
                      .arg(QString::fromUtf8(std::strerror(m_lock.Error())));
        AfxMessageBox(QStringLiteral("The benchmark's lock file \"%1\" %2.\n"
                                     "Without it another Korvane could run in the same data "
                                     "directory at the same time, so the test does not start.")
                          .arg(lockFile, why),
                      MB_ICONWARNING, m_owner);
        return false;
    }
    // A directory that takes no lock file takes none of the tests' files
    // either, so no other run can use it: the check below says what that
    // costs, and the run goes on.
    const DataDirProblems problems = CheckDataDirectory(dataDir);
    m_bDataDirReported = !problems.ok();
    if (!problems.ok()) {
        QString text = QStringLiteral("These tests will give 0, because they cannot use the data "
                                      "directory \"%1\":\n")
                           .arg(shownDir);
        text += TestsAndReasons(DataDirTestNames(), problems.reasons);
        text += QStringLiteral("The other tests run as usual.");
        const bool shown = m_owner && m_owner->window()->isVisible();
        AfxMessageBox(text, MB_ICONWARNING, m_owner);
        // The window was closed while the message was up (by the user or by a
        // signal): there is no one left to run the tests for.
        if (shown && !m_owner->window()->isVisible()) {
            m_lock.Release();
            return false;
        }
    }

    if (!m_pThread) {
        m_pThread = std::make_unique<CBenchDlgThread>(m_engine, m_placer, m_score);
        connect(m_pThread.get(), &CBenchDlgThread::runFinished, this,
                &BenchmarkLauncher::OnThreadFinishedRun);
        // Each value reaches the records as its row completes, so the pages
        // and the export show the values stored so far.
        connect(m_pThread.get(), &CBenchDlgThread::valueStored, this,
                [](ResultMember member, int value) { g_Results.*member = value; });
    }

    auto* dlg = new CBenchDlg(m_owner);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    m_pBenchDlg = dlg;
    connect(m_pThread.get(), &CBenchDlgThread::runStarting, dlg, &CBenchDlg::InitProgress);
    connect(m_pThread.get(), &CBenchDlgThread::rowStarting, dlg, &CBenchDlg::OnRowStarting);
    connect(m_pThread.get(), &CBenchDlgThread::rowDone, dlg, &CBenchDlg::OnRowDone);
    dlg->show();

    if (!m_pThread->StartRun(g_Options, g_Results)) {
        dlg->AllowClose();
        dlg->close();
        m_lock.Release();
        return false;
    }
    m_bRunning = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The benchmark thread exists by now, so lowering the GUI thread for good
    // does not reach it; the program's windows yield to the tests from here on.
    m_placer.SetPriority(ThreadPriority::Lowest);
    return true;
}

void BenchmarkLauncher::StopAfterCurrentTest()
{
    if (m_bRunning && m_pThread)
        m_pThread->CancelRun();
}

void BenchmarkLauncher::OnThreadFinishedRun(const CResults& results, bool completed)
{
    // A completed run adds its score and averages; a broken-off one leaves
    // the values its rows stored, and no score.
    if (completed)
        g_Results = results;
    if (m_pBenchDlg) {
        m_pThread->disconnect(m_pBenchDlg.data());
        m_pBenchDlg->AllowClose();
        m_pBenchDlg->close();
    }
    m_bRunning = false;
    // The run has deleted its scratch files by now.
    m_lock.Release();
    QApplication::restoreOverrideCursor();
    if (completed && !m_bDataDirReported)
        ReportFailedDataTests(results);
    emit runFinished(completed);
}

void BenchmarkLauncher::ReportFailedDataTests(const CResults& results)
{
    // The engine tells the program no reason; the directory is looked at
    // again, now that the run's files are gone.
    const std::vector<std::string> failed = FailedDataDirTests(results);
    if (failed.empty())
        return;
    const std::string& dataDir = g_Options.m_strAppDir;
    std::vector<std::string> reasons = CheckDataDirectory(dataDir).reasons;
    if (reasons.empty())
        reasons.push_back(
            "they failed without a known reason; the data directory looks usable now");
    QString text = QStringLiteral("These tests failed and gave 0 in the data directory \"%1\":\n")
                       .arg(QString::fromStdString(dataDir));
    text += TestsAndReasons(failed, reasons);
    text += QStringLiteral("The score counts them as 0.");
    AfxMessageBox(text, MB_ICONWARNING, m_owner);
}

CBenchDlg* BenchmarkLauncher::Dialog() const
{
    return m_pBenchDlg.data();
}
