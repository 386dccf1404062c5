#include <gtest/gtest.h>
#include <time.h>

#include <cmath>
#include <limits>
#include <vector>

#include "instructions.h"
#include "ppmd/ppmd_bench.h"
#include "rate.h"
#include "stopwatch.h"
#include "vorbis/vorbis_files.h"

namespace {

// A scripted clock: each reading returns the next value of the script.
std::vector<double> g_script;
size_t g_next;
double scriptedClock()
{
    return g_next < g_script.size() ? g_script[g_next++] : g_script.back();
}

struct StopwatchCase {
    const char* what;
    std::vector<double> readings;  // construction (2), start, stop
    double elapsed;
};

TEST(Stopwatch, SubtractsConstructionOverheadFromMeasuredTime)
{
    const StopwatchCase cases[] = {
        {"no overhead", {100.0, 100.0, 200.0, 450.0}, 250.0},
        {"overhead subtracted", {100.0, 101.0, 200.0, 450.0}, 249.0},
        {"fractional milliseconds kept", {0.0, 0.25, 10.0, 13.75}, 3.5},
        {"overhead as large as the run", {0.0, 5.0, 10.0, 15.0}, 0.0},
        {"overhead larger than the run", {0.0, 5.0, 10.0, 12.0}, -3.0},
    };
    for (const auto& c : cases) {
        g_script = c.readings;
        g_next = 0;
        bench::Stopwatch sw(scriptedClock);
        EXPECT_DOUBLE_EQ(sw.overheadMs, c.readings[1] - c.readings[0]) << c.what;
        sw.start();
        sw.stop();
        EXPECT_DOUBLE_EQ(sw.startMs, c.readings[2]) << c.what;
        EXPECT_DOUBLE_EQ(sw.endMs, c.readings[3]) << c.what;
        EXPECT_DOUBLE_EQ(sw.elapsedMs(), c.elapsed) << c.what;
        EXPECT_EQ(g_next, 4u) << c.what << ": one reading per stamp";
    }
}

double ownClockMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The real clock counts milliseconds: a 20 ms sleep between start and stop reads at
// least 20, and no more than the test's own clock saw around the two stamps, however
// long a loaded machine keeps the test waiting.
TEST(Stopwatch, RealClockCountsMilliseconds)
{
    bench::Stopwatch sw;
    const double before = ownClockMs();
    sw.start();
    const timespec sleep = {0, 20 * 1000 * 1000};
    ASSERT_EQ(nanosleep(&sleep, nullptr), 0);
    sw.stop();
    const double after = ownClockMs();
    const double measured = sw.endMs - sw.startMs;
    EXPECT_GE(measured, 20.0);
    EXPECT_LE(measured, after - before + 0.001);
    EXPECT_GE(sw.overheadMs, 0.0);
    EXPECT_LT(sw.overheadMs, 1.0);
}

TEST(Rate, ConversionTruncatesSaturatesAndRefusesBadTimes)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double rate, elapsed;
        long expected;
    } cases[] = {
        {1133.99, 10.0, 1133},  // truncation, not rounding
        {-7.9, 10.0, -7},       // toward zero
        {0.999, 10.0, 0},
        {5e12, 10.0, 2147483647},  // saturated, not wrapped
        {-5e12, 10.0, -2147483648L},
        {2147483647.5, 10.0, 2147483647},
        {inf, 10.0, 0},
        {nan, 10.0, 0},
        {100.0, 0.0, 0},   // elapsed 0: no rate
        {100.0, -1.0, 0},  // negative elapsed: no rate
        {100.0, nan, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bench::rateResult(c.rate, c.elapsed), c.expected)
            << "rate " << c.rate << " elapsed " << c.elapsed;
}

TEST(Rate, InstructionFormulas)
{
    struct Case {
        double elapsedMs;
        long intRate, floatRate;
    } cases[] = {
        // 300e6 / 1 s * 1e-6 = 300; the integer tests count five per iteration.
        {1000.0, 1500, 300},
        // 300 / 0.7 = 428.57: truncated to 428 before the multiplication by 5.
        {700.0, 2140, 428},
        {3000.0, 500, 100},
        {0.0, 0, 0},
        {-2.0, 0, 0},
        // absurdly short: saturates instead of wrapping
        {1e-9, 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench::intRate(c.elapsedMs), c.intRate) << c.elapsedMs;
        EXPECT_EQ(bench::floatRate(c.elapsedMs), c.floatRate) << c.elapsedMs;
    }
}

// The three data tests: KiB per second. The Vorbis tests divide the whole KiB
// (bytes / 1024 in integers) by the seconds; the PPMd test divides the bytes by the
// seconds, then by 1024.
TEST(Rate, DataTestFormulas)
{
    const struct {
        const char* test;
        long (*rate)(long long bytes, double elapsedMs);
        long long bytes;
        double elapsedMs;
        long expected;
    } cases[] = {
        // 10239 / 1024 = 9 whole KiB; 9 / 0.01 s = 900.
        {"vorbis", bench::vorbis::kibPerSecond, 10239, 10.0, 900},
        // 30 s of stereo PCM: 5,292,000 / 1024 = 5167 whole KiB; 5167 / 0.25 s = 20668.
        {"vorbis", bench::vorbis::kibPerSecond, 5292000, 250.0, 20668},
        {"vorbis", bench::vorbis::kibPerSecond, 5292000, 0.0, 0},
        // 10239 / 0.01 s = 1,023,900 bytes/s; / 1024 = 999.9.
        {"ppmd", bench::ppmd::ppmdRate, 10239, 10.0, 999},
        // 5,292,000 / 0.25 s = 21,168,000 bytes/s; / 1024 = 20671.875.
        {"ppmd", bench::ppmd::ppmdRate, 5292000, 250.0, 20671},
        {"ppmd", bench::ppmd::ppmdRate, 5292000, 0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rate(c.bytes, c.elapsedMs), c.expected)
            << c.test << ": " << c.bytes << " bytes in " << c.elapsedMs << " ms";
}

}  // namespace
