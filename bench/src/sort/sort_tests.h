// The frame that every sort test runs in: fill, shuffle, time the sort, give the rate.
#pragma once

#include <cstdio>
#include <exception>
#include <new>

#include "checked_vector.h"
#include "rate.h"
#include "shuffle_rng.h"
#include "stopwatch.h"

namespace bench {

// Thousands of elements sorted per second: n / seconds, truncated, then divided by
// 1000 in integer arithmetic. 0 when the elapsed time is 0 ms or less.
long sortRate(int n, double elapsedMs);

// Runs one sort test on n elements whose initial values initial(i) gives. Only the
// sort lies between the stopwatch's start and stop. A failed allocation or an index
// outside a vector ends the test with a message and the result 0; every vector
// taken is freed on the way out.
template <typename Initial, typename Sort>
long runSortTest(const char* name, int n, Initial initial, Sort sort, ClockFn clock = monotonicMs)
{
    try {
        UIntVector a(n);
        for (int i = 0; i < n; ++i)
            a[i] = initial(i);
        Stopwatch sw(clock);
        shuffleForSortTest(a);
        sw.start();
        sort(a);
        sw.stop();
        return sortRate(n, sw.elapsedMs());
    } catch (const ArrayIndexOutOfBounds&) {
        std::fprintf(stderr, "%s: array index out of bounds\n", name);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: not enough memory for the arrays\n", name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
    }
    return 0;
}

}  // namespace bench
