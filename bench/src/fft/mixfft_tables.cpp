// Factoring, stage tables and input reordering, shared by both transform instances.
#include <cmath>
#include <cstdio>

#include "mixfft.h"

namespace bench {

void fftFactorLength(int n, FftStages& st)
{
    // At most one 4 or one 2 and otherwise factors of 3 or more: a 32-bit length
    // yields at most 19 factors, so the list never overruns its 20 entries.
    int f[kMaxStageEntries];
    int count = 0;
    if (n == 1)
        f[count++] = 1;

    static const int kFixed[] = {10, 8, 5, 4, 3, 2};
    for (int r : kFixed) {
        if (n <= 1)
            break;
        // Each radix is taken as often as it divides; after the 8s at most one
        // 4 or one 2 is left to take.
        while (n > 1 && n % r == 0) {
            n /= r;
            f[count++] = r;
        }
    }

    if (count > 1 && f[count - 1] == 2) {
        for (int i = count - 2; i >= 0; --i) {
            if (f[i] == 8) {
                f[count - 1] = 4;
                f[i] = 4;
                break;
            }
        }
    }

    if (n > 1) {
        for (int j = 2; std::sqrt(static_cast<double>(n)) + 1 > j; ++j) {
            while (n % j == 0) {
                n /= j;
                f[count++] = j;
            }
        }
        if (n > 1)
            f[count++] = n;
    }

    for (int k = 1; k <= count; ++k)
        st.radix[k] = f[count - k];
    st.stageCount = count;
}

bool fftBuildStageTables(int n, FftStages& st)
{
    if (n < 1) {
        std::printf("\nFFT length must be at least 1 : %6d", n);
        std::fflush(stdout);
        return false;
    }
    fftFactorLength(n, st);
    // The first stage holds the largest prime that trial division found.
    if (st.radix[1] > maxPrimeFactor) {
        std::printf("\nPrime factor of FFT length too large : %6d", st.radix[1]);
        std::printf("\nPlease modify the value of maxPrimeFactor in mixfft.c");
        std::fflush(stdout);
        return false;
    }
    st.restSpan[0] = n;
    st.doneSpan[1] = 1;
    st.restSpan[1] = n / st.radix[1];
    for (int i = 2; i <= st.stageCount; ++i) {
        st.doneSpan[i] = st.doneSpan[i - 1] * st.radix[i - 1];
        st.restSpan[i] = st.restSpan[i - 1] / st.radix[i];
    }
    return true;
}

void fftReorderInput(int n, const FftStages& st, const double* inReal, const double* inImag,
                     double* outReal, double* outImag)
{
    // A mixed-radix counter: digit j counts in radix[j] and moves the source index
    // by restSpan[j]. It stops one element short, so the carry never runs past the
    // last digit; the last element stays where it is.
    int c[kMaxStageEntries] = {};
    int k = 0;
    for (int i = 0; i < n - 1; ++i) {
        outReal[i] = inReal[k];
        outImag[i] = inImag[k];
        int j = 1;
        k = k + st.restSpan[1];
        c[1] = c[1] + 1;
        while (c[j] >= st.radix[j]) {
            c[j] = 0;
            k = k - st.restSpan[j - 1] + st.restSpan[j + 1];
            j = j + 1;
            c[j] = c[j] + 1;
        }
    }
    outReal[n - 1] = inReal[n - 1];
    outImag[n - 1] = inImag[n - 1];
}

}  // namespace bench
