// Shared by the families whose loops are hand-written asm with MMX registers.
#pragma once

// Puts a loop into the body of the export that calls it, so that the build's
// disassembly check finds each export's instructions there.
#define BENCH_ALWAYS_INLINE [[gnu::always_inline]] inline

namespace bench {

// Leaves the MMX state: the x87 registers are empty again, as the ABI requires
// before any x87 or C code runs.
BENCH_ALWAYS_INLINE void emms()
{
    asm volatile("emms" ::: "memory");
}

}  // namespace bench
