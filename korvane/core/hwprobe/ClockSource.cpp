#include "ClockSource.h"

#include <x86intrin.h>

#include <cstdint>
#include <ctime>

namespace hwprobe {

namespace {

double MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

struct Sample {
    double ns;
    std::uint64_t tsc;
};

// One TSC reading paired with the clock: the TSC is read between two clock
// readings and the tightest of a few tries is kept, so that a preemption in
// between cannot skew the pair.
Sample PairedSample()
{
    Sample best{0.0, 0};
    double bestWidth = 1e300;
    for (int i = 0; i < 5; ++i) {
        const double before = MonotonicNs();
        const std::uint64_t tsc = __rdtsc();
        const double after = MonotonicNs();
        if (after - before < bestWidth) {
            bestWidth = after - before;
            best = {(before + after) / 2.0, tsc};
        }
    }
    return best;
}

}  // namespace

double TscClock::MeasureMHz() const
{
    const Sample start = PairedSample();
    // Busy wait rather than sleep: a processor without an invariant TSC
    // counts at its current clock, which a sleeping core lowers.
    while (MonotonicNs() - start.ns < m_windowMs * 1e6) {
    }
    const Sample end = PairedSample();
    const double ns = end.ns - start.ns;
    if (ns <= 0.0 || end.tsc <= start.tsc)
        return 0.0;
    return static_cast<double>(end.tsc - start.tsc) / ns * 1000.0;
}

}  // namespace hwprobe
