// Real calls of the sort and FFT tests. A workload removed by the optimiser shows
// as a rate of 0 or one far beyond any processor.
#include <gtest/gtest.h>

#include <bench/bench.h>

#include "sort/shuffle_rng.h"

namespace {

TEST(SortAndFftTests, EachReturnsAPlausibleRate)
{
    const struct {
        const char* name;
        BenchTestFn fn;
        int elements;  // numbers each sort test draws from the shared generator, plus one
        long ceiling;
    } cases[] = {
        // Sorts: a billion elements per second is out of reach with checked access.
        {"insertionSort", insertionSort, 20000, 1000000},
        {"shellSort", shellSort, 5000000, 1000000},
        {"mergeSort", mergeSort, 5000000, 1000000},
        {"heapSort", heapSort, 5000000, 1000000},
        {"quickSort", quickSort, 10000000, 1000000},
        {"largeObjectSort", largeObjectSort, 5000000, 1000000},
        // FFT: an 8192-point transform in under a microsecond is out of reach too.
        {"FFTBench", FFTBench, 0, 8000000},
        {"FFTBenchOpt", FFTBenchOpt, 0, 8000000},
    };
    bench::ShuffleRng expected;
    expected.reseed(1);
    for (const auto& c : cases) {
        long rate = c.fn();
        EXPECT_GT(rate, 0) << c.name;
        EXPECT_LT(rate, c.ceiling) << c.name;
        // The first sort test of the process seeds the generator with 1; each
        // shuffle continues the sequence with n - 1 draws.
        for (int j = 1; j < c.elements; ++j)
            expected.nextInRange(0, j);
        bool seeded = false;
        EXPECT_EQ(bench::sortShuffleRngSnapshot(&seeded).state, expected.state) << c.name;
        EXPECT_TRUE(seeded) << c.name;
    }
}

}  // namespace
