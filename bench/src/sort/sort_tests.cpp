// The six sort tests: thousands of elements sorted per second.
#include "sort_tests.h"

#include <bench/bench.h>

#include "sorts.h"

namespace bench {

long sortRate(int n, double elapsedMs)
{
    double r = static_cast<double>(n) / (elapsedMs * 0.001);
    return rateResult(r, elapsedMs) / 1000;
}

namespace {

uint32_t ascending(int i)
{
    return static_cast<uint32_t>(i);
}

uint32_t descendingFromTenMillion(int i)
{
    return static_cast<uint32_t>(10000000 - i);
}

}  // namespace
}  // namespace bench

using namespace bench;

long insertionSort()
{
    return runSortTest("insertionSort", 20000, ascending, insertionSortVector);
}

long shellSort()
{
    return runSortTest("shellSort", 5000000, ascending, shellSortVector);
}

long mergeSort()
{
    return runSortTest("mergeSort", 5000000, ascending, mergeSortVector);
}

long heapSort()
{
    return runSortTest("heapSort", 5000000, ascending, heapSortVector);
}

long quickSort()
{
    return runSortTest("quickSort", 10000000, descendingFromTenMillion, quickSortVector);
}

long largeObjectSort()
{
    return runSortTest("largeObjectSort", 5000000, ascending, indirectSort);
}
