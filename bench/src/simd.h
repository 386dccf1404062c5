// Rate formulas of the SIMD instruction tests, kept apart from the loops so that
// they can be checked with made-up elapsed times.
#pragma once

namespace bench {

// MMX, SSE and SSE2 counting loops: millions of instructions per second, eight
// counted per loop iteration (numerator 1,200,000,000).
long countingLoopRate(double elapsedMs);

// 3DNow! loops: millions of instructions per second, eight counted per loop
// iteration (numerator 120,000,000, also for the reciprocal loop of three).
long now3dRate(double elapsedMs);

}  // namespace bench
