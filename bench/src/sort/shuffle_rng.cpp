#include "shuffle_rng.h"

#include <mutex>
#include <utility>

namespace bench {

ShuffleRng& ShuffleRng::reseed(int n)
{
    // Reduce into the generator's range: a state of 0 or 2^31 - 1 would stick at 0.
    n %= kModulus;
    if (n < 0)
        n += kModulus;
    state = n == 0 ? 1 : n;
    return *this;
}

int ShuffleRng::nextInRange(int lo, int hi)
{
    int s = state;
    s = 48271 * (s % 44488) - 3399 * (s / 44488);
    if (s < 0)
        s += kModulus;
    state = s;
    double width = static_cast<double>(hi - lo + 1);
    double part = 2147483647.0 / width;
    return lo + static_cast<int>(static_cast<double>(s) / part);
}

void shuffleVector(UIntVector& a, ShuffleRng& rng)
{
    const int n = a.size();
    for (int j = 1; j < n; ++j) {
        int k = rng.nextInRange(0, j);
        std::swap(a[j], a[k]);
    }
}

namespace {

// The shared generator with its first-use flag and the lock that keeps two
// threads' shuffles apart; on a cache line of its own.
struct alignas(64) SharedShuffle {
    std::mutex lock;
    ShuffleRng sortShuffleRng;
    bool seeded = false;
};

SharedShuffle& shared()
{
    static SharedShuffle s;
    return s;
}

}  // namespace

void shuffleForSortTest(UIntVector& a)
{
    SharedShuffle& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.seeded) {
        s.sortShuffleRng.reseed(1);
        s.seeded = true;
    }
    shuffleVector(a, s.sortShuffleRng);
}

ShuffleRng sortShuffleRngSnapshot(bool* seeded)
{
    SharedShuffle& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    if (seeded)
        *seeded = s.seeded;
    return s.sortShuffleRng;
}

}  // namespace bench
