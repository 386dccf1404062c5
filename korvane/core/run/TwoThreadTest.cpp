#include "TwoThreadTest.h"

#include "BenchEngine.h"
#include "Rate.h"
#include "ThreadPlacement.h"

#include <latch>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The average of the calls' rates, the quotient truncated toward zero. The
// sum is signed and 64 bits wide: a failed (negative) rate lowers the value
// instead of wrapping to a huge one, and large rates cannot overflow.
int Average(BenchEngine& engine, std::initializer_list<BenchTest> tests)
{
    std::int64_t sum = 0;
    for (BenchTest t : tests)
        sum += RateOf(engine.Call(t, std::string()));
    return static_cast<int>(sum / static_cast<std::int64_t>(tests.size()));
}

}  // namespace

int TwoThreadWorkerValue(BenchEngine& engine, TwoThreadTest test)
{
    switch (test) {
    case TwoThreadTest::Int:
        return Average(
            engine, {BenchTest::IntAdd, BenchTest::IntSub, BenchTest::IntMul, BenchTest::IntDiv});
    case TwoThreadTest::Float:
        return Average(engine, {BenchTest::FloatAdd, BenchTest::FloatSub, BenchTest::FloatMul,
                                BenchTest::FloatDiv});
    case TwoThreadTest::Sort:
        return Average(engine,
                       {BenchTest::heapSort, BenchTest::quickSort, BenchTest::largeObjectSort});
    case TwoThreadTest::FFT: return RateOf(engine.Call(BenchTest::FFTBenchOpt, std::string()));
    }
    return 0;
}

TwoThreadPass RunTwoThreadPass(BenchEngine& engine, TwoThreadTest test, ThreadPlacer& placer)
{
    const std::vector<int> cpus = placer.Processors();
    // Worker A takes the first processor, worker B the second; -1: not bound.
    const int cpuOf[2] = {cpus.size() > 0 ? cpus[0] : -1, cpus.size() > 1 ? cpus[1] : -1};

    TwoThreadPass pass;
    int* const slotOf[2] = {&pass.a, &pass.b};
    // The workers place themselves, then wait at the gate until both are
    // placed, as if they had been created suspended and resumed together.
    std::latch ready(2);
    std::latch gate(1);

    auto worker = [&](int which) {
        placer.StartThread();
        if (cpuOf[which] >= 0)
            placer.BindCurrentThread(cpuOf[which]);  // refusal: run where the mask allows
        placer.SetPriority(ThreadPriority::TimeCritical);
        ready.count_down();
        gate.wait();
        // Each worker writes only its own slot; the joins below order these
        // writes before the reads.
        *slotOf[which] = TwoThreadWorkerValue(engine, test);
    };

    std::vector<std::thread> workers;
    workers.reserve(2);
    try {
        for (int which = 0; which < 2; ++which)
            workers.emplace_back(worker, which);
        ready.wait();
    } catch (const std::system_error& e) {
        // A worker that could not be started leaves its slot at 0; the one
        // that did start still runs, so that it can be joined.
        std::fprintf(stderr, "Two-thread test: cannot start a worker thread: %s\n", e.what());
    }
    gate.count_down();
    for (std::thread& t : workers)
        t.join();
    return pass;
}

int RunTwoThreadTest(BenchEngine& engine, TwoThreadTest test, ThreadPlacer& placer)
{
    const int first = RunTwoThreadPass(engine, test, placer).b;
    const int second = RunTwoThreadPass(engine, test, placer).b;
    return first > second ? first : second;
}
