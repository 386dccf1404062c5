// A whole run with the real engine, as a user makes it, with the threads placed
// as the program places them: "&Run Test" on the Main page, wait, the score is
// shown and the scratch files are gone. It checks what any real run must
// give (every row a rate above 0, each two-thread row the same order of size
// as the single-thread rows of its workload, the score computed from the
// stored values, the Results page showing it without scrolling sideways) and
// prints what the run measured and how much time the front end added to the
// engine's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

#include "core/Globals.h"
#include "core/Score.h"
#include "core/run/RealEngine.h"
#include "core/run/RunTable.h"
#include "core/run/ThreadPlacement.h"
#include "res/ResourceIds.h"
#include "ui/CKorvaneApp.h"
#include "ui/CKorvaneDlg.h"
#include "ui/MessageBox.h"
#include "ui/bench/BenchmarkLauncher.h"
#include "ui/bench/CBenchDlg.h"
#include "ui/pages/CDlgMain.h"
#include "ui/pages/CDlgResults.h"
#include "ui/widgets/CDigitST.h"
#include "ui/widgets/CListCtrlEx.h"

namespace {

using Clock = std::chrono::steady_clock;

// The processors the calling thread may run on.
std::set<int> ThreadProcessors()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::set<int> cpus;
    if (pthread_getaffinity_np(pthread_self(), sizeof mask, &mask) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &mask))
                cpus.insert(cpu);
    return cpus;
}

// The real engine, with the span of every call noted, and where it ran.
class TimedEngine : public BenchEngine {
public:
    long Call(BenchTest test, const std::string& dataDir) override
    {
        const std::set<int> cpus = ThreadProcessors();
        const auto start = Clock::now();
        const long rate = m_real.Call(test, dataDir);
        const auto end = Clock::now();
        std::lock_guard lock(m_mutex);
        m_spans.push_back({start, end});
        m_placement.push_back({std::this_thread::get_id(), cpus});
        return rate;
    }

    // For each call, in order: the calling thread and its processors.
    std::vector<std::pair<std::thread::id, std::set<int>>> Placement()
    {
        std::lock_guard lock(m_mutex);
        return m_placement;
    }

    // The time in which at least one call was under way: overlapping calls of
    // the two-thread tests count once.
    double BusySeconds()
    {
        std::lock_guard lock(m_mutex);
        std::sort(m_spans.begin(), m_spans.end());
        double busy = 0;
        Clock::time_point from{}, to{};
        for (const auto& [s, e] : m_spans) {
            if (s > to) {
                busy += std::chrono::duration<double>(to - from).count();
                from = s;
                to = e;
            } else {
                to = std::max(to, e);
            }
        }
        return busy + std::chrono::duration<double>(to - from).count();
    }

private:
    RealBenchEngine m_real;
    std::mutex m_mutex;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_spans;
    std::vector<std::pair<std::thread::id, std::set<int>>> m_placement;
};

TEST(BenchEndToEnd, RunTestWithTheRealEngine)
{
    // As the program starts: the process mask saved, the GUI thread bound to
    // its first processor.
    CKorvaneApp app;
    const std::vector<int> cpus = SavedProcessors();
    ASSERT_FALSE(cpus.empty());
    const std::set<int> guiCpus = {cpus.front()};
    ASSERT_EQ(ThreadProcessors(), guiCpus);

    const std::string dataDir = KORVANE_BIN_DIR;
    ASSERT_TRUE(QFile::exists(QString::fromStdString(dataDir + "/data.qz")));
    g_Options.CollectSystemInfo();
    g_Options.m_strAppDir = dataDir;

    TimedEngine engine;
    CKorvaneDlg::SetBenchEngine(&engine);
    // The offer to mail the results at the end of the run is declined.
    int questions = 0;
    SetMessageBoxHandler([&](QWidget*, const QString&, int) {
        ++questions;
        return IDNO;
    });
    CKorvaneDlg dlg(g_Options);
    dlg.OnInitDialog();
    dlg.show();

    // The progress list as the run leaves it: every row's value.
    std::vector<int> rowValues;
    QObject::connect(dlg.Launcher(), &BenchmarkLauncher::runFinished, [&] {
        CBenchDlg* progress = dlg.Launcher()->Dialog();
        ASSERT_NE(progress, nullptr);
        for (int row = 0; row < progress->m_ctlList->GetItemCount(); ++row)
            rowValues.push_back(progress->m_ctlList->GetItemText(row, 1).toInt());
    });

    QSignalSpy finished(dlg.Launcher(), &BenchmarkLauncher::runFinished);
    const auto start = Clock::now();
    // The engine's Vorbis tests write the sample's comments and format and "Done."
    // on the standard error stream, some thirty lines a run: kept, and shown with
    // each failure only.
    testing::internal::CaptureStderr();
    GetDlgItem<QPushButton>(g_pDlgMain, CDlgMain::IDC_RUNTEST)->click();
    const bool ended = finished.wait(30 * 60 * 1000);
    SCOPED_TRACE("what the run wrote on the standard error stream:\n" +
                 testing::internal::GetCapturedStderr());
    ASSERT_TRUE(ended);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    CKorvaneDlg::SetBenchEngine(nullptr);
    SetMessageBoxHandler({});
    EXPECT_EQ(questions, 1);

    ASSERT_TRUE(finished.front().front().toBool());
    const CResults& r = g_Results;
    EXPECT_GT(r.m_nScore, 0);
    EXPECT_EQ(g_pDlgMain->ScoreDigits()->GetValue(), r.m_nScore);
    for (const char* f : {"/data.qzw", "/data.qzo", "/data.qzp"})
        EXPECT_FALSE(QFile::exists(QString::fromStdString(dataDir + f))) << f;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dataDir + "/data.qz")));

    // Placed as the program places them: the GUI thread kept its processor;
    // the benchmark thread had one processor for all its tests; the workers
    // had the first and the second.
    EXPECT_EQ(ThreadProcessors(), guiCpus);
    const auto placement = engine.Placement();
    ASSERT_FALSE(placement.empty());
    const std::thread::id benchmarkThread = placement.front().first;  // IntAdd's
    EXPECT_NE(benchmarkThread, std::this_thread::get_id());
    const std::set<int> single = {BenchmarkProcessor(cpus)};
    const std::set<int> workerA = {cpus[0]};
    const std::set<int> workerB = cpus.size() > 1 ? std::set<int>{cpus[1]} : workerA;
    int onA = 0, onB = 0, others = 0, singleElsewhere = 0;
    for (const auto& [thread, where] : placement) {
        if (thread == benchmarkThread) {
            singleElsewhere += where == single ? 0 : 1;
            continue;
        }
        onA += where == workerA ? 1 : 0;
        onB += where == workerB ? 1 : 0;
        others += where != workerA && where != workerB ? 1 : 0;
    }
    // Int and Float four calls, Sort three, FFT one; two workers, two passes.
    const int workerCalls = (4 + 4 + 3 + 1) * 2;
    EXPECT_EQ(singleElsewhere, 0) << "single-thread calls not on processor " << *single.begin();
    EXPECT_EQ(others, 0);
    EXPECT_EQ(onA, cpus.size() > 1 ? workerCalls : 2 * workerCalls);
    EXPECT_EQ(onB, cpus.size() > 1 ? workerCalls : 2 * workerCalls);

    // Every row of the run measured something.
    ASSERT_EQ(static_cast<int>(rowValues.size()), RunRowCount(g_Options));
    int row = 0;
    for (const RunRow& runRow : RunTable()) {
        if (!RowRuns(runRow, g_Options))
            continue;
        EXPECT_GT(rowValues[row], 0) << runRow.name;
        if (runRow.target) {
            EXPECT_EQ(r.*runRow.target, rowValues[row]) << runRow.name;
        }
        if (runRow.groupAverage) {
            EXPECT_GT(r.*runRow.groupAverage, 0) << runRow.name;
        }
        ++row;
    }

    // Two threads at once against one alone, each on the same workload: the
    // two-thread worker's average of the same calls (the optimised FFT for
    // the FFT). How well two threads do is what the run measures; here the
    // bound only says that a two-thread figure is of the same kind and unit,
    // within a factor that a loaded shared machine keeps.
    const int sortAlone = static_cast<int>(
        (static_cast<long>(r.m_nSortHeap) + r.m_nSortQuick + r.m_nSortLargeObject) / 3);
    const struct {
        const char* name;
        int twoThreads, alone;
    } pairs[] = {
        {"Int", r.m_nMTInt, r.m_nInt},
        {"Float", r.m_nMTFloat, r.m_nFloat},
        {"Sort", r.m_nMTSort, sortAlone},
        {"FFT", r.m_nMTFFT, r.m_nFFTOpt},
    };
    constexpr long kFactor = 10;
    for (const auto& p : pairs) {
        EXPECT_GE(kFactor * p.twoThreads, p.alone) << p.name << ": " << p.twoThreads;
        EXPECT_LE(p.twoThreads, kFactor * p.alone) << p.name << ": " << p.twoThreads;
    }

    // The score is the score step's, from the values the run stored and the
    // eight instruction rows it kept (rows 1 to 8).
    InstructionResults kept;
    for (int i = 0; i < 4; ++i) {
        kept.integer[i] = rowValues[i];
        kept.floating[i] = rowValues[4 + i];
    }
    CResults scored = r;
    scored.m_nInt = scored.m_nFloat = scored.m_nScore = 0;
    scored.m_dRatio = 0.0;
    ComputeScore(kept, scored, g_Options.m_dCPUSpeed);
    EXPECT_EQ(scored.m_nInt, r.m_nInt);
    EXPECT_EQ(scored.m_nFloat, r.m_nFloat);
    EXPECT_EQ(scored.m_nScore, r.m_nScore);
    EXPECT_EQ(scored.m_dRatio, r.m_dRatio);

    const double busy = engine.BusySeconds();
    std::printf("run_wall_s %.3f\nengine_busy_s %.3f\nfront_end_s %.3f\n", wall, busy, wall - busy);
    std::printf("score %d\nratio %.5f\nmhz %.1f\n", r.m_nScore, r.m_dRatio, g_Options.m_dCPUSpeed);
    const struct {
        const char* name;
        int value;
    } values[] = {
        {"Int", r.m_nInt},
        {"Float", r.m_nFloat},
        {"MMX", r.m_nMMX},
        {"SSE", r.m_nSSE},
        {"SSE2", r.m_nSSE2},
        {"3DNow", r.m_n3DNow},
        {"MemCpy", r.m_nMemCpy},
        {"MemC", r.m_nMemC},
        {"MemRepMovsd", r.m_nMemRepMovsd},
        {"MemFPU", r.m_nMemFPU},
        {"MemAsm4B", r.m_nMemAsm4B},
        {"MemAsm8B", r.m_nMemAsm8B},
        {"MemMMX8B", r.m_nMemMMX8B},
        {"MemMMX16B", r.m_nMemMMX16B},
        {"MemSSE", r.m_nMemSSE},
        {"MemSSEmovntq8B", r.m_nMemSSEmovntq8B},
        {"MemSSEmovntq16B", r.m_nMemSSEmovntq16B},
        {"MemSSEmovntqPre16B", r.m_nMemSSEmovntqPre16B},
        {"MemSSEmovntps16B", r.m_nMemSSEmovntps16B},
        {"MemSSEmovntpsPre32B", r.m_nMemSSEmovntpsPre32B},
        {"MemSSE2movapd", r.m_nMemSSE2movapd},
        {"SortInsertion", r.m_nSortInsertion},
        {"SortShell", r.m_nSortShell},
        {"SortMerge", r.m_nSortMerge},
        {"SortHeap", r.m_nSortHeap},
        {"SortQuick", r.m_nSortQuick},
        {"SortLargeObject", r.m_nSortLargeObject},
        {"FFT", r.m_nFFT},
        {"FFTOpt", r.m_nFFTOpt},
        {"VorbisDecode", r.m_nVorbisDecode},
        {"VorbisEncode", r.m_nVorbisEncode},
        {"PPMD", r.m_nPPMD},
        {"MTInt", r.m_nMTInt},
        {"MTFloat", r.m_nMTFloat},
        {"MTSort", r.m_nMTSort},
        {"MTFFT", r.m_nMTFFT},
    };
    for (const auto& v : values)
        std::printf("%s %d\n", v.name, v.value);

    // The Results page as the user turns to it: every rate of the run beside
    // its label, without scrolling sideways.
    dlg.OnPageButton(ID_PAGE_RESULTS);
    QApplication::processEvents();
    CListCtrlEx* list = g_pDlgResults->ResultsList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    std::printf("results_columns %d %d viewport %d\n", list->columnWidth(0), list->columnWidth(1),
                list->viewport()->width());
}

}  // namespace
