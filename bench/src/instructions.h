// Rate formulas of the integer and floating-point instruction tests, kept apart
// from the loops so that they can be checked with made-up elapsed times.
#pragma once

namespace bench {

// Millions of integer operations per second: five counted per loop iteration.
long intRate(double elapsedMs);
// Millions of floating-point operations per second: two counted per iteration.
long floatRate(double elapsedMs);

}  // namespace bench
