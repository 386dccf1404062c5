// The engine's tests in the order the program runs them, each with the processor
// feature without which the program leaves it out. bench-run lists them in this
// order and its --all runs them in it, so that vorbisDecode writes data.qzw before
// vorbisEncode and PPMDBench read it.
#pragma once

#include <bench/bench.h>

#include <optional>

#include "cpu_features.h"

namespace benchrun {

struct Test {
    const char* name;
    BenchTestFn plain;
    BenchDataTestFn data;
    std::optional<bench::CpuFeature> needs;
};

constexpr Test plain(const char* name, BenchTestFn fn,
                     std::optional<bench::CpuFeature> needs = std::nullopt)
{
    return {name, fn, nullptr, needs};
}

constexpr Test data(const char* name, BenchDataTestFn fn)
{
    return {name, nullptr, fn, std::nullopt};
}

using F = bench::CpuFeature;

inline constexpr Test kTests[] = {
    plain("IntAdd", IntAdd),
    plain("IntSub", IntSub),
    plain("IntMul", IntMul),
    plain("IntDiv", IntDiv),
    plain("FloatAdd", FloatAdd),
    plain("FloatSub", FloatSub),
    plain("FloatMul", FloatMul),
    plain("FloatDiv", FloatDiv),

    // SIMD
    plain("MMXAdd", MMXAdd, F::MMX),
    plain("MMXSub", MMXSub, F::MMX),
    plain("MMXMul", MMXMul, F::MMX),
    plain("_3DNowAdd", _3DNowAdd, F::Now3D),
    plain("_3DNowSub", _3DNowSub, F::Now3D),
    plain("_3DNowMul", _3DNowMul, F::Now3D),
    plain("_3DNowDiv", _3DNowDiv, F::Now3D),
    plain("SSEAdd", SSEAdd, F::SSE),
    plain("SSESub", SSESub, F::SSE),
    plain("SSEMul", SSEMul, F::SSE),
    plain("SSEDiv", SSEDiv, F::SSE),
    plain("SSE2Add", SSE2Add, F::SSE2),
    plain("SSE2Sub", SSE2Sub, F::SSE2),
    plain("SSE2Mul", SSE2Mul, F::SSE2),
    plain("SSE2Div", SSE2Div, F::SSE2),

    // memory copies
    plain("MemCpy", MemCpy),
    plain("MemC", MemC),
    plain("MemRepMovsd", MemRepMovsd),
    plain("MemFPU", MemFPU),
    plain("MemAsm4B", MemAsm4B),
    plain("MemAsm8B", MemAsm8B),
    plain("MemMMX8B", MemMMX8B, F::MMX),
    plain("MemMMX16B", MemMMX16B, F::MMX),
    plain("MemSSE", MemSSE, F::SSE),
    plain("MemSSEmovntq8B", MemSSEmovntq8B, F::SSE),
    plain("MemSSEmovntq16B", MemSSEmovntq16B, F::SSE),
    plain("MemSSEmovntqPre16B", MemSSEmovntqPre16B, F::SSE),
    plain("MemSSEmovntps16B", MemSSEmovntps16B, F::SSE),
    plain("MemSSEmovntpsPre32B", MemSSEmovntpsPre32B, F::SSE),
    plain("MemSSE2movapd", MemSSE2movapd, F::SSE2),

    // sorts
    plain("insertionSort", insertionSort),
    plain("shellSort", shellSort),
    plain("mergeSort", mergeSort),
    plain("heapSort", heapSort),
    plain("quickSort", quickSort),
    plain("largeObjectSort", largeObjectSort),

    // FFT
    plain("FFTBench", FFTBench),
    plain("FFTBenchOpt", FFTBenchOpt),

    // Vorbis, then PPMd: both of the last two read the decoder's data.qzw
    data("vorbisDecode", vorbisDecode),
    data("vorbisEncode", vorbisEncode),
    data("PPMDBench", PPMDBench),
};

}  // namespace benchrun
