// The sort and FFT tests that the program runs on two threads at once: each
// thread computes what a single one does, and the shared shuffle generator
// hands out one contiguous run of its sequence per shuffle.
#include <gtest/gtest.h>

#include <bench/bench.h>

#include <thread>
#include <vector>

#include "fft/fft_tests.h"
#include "fft/mixfft.h"
#include "sort/shuffle_rng.h"
#include "sort/sort_tests.h"
#include "sort/sorts.h"

namespace {

template <typename Fn>
void onTwoThreads(Fn fn)
{
    std::thread a(fn, 0);
    std::thread b(fn, 1);
    a.join();
    b.join();
}

TEST(TwoThreads, TransformsGiveTheSingleThreadOutput)
{
    using Transform = bool (*)(int, const double*, const double*, double*, double*);
    const int n = bench::kFftLength;
    std::vector<double> inRe(n), inIm(n);
    bench::fftFillChirp(n, inRe.data(), inIm.data());

    for (Transform fn : {bench::fftTransform, bench::fftTransformOpt}) {
        std::vector<double> wantRe(n), wantIm(n);
        ASSERT_TRUE(fn(n, inRe.data(), inIm.data(), wantRe.data(), wantIm.data()));
        bool same[2] = {false, false};
        onTwoThreads([&](int t) {
            std::vector<double> re(n), im(n);
            bool ok = true;
            for (int round = 0; round < 20; ++round) {
                ok = ok && fn(n, inRe.data(), inIm.data(), re.data(), im.data());
                ok = ok && re == wantRe && im == wantIm;
            }
            same[t] = ok;
        });
        EXPECT_TRUE(same[0]);
        EXPECT_TRUE(same[1]);
    }
}

TEST(TwoThreads, SortsShareTheGeneratorWithoutLosingDraws)
{
    using bench::UIntVector;
    const int n = 20000;
    using SortFn = void (*)(UIntVector&);
    const SortFn sorts[] = {bench::heapSortVector, bench::quickSortVector, bench::indirectSort};

    bool seeded = false;
    bench::ShuffleRng expected = bench::sortShuffleRngSnapshot(&seeded);
    if (!seeded)
        expected.reseed(1);  // the first shuffle of the process seeds it

    bool ok[2] = {false, false};
    onTwoThreads([&](int t) {
        bool good = true;
        for (SortFn sort : sorts) {
            long r = bench::runSortTest(
                "test", n, [](int i) { return static_cast<uint32_t>(i); },
                [&](UIntVector& a) {
                    sort(a);
                    for (int i = 0; i < n; ++i)
                        good = good && a[i] == static_cast<uint32_t>(i);
                });
            good = good && r > 0;
        }
        ok[t] = good;
    });
    EXPECT_TRUE(ok[0]) << "sorted with a positive rate";
    EXPECT_TRUE(ok[1]) << "sorted with a positive rate";

    // Six shuffles of n elements, in whatever order: 6 (n - 1) draws, none lost.
    for (int s = 0; s < 6; ++s)
        for (int j = 1; j < n; ++j)
            expected.nextInRange(0, j);
    EXPECT_EQ(bench::sortShuffleRngSnapshot().state, expected.state);
}

TEST(TwoThreads, FftBenchOptOnBothThreads)
{
    long rates[2] = {0, 0};
    onTwoThreads([&](int t) { rates[t] = FFTBenchOpt(); });
    EXPECT_GT(rates[0], 0);
    EXPECT_GT(rates[1], 0);
}

}  // namespace
