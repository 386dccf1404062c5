#include "rate.h"

#include <cmath>
#include <limits>

namespace bench {

long saturateRate(long long value)
{
    constexpr long long lo = std::numeric_limits<int32_t>::min();
    constexpr long long hi = std::numeric_limits<int32_t>::max();
    return static_cast<long>(value < lo ? lo : value > hi ? hi : value);
}

long millionsPerSecond(double count, double elapsedMs)
{
    double t = elapsedMs * 0.001;
    double q = count / t;
    q = q * 0.000001;
    return rateResult(q, elapsedMs);
}

long rateResult(double rate, double elapsedMs)
{
    if (!(elapsedMs > 0.0) || !std::isfinite(elapsedMs) || !std::isfinite(rate))
        return 0;
    double t = std::trunc(rate);
    if (t >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<long>(t);
}

}  // namespace bench
