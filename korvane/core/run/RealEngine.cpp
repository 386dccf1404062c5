#include "RealEngine.h"

#include <bench/bench.h>

#include <vector>

namespace {

// The tests without argument, by test id; the three data tests are null here.
constexpr BenchTestFn kPlainTests[kBenchTestCount] = {
    IntAdd, IntSub, IntMul, IntDiv,
    FloatAdd, FloatSub, FloatMul, FloatDiv,
    MMXAdd, MMXSub, MMXMul,
    SSEAdd, SSESub, SSEMul, SSEDiv,
    SSE2Add, SSE2Sub, SSE2Mul, SSE2Div,
    _3DNowAdd, _3DNowSub, _3DNowMul, _3DNowDiv,
    MemCpy, MemC, MemRepMovsd, MemFPU, MemAsm4B, MemAsm8B,
    MemMMX8B, MemMMX16B,
    MemSSE, MemSSEmovntq8B, MemSSEmovntq16B, MemSSEmovntqPre16B,
    MemSSEmovntps16B, MemSSEmovntpsPre32B, MemSSE2movapd,
    insertionSort, shellSort, mergeSort, heapSort, quickSort, largeObjectSort,
    FFTBench, FFTBenchOpt,
    nullptr, nullptr, nullptr,
};

BenchDataTestFn DataTest(BenchTest test)
{
    switch (test) {
    case BenchTest::PPMDBench: return PPMDBench;
    case BenchTest::vorbisDecode: return vorbisDecode;
    case BenchTest::vorbisEncode: return vorbisEncode;
    default: return nullptr;
    }
}

}  // namespace

long RealBenchEngine::Call(BenchTest test, const std::string& dataDir)
{
    const int i = static_cast<int>(test);
    if (i < 0 || i >= kBenchTestCount)
        return 0;
    if (BenchDataTestFn fn = DataTest(test)) {
        // The tests take a writable string; they get a copy of their own.
        std::vector<char> dir(dataDir.begin(), dataDir.end());
        dir.push_back('\0');
        return fn(dir.data());
    }
    return kPlainTests[i]();
}
