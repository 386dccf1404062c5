#pragma once

#include "BenchEngine.h"
#include "Results.h"
#include "Score.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class COptions;
class ThreadPlacer;

// A member of the results record that a run stores a value in.
using ResultMember = int CResults::*;

// What a run reports while it goes on. The calls come on the thread that runs
// the benchmark; RowStarting must not return before the row is on screen,
// since the row's test is timed right after it.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // Before the first row: the number of rows and "Test 0 of N is completed".
    virtual void RunStarting(int total, const std::string& message) = 0;
    // Row `index` (0-based among the rows that run) is about to be timed.
    virtual void RowStarting(int index, const std::string& label) = 0;
    // Row `index` is done: `step` rows of `total` are completed, the progress
    // message for that, and the row's value.
    virtual void RowDone(int index, int step, int total, const std::string& message, int value) = 0;
    // A value has been stored in the run's record: a row's result, right
    // before its RowDone, or a group average, right after the group's last
    // RowDone. The score and the integer and floating-point averages come
    // only with RunFinished.
    virtual void ValueStored(ResultMember /*member*/, int /*value*/) {}
    // After the scratch files are deleted and, unless the run was cancelled,
    // the score is computed. `results` is the run's record; a cancelled run's
    // record is incomplete and is not meant to replace the program's.
    virtual void RunFinished(const CResults& results, bool completed) = 0;
};

// The last step of a completed run: the integer and floating-point averages
// from the kept rows, the score and the ratio into results. ComputeScore in
// the program; tests put their own in its place.
using ScoreStep =
    std::function<void(const InstructionResults& kept, CResults& results, double cpuMHz)>;

// "Test %1 of %2 is completed" with done and total.
std::string ProgressMessage(int done, int total);

// Calls the test `calls` times in a row and returns the largest rate (signed).
int RepeatBest(BenchEngine& engine, BenchTest test, int calls, const std::string& dataDir);

// Deletes the scratch files that the engine leaves in dataDir
// (kBenchScratchFiles), in order. A file that is missing is
// passed over; one that cannot be deleted is skipped with a message on
// standard error. Returns the paths that could not be deleted.
std::vector<std::string> DeleteScratchFiles(const std::string& dataDir);

// The benchmark run: every row of the run table that the machine supports, in
// order, then the scratch files, the thread's normal priority and the score.
class BenchmarkRun {
public:
    BenchmarkRun(BenchEngine& engine, ThreadPlacer& placer, RunObserver& observer,
                 ScoreStep score = ComputeScore);

    // Runs on the calling thread and writes into `results`, which should start
    // as a copy of the program's record: rows that are skipped leave their
    // members as they were. Returns false when the run was cancelled.
    bool Run(const COptions& options, CResults& results);

    // Asks the run to stop after the test under way. Any thread may call it.
    void Cancel() { m_cancel.store(true); }
    bool CancelRequested() const { return m_cancel.load(); }

private:
    BenchEngine& m_engine;
    ThreadPlacer& m_placer;
    RunObserver& m_observer;
    ScoreStep m_score;
    std::atomic<bool> m_cancel{false};
};
