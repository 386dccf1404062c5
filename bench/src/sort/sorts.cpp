#include "sorts.h"

#include <utility>

namespace bench {

void insertionSortVector(UIntVector& a)
{
    const int n = a.size();
    for (int p = 1; p < n; ++p) {
        uint32_t tmp = a[p];
        int j = p;
        while (j > 0 && tmp < a[j - 1]) {
            a[j] = a[j - 1];
            j = j - 1;
        }
        a[j] = tmp;
    }
}

void shellSortVector(UIntVector& a)
{
    const int n = a.size();
    for (int gap = n / 2; gap > 0; gap = gap / 2) {
        for (int i = gap; i < n; ++i) {
            uint32_t tmp = a[i];
            int j = i;
            while (j >= gap && tmp < a[j - gap]) {
                a[j] = a[j - gap];
                j = j - gap;
            }
            a[j] = tmp;
        }
    }
}

void mergeSortedRuns(UIntVector& a, UIntVector& tmp, int leftPos, int rightPos, int rightEnd)
{
    const int leftEnd = rightPos - 1;
    int t = leftPos;
    const int count = rightEnd - leftPos + 1;
    while (leftPos <= leftEnd && rightPos <= rightEnd) {
        if (a[leftPos] <= a[rightPos])
            tmp[t++] = a[leftPos++];
        else
            tmp[t++] = a[rightPos++];
    }
    while (leftPos <= leftEnd)
        tmp[t++] = a[leftPos++];
    while (rightPos <= rightEnd)
        tmp[t++] = a[rightPos++];
    for (int i = 0; i < count; ++i, --rightEnd)
        a[rightEnd] = tmp[rightEnd];
}

void mergeSortRange(UIntVector& a, UIntVector& tmp, int left, int right)
{
    if (left < right) {
        int c = (left + right) / 2;
        mergeSortRange(a, tmp, left, c);
        mergeSortRange(a, tmp, c + 1, right);
        mergeSortedRuns(a, tmp, left, c + 1, right);
    }
}

void mergeSortVector(UIntVector& a)
{
    const int n = a.size();
    UIntVector tmp(n);
    mergeSortRange(a, tmp, 0, n - 1);
}

void heapSiftDown(UIntVector& a, int i, int n)
{
    uint32_t tmp = a[i];
    while (2 * i + 1 < n) {
        int child = 2 * i + 1;
        if (child != n - 1 && a[child] < a[child + 1])
            child = child + 1;
        if (tmp < a[child]) {
            a[i] = a[child];
            i = child;
        } else {
            break;
        }
    }
    a[i] = tmp;
}

void heapSortVector(UIntVector& a)
{
    const int n = a.size();
    // The build starts at index n / 2, which an empty vector does not have.
    if (n == 0)
        return;
    for (int i = n / 2; i >= 0; --i)
        heapSiftDown(a, i, n);
    for (int j = n - 1; j >= 1; --j) {
        std::swap(a[0], a[j]);
        heapSiftDown(a, 0, j);
    }
}

uint32_t& medianOfThree(UIntVector& a, int left, int right)
{
    int c = (left + right) / 2;
    if (a[c] < a[left])
        std::swap(a[left], a[c]);
    if (a[right] < a[left])
        std::swap(a[left], a[right]);
    if (a[right] < a[c])
        std::swap(a[c], a[right]);
    std::swap(a[c], a[right - 1]);
    return a[right - 1];
}

void quickSortRange(UIntVector& a, int left, int right)
{
    if (left + kQuickSortCutoff <= right) {
        const uint32_t pivot = medianOfThree(a, left, right);
        int i = left;
        int j = right - 1;
        for (;;) {
            while (a[++i] < pivot) {
            }
            while (pivot < a[--j]) {
            }
            if (i < j)
                std::swap(a[i], a[j]);
            else
                break;
        }
        std::swap(a[i], a[right - 1]);
        quickSortRange(a, left, i - 1);
        quickSortRange(a, i + 1, right);
    } else {
        for (int p = left + 1; p <= right; ++p) {
            uint32_t tmp = a[p];
            int j = p;
            while (j > left && tmp < a[j - 1]) {
                a[j] = a[j - 1];
                j = j - 1;
            }
            a[j] = tmp;
        }
    }
}

void quickSortVector(UIntVector& a)
{
    quickSortRange(a, 0, a.size() - 1);
}

uint32_t*& pointerMedianOfThree(PointerVector& p, int left, int right)
{
    int c = (left + right) / 2;
    if (*p[c] < *p[left])
        std::swap(p[left], p[c]);
    if (*p[right] < *p[left])
        std::swap(p[left], p[right]);
    if (*p[right] < *p[c])
        std::swap(p[c], p[right]);
    std::swap(p[c], p[right - 1]);
    return p[right - 1];
}

void pointerQuickSortRange(PointerVector& p, int left, int right)
{
    if (left + kQuickSortCutoff <= right) {
        const uint32_t pivot = *pointerMedianOfThree(p, left, right);
        int i = left;
        int j = right - 1;
        for (;;) {
            while (*p[++i] < pivot) {
            }
            while (pivot < *p[--j]) {
            }
            if (i < j)
                std::swap(p[i], p[j]);
            else
                break;
        }
        std::swap(p[i], p[right - 1]);
        pointerQuickSortRange(p, left, i - 1);
        pointerQuickSortRange(p, i + 1, right);
    } else {
        for (int k = left + 1; k <= right; ++k) {
            uint32_t* tmp = p[k];
            int j = k;
            while (j > left && *tmp < *p[j - 1]) {
                p[j] = p[j - 1];
                j = j - 1;
            }
            p[j] = tmp;
        }
    }
}

void indirectSort(UIntVector& a)
{
    const int n = a.size();
    PointerVector p(n);
    for (int i = 0; i < n; ++i)
        p[i] = &a[i];
    pointerQuickSortRange(p, 0, n - 1);

    // p[i] now points to the element that belongs at i. Each cycle of that
    // permutation is walked once, moving every element it holds into place.
    for (int i = 0; i < n; ++i) {
        if (p[i] != &a[i]) {
            uint32_t tmp = a[i];
            int j = i;
            while (p[j] != &a[i]) {
                int next = static_cast<int>(p[j] - &a[0]);
                a[j] = *p[j];
                p[j] = &a[j];
                j = next;
            }
            a[j] = tmp;
            p[j] = &a[j];
        }
    }
}

}  // namespace bench
