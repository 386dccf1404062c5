#include "../support/RunFakes.h"

#include "core/Options.h"
#include "core/Results.h"
#include "core/run/BenchmarkRun.h"
#include "core/run/RunTable.h"

#include <gtest/gtest.h>

#include "run_order.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using BT = BenchTest;

struct Features {
    bool mmx, _3dnow, sse, sse2;
};

COptions OptionsWith(Features f, const std::string& dataDir = "/nowhere")
{
    COptions o;
    o.m_bMMX = f.mmx;
    o.m_b3DNow = f._3dnow;
    o.m_bSSE = f.sse;
    o.m_bSSE2 = f.sse2;
    o.m_strAppDir = dataDir;
    o.m_dCPUSpeed = 1133.0;
    return o;
}

constexpr Features kAll{true, true, true, true};
constexpr Features kNone{false, false, false, false};
constexpr Features kNo3DNow{true, false, true, true};

// Everything the run reports, in one log with the engine's calls and the
// priority changes, so the order of the steps can be checked.
class Recorder : public RunObserver {
public:
    void Log(std::string event)
    {
        std::lock_guard lock(m_mutex);
        events.push_back(std::move(event));
    }

    void RunStarting(int total, const std::string& message) override
    {
        this->total = total;
        messages.push_back(message);
        Log("start");
    }
    void RowStarting(int index, const std::string& label) override
    {
        EXPECT_EQ(index, static_cast<int>(labels.size()));
        labels.push_back(label);
        Log("row " + std::to_string(index));
        current = index;
    }
    void RowDone(int index, int step, int total, const std::string& message, int value) override
    {
        current = -1;
        EXPECT_EQ(index + 1, step);
        EXPECT_EQ(total, this->total);
        messages.push_back(message);
        values.push_back(value);
        Log("done " + std::to_string(index));
    }
    void RunFinished(const CResults&, bool completed) override
    {
        finished = true;
        this->completed = completed;
        Log("finished");
    }

    std::mutex m_mutex;
    std::vector<std::string> events;
    int total = -1;
    std::vector<std::string> labels;
    std::vector<std::string> messages;
    std::vector<int> values;
    std::atomic<int> current{-1};  // the row on screen and not yet done
    bool finished = false;
    bool completed = false;
};

class RunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korvane-run-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dataDir = tmpl;
        engine.onCall = [this](BT t) { recorder.Log(std::string("call ") + BenchTestName(t)); };
        placer.onPriority = [this](ThreadPriority p) {
            recorder.Log("priority " + std::to_string(static_cast<int>(p)));
        };
    }
    void TearDown() override { fs::remove_all(dataDir); }

    void Touch(const std::string& name) { std::ofstream(dataDir + "/" + name) << "x"; }

    bool Run(Features f)
    {
        BenchmarkRun run(engine, placer, recorder,
                         [this](const InstructionResults& kept, CResults& r, double mhz) {
                             recorder.Log("score");
                             scoreRates = kept;
                             scoreMHz = mhz;
                             r.m_nScore = 4242;
                         });
        runPtr = &run;
        const bool done = run.Run(OptionsWith(f, dataDir), results);
        runPtr = nullptr;
        return done;
    }

    std::string dataDir;
    FakeEngine engine;
    FakePlacer placer;
    Recorder recorder;
    CResults results;
    InstructionResults scoreRates;
    double scoreMHz = 0;
    BenchmarkRun* runPtr = nullptr;
};

struct CountCase {
    Features features;
    int rows;
};

TEST_F(RunTest, RowCountsFollowTheFeaturesAndTheMessagesCountUp)
{
    const CountCase cases[] = {
        {kNone, 29},
        {kNo3DNow, 49},
        {kAll, 53},
        {{true, false, false, false}, 34},
        {{false, true, false, false}, 33},
        {{false, false, true, false}, 39},
        {{false, false, false, true}, 34},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(RunRowCount(OptionsWith(c.features)), c.rows);
        recorder.labels.clear();
        recorder.messages.clear();
        EXPECT_TRUE(Run(c.features));
        EXPECT_EQ(recorder.total, c.rows);
        ASSERT_EQ(recorder.messages.size(), static_cast<std::size_t>(c.rows) + 1);
        for (int k = 0; k <= c.rows; ++k)
            EXPECT_EQ(recorder.messages[k], "Test " + std::to_string(k) + " of " +
                                                std::to_string(c.rows) + " is completed");
        EXPECT_EQ(recorder.labels.size(), static_cast<std::size_t>(c.rows));
    }
}

TEST(RunTable, LabelsCarryTheirFullStops)
{
    const auto table = RunTable();
    ASSERT_EQ(table.size(), 53u);
    const std::string dots72(72, '.'), dots73(73, '.');
    EXPECT_EQ(RunRowLabel(table[0]), "Integer Addition " + std::string(75, '.'));
    EXPECT_EQ(RunRowLabel(table[1]), "Integer Subtraction" + dots73);
    EXPECT_EQ(RunRowLabel(table[11]), "3DNow! Addition" + dots73);
    EXPECT_EQ(RunRowLabel(table[34]), "Memory fillrate SSE prefetch movntq 128-bit" + dots73);
    EXPECT_EQ(RunRowLabel(table[44]), "Fast Fourier Transforms(Standard)" + dots73);
    EXPECT_EQ(RunRowLabel(table[48]), "PPMD Compression Algorithm(Optimized)" + dots73);
    EXPECT_EQ(RunRowLabel(table[49]), "Multi-threaded Integer Instructions" + dots73);
    EXPECT_EQ(RunRowLabel(table[50]), "Multi-threaded Floating-Point Instructions" + dots73);
    EXPECT_EQ(RunRowLabel(table[51]), "Multi-threaded Sort benchmarks" + dots72);
    EXPECT_EQ(RunRowLabel(table[52]), "Multi-threaded Fast Fourier Transforms" + dots72);
    for (std::size_t i = 2; i < 51; ++i) {
        const std::string label = RunRowLabel(table[i]);
        EXPECT_EQ(label.size() - label.find_last_not_of('.') - 1, 73u) << label;
    }
}

// bench-run, the headless run, lists and runs the engine's tests in the run's
// order and leaves out the ones the run leaves out: a wrong order costs more than
// the order of the lines, since vorbisEncode and PPMDBench read the data.qzw that
// vorbisDecode writes.
TEST(RunTable, BenchRunHasTheEngineRowsInTheirOrderWithTheirFeatures)
{
    auto needs = [](std::optional<bench::CpuFeature> f) -> std::string {
        if (!f)
            return "";
        switch (*f) {
        case bench::CpuFeature::MMX: return " MMX";
        case bench::CpuFeature::SSE: return " SSE";
        case bench::CpuFeature::SSE2: return " SSE2";
        case bench::CpuFeature::Now3D: return " 3DNow!";
        }
        return " ?";
    };
    auto feature = [](RunFeature f) -> std::string {
        switch (f) {
        case RunFeature::None: return "";
        case RunFeature::MMX: return " MMX";
        case RunFeature::SSE: return " SSE";
        case RunFeature::SSE2: return " SSE2";
        case RunFeature::_3DNow: return " 3DNow!";
        }
        return " ?";
    };
    std::vector<std::string> run, benchRun;
    for (const RunRow& row : RunTable())
        if (row.kind != RowKind::TwoThread)
            run.push_back(BenchTestName(row.test) + feature(row.feature));
    for (const benchrun::Test& t : benchrun::kTests)
        benchRun.push_back(t.name + needs(t.needs));
    ASSERT_EQ(benchRun.size(), run.size());
    for (std::size_t i = 0; i < run.size(); ++i)
        EXPECT_EQ(benchRun[i], run[i]) << "position " << i;
}

// What each row of a run must do: the name its label starts with, the
// feature it needs, the engine tests called while it is on screen (each
// `calls` times), and the member of the results record its value goes to.
enum class Needs { Any, MMX, _3DNow, SSE, SSE2 };
enum class Kind {
    Single,     // one call, its rate shown and kept for the group
    Best,       // the best of `calls` calls
    TwoThread,  // 2 passes x 2 workers; worker B's value
};
struct ExpectedRow {
    const char* name;
    Needs needs;
    Kind kind;
    std::vector<BT> tests;
    int calls;
    int CResults::*member;
};

using R = CResults;
using N = Needs;
using K = Kind;

const ExpectedRow kExpectedRows[] = {
    {"Integer Addition", N::Any, K::Single, {BT::IntAdd}, 1, nullptr},
    {"Integer Subtraction", N::Any, K::Single, {BT::IntSub}, 1, nullptr},
    {"Integer Multiplication", N::Any, K::Single, {BT::IntMul}, 1, nullptr},
    {"Integer Division", N::Any, K::Single, {BT::IntDiv}, 1, nullptr},
    {"Floating-Point Addition", N::Any, K::Single, {BT::FloatAdd}, 1, nullptr},
    {"Floating-Point Subtraction", N::Any, K::Single, {BT::FloatSub}, 1, nullptr},
    {"Floating-Point Multiplication", N::Any, K::Single, {BT::FloatMul}, 1, nullptr},
    {"Floating-Point Division", N::Any, K::Single, {BT::FloatDiv}, 1, nullptr},
    {"MMX Addition", N::MMX, K::Single, {BT::MMXAdd}, 1, nullptr},
    {"MMX Subtraction", N::MMX, K::Single, {BT::MMXSub}, 1, nullptr},
    {"MMX Multiplication", N::MMX, K::Single, {BT::MMXMul}, 1, nullptr},
    {"3DNow! Addition", N::_3DNow, K::Single, {BT::_3DNowAdd}, 1, nullptr},
    {"3DNow! Subtraction", N::_3DNow, K::Single, {BT::_3DNowSub}, 1, nullptr},
    {"3DNow! Multiplication", N::_3DNow, K::Single, {BT::_3DNowMul}, 1, nullptr},
    {"3DNow! Division", N::_3DNow, K::Single, {BT::_3DNowDiv}, 1, nullptr},
    {"SSE Addition", N::SSE, K::Single, {BT::SSEAdd}, 1, nullptr},
    {"SSE Subtraction", N::SSE, K::Single, {BT::SSESub}, 1, nullptr},
    {"SSE Multiplication", N::SSE, K::Single, {BT::SSEMul}, 1, nullptr},
    {"SSE Division", N::SSE, K::Single, {BT::SSEDiv}, 1, nullptr},
    {"SSE2 Addition", N::SSE2, K::Single, {BT::SSE2Add}, 1, nullptr},
    {"SSE2 Subtraction", N::SSE2, K::Single, {BT::SSE2Sub}, 1, nullptr},
    {"SSE2 Multiplication", N::SSE2, K::Single, {BT::SSE2Mul}, 1, nullptr},
    {"SSE2 Division", N::SSE2, K::Single, {BT::SSE2Div}, 1, nullptr},
    {"Memory fillrate memcpy method", N::Any, K::Best, {BT::MemCpy}, 3, &R::m_nMemCpy},
    {"Memory fillrate C++ method", N::Any, K::Best, {BT::MemC}, 3, &R::m_nMemC},
    {"Memory rep movsd", N::Any, K::Best, {BT::MemRepMovsd}, 3, &R::m_nMemRepMovsd},
    {"Memory FPU 64-bit", N::Any, K::Best, {BT::MemFPU}, 3, &R::m_nMemFPU},
    {"Memory Assembly 32-bit", N::Any, K::Best, {BT::MemAsm4B}, 3, &R::m_nMemAsm4B},
    {"Memory fillrate Assembly 64-bit", N::Any, K::Best, {BT::MemAsm8B}, 3, &R::m_nMemAsm8B},
    {"Memory fillrate MMX 32-bit", N::MMX, K::Best, {BT::MemMMX8B}, 3, &R::m_nMemMMX8B},
    {"Memory fillrate MMX 128-bit", N::MMX, K::Best, {BT::MemMMX16B}, 3, &R::m_nMemMMX16B},
    {"Memory fillrate SSE 128-bit", N::SSE, K::Best, {BT::MemSSE}, 3, &R::m_nMemSSE},
    {"Memory fillrate SSE movntq 64-bit",
     N::SSE,
     K::Best,
     {BT::MemSSEmovntq8B},
     3,
     &R::m_nMemSSEmovntq8B},
    {"Memory fillrate SSE movntq 128-bit",
     N::SSE,
     K::Best,
     {BT::MemSSEmovntq16B},
     3,
     &R::m_nMemSSEmovntq16B},
    {"Memory fillrate SSE prefetch movntq 128-bit",
     N::SSE,
     K::Best,
     {BT::MemSSEmovntqPre16B},
     3,
     &R::m_nMemSSEmovntqPre16B},
    {"Memory fillrate SSE movntps 128-bit",
     N::SSE,
     K::Best,
     {BT::MemSSEmovntps16B},
     3,
     &R::m_nMemSSEmovntps16B},
    {"Memory fillrate SSE prefetch movntps 256-bit",
     N::SSE,
     K::Best,
     {BT::MemSSEmovntpsPre32B},
     3,
     &R::m_nMemSSEmovntpsPre32B},
    {"Memory fillrate SSE2 movapd 128-bit",
     N::SSE2,
     K::Best,
     {BT::MemSSE2movapd},
     3,
     &R::m_nMemSSE2movapd},
    {"Insertion Sort", N::Any, K::Best, {BT::insertionSort}, 1, &R::m_nSortInsertion},
    {"Shell Sort", N::Any, K::Best, {BT::shellSort}, 1, &R::m_nSortShell},
    {"Merge Sort", N::Any, K::Best, {BT::mergeSort}, 1, &R::m_nSortMerge},
    {"Heap Sort", N::Any, K::Best, {BT::heapSort}, 1, &R::m_nSortHeap},
    {"Quick Sort", N::Any, K::Best, {BT::quickSort}, 1, &R::m_nSortQuick},
    {"Large Objects Sort", N::Any, K::Best, {BT::largeObjectSort}, 1, &R::m_nSortLargeObject},
    {"Fast Fourier Transforms(Standard)", N::Any, K::Best, {BT::FFTBench}, 3, &R::m_nFFT},
    {"Fast Fourier Transforms(Optimized)", N::Any, K::Best, {BT::FFTBenchOpt}, 3, &R::m_nFFTOpt},
    {"Ogg Vorbis Audio Decoding", N::Any, K::Best, {BT::vorbisDecode}, 4, &R::m_nVorbisDecode},
    {"Ogg Vorbis Audio Encoding", N::Any, K::Best, {BT::vorbisEncode}, 3, &R::m_nVorbisEncode},
    {"PPMD Compression Algorithm(Optimized)", N::Any, K::Best, {BT::PPMDBench}, 2, &R::m_nPPMD},
    {"Multi-threaded Integer Instructions",
     N::Any,
     K::TwoThread,
     {BT::IntAdd, BT::IntSub, BT::IntMul, BT::IntDiv},
     4,
     &R::m_nMTInt},
    {"Multi-threaded Floating-Point Instructions",
     N::Any,
     K::TwoThread,
     {BT::FloatAdd, BT::FloatSub, BT::FloatMul, BT::FloatDiv},
     4,
     &R::m_nMTFloat},
    {"Multi-threaded Sort benchmarks",
     N::Any,
     K::TwoThread,
     {BT::heapSort, BT::quickSort, BT::largeObjectSort},
     4,
     &R::m_nMTSort},
    {"Multi-threaded Fast Fourier Transforms",
     N::Any,
     K::TwoThread,
     {BT::FFTBenchOpt},
     4,
     &R::m_nMTFFT},
};

// The instruction groups whose average the run stores after their last row.
const struct {
    Needs needs;
    int CResults::*member;
    std::vector<BT> tests;
} kExpectedAverages[] = {
    {N::MMX, &R::m_nMMX, {BT::MMXAdd, BT::MMXSub, BT::MMXMul}},
    {N::_3DNow, &R::m_n3DNow, {BT::_3DNowAdd, BT::_3DNowSub, BT::_3DNowMul, BT::_3DNowDiv}},
    {N::SSE, &R::m_nSSE, {BT::SSEAdd, BT::SSESub, BT::SSEMul, BT::SSEDiv}},
    {N::SSE2, &R::m_nSSE2, {BT::SSE2Add, BT::SSE2Sub, BT::SSE2Mul, BT::SSE2Div}},
};

bool Has(Features f, Needs needs)
{
    switch (needs) {
    case Needs::Any: return true;
    case Needs::MMX: return f.mmx;
    case Needs::_3DNow: return f._3dnow;
    case Needs::SSE: return f.sse;
    case Needs::SSE2: return f.sse2;
    }
    return false;
}

// The engine's answers in this test: on the benchmark thread a test's own
// rate, then higher on its second call than on the later ones; on worker A
// 100 more, on worker B 200 more.
long Rate(BT t)
{
    return FakeEngine::DefaultRate(t);
}
int BestOf(BT t, int calls)
{
    return static_cast<int>(calls == 1 ? Rate(t) : Rate(t) + 7);
}
int WorkerBValue(const std::vector<BT>& tests)
{
    unsigned sum = 0;
    for (BT t : tests)
        sum += static_cast<unsigned>(Rate(t) + 200);
    return static_cast<int>(sum / tests.size());
}

TEST_F(RunTest, EveryRowCallsItsTestsAndStoresItsValueInItsMember)
{
    for (int i = 0; i < kBenchTestCount; ++i) {
        const BT t = static_cast<BT>(i);
        engine.Script(t, {Rate(t), Rate(t) + 7, Rate(t) + 3, Rate(t) + 5});
        engine.Script(t, {Rate(t) + 100}, 0);
        engine.Script(t, {Rate(t) + 200}, 1);
    }
    std::mutex mutex;
    std::map<int, std::map<BT, int>> callsInRow;  // -1: outside any row
    engine.onCall = [&](BT t) {
        std::lock_guard lock(mutex);
        ++callsInRow[recorder.current.load()][t];
    };

    for (Features f : {kAll, kNo3DNow}) {
        SCOPED_TRACE(f._3dnow ? "all features" : "no 3DNow!");
        callsInRow.clear();
        recorder.labels.clear();
        recorder.values.clear();
        results = CResults();
        const std::size_t callsBefore = engine.Calls().size();
        ASSERT_TRUE(Run(f));

        int index = 0;
        for (const ExpectedRow& row : kExpectedRows) {
            if (!Has(f, row.needs))
                continue;
            SCOPED_TRACE(row.name);
            ASSERT_LT(index, static_cast<int>(recorder.labels.size()));
            const std::string& label = recorder.labels[index];
            EXPECT_EQ(label.substr(0, label.find_last_not_of(". ") + 1), row.name);

            std::map<BT, int> calls;
            for (BT t : row.tests)
                calls[t] = row.calls;
            EXPECT_EQ(callsInRow[index], calls);

            int value = 0;
            switch (row.kind) {
            case Kind::Single: value = static_cast<int>(Rate(row.tests[0])); break;
            case Kind::Best: value = BestOf(row.tests[0], row.calls); break;
            case Kind::TwoThread: value = WorkerBValue(row.tests); break;
            }
            EXPECT_EQ(recorder.values[index], value) << "shown in the list";
            if (row.member) {
                EXPECT_EQ(results.*row.member, value) << "stored";
            }
            ++index;
        }
        EXPECT_EQ(index, static_cast<int>(recorder.labels.size()));
        EXPECT_TRUE(callsInRow[-1].empty()) << "a test called outside its row";

        for (const auto& g : kExpectedAverages) {
            long sum = 0;
            for (BT t : g.tests)
                sum += Rate(t);
            EXPECT_EQ(results.*g.member,
                      Has(f, g.needs) ? sum / static_cast<long>(g.tests.size()) : 0)
                << BenchTestName(g.tests[0]);
        }
        // The integer and floating-point rows go to the score step, in row order.
        EXPECT_EQ(scoreRates.integer, (std::array<long, 4>{Rate(BT::IntAdd), Rate(BT::IntSub),
                                                           Rate(BT::IntMul), Rate(BT::IntDiv)}));
        EXPECT_EQ(scoreRates.floating,
                  (std::array<long, 4>{Rate(BT::FloatAdd), Rate(BT::FloatSub), Rate(BT::FloatMul),
                                       Rate(BT::FloatDiv)}));

        // Only the three data tests need the data directory, and they get it.
        const auto all = engine.Calls();
        for (std::size_t c = callsBefore; c < all.size(); ++c)
            if (TakesDataDir(all[c].test)) {
                EXPECT_EQ(all[c].dataDir, dataDir) << BenchTestName(all[c].test);
            }
        // The next run starts the scripts again.
        for (int i = 0; i < kBenchTestCount; ++i) {
            const BT t = static_cast<BT>(i);
            engine.Script(t, {Rate(t), Rate(t) + 7, Rate(t) + 3, Rate(t) + 5});
        }
    }
}

struct RepeatCase {
    BT test;
    std::vector<long> rates;
    int calls;
    int best;
};

TEST(RepeatBest, KeepsTheLargestOfItsCalls)
{
    const RepeatCase cases[] = {
        {BT::MemCpy, {500, 520, 510}, 3, 520},
        {BT::vorbisDecode, {900, 950, 940, 945}, 4, 950},
        {BT::PPMDBench, {300, 290}, 2, 300},
        {BT::FFTBench, {-5, -3, -9}, 3, -3},  // signed, and no 0 to start from
        {BT::MemC, {0, 0, 0}, 3, 0},
    };
    for (const RepeatCase& c : cases) {
        FakeEngine engine;
        engine.Script(c.test, c.rates);
        EXPECT_EQ(RepeatBest(engine, c.test, c.calls, "/d"), c.best) << BenchTestName(c.test);
        EXPECT_EQ(engine.CallCount(c.test), c.calls);
    }
}

TEST_F(RunTest, GroupAveragesAreTruncatedTowardZero)
{
    engine.Script(BT::MMXAdd, {10});
    engine.Script(BT::MMXSub, {11});
    engine.Script(BT::MMXMul, {11});  // 32 / 3
    engine.Script(BT::_3DNowAdd, {-7});
    engine.Script(BT::_3DNowSub, {0});
    engine.Script(BT::_3DNowMul, {0});
    engine.Script(BT::_3DNowDiv, {0});  // -7 / 4 is -1, not -2
    for (BT t : {BT::SSEAdd, BT::SSESub, BT::SSEMul, BT::SSEDiv})
        engine.Script(t, {INT_MAX});  // a sum past 32 bits
    engine.Script(BT::SSE2Add, {103});
    engine.Script(BT::SSE2Sub, {100});
    engine.Script(BT::SSE2Mul, {100});
    engine.Script(BT::SSE2Div, {100});
    for (BT t : {BT::IntAdd, BT::IntSub, BT::IntMul, BT::IntDiv})
        engine.Script(t, {static_cast<long>(t) + 1});
    for (BT t : {BT::FloatAdd, BT::FloatSub, BT::FloatMul, BT::FloatDiv})
        engine.Script(t, {static_cast<long>(t) * 100});

    ASSERT_TRUE(Run(kAll));
    EXPECT_EQ(results.m_nMMX, 10);
    EXPECT_EQ(results.m_n3DNow, -1);
    EXPECT_EQ(results.m_nSSE, INT_MAX);
    EXPECT_EQ(results.m_nSSE2, 100);
    // Row 11 shows MMXMul's rate, not the average.
    EXPECT_EQ(recorder.values[10], 11);

    // The score step gets the eight single rates in row order, and the clock.
    EXPECT_EQ(scoreRates.integer, (std::array<long, 4>{1, 2, 3, 4}));
    EXPECT_EQ(scoreRates.floating, (std::array<long, 4>{400, 500, 600, 700}));
    EXPECT_EQ(scoreMHz, 1133.0);
    EXPECT_EQ(results.m_nScore, 4242);
}

TEST_F(RunTest, SkippedRowsLeaveTheirMembersUntouched)
{
    int CResults::*const featureMembers[] = {
        &CResults::m_nMMX,
        &CResults::m_n3DNow,
        &CResults::m_nSSE,
        &CResults::m_nSSE2,
        &CResults::m_nMemMMX8B,
        &CResults::m_nMemMMX16B,
        &CResults::m_nMemSSE,
        &CResults::m_nMemSSEmovntq8B,
        &CResults::m_nMemSSEmovntq16B,
        &CResults::m_nMemSSEmovntqPre16B,
        &CResults::m_nMemSSEmovntps16B,
        &CResults::m_nMemSSEmovntpsPre32B,
        &CResults::m_nMemSSE2movapd,
    };
    for (auto m : featureMembers)
        results.*m = -77;
    ASSERT_TRUE(Run(kNone));
    for (auto m : featureMembers)
        EXPECT_EQ(results.*m, -77);
    EXPECT_EQ(results.m_nMemAsm8B, FakeEngine::DefaultRate(BT::MemAsm8B));
    for (BT t : {BT::MMXAdd, BT::SSEAdd, BT::SSE2Div, BT::_3DNowMul, BT::MemMMX8B, BT::MemSSE})
        EXPECT_EQ(engine.CallCount(t), 0) << BenchTestName(t);
}

TEST_F(RunTest, EachRowIsShownBeforeItsTestAndCompletedAfterIt)
{
    ASSERT_TRUE(Run(kNone));
    const auto& ev = recorder.events;
    const std::vector<std::string> head = {
        "start", "priority 6", "row 0", "call IntAdd", "done 0", "row 1", "call IntSub", "done 1",
    };
    ASSERT_GE(ev.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(ev.begin(), ev.begin() + head.size()), head);
    const std::vector<std::string> memRow = {"row 8", "call MemCpy", "call MemCpy", "call MemCpy",
                                             "done 8"};
    EXPECT_NE(std::search(ev.begin(), ev.end(), memRow.begin(), memRow.end()), ev.end());
    // After the last row: normal priority, then the score, then the end.
    const std::vector<std::string> tail = {"done 28", "priority 3", "score", "finished"};
    EXPECT_EQ(std::vector<std::string>(ev.end() - tail.size(), ev.end()), tail);
    EXPECT_TRUE(recorder.completed);
}

TEST_F(RunTest, DeletesTheThreeScratchFilesAndKeepsTheSample)
{
    for (const char* f : {"data.qz", "data.qzw", "data.qzo", "data.qzp"})
        Touch(f);
    ASSERT_TRUE(Run(kNone));
    EXPECT_TRUE(fs::exists(dataDir + "/data.qz"));
    for (const char* f : {"data.qzw", "data.qzo", "data.qzp"})
        EXPECT_FALSE(fs::exists(dataDir + "/" + f)) << f;
}

TEST_F(RunTest, AFileThatCannotBeDeletedIsSkippedAndTheRunGoesOn)
{
    Touch("data.qzw");
    Touch("data.qzp");
    // A directory in the place of data.qzo cannot be removed as a file.
    fs::create_directory(dataDir + "/data.qzo");
    std::ofstream(dataDir + "/data.qzo/inner") << "x";
    ASSERT_TRUE(Run(kNone));
    EXPECT_FALSE(fs::exists(dataDir + "/data.qzw"));
    EXPECT_FALSE(fs::exists(dataDir + "/data.qzp"));
    EXPECT_TRUE(fs::exists(dataDir + "/data.qzo/inner"));
    EXPECT_EQ(results.m_nScore, 4242);
    EXPECT_TRUE(recorder.finished);

    EXPECT_EQ(DeleteScratchFiles(dataDir), std::vector<std::string>{dataDir + "/data.qzo"});
    // Missing files are nothing to report.
    fs::remove_all(dataDir + "/data.qzo");
    EXPECT_TRUE(DeleteScratchFiles(dataDir).empty());
}

TEST_F(RunTest, CancelStopsAfterTheTestUnderWay)
{
    Touch("data.qzw");
    results.m_nPPMD = -1;
    results.m_nScore = 17;
    engine.onCall = [this](BT t) {
        if (t == BT::MemC && runPtr)
            runPtr->Cancel();
    };
    EXPECT_FALSE(Run(kNone));
    // The memory row of MemC finishes with all three of its calls; nothing after it starts.
    EXPECT_EQ(engine.CallCount(BT::MemC), 3);
    EXPECT_EQ(engine.CallCount(BT::MemRepMovsd), 0);
    ASSERT_EQ(recorder.labels.size(), 10u);
    EXPECT_EQ(recorder.values.size(), 10u);
    EXPECT_EQ(results.m_nMemC, FakeEngine::DefaultRate(BT::MemC));
    EXPECT_EQ(results.m_nPPMD, -1);
    // Files are still cleaned up; no score for a broken-off run.
    EXPECT_FALSE(fs::exists(dataDir + "/data.qzw"));
    EXPECT_EQ(results.m_nScore, 17);
    EXPECT_TRUE(recorder.finished);
    EXPECT_FALSE(recorder.completed);
}

}  // namespace

namespace {

class NullObserver : public RunObserver {
    void RunStarting(int, const std::string&) override {}
    void RowStarting(int, const std::string&) override {}
    void RowDone(int, int, int, const std::string&, int) override {}
    void RunFinished(const CResults&, bool) override {}
};

TEST(RunScore, TheProgramsScoreStepGetsTheKeptRows)
{
    FakeEngine engine;
    FakePlacer placer;
    NullObserver observer;
    for (BT t : {BT::IntAdd, BT::IntSub, BT::IntMul, BT::IntDiv})
        engine.Script(t, {100});
    engine.Script(BT::IntAdd, {101, 100});  // 401 / 4.0, truncated
    BenchmarkRun run(engine, placer, observer);
    CResults results;
    ASSERT_TRUE(run.Run(OptionsWith(kNone), results));
    EXPECT_EQ(results.m_nInt, 100);
    EXPECT_GT(results.m_nScore, 0);
    EXPECT_DOUBLE_EQ(results.m_dRatio, results.m_nScore / 1133.0);
}

}  // namespace

namespace {

class QuietObserver : public RunObserver {
    void RunStarting(int, const std::string&) override {}
    void RowStarting(int, const std::string&) override {}
    void RowDone(int, int, int, const std::string&, int) override {}
    void RunFinished(const CResults&, bool) override {}
};

struct PinCase {
    std::vector<int> processors;  // the saved process mask
    int benchmarkCpu;             // -1: left unbound
};

TEST(RunPlacement, TheSingleThreadRowsRunOnTheSecondProcessorOfTheSavedMask)
{
    const PinCase cases[] = {
        {{0, 1, 2, 3}, 1},  // the first stays the GUI thread's
        {{2, 5, 7}, 5},
        {{3}, 3},  // one processor: the only one
        {{}, -1},
    };
    for (const PinCase& c : cases) {
        EXPECT_EQ(BenchmarkProcessor(c.processors), c.benchmarkCpu);
        FakeEngine engine;
        FakePlacer placer(c.processors);
        QuietObserver observer;
        t_requestedCpu = -1;  // the binding this thread asks for, from here on
        // Two runs: the same processor each time, from before the first test.
        for (int run = 0; run < 2; ++run) {
            BenchmarkRun benchmark(engine, placer, observer, [](auto&&...) {});
            CResults results;
            ASSERT_TRUE(benchmark.Run(OptionsWith(kNone), results));
        }
        const std::thread::id self = std::this_thread::get_id();
        int own = 0;
        for (const auto& call : engine.Calls())
            if (call.thread == self) {
                ++own;
                EXPECT_EQ(call.requestedCpu, c.benchmarkCpu) << BenchTestName(call.test);
            }
        EXPECT_EQ(own, 2 * 47);  // the 47 calls of the 25 single-thread rows, each run
        int binds = 0;
        for (const auto& r : placer.Requests())
            binds += r.thread == self && r.kind == FakePlacer::Request::Bind ? 1 : 0;
        EXPECT_EQ(binds, c.benchmarkCpu < 0 ? 0 : 2);
    }
}

}  // namespace
