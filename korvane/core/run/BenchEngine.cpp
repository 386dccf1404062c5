#include "BenchEngine.h"

namespace {

constexpr const char* kNames[kBenchTestCount] = {
    "IntAdd", "IntSub", "IntMul", "IntDiv",
    "FloatAdd", "FloatSub", "FloatMul", "FloatDiv",
    "MMXAdd", "MMXSub", "MMXMul",
    "SSEAdd", "SSESub", "SSEMul", "SSEDiv",
    "SSE2Add", "SSE2Sub", "SSE2Mul", "SSE2Div",
    "_3DNowAdd", "_3DNowSub", "_3DNowMul", "_3DNowDiv",
    "MemCpy", "MemC", "MemRepMovsd", "MemFPU", "MemAsm4B", "MemAsm8B",
    "MemMMX8B", "MemMMX16B",
    "MemSSE", "MemSSEmovntq8B", "MemSSEmovntq16B", "MemSSEmovntqPre16B",
    "MemSSEmovntps16B", "MemSSEmovntpsPre32B", "MemSSE2movapd",
    "insertionSort", "shellSort", "mergeSort", "heapSort", "quickSort", "largeObjectSort",
    "FFTBench", "FFTBenchOpt",
    "PPMDBench", "vorbisDecode", "vorbisEncode",
};

}  // namespace

const char* BenchTestName(BenchTest test)
{
    const int i = static_cast<int>(test);
    return i >= 0 && i < kBenchTestCount ? kNames[i] : "";
}

bool TakesDataDir(BenchTest test)
{
    return test == BenchTest::PPMDBench || test == BenchTest::vorbisDecode ||
           test == BenchTest::vorbisEncode;
}
