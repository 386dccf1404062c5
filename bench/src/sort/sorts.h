// The six sorting algorithms of the sort tests. Every element read and write goes
// through the vectors' checked access; indices are signed 32-bit.
#pragma once

#include "checked_vector.h"

namespace bench {

void insertionSortVector(UIntVector& a);
// Shell's gaps n/2, n/4, ..., 1.
void shellSortVector(UIntVector& a);

// Top-down merge sort; the temporary vector is made and freed inside.
void mergeSortVector(UIntVector& a);
void mergeSortRange(UIntVector& a, UIntVector& tmp, int left, int right);
// Merges a[leftPos .. rightPos - 1] with a[rightPos .. rightEnd]; stable.
void mergeSortedRuns(UIntVector& a, UIntVector& tmp, int leftPos, int rightPos, int rightEnd);

void heapSortVector(UIntVector& a);
void heapSiftDown(UIntVector& a, int i, int n);

// Quicksort with median of three; ranges of at most 10 elements are insertion-sorted.
constexpr int kQuickSortCutoff = 10;
void quickSortVector(UIntVector& a);
void quickSortRange(UIntVector& a, int left, int right);
uint32_t& medianOfThree(UIntVector& a, int left, int right);

// Sorts a through a vector of pointers to its elements, then moves the elements
// into place by following the permutation's cycles.
void indirectSort(UIntVector& a);
void pointerQuickSortRange(PointerVector& p, int left, int right);
uint32_t*& pointerMedianOfThree(PointerVector& p, int left, int right);

}  // namespace bench
