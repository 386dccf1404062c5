#include "../support/RunFakes.h"
#include "../support/StartProcessors.h"

#include "core/run/ThreadPlacement.h"
#include "core/run/TwoThreadTest.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using BT = BenchTest;

struct WorkerCase {
    TwoThreadTest test;
    std::vector<std::pair<BT, long>> rates;
    int value;
};

TEST(TwoThread, WorkerValueIsTheTruncatedAverageOfItsCalls)
{
    const WorkerCase cases[] = {
        {TwoThreadTest::Int,
         {{BT::IntAdd, 900}, {BT::IntSub, 900}, {BT::IntMul, 500}, {BT::IntDiv, 40}},
         585},
        {TwoThreadTest::Float,
         {{BT::FloatAdd, 3}, {BT::FloatSub, 2}, {BT::FloatMul, 1}, {BT::FloatDiv, 1}},
         1},
        {TwoThreadTest::Sort,
         {{BT::heapSort, 600}, {BT::quickSort, 2400}, {BT::largeObjectSort, 700}},
         1233},
        {TwoThreadTest::FFT, {{BT::FFTBenchOpt, 4650}}, 4650},
        // A failed (negative) rate lowers the average; -6 / 4 truncates to -1
        // (an unsigned 32-bit sum gives 1073741822, a shift -2).
        {TwoThreadTest::Int,
         {{BT::IntAdd, -7}, {BT::IntSub, 1}, {BT::IntMul, 0}, {BT::IntDiv, 0}},
         -1},
    };
    for (const WorkerCase& c : cases) {
        FakeEngine engine;
        for (auto [test, rate] : c.rates)
            engine.Script(test, {rate});
        EXPECT_EQ(TwoThreadWorkerValue(engine, c.test), c.value) << static_cast<int>(c.test);
        // Exactly the worker's calls, in order.
        const auto calls = engine.Calls();
        ASSERT_EQ(calls.size(), c.rates.size());
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(calls[i].test, c.rates[i].first);
    }
}

struct PassCase {
    long b1, b2;
    int stored;
};

TEST(TwoThread, StoresTheLargerOfWorkerBsTwoPassValues)
{
    const PassCase cases[] = {{820, 790, 820}, {790, 820, 820}, {700, 700, 700}, {-5, -9, -5}};
    for (const PassCase& c : cases) {
        FakeEngine engine;
        FakePlacer placer({0, 1});
        // Worker A (processor 0) reports far more; it must not count.
        engine.Script(BT::FFTBenchOpt, {99999, 99999}, 0);
        engine.Script(BT::FFTBenchOpt, {c.b1, c.b2}, 1);
        EXPECT_EQ(RunTwoThreadTest(engine, TwoThreadTest::FFT, placer), c.stored)
            << c.b1 << " " << c.b2;
        EXPECT_EQ(engine.CallCount(BT::FFTBenchOpt), 4);
    }
}

TEST(TwoThread, PassReturnsEachWorkersOwnValue)
{
    FakeEngine engine;
    FakePlacer placer({0, 1});
    engine.Script(BT::heapSort, {300}, 0);
    engine.Script(BT::heapSort, {30}, 1);
    engine.Script(BT::quickSort, {0});
    engine.Script(BT::largeObjectSort, {0});
    const TwoThreadPass pass = RunTwoThreadPass(engine, TwoThreadTest::Sort, placer);
    EXPECT_EQ(pass.a, 100);
    EXPECT_EQ(pass.b, 10);
}

struct PlacementCase {
    std::vector<int> processors;
    bool refuse;
    std::vector<int> binds;  // processors asked for, worker A first
};

TEST(TwoThread, WorkersAreBoundToTheFirstTwoProcessorsOfTheSavedMask)
{
    const PlacementCase cases[] = {
        {{0, 1, 2, 3}, false, {0, 1}},
        {{2, 5, 7}, false, {2, 5}},
        {{3}, false, {3}},       // one processor: worker B stays unbound
        {{0, 1}, true, {0, 1}},  // refused bindings: the test runs all the same
    };
    for (const PlacementCase& c : cases) {
        FakeEngine engine;
        FakePlacer placer(c.processors, c.refuse);
        for (BT t : {BT::IntAdd, BT::IntSub, BT::IntMul, BT::IntDiv})
            engine.Script(t, {400});
        const std::thread::id caller = std::this_thread::get_id();
        EXPECT_EQ(RunTwoThreadTest(engine, TwoThreadTest::Int, placer), 400);

        // Per worker thread: placed first (mask, binding, priority), then the work.
        std::map<int, std::vector<FakePlacer::Request>> byWorker;
        for (const auto& r : placer.Requests()) {
            EXPECT_NE(r.thread, caller) << "placement asked by the benchmark thread";
            byWorker[r.worker].push_back(r);
        }
        ASSERT_EQ(byWorker.size(), 4u) << "two workers in each of two passes";
        std::multiset<int> binds;
        for (auto& [worker, reqs] : byWorker) {
            ASSERT_GE(reqs.size(), 2u);
            EXPECT_EQ(reqs.front().kind, FakePlacer::Request::Start);
            EXPECT_EQ(reqs.back().kind, FakePlacer::Request::Priority);
            EXPECT_EQ(reqs.back().value, static_cast<int>(ThreadPriority::TimeCritical));
            for (const auto& r : reqs)
                if (r.kind == FakePlacer::Request::Bind)
                    binds.insert(r.value);
        }
        std::multiset<int> expected;
        for (int cpu : c.binds) {
            expected.insert(cpu);
            expected.insert(cpu);  // once per pass
        }
        EXPECT_EQ(binds, expected);

        std::set<int> workers;
        for (const auto& call : engine.Calls()) {
            EXPECT_NE(call.thread, caller);
            EXPECT_TRUE(byWorker.count(call.worker)) << "engine called from an unplaced thread";
            workers.insert(call.worker);
        }
        EXPECT_EQ(workers.size(), 4u);
    }
}

// The real placement on this machine, on a thread of the test's own.
TEST(ThreadPlacement, BindsRestoresTheSavedMaskAndSetsNiceValues)
{
    const int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    std::thread([mainNice] {
        SaveProcessAffinity();
        const std::vector<int> cpus = SavedProcessors();
        ASSERT_FALSE(cpus.empty());
        // Those the process started with, whatever the OpenMP run time has done
        // to the main thread's mask since.
        EXPECT_EQ(cpus, testprocessors::StartProcessors());

        ASSERT_TRUE(BindCurrentThreadToProcessor(cpus.back()));
        cpu_set_t mask;
        ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
        EXPECT_EQ(CPU_COUNT(&mask), 1);
        EXPECT_TRUE(CPU_ISSET(cpus.back(), &mask));

        ASSERT_TRUE(ApplyProcessAffinity());
        ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
        EXPECT_EQ(CPU_COUNT(&mask), static_cast<int>(cpus.size()));

        EXPECT_FALSE(BindCurrentThreadToProcessor(-1));

        const auto tid = static_cast<id_t>(syscall(SYS_gettid));
        ASSERT_TRUE(SetCurrentThreadPriority(ThreadPriority::BelowNormal));
        EXPECT_EQ(getpriority(PRIO_PROCESS, tid), NiceValue(ThreadPriority::BelowNormal));
        // Raising needs privilege: either it is done or the thread is left as it was.
        const bool raised = SetCurrentThreadPriority(ThreadPriority::TimeCritical);
        EXPECT_EQ(getpriority(PRIO_PROCESS, tid), raised ? NiceValue(ThreadPriority::TimeCritical)
                                                         : NiceValue(ThreadPriority::BelowNormal));
        EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
        // Only this thread changed.
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())), mainNice);
    }).join();
}

// The real placer with real threads: under the thread sanitizer this checks
// that the benchmark thread reads each worker's value only after it is written.
TEST(TwoThread, RealPlacementRunsBothWorkersToTheEnd)
{
    SaveProcessAffinity();
    FakeEngine engine;
    SystemThreadPlacer placer;
    engine.Script(BT::heapSort, {600});
    engine.Script(BT::quickSort, {2400});
    engine.Script(BT::largeObjectSort, {700});
    EXPECT_EQ(RunTwoThreadTest(engine, TwoThreadTest::Sort, placer), 1233);
    EXPECT_EQ(engine.CallCount(BT::heapSort), 4);
}

}  // namespace
