#include "core/Results.h"
#include "core/Score.h"

#include <gtest/gtest.h>

#include "../support/SampleRecords.h"

#include <cmath>
#include <limits>

namespace {

// The built-in reference system's results.
CResults ReferenceSystem()
{
    CResults r;
    r.m_nSortInsertion = 17;
    r.m_nSortShell = 557;
    r.m_nSortMerge = 926;
    r.m_nSortHeap = 659;
    r.m_nSortQuick = 2570;
    r.m_nSortLargeObject = 675;
    r.m_nMemCpy = 226;
    r.m_nMemC = 181;
    r.m_nMemRepMovsd = 226;
    r.m_nMemFPU = 188;
    r.m_nMemAsm4B = 180;
    r.m_nMemAsm8B = 180;
    r.m_nFFT = 2425;
    r.m_nFFTOpt = 4677;
    r.m_nVorbisDecode = 9547;
    r.m_nVorbisEncode = 1061;
    r.m_nPPMD = 363;
    r.m_nMTInt = 300;
    r.m_nMTFloat = 372;
    r.m_nMTSort = 755;
    r.m_nMTFFT = 4650;
    return r;
}

TEST(Score, ReferenceSystem)
{
    CResults r = ReferenceSystem();
    // Rows whose averages are 586 and 370.
    const InstructionResults kept{{586, 586, 586, 587}, {370, 371, 369, 370}};
    ComputeScore(kept, r, 1133.0);
    EXPECT_EQ(r.m_nInt, 586);
    EXPECT_EQ(r.m_nFloat, 370);
    EXPECT_EQ(r.m_nScore, 1956);
    EXPECT_NEAR(r.m_dRatio, 1956.0 / 1133.0, 1e-12);
    EXPECT_EQ(static_cast<int>(r.m_dRatio * 100), 172);

    // Features that not every processor has do not count.
    r.m_nMMX = r.m_nSSE = r.m_nSSE2 = r.m_n3DNow = 5000;
    r.m_nMemMMX8B = r.m_nMemSSE = r.m_nMemSSE2movapd = 9000;
    ComputeScore(kept, r, 1133.0);
    EXPECT_EQ(r.m_nScore, 1956);
}

// The shared sample run, whose results all differ, so that a term that takes one
// result in another's place changes the score. Integer rows 1200..1203 and
// floating-point rows 1301..1304:
//   integer        4806 / 4.0 = 1201.5                            -> 1201
//   floating point 5210 / 4.0 = 1302.5                            -> 1302
//   sort      (5 x 4101 + 4202 + 4606 + 4505 + 4404 + 4303) / 6
//             = (20505 + 22020) / 6 = 42525 / 6 = 7087.5          -> 7087
//   memory    (2101 + 2202 + 2303 + 2404 + 2505 + 2606) / 6
//             = 14121 / 6 = 2353.5                                -> 2353
//   two-thread (6404 / 2 + 6303 + 6202 + 6101) / 8
//             = (3202 + 18606) / 8 = 21808 / 8                    =  2726
//   Vorbis    (5404 + 5303) / 8 = 10707 / 8 = 1338.375            -> 1338
//   FFT       (5101 + 5202) / 4 = 10303 / 4 = 2575.75             -> 2575
//   total     1201 + 3 x 1302 + 7087 + 2353 + 2726 + 1338 + 2575 + 4 x 5505
//             = 1201 + 3906 + 7087 + 2353 + 2726 + 1338 + 2575 + 22020 = 43206
//   score     43206 / 4.0 = 10801.5                               -> 10801
TEST(Score, SampleRunWithEveryTermDistinct)
{
    CResults r = sample::Run();
    ComputeScore({{1200, 1201, 1202, 1203}, {1301, 1302, 1303, 1304}}, r, 3066.1234);
    EXPECT_EQ(r.m_nInt, 1201);
    EXPECT_EQ(r.m_nFloat, 1302);
    EXPECT_EQ(r.m_nScore, 10801);
    EXPECT_EQ(r.m_dRatio, 10801.0 / 3066.1234);
}

TEST(Score, TruncationEdges)
{
    CResults r;
    ComputeScore({{101, 100, 100, 100}, {}}, r, 1000.0);
    EXPECT_EQ(r.m_nInt, 100);  // 401 / 4.0 = 100.25

    // m_nMTFFT / 2 is truncated before it is summed: 4651 and 4650 score alike.
    CResults a = ReferenceSystem(), b = ReferenceSystem();
    a.m_nMTFFT = 4651;
    const InstructionResults kept{{586, 586, 586, 586}, {370, 370, 370, 370}};
    ComputeScore(kept, a, 1133.0);
    ComputeScore(kept, b, 1133.0);
    EXPECT_EQ(a.m_nScore, b.m_nScore);

    CResults zero;
    ComputeScore({}, zero, 2000.0);
    EXPECT_EQ(zero.m_nScore, 0);
    EXPECT_EQ(zero.m_dRatio, 0.0);
}

TEST(Score, SumsDoNotOverflow)
{
    // Every rate at the top of the 32-bit range: the 32-bit sums would wrap
    // negative; the 64-bit ones saturate the score instead.
    constexpr int kMax = std::numeric_limits<int>::max();
    CResults r;
    for (int* m :
         {&r.m_nSortInsertion, &r.m_nSortShell,       &r.m_nSortMerge,    &r.m_nSortHeap,
          &r.m_nSortQuick,     &r.m_nSortLargeObject, &r.m_nMemCpy,       &r.m_nMemC,
          &r.m_nMemRepMovsd,   &r.m_nMemFPU,          &r.m_nMemAsm4B,     &r.m_nMemAsm8B,
          &r.m_nFFT,           &r.m_nFFTOpt,          &r.m_nVorbisDecode, &r.m_nVorbisEncode,
          &r.m_nPPMD,          &r.m_nMTInt,           &r.m_nMTFloat,      &r.m_nMTSort,
          &r.m_nMTFFT})
        *m = kMax;
    ComputeScore({{kMax, kMax, kMax, kMax}, {kMax, kMax, kMax, kMax}}, r, 1000.0);
    EXPECT_EQ(r.m_nInt, kMax);
    EXPECT_EQ(r.m_nFloat, kMax);
    EXPECT_EQ(r.m_nScore, kMax);
    EXPECT_GT(r.m_dRatio, 0.0);

    // Moderate rates whose 32-bit sum already wraps: 4 x 600,000,000.
    CResults m;
    ComputeScore({{600000000, 600000000, 600000000, 600000000}, {}}, m, 1000.0);
    EXPECT_EQ(m.m_nInt, 600000000);
    EXPECT_EQ(m.m_nScore, 150000000);
}

TEST(Score, RatioWithoutAUsableClock)
{
    const struct {
        double mhz;
        double ratio;
    } cases[] = {
        {1133.0, 1956.0 / 1133.0},
        {0.0, 0.0},
        {-0.0, 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScoreRatio(1956, c.mhz), c.ratio) << c.mhz;

    CResults r = ReferenceSystem();
    ComputeScore({{586, 586, 586, 586}, {370, 370, 370, 370}}, r, 0.0);
    EXPECT_EQ(r.m_nScore, 1956);
    EXPECT_EQ(r.m_dRatio, 0.0);
}

}  // namespace
