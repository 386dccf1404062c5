#pragma once

#include <climits>

// An engine rate as the records keep it: 32 bits. The engine already keeps
// its rates in that range; anything outside is clamped rather than wrapped.
inline int RateOf(long rate)
{
    if (rate > INT_MAX)
        return INT_MAX;
    if (rate < INT_MIN)
        return INT_MIN;
    return static_cast<int>(rate);
}
