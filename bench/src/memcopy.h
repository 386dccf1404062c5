// The fifteen memory-copy methods and the frame that times them, with the pieces
// that tests call directly: the rate formula and each method's copy of one block.
#pragma once

#include <cstddef>

namespace bench {

// What a method needs of the processor besides plain x86 and x87.
enum class CopyNeeds { Nothing, MMX, SSE, SSE2 };

// Copies `bytes` bytes from src to dst, ascending, by one method. Both pointers
// are aligned on 16 bytes and `bytes` is a non-zero multiple of 32 (the largest
// step); the hand-written loops count down from bytes / step to zero. Kernels
// that use MMX registers leave the MMX state set: the caller clears it (emms)
// before any x87 code runs. No kernel fences its non-temporal stores.
using CopyKernel = void (*)(void* dst, const void* src, size_t bytes);

struct CopyMethod {
    const char* name;  // the export's name
    CopyKernel copy;
    CopyNeeds needs;
};

// The fifteen methods in the exports' order (MemCpy first, MemSSE2movapd last).
constexpr size_t kCopyMethodCount = 15;
extern const CopyMethod kCopyMethods[kCopyMethodCount];

// Whether this processor can run the method's instructions (its emms included).
bool copyMethodAvailable(CopyNeeds needs);

// MiB copied per second for the 20 passes over 8 MiB that took elapsedMs:
// 8,388,608 / (ms * 1,024 * 1,024) * 20,000, truncated toward zero; 0 for an
// elapsed time of 0 or less.
long copyRate(double elapsedMs);

// The buffer allocation, std::aligned_alloc in the exports; tests make it fail.
using AlignedAllocFn = void* (*)(size_t alignment, size_t size);

// One whole test of the method as its export runs it (buffers, fills, 20 timed
// passes, rate), with the given allocation.
long runCopyTest(const CopyMethod& method, AlignedAllocFn alloc);

}  // namespace bench
