// How long the start-up scan takes on this machine, clock measurement
// included (the splash shows meanwhile). Not a test: run it by hand.
#include "core/Options.h"
#include "core/hwprobe/ClockSource.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CollectSystemInfo(benchmark::State& state)
{
    for (auto _ : state) {
        COptions o;
        o.CollectSystemInfo();
        benchmark::DoNotOptimize(o.m_dCPUSpeed);
    }
}
BENCHMARK(BM_CollectSystemInfo)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MeasureClock(benchmark::State& state)
{
    const hwprobe::TscClock clock;
    double mhz = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(mhz = clock.MeasureMHz());
    state.counters["MHz"] = mhz;
}
BENCHMARK(BM_MeasureClock)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
