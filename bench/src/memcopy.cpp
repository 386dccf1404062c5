// The fifteen memory-copy tests: one frame (two 8 MiB buffers, 20 timed passes,
// MiB per second) around fifteen ways of copying the block.
//
// Except for MemCpy (the run-time library's memcpy) and MemC (a loop left to the
// compiler), each way is a hand-written loop in GCC extended asm, so that every
// step is exactly the instructions, the bytes per step, the prefetch distance and
// the temporal or non-temporal kind of store that the test is named after. Each
// export inlines its kernel; the out-of-line copies in kCopyMethods serve the
// tests that check the copies on small buffers.
//
// MemC's loop is the compiler's, but its width is the test's: one 32-bit load and
// store a step. Left alone, GCC makes it a 16-byte vector loop or a memcpy call and
// clang a vector loop or a memcpy or memset call; the pragmas at the loop and this
// file's options (see bench/CMakeLists.txt) keep it one word a step, the compiler
// choosing registers and addressing.
#include "memcopy.h"

#include <bench/bench.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cpu_features.h"
#include "mmx.h"
#include "rate.h"
#include "stopwatch.h"

namespace bench {

namespace {

constexpr size_t kBlockBytes = 8388608;  // 8 MiB, both buffers and one pass
constexpr int kPasses = 20;

// -- The copy of one block, by method --

BENCH_ALWAYS_INLINE void copyMemcpy(void* dst, const void* src, size_t bytes)
{
    std::memcpy(dst, src, bytes);
    // The destination is never read before it is freed: keep the copy.
    asm volatile("" : : "r"(dst) : "memory");
}

BENCH_ALWAYS_INLINE void copyC(void* dst, const void* src, size_t bytes)
{
    uint32_t* d = static_cast<uint32_t*>(dst);
    const uint32_t* s = static_cast<const uint32_t*>(src);
#if defined(__clang__)
#pragma clang loop vectorize(disable) interleave(disable) unroll(disable)
#else
#pragma GCC unroll 1
#endif
    for (size_t i = 0; i < bytes / 4; ++i)
        d[i] = s[i];
    asm volatile("" : : "r"(dst) : "memory");
}

BENCH_ALWAYS_INLINE void copyRepMovsd(void* dst, const void* src, size_t bytes)
{
    asm volatile("shrq $2, %%rcx\n\t"
                 "rep movsl"
                 : "+D"(dst), "+S"(src), "+c"(bytes)
                 :
                 : "memory");
}

// The hand-written loops: the step counter is the byte count shifted right by
// log2 of the bytes per step, and every step ends with dec and a jump back while
// the counter is not zero. Each loop starts on a 64-byte line: where a loop lies
// within its line changed its figure by up to a third here, so that it moved with
// whatever code came before it.
#define COPY_LOOP(shift, step)                                                                     \
    "shrq $" #shift ", %[n]\n\t"                                                                   \
    ".p2align 6\n"                                                                                 \
    "1:\n\t" step "decq %[n]\n\t"                                                                  \
    "jnz 1b"
#define COPY_OPERANDS [d] "+r"(dst), [s] "+r"(src), [n] "+r"(bytes)

BENCH_ALWAYS_INLINE void copyFpu(void* dst, const void* src, size_t bytes)
{
    // One x87 stack slot is pushed and popped again in every step.
    asm volatile(COPY_LOOP(3, "fldl (%[s])\n\t"
                              "leaq 8(%[s]), %[s]\n\t"
                              "fstpl (%[d])\n\t"
                              "leaq 8(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "st(7)", "memory", "cc");
}

BENCH_ALWAYS_INLINE void copyAsm4(void* dst, const void* src, size_t bytes)
{
    uint32_t w;
    asm volatile(COPY_LOOP(2, "movl (%[s]), %[w]\n\t"
                              "addq $4, %[s]\n\t"
                              "movl %[w], (%[d])\n\t"
                              "addq $4, %[d]\n\t")
                 : COPY_OPERANDS, [w] "=&r"(w)
                 :
                 : "memory", "cc");
}

BENCH_ALWAYS_INLINE void copyAsm8(void* dst, const void* src, size_t bytes)
{
    uint32_t w0, w1;
    asm volatile(COPY_LOOP(3, "movl (%[s]), %[w0]\n\t"
                              "movl 4(%[s]), %[w1]\n\t"
                              "addq $8, %[s]\n\t"
                              "movl %[w0], (%[d])\n\t"
                              "movl %[w1], 4(%[d])\n\t"
                              "addq $8, %[d]\n\t")
                 : COPY_OPERANDS, [w0] "=&r"(w0), [w1] "=&r"(w1)
                 :
                 : "memory", "cc");
}

// The loops with MMX registers leave the MMX state set: the frame clears it once
// after the stop stamp, so that no emms runs between the passes.
BENCH_ALWAYS_INLINE void copyMmx8(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(3, "movq (%[s]), %%mm0\n\t"
                              "addq $8, %[s]\n\t"
                              "movq %%mm0, (%[d])\n\t"
                              "addq $8, %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "mm0", "memory", "cc");
}

BENCH_ALWAYS_INLINE void copyMmx16(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(4, "movq (%[s]), %%mm0\n\t"
                              "movq 8(%[s]), %%mm1\n\t"
                              "leaq 16(%[s]), %[s]\n\t"
                              "movq %%mm0, (%[d])\n\t"
                              "movq %%mm1, 8(%[d])\n\t"
                              "leaq 16(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "mm0", "mm1", "memory", "cc");
}

BENCH_ALWAYS_INLINE void copySse(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(4, "movaps (%[s]), %%xmm0\n\t"
                              "leaq 16(%[s]), %[s]\n\t"
                              "movaps %%xmm0, (%[d])\n\t"
                              "leaq 16(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "xmm0", "memory", "cc");
}

// The non-temporal loops issue no store fence: the stop stamp follows the last
// store, as in the temporal loops.
BENCH_ALWAYS_INLINE void copyMovntq8(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(3, "movq (%[s]), %%mm0\n\t"
                              "leaq 8(%[s]), %[s]\n\t"
                              "movntq %%mm0, (%[d])\n\t"
                              "leaq 8(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "mm0", "memory", "cc");
}

BENCH_ALWAYS_INLINE void copyMovntq16(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(4, "movq (%[s]), %%mm0\n\t"
                              "movq 8(%[s]), %%mm1\n\t"
                              "leaq 16(%[s]), %[s]\n\t"
                              "movntq %%mm0, (%[d])\n\t"
                              "movntq %%mm1, 8(%[d])\n\t"
                              "leaq 16(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "mm0", "mm1", "memory", "cc");
}

// The prefetch reaches 768 bytes past the advanced source pointer, 784 past the
// 16 bytes just loaded. A prefetch never faults, also past the buffer's end.
BENCH_ALWAYS_INLINE void copyMovntqPre16(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(4, "movq (%[s]), %%mm0\n\t"
                              "movq 8(%[s]), %%mm1\n\t"
                              "leaq 16(%[s]), %[s]\n\t"
                              "movntq %%mm0, (%[d])\n\t"
                              "prefetcht0 768(%[s])\n\t"
                              "movntq %%mm1, 8(%[d])\n\t"
                              "leaq 16(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "mm0", "mm1", "memory", "cc");
}

BENCH_ALWAYS_INLINE void copyMovntps16(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(4, "movaps (%[s]), %%xmm0\n\t"
                              "leaq 16(%[s]), %[s]\n\t"
                              "movntps %%xmm0, (%[d])\n\t"
                              "leaq 16(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "xmm0", "memory", "cc");
}

// The prefetch reaches 1,024 bytes past the advanced source pointer, 1,056 past
// the 32 bytes just loaded.
BENCH_ALWAYS_INLINE void copyMovntpsPre32(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(5, "movaps (%[s]), %%xmm0\n\t"
                              "movaps 16(%[s]), %%xmm1\n\t"
                              "leaq 32(%[s]), %[s]\n\t"
                              "movntps %%xmm0, (%[d])\n\t"
                              "prefetcht0 1024(%[s])\n\t"
                              "movntps %%xmm1, 16(%[d])\n\t"
                              "leaq 32(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "xmm0", "xmm1", "memory", "cc");
}

BENCH_ALWAYS_INLINE void copyMovapd(void* dst, const void* src, size_t bytes)
{
    asm volatile(COPY_LOOP(4, "movapd (%[s]), %%xmm0\n\t"
                              "leaq 16(%[s]), %[s]\n\t"
                              "movapd %%xmm0, (%[d])\n\t"
                              "leaq 16(%[d]), %[d]\n\t")
                 : COPY_OPERANDS
                 :
                 : "xmm0", "memory", "cc");
}

#undef COPY_OPERANDS
#undef COPY_LOOP

// Export, kernel, what it needs; in the front end's calling order.
#define BENCH_COPY_METHODS(X)                                                                      \
    X(MemCpy, copyMemcpy, Nothing)                                                                 \
    X(MemC, copyC, Nothing)                                                                        \
    X(MemRepMovsd, copyRepMovsd, Nothing)                                                          \
    X(MemFPU, copyFpu, Nothing)                                                                    \
    X(MemAsm4B, copyAsm4, Nothing)                                                                 \
    X(MemAsm8B, copyAsm8, Nothing)                                                                 \
    X(MemMMX8B, copyMmx8, MMX)                                                                     \
    X(MemMMX16B, copyMmx16, MMX)                                                                   \
    X(MemSSE, copySse, SSE)                                                                        \
    X(MemSSEmovntq8B, copyMovntq8, SSE)                                                            \
    X(MemSSEmovntq16B, copyMovntq16, SSE)                                                          \
    X(MemSSEmovntqPre16B, copyMovntqPre16, SSE)                                                    \
    X(MemSSEmovntps16B, copyMovntps16, SSE)                                                        \
    X(MemSSEmovntpsPre32B, copyMovntpsPre32, SSE)                                                  \
    X(MemSSE2movapd, copyMovapd, SSE2)

// A kernel as a constant, so that the frame calls it directly and inlines it.
template <CopyKernel kernel>
struct Direct {
    BENCH_ALWAYS_INLINE void operator()(void* dst, const void* src, size_t bytes) const
    {
        kernel(dst, src, bytes);
    }
};

// One test: allocate and fill the two buffers, time the 20 passes, free, rate.
// The original requests a 1 ms timer period around all this; the monotonic clock
// needs none. Its stamps are whole milliseconds; these are fractional, since the
// 20 passes take only a few milliseconds on a current machine.
template <typename Copy>
BENCH_ALWAYS_INLINE long copyFrame(Copy copy, CopyNeeds needs, AlignedAllocFn alloc)
{
    if (!copyMethodAvailable(needs))
        return 0;
    void* dst = alloc(16, kBlockBytes);
    void* src = alloc(16, kBlockBytes);
    if (!dst || !src) {
        std::free(dst);
        std::free(src);
        return 0;
    }
    // The tests that need MMX, SSE or SSE2 clear the MMX state before the fills and
    // once after the stop stamp, outside the timed passes; between the passes it
    // stays as the MMX loops leave it, and nothing there uses x87.
    const bool extension = needs != CopyNeeds::Nothing;
    if (extension)
        emms();
    std::memset(dst, 0x55, kBlockBytes);
    std::memset(src, 0xAA, kBlockBytes);
    double t0 = monotonicMs();
    for (int pass = 0; pass < kPasses; ++pass)
        copy(dst, src, kBlockBytes);
    double t1 = monotonicMs();
    if (extension)
        emms();
    std::free(dst);
    std::free(src);
    return copyRate(t1 - t0);
}

}  // namespace

#define BENCH_COPY_ENTRY(name, kernel, needs) {#name, kernel, CopyNeeds::needs},
const CopyMethod kCopyMethods[kCopyMethodCount] = {BENCH_COPY_METHODS(BENCH_COPY_ENTRY)};
#undef BENCH_COPY_ENTRY

bool copyMethodAvailable(CopyNeeds needs)
{
    switch (needs) {
    case CopyNeeds::Nothing: return true;
    case CopyNeeds::MMX: return cpuHas(CpuFeature::MMX);
    case CopyNeeds::SSE: return cpuHas(CpuFeature::MMX) && cpuHas(CpuFeature::SSE);
    case CopyNeeds::SSE2: return cpuHas(CpuFeature::MMX) && cpuHas(CpuFeature::SSE2);
    }
    return false;
}

long copyRate(double elapsedMs)
{
    double rate = 8388608.0 / (elapsedMs * 1024.0 * 1024.0) * 20000.0;
    return rateResult(rate, elapsedMs);
}

long runCopyTest(const CopyMethod& method, AlignedAllocFn alloc)
{
    return copyFrame(method.copy, method.needs, alloc);
}

}  // namespace bench

#define BENCH_COPY_EXPORT(name, kernel, needs)                                                     \
    long name()                                                                                    \
    {                                                                                              \
        return bench::copyFrame(bench::Direct<bench::kernel>{}, bench::CopyNeeds::needs,           \
                                std::aligned_alloc);                                               \
    }
BENCH_COPY_METHODS(BENCH_COPY_EXPORT)
#undef BENCH_COPY_EXPORT
#undef BENCH_COPY_METHODS
