// The SIMD and memory-copy tests' pieces that need no real workload: the rate
// formulas, each copy method on small buffers, the frame's passes and the MMX
// state it leaves behind, and the failed allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "memcopy.h"
#include "mmx.h"
#include "simd.h"

namespace {

TEST(SimdRate, Formulas)
{
    struct Case {
        double elapsedMs;
        long countingLoop, now3d;
    } cases[] = {
        // 1.2e9 / 1 s * 1e-6 = 1200; the 3DNow! numerator is a tenth of it.
        {1000.0, 1200, 120},
        // 1200 / 0.7 = 1714.29 and 120 / 0.7 = 171.43, truncated
        {700.0, 1714, 171},
        {45.0, 26666, 2666},
        {3000.0, 400, 40},
        {0.0, 0, 0},
        {-1.0, 0, 0},
        {1e-9, 2147483647, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bench::countingLoopRate(c.elapsedMs), c.countingLoop) << c.elapsedMs;
        EXPECT_EQ(bench::now3dRate(c.elapsedMs), c.now3d) << c.elapsedMs;
    }
}

TEST(CopyRate, Formula)
{
    struct Case {
        double elapsedMs;
        long rate;
    } cases[] = {
        {100.0, 1600}, {3.0, 53333},  {1.0, 160000},
        {160000.0, 1}, {160001.0, 0}, {7.0, 22857},  // 160,000 / 7 = 22,857.14
        {4.5, 35555},  // fractional milliseconds from the monotonic clock
        {0.0, 0},      {-2.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bench::copyRate(c.elapsedMs), c.rate) << c.elapsedMs;
    // For whole milliseconds the rate is the integer quotient 160,000 / ms.
    for (long ms = 1; ms <= 2000; ++ms)
        ASSERT_EQ(bench::copyRate(static_cast<double>(ms)), 160000 / ms) << ms;
}

// 16-byte aligned storage for a source or destination of `bytes` plus a canary.
struct Buffer {
    explicit Buffer(size_t size)
        : p(static_cast<uint8_t*>(std::aligned_alloc(16, size)))
    {}
    ~Buffer() { std::free(p); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    uint8_t* p;
};

constexpr size_t kCanary = 64;

// Every 32-bit word different from every other, and every 64-bit word a finite,
// normal double (high word 0x4000xxxx), so that the x87 copy is bit-exact too.
void fillSource(uint8_t* src, size_t bytes)
{
    for (size_t k = 0; k < bytes / 8; ++k) {
        uint32_t lo = 0x10000000u + 2 * static_cast<uint32_t>(k);
        uint32_t hi = 0x40000000u + 2 * static_cast<uint32_t>(k) + 1;
        std::memcpy(src + 8 * k, &lo, 4);
        std::memcpy(src + 8 * k + 4, &hi, 4);
    }
}

bool available(const bench::CopyMethod& m)
{
    return bench::copyMethodAvailable(m.needs);
}

TEST(CopyKernels, EachMethodCopiesExactlyAndNoFurther)
{
    ASSERT_EQ(std::string(bench::kCopyMethods[0].name), "MemCpy");
    ASSERT_EQ(std::string(bench::kCopyMethods[14].name), "MemSSE2movapd");
    for (size_t bytes : {32u, 96u, 4096u, 65536u}) {
        Buffer src(bytes), dst(bytes + kCanary);
        fillSource(src.p, bytes);
        for (size_t k = 0; k < bytes / 8; ++k) {
            double d;
            std::memcpy(&d, src.p + 8 * k, 8);
            ASSERT_TRUE(std::isnormal(d)) << k;
        }
        std::vector<uint8_t> original(src.p, src.p + bytes);
        for (const bench::CopyMethod& m : bench::kCopyMethods) {
            if (!available(m)) {
                std::printf("%s: not available on this processor\n", m.name);
                continue;
            }
            std::memset(dst.p, 0x55, bytes + kCanary);
            m.copy(dst.p, src.p, bytes);
            if (m.needs != bench::CopyNeeds::Nothing)
                bench::emms();
            EXPECT_EQ(std::memcmp(dst.p, src.p, bytes), 0) << m.name << " " << bytes;
            size_t firstWrong = bytes;
            for (size_t i = 0; i < bytes && firstWrong == bytes; i += 4)
                if (std::memcmp(dst.p + i, src.p + i, 4) != 0)
                    firstWrong = i;
            EXPECT_EQ(firstWrong, bytes) << m.name << ": first wrong word";
            for (size_t i = bytes; i < bytes + kCanary; ++i)
                ASSERT_EQ(dst.p[i], 0x55) << m.name << " wrote past the end at " << i;
            EXPECT_EQ(std::memcmp(src.p, original.data(), bytes), 0)
                << m.name << " changed its source";
        }
    }
}

// The x87 tag word: 0xFFFF when all eight registers are empty, as the ABI wants
// them between functions; MMX instructions without emms mark all eight in use.
uint16_t x87TagWord()
{
    uint8_t env[28];
    asm volatile("fnstenv %0\n\t"
                 "fldenv %0"  // fnstenv masks the exceptions; put the environment back
                 : "=m"(env));
    uint16_t tag;
    std::memcpy(&tag, env + 8, 2);
    return tag;
}

volatile long double g_three = 3.0L;
volatile long double g_seven = 7.0L;

// A long double computation that needs a few x87 registers.
long double x87Computation()
{
    long double a = g_three, b = g_seven;
    return (a / b) * b + std::sqrt(a) * (a - b / a);
}

// A stand-in method for the frame: it records each pass it is given and runs the
// real method's copy over the first 256 bytes, so that the MMX state is left as the
// real loop leaves it. It calls nothing while that state may be set.
struct PassRecord {
    const bench::CopyMethod* method;
    int passes;
    size_t bytes[64];
    void* dst[64];
    const void* src[64];
    bool filled;  // at the first pass: destination all 0x55, source all 0xAA
    size_t allocated[4];
    int allocations;
} g_record;

// Every byte is `value`: the first is, and each equals the one after it.
bool allBytes(const void* p, uint8_t value, size_t bytes)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return b[0] == value && std::memcmp(b, b + 1, bytes - 1) == 0;
}

void recordingCopy(void* dst, const void* src, size_t bytes)
{
    PassRecord& r = g_record;
    if (r.passes == 0)
        r.filled = allBytes(dst, 0x55, bytes) && allBytes(src, 0xAA, bytes);
    if (r.passes < 64) {
        r.bytes[r.passes] = bytes;
        r.dst[r.passes] = dst;
        r.src[r.passes] = src;
    }
    ++r.passes;
    r.method->copy(dst, src, 256);
}

void* recordingAlloc(size_t alignment, size_t size)
{
    if (g_record.allocations < 4)
        g_record.allocated[g_record.allocations] = size;
    ++g_record.allocations;
    return std::aligned_alloc(alignment, size);
}

// The frame gives each method 20 passes over the whole 8 MiB block, each from the
// buffers' first bytes after the fills, in two 8 MiB buffers, and leaves the MMX
// state clean afterwards, whatever the method's loop left.
TEST(CopyFrame, TwentyPassesOverTheWholeBlockThenACleanMmxState)
{
    constexpr size_t kBlock = 8388608;
    const long double expected = x87Computation();
    ASSERT_EQ(x87TagWord(), 0xFFFF);
    for (const bench::CopyMethod& m : bench::kCopyMethods) {
        if (!available(m))
            continue;
        g_record = {};
        g_record.method = &m;
        const bench::CopyMethod recording = {m.name, recordingCopy, m.needs};
        bench::runCopyTest(recording, recordingAlloc);
        EXPECT_EQ(x87TagWord(), 0xFFFF) << m.name;
        long double got = x87Computation();
        EXPECT_EQ(std::memcmp(&got, &expected, 10), 0)
            << m.name << ": x87 result " << static_cast<double>(got);

        const PassRecord& r = g_record;
        ASSERT_EQ(r.allocations, 2) << m.name;
        EXPECT_EQ(r.allocated[0], kBlock) << m.name;
        EXPECT_EQ(r.allocated[1], kBlock) << m.name;
        ASSERT_EQ(r.passes, 20) << m.name;
        EXPECT_TRUE(r.filled) << m.name;
        int odd = 0;  // the first pass that is not the whole block from the buffers' starts
        while (odd < r.passes && r.bytes[odd] == kBlock && r.dst[odd] == r.dst[0] &&
               r.src[odd] == r.src[0])
            ++odd;
        EXPECT_EQ(odd, r.passes) << m.name << ": pass " << odd << " copies " << r.bytes[odd]
                                 << " bytes";
        EXPECT_NE(r.dst[0], r.src[0]) << m.name;
    }
}

// An allocator that fails at its n-th call (counting from 1) and otherwise
// allocates; the frame must free what it got and return 0.
int g_failAt, g_calls;
void* failingAlloc(size_t alignment, size_t size)
{
    return ++g_calls == g_failAt ? nullptr : std::aligned_alloc(alignment, size);
}

TEST(CopyFrame, FailedAllocationGivesZero)
{
    for (const bench::CopyMethod& m : bench::kCopyMethods) {
        for (int failAt : {1, 2}) {
            g_failAt = failAt;
            g_calls = 0;
            EXPECT_EQ(bench::runCopyTest(m, failingAlloc), 0) << m.name << " " << failAt;
            if (available(m)) {
                EXPECT_EQ(g_calls, 2) << m.name << ": both buffers are asked for";
            }
        }
    }
}

}  // namespace
