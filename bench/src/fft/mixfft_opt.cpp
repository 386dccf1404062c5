// The second transform instance, timed by FFTBenchOpt: the same stages built
// separately, with combined sine and cosine evaluation and the stronger
// optimisation options given to this file in bench/CMakeLists.txt.
#include "mixfft_kernel.h"

namespace bench {

bool fftTransformOpt(int n, const double* inReal, const double* inImag, double* outReal,
                     double* outImag)
{
    return MixedRadixFft<true>::transform(n, inReal, inImag, outReal, outImag);
}

}  // namespace bench
