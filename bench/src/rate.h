// The one conversion every test's rate goes through on its way to the caller.
#pragma once

#include <cstdint>

namespace bench {

// Saturates a whole number to the signed 32-bit range the callers expect.
long saturateRate(long long value);

// Truncates a rate toward zero and saturates it to the signed 32-bit range. A
// non-finite rate, or one computed from an elapsed time of 0 ms or less (the
// division by the elapsed time has then no meaning), gives 0.
long rateResult(double rate, double elapsedMs);

// count / (elapsedMs * 0.001) * 0.000001, in that order, through rateResult:
// millions of counted operations per second.
long millionsPerSecond(double count, double elapsedMs);

}  // namespace bench
