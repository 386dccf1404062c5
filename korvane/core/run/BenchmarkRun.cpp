#include "BenchmarkRun.h"

#include "BenchEngine.h"
#include "Options.h"
#include "Rate.h"
#include "RunTable.h"
#include "ThreadPlacement.h"
#include "TwoThreadTest.h"

#include <bench/data_dir.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// A group's average, the quotient truncated toward zero. The sum is taken in
// 64 bits, as for the integer and floating-point averages, so that large rates
// cannot wrap it to a negative average; the average of int rates is an int.
int TruncatedAverage(const std::vector<int>& rates)
{
    std::int64_t sum = 0;
    for (int r : rates)
        sum += r;
    return static_cast<int>(sum / static_cast<std::int64_t>(rates.size()));
}

}  // namespace

std::string ProgressMessage(int done, int total)
{
    return "Test " + std::to_string(done) + " of " + std::to_string(total) + " is completed";
}

int RepeatBest(BenchEngine& engine, BenchTest test, int calls, const std::string& dataDir)
{
    int best = 0;
    for (int i = 0; i < calls; ++i) {
        const int rate = RateOf(engine.Call(test, dataDir));
        if (i == 0 || rate > best)
            best = rate;
    }
    return best;
}

std::vector<std::string> DeleteScratchFiles(const std::string& dataDir)
{
    std::vector<std::string> kept;
    for (const char* name : kBenchScratchFiles) {
        const std::string path = dataDir + "/" + name;
        if (::unlink(path.c_str()) == 0 || errno == ENOENT)
            continue;
        const int err = errno;
        std::fprintf(stderr, "Cannot delete %s: %s\n", path.c_str(), std::strerror(err));
        kept.push_back(path);
    }
    return kept;
}

BenchmarkRun::BenchmarkRun(BenchEngine& engine, ThreadPlacer& placer, RunObserver& observer,
                           ScoreStep score)
    : m_engine(engine)
    , m_placer(placer)
    , m_observer(observer)
    , m_score(std::move(score))
{}

bool BenchmarkRun::Run(const COptions& options, CResults& results)
{
    const int total = RunRowCount(options);
    const std::string& dataDir = options.m_strAppDir;
    m_observer.RunStarting(total, ProgressMessage(0, total));

    // The single-thread rows run on one processor, the same one every run, so
    // that their rates do not depend on where the system moved the thread.
    const int cpu = BenchmarkProcessor(m_placer.Processors());
    if (cpu >= 0)
        m_placer.BindCurrentThread(cpu);  // refused: the rows run where the mask allows
    m_placer.SetPriority(ThreadPriority::TimeCritical);

    // Single rates of the instruction rows, by group, for the averages.
    std::vector<int> groupRates[static_cast<int>(RunGroup::SSE2) + 1];
    InstructionResults kept;
    int done = 0;
    bool completed = true;
    for (const RunRow& row : RunTable()) {
        if (!RowRuns(row, options))
            continue;
        if (m_cancel.load()) {
            completed = false;
            break;
        }
        m_observer.RowStarting(done, RunRowLabel(row));
        // A cancel that came while the row was handed over (the program is
        // closing) stops the run before the row's test.
        if (m_cancel.load()) {
            completed = false;
            break;
        }

        int value = 0;
        switch (row.kind) {
        case RowKind::Instruction: value = RateOf(m_engine.Call(row.test, dataDir)); break;
        case RowKind::Stored:
            value = RepeatBest(m_engine, row.test, row.calls, dataDir);
            results.*row.target = value;
            m_observer.ValueStored(row.target, value);
            break;
        case RowKind::TwoThread:
            // The benchmark thread only waits in the joins, so it keeps its
            // priority: the workers inherit its nice value, and a thread that
            // had been lowered could not give them a higher one.
            value = RunTwoThreadTest(m_engine, row.twoThread, m_placer);
            results.*row.target = value;
            m_observer.ValueStored(row.target, value);
            break;
        }

        ++done;
        m_observer.RowDone(done - 1, done, total, ProgressMessage(done, total), value);

        if (row.kind == RowKind::Instruction) {
            std::vector<int>& group = groupRates[static_cast<int>(row.group)];
            group.push_back(value);
            if (row.group == RunGroup::Int)
                kept.integer[group.size() - 1] = value;
            else if (row.group == RunGroup::Float)
                kept.floating[group.size() - 1] = value;
            if (row.groupAverage) {
                results.*row.groupAverage = TruncatedAverage(group);
                m_observer.ValueStored(row.groupAverage, results.*row.groupAverage);
            }
        }
    }

    DeleteScratchFiles(dataDir);
    m_placer.SetPriority(ThreadPriority::Normal);
    if (completed && m_score)
        m_score(kept, results, options.m_dCPUSpeed);
    m_observer.RunFinished(results, completed);
    return completed;
}
