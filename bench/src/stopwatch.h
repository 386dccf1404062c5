// The millisecond stopwatch that most tests share, and the clock it reads.
#pragma once

namespace bench {

// A clock reading in milliseconds. Tests of the stopwatch inject their own.
using ClockFn = double (*)();

// Monotonic clock (CLOCK_MONOTONIC) in milliseconds with sub-millisecond resolution.
double monotonicMs();

// Yields the processor before the start stamp, as the timed tests expect.
void yieldProcessor();

// Lives in one test's frame for one call. Whole-millisecond stamps would make the
// short timed sections jump by a quarter from run to run, so the readings are
// fractional milliseconds; the operations and the overhead subtraction are unchanged.
class Stopwatch {
public:
    explicit Stopwatch(ClockFn clock = monotonicMs);
    ~Stopwatch();
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

    void start();
    void stop();
    // (end - start) - overhead, in milliseconds.
    double elapsedMs() const;

    double startMs = 0;     // reading at the start of the timed work
    double endMs = 0;       // reading at the end of the timed work
    double overheadMs = 0;  // two back-to-back readings at construction, subtracted

private:
    ClockFn clock_;
};

}  // namespace bench
