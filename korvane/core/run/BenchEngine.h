#pragma once

#include <string>

// The engine's tests, one value per exported function of libbench.so, in the
// order of the engine's families.
enum class BenchTest {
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
    PPMDBench, vorbisDecode, vorbisEncode,
};

inline constexpr int kBenchTestCount = static_cast<int>(BenchTest::vorbisEncode) + 1;

// The exported function's name ("IntAdd", "_3DNowDiv", "vorbisDecode").
const char* BenchTestName(BenchTest test);

// The three tests that read and write their files in the data directory.
bool TakesDataDir(BenchTest test);

// What the benchmark run calls. The real binding calls libbench.so; tests
// script a fake. Call may be used from two threads at once (the two-thread
// tests), so an implementation must be safe for that.
class BenchEngine {
public:
    virtual ~BenchEngine() = default;
    // Runs one test and returns its rate. dataDir (no trailing '/') is passed
    // on only to the tests that take it.
    virtual long Call(BenchTest test, const std::string& dataDir) = 0;
};
