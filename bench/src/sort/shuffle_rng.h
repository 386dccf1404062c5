// The pseudo-random generator that shuffles the sort tests' arrays: the minimal
// standard generator (multiplier 48,271, modulus 2^31 - 1) by Schrage's method.
#pragma once

#include "checked_vector.h"

namespace bench {

class ShuffleRng {
public:
    static constexpr int kModulus = 2147483647;

    // Sets the state from n, taken modulo 2^31 - 1 into 1 .. 2^31 - 2 (0 gives 1).
    ShuffleRng& reseed(int n);
    // Advances the state by one step and returns a value in lo .. hi.
    int nextInRange(int lo, int hi);

    int state = 1;
};

// Swaps a[j] with a[k] for j = 1 .. n - 1, k drawn from 0 .. j: n - 1 draws.
void shuffleVector(UIntVector& a, ShuffleRng& rng);

// Shuffles a with the generator all sort tests share. It is seeded with 1 at its
// first use in the process and never again, so each shuffle continues the sequence
// of the one before. Calls on several threads at once take turns: each shuffle
// draws a contiguous run of the sequence.
void shuffleForSortTest(UIntVector& a);

// A copy of the shared generator's state, and whether it has been seeded yet.
ShuffleRng sortShuffleRngSnapshot(bool* seeded = nullptr);

}  // namespace bench
