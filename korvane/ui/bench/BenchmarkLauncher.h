#pragma once
// What "&Run Test" does: opens the progress dialog, hands the run to the
// benchmark thread and puts its results into g_Results on the GUI thread,
// each value as its row completes, the score when the run is over. One run at
// a time; a press during a run does nothing.

#include <QObject>
#include <QPointer>

#include <memory>

#include "core/run/BenchmarkRun.h"
#include "core/run/RunLock.h"

class BenchEngine;
class CBenchDlg;
class CBenchDlgThread;
class ThreadPlacer;
class QWidget;

class BenchmarkLauncher : public QObject {
    Q_OBJECT

public:
    // `owner` owns the progress dialog (the main window). The engine and the
    // placer must outlive the launcher.
    BenchmarkLauncher(QWidget* owner, BenchEngine& engine, ThreadPlacer& placer,
                      ScoreStep score = ComputeScore);
    ~BenchmarkLauncher() override;

    // Starts a run with g_Options and a copy of g_Results. Returns false, and
    // does nothing, while a run is under way; returns false after saying so
    // when another process runs its benchmark in the same data directory, or
    // when the data directory's lock file is there but cannot be locked, or
    // is a symbolic link.
    // A data directory that the data tests cannot use is reported first, in
    // one message box, and the run goes on. When the directory looked usable
    // but a data test gives 0 all the same, one message box says so after
    // the run, before runFinished.
    bool OnRunTest();
    bool RunUnderWay() const { return m_bRunning; }

    // Stops the run after its current test (closing the main window). The
    // scratch files are still deleted; the records keep the values of the
    // rows completed so far, and their old score.
    void StopAfterCurrentTest();

    // The open progress dialog, or null.
    CBenchDlg* Dialog() const;

signals:
    // The run is over and its dialog is gone; for a completed run g_Results
    // holds its values.
    void runFinished(bool completed);

private:
    void OnThreadFinishedRun(const CResults& results, bool completed);
    // After a completed run whose data directory looked usable: one message
    // box that names the data tests that gave 0 and why, as far as the
    // directory tells.
    void ReportFailedDataTests(const CResults& results);

    QWidget* m_owner;
    BenchEngine& m_engine;
    ThreadPlacer& m_placer;
    ScoreStep m_score;
    std::unique_ptr<CBenchDlgThread> m_pThread;
    QPointer<CBenchDlg> m_pBenchDlg;
    bool m_bRunning = false;
    // The check before the run found the data directory unusable and said so.
    bool m_bDataDirReported = false;
    // Held for the whole run: keeps other Korvane processes from running in
    // the same data directory at the same time.
    RunLock m_lock;
};
