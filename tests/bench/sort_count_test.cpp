// Each sort makes the element accesses of its own algorithm. All six give the same
// sorted vector, so only the work they do tells them apart: this test compiles the
// sorts with the vector's access counter and compares, on small fixed inputs, the
// count with one derived from the algorithm's description, not from the code.
//
// One access is one use of the vector's checked element access: a read, a write,
// the taking of an element's address, or one side of a swap (a swap is two).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <bench/bench.h>

#include "sort/checked_vector.h"
#include "sort/shuffle_rng.h"
#include "sort/sorts.h"

namespace {

using bench::UIntVector;
using Values = std::vector<uint32_t>;

// Inserting element p reads it, then for each of the s earlier elements greater than
// it reads it in the comparison and moves it (a read and a write); unless it went to
// the front (s == p) one more comparison reads the element that stops it; last it is
// written. So 2 + 3s + (s < p) per element.
long insertionAccesses(const Values& v)
{
    long n = 0;
    for (size_t p = 1; p < v.size(); ++p) {
        size_t s = 0;
        for (size_t i = 0; i < p; ++i)
            s += v[i] > v[p];
        n += 2 + 3 * static_cast<long>(s) + (s < p ? 1 : 0);
    }
    return n;
}

// A pass with gap g is an insertion sort of each of the g interleaved sequences
// v[r], v[r + g], ...; after the pass each of them is in order.
long shellAccesses(Values v)
{
    const size_t n = v.size();
    long count = 0;
    for (size_t gap = n / 2; gap > 0; gap /= 2) {
        for (size_t r = 0; r < gap; ++r) {
            Values chain;
            for (size_t i = r; i < n; i += gap)
                chain.push_back(v[i]);
            count += insertionAccesses(chain);
            std::sort(chain.begin(), chain.end());
            for (size_t i = r, k = 0; i < n; i += gap, ++k)
                v[i] = chain[k];
        }
    }
    return count;
}

// A merge of `count` elements compares while both runs last (two reads each), moves
// every element into the temporary vector and back (four accesses each). The left
// run is used up first when its largest element is not above the right run's (on a
// tie the left element goes first); the comparisons are count minus what is left of
// the other run then.
long mergeAccesses(Values& v, int left, int right)
{
    if (left >= right)
        return 0;
    const int c = (left + right) / 2;
    long n = mergeAccesses(v, left, c) + mergeAccesses(v, c + 1, right);
    const long count = right - left + 1;
    const uint32_t maxLeft = v[c];
    const uint32_t maxRight = v[right];
    long rest = 0;
    if (maxLeft <= maxRight)
        rest = std::count_if(v.begin() + c + 1, v.begin() + right + 1,
                             [&](uint32_t y) { return y >= maxLeft; });
    else
        rest = std::count_if(v.begin() + left, v.begin() + c + 1,
                             [&](uint32_t x) { return x > maxRight; });
    n += 2 * (count - rest) + 4 * count;
    std::sort(v.begin() + left, v.begin() + right + 1);
    return n;
}

long mergeAccesses(Values v)
{
    return mergeAccesses(v, 0, static_cast<int>(v.size()) - 1);
}

Values sequence(int n, bool reversed)
{
    Values v(n);
    for (int i = 0; i < n; ++i)
        v[i] = reversed ? n - i : i;
    return v;
}

// 24 distinct values in a fixed order: Shell passes over several chains, merges of
// uneven runs.
const Values kMixed = {17, 3, 22, 9,  0, 14, 20, 6,  11, 1, 23, 8,
                       15, 4, 19, 12, 2, 21, 7,  16, 10, 5, 18, 13};
// Eleven with repeated values: merges with ties.
const Values kEleven = {5, 9, 1, 5, 7, 3, 9, 0, 2, 5, 8};
// Eleven distinct values, 0 to 10: the smallest range that the quicksort partitions,
// small enough to follow the heap sort, the quicksort and the cycles of the
// large-object sort by hand (below).
const Values kElevenDistinct = {6, 2, 9, 4, 0, 7, 10, 1, 8, 3, 5};

using SortFn = void (*)(UIntVector&);

long accessesOf(SortFn sort, const Values& input, Values* sorted)
{
    const int n = static_cast<int>(input.size());
    UIntVector a(n);
    for (int i = 0; i < n; ++i)
        a[i] = input[i];
    bench::elementAccesses = 0;
    sort(a);
    const long count = bench::elementAccesses;
    sorted->assign(n, 0);
    for (int i = 0; i < n; ++i)
        (*sorted)[i] = a[i];
    return count;
}

TEST(SortAccesses, EachSortMakesTheAccessesOfItsAlgorithm)
{
    const struct {
        const char* sort;
        SortFn fn;
        const char* input;
        Values values;
        long accesses;
    } rows[] = {
        // Reversed n: element p shifts all p before it, 2 + 3p: 2(n - 1) + 3n(n - 1)/2.
        {"insertion", bench::insertionSortVector, "reversed 16", sequence(16, true), 390},
        // In order: each element read, one comparison, written back: 3(n - 1).
        {"insertion", bench::insertionSortVector, "sorted 16", sequence(16, false), 45},
        {"insertion", bench::insertionSortVector, "mixed 24", kMixed, insertionAccesses(kMixed)},
        // In order: 3 per element of each pass, n - gap of them: 3(8 + 12 + 14 + 15).
        {"shell", bench::shellSortVector, "sorted 16", sequence(16, false), 147},
        {"shell", bench::shellSortVector, "mixed 24", kMixed, shellAccesses(kMixed)},
        {"merge", bench::mergeSortVector, "mixed 24", kMixed, mergeAccesses(kMixed)},
        {"merge", bench::mergeSortVector, "eleven", kEleven, mergeAccesses(kEleven)},
        // Equal keys: the left element goes first, so each merge compares once per
        // element of its left run, the longer one when the count is odd.
        {"merge", bench::mergeSortVector, "seven equal", Values(7, 4), mergeAccesses(Values(7, 4))},
        // The six on one input, the last three followed by hand below.
        {"insertion", bench::insertionSortVector, "eleven distinct", kElevenDistinct,
         insertionAccesses(kElevenDistinct)},
        {"shell", bench::shellSortVector, "eleven distinct", kElevenDistinct,
         shellAccesses(kElevenDistinct)},
        {"merge", bench::mergeSortVector, "eleven distinct", kElevenDistinct,
         mergeAccesses(kElevenDistinct)},
        // A sift-down costs 2 (tmp read, and written where it stops), and per level it
        // goes down: 2 reads to pick the larger child (none when the only child is the
        // last element), 1 to compare tmp with it, 2 more (read, write) to move it up.
        // Build, i = 5 down to 0: i = 5 has no child (2); i = 4, 3 and 2 each move one
        // level with two children (7 each); i = 1 and 0 each move two (12 each):
        // 2 + 21 + 24 = 47, which leaves 10 8 9 4 5 7 6 1 2 3 0.
        // Sort, j = 10 down to 1: a swap (2) and the sift of the new root in a heap of
        // j: for j = 10 to 5 it moves two levels with two children each (2 + 12 = 14
        // each, 84); j = 4: two children, then only the last (2 + 2 + 5 + 3 = 12);
        // j = 3: one level with two (2 + 7 = 9); j = 2: to the only child
        // (2 + 5 = 7); j = 1: no child (2 + 2 = 4): 84 + 12 + 9 + 7 + 4 = 116.
        // 47 + 116 = 163.
        {"heap", bench::heapSortVector, "eleven distinct", kElevenDistinct, 163},
        // Median of three of a[0] = 6, a[5] = 7, a[10] = 5: three comparisons (6), the
        // second and the third swap (4), the median 6 moved to a[9] (2) and read there
        // as the pivot (1): 13, which leaves 5 2 9 4 0 3 10 1 8 6 7.
        // Partition by 6: i reads 2 and 9, stops at 2; j reads 8 and 1, stops at 7;
        // a swap (2); i reads 4, 0, 3 and 10, stops at 6; j reads 10 and 3, stops at
        // 5, past i; a[6] swaps with the pivot (2): 2 + 2 + 2 + 4 + 2 + 2 = 14, which
        // leaves 5 2 1 4 0 3 | 6 | 9 8 10 7.
        // Insertion sorts of the two sides, 2 + 3s + (s < p) per element as above:
        // 5 2 1 4 0 3 with s = 1, 2, 1, 4, 2: 5 + 8 + 6 + 14 + 9 = 42; 9 8 10 7 with
        // s = 1, 0, 3: 5 + 3 + 11 = 19. 13 + 14 + 42 + 19 = 88.
        {"quick", bench::quickSortVector, "eleven distinct", kElevenDistinct, 88},
        // Ten elements are one insertion-sorted range; reversed, 2(n - 1) + 3n(n - 1)/2.
        {"quick", bench::quickSortVector, "reversed 10", sequence(10, true), 153},
        // The pointer quicksort compares the values pointed to and moves pointers, one
        // access of p wherever the integer quicksort makes one of a: 88. Around it: 22
        // to point p at a (p[i] written, a[i] addressed), 22 for the test of every
        // p[i] against a[i]'s address, and per cycle of L > 1 positions of the sorted
        // order: tmp read, L tests of 2, L - 1 moves of 6 (the index from p[j] and
        // a[0]'s address, a[j] written from p[j], p[j] pointed at a[j]) and 3 for the
        // last: 8L - 2. Position k takes the element where value k is: 4 7 1 9 3 10 0
        // 5 8 2 6, one cycle 0 4 3 9 2 1 7 5 10 6 of ten (78); 8 stays.
        // 22 + 22 + 88 + 78 = 210.
        {"large-object", bench::indirectSort, "eleven distinct", kElevenDistinct, 210},
    };

    // The fixture is worth something only if the six counts on it differ.
    std::set<long> shared;
    for (const auto& r : rows)
        if (std::string(r.input) == "eleven distinct")
            shared.insert(r.accesses);
    ASSERT_EQ(shared.size(), 6u) << "two sorts make the same count on the shared input";

    for (const auto& r : rows) {
        Values sorted;
        EXPECT_EQ(accessesOf(r.fn, r.values, &sorted), r.accesses) << r.sort << ", " << r.input;
        Values expected = r.values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << r.sort << ", " << r.input;
    }
}

// The exported test, frame and all: n fills, the shuffle's n - 1 swaps of two
// accesses each, then the insertion sort of the shuffled permutation. A test wired
// to another sort, or a shuffle that moves other elements, gives another count.
TEST(SortAccesses, TheInsertionSortTestInsertionSortsItsShuffle)
{
    const int n = 20000;
    bool seeded = false;
    bench::ShuffleRng rng = bench::sortShuffleRngSnapshot(&seeded);
    if (!seeded)
        rng.reseed(1);
    Values shuffled(n);
    std::iota(shuffled.begin(), shuffled.end(), 0u);
    for (int j = 1; j < n; ++j)
        std::swap(shuffled[j], shuffled[rng.nextInRange(0, j)]);

    bench::elementAccesses = 0;
    insertionSort();
    EXPECT_EQ(bench::elementAccesses, n + 2L * (n - 1) + insertionAccesses(shuffled));
    EXPECT_EQ(bench::sortShuffleRngSnapshot().state, rng.state) << "n - 1 draws";
}

// Each exported test on its own count of elements, stopped at the first access of
// its sort: by then it has filled n elements and made the n - 1 swaps of the shuffle
// (two accesses each), and drawn n - 1 numbers from the shared generator. A count
// off by a factor draws another number of them, whether the sort is reached early
// or the stop comes inside the shuffle.
TEST(SortAccesses, EachSortTestFillsAndShufflesItsCountOfElements)
{
    const struct {
        const char* name;
        long (*test)();
        int n;
    } rows[] = {
        {"insertionSort", insertionSort, 20000}, {"shellSort", shellSort, 5000000},
        {"mergeSort", mergeSort, 5000000},       {"heapSort", heapSort, 5000000},
        {"quickSort", quickSort, 10000000},      {"largeObjectSort", largeObjectSort, 5000000},
    };
    for (const auto& r : rows) {
        bool seeded = false;
        bench::ShuffleRng expected = bench::sortShuffleRngSnapshot(&seeded);
        if (!seeded)
            expected.reseed(1);
        for (int j = 1; j < r.n; ++j)
            expected.nextInRange(0, j);

        const long setUp = r.n + 2L * (r.n - 1);
        bench::elementAccesses = 0;
        bench::elementAccessLimit = setUp;
        testing::internal::CaptureStderr();
        const long rate = r.test();
        const std::string err = testing::internal::GetCapturedStderr();
        bench::elementAccessLimit = -1;

        EXPECT_EQ(rate, 0) << r.name;
        EXPECT_EQ(err, std::string(r.name) + ": array index out of bounds\n");
        EXPECT_EQ(bench::elementAccesses, setUp) << r.name;
        EXPECT_EQ(bench::sortShuffleRngSnapshot().state, expected.state)
            << r.name << ": " << r.n - 1 << " draws";
    }
}

}  // namespace
