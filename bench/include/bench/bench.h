// The engine's exported tests. Each runs one timed workload and returns its rate:
// larger is faster, never an error code. The tests have C++ linkage, so the exported
// (mangled) name carries the parameter list and the program binds to the full signature.
#pragma once

#include <cstddef>

#define BENCH_EXPORT __attribute__((visibility("default")))

// The data tests build the path of each of their files in a buffer of this many
// characters: the data directory, the file name with its leading separator
// ("/data.qzw" is the longest) and the terminating NUL. A longer directory is
// refused, and the test returns 0.
inline constexpr std::size_t kBenchPathBufferSize = 256;

// A test without argument.
using BenchTestFn = long (*)();
// A test that reads and writes its data files in dataDir (no trailing separator).
// The string stays the caller's; the test copies it into its own path buffers.
using BenchDataTestFn = long (*)(char* dataDir);

// Integer instruction loops: millions of integer operations per second.
BENCH_EXPORT long IntAdd();
BENCH_EXPORT long IntSub();
BENCH_EXPORT long IntMul();
BENCH_EXPORT long IntDiv();

// Floating-point instruction loops: millions of floating-point operations per second.
BENCH_EXPORT long FloatAdd();
BENCH_EXPORT long FloatSub();
BENCH_EXPORT long FloatMul();
BENCH_EXPORT long FloatDiv();

// -- SIMD instruction loops --
// Millions of instructions per second, eight counted per loop iteration. A test
// whose extension the processor lacks returns 0 without executing any of it.
BENCH_EXPORT long MMXAdd();
BENCH_EXPORT long MMXSub();
BENCH_EXPORT long MMXMul();
BENCH_EXPORT long SSEAdd();
BENCH_EXPORT long SSESub();
BENCH_EXPORT long SSEMul();
BENCH_EXPORT long SSEDiv();
BENCH_EXPORT long SSE2Add();
BENCH_EXPORT long SSE2Sub();
BENCH_EXPORT long SSE2Mul();
BENCH_EXPORT long SSE2Div();
BENCH_EXPORT long _3DNowAdd();
BENCH_EXPORT long _3DNowSub();
BENCH_EXPORT long _3DNowMul();
BENCH_EXPORT long _3DNowDiv();

// -- Memory copies --
// MiB copied per second, 20 copies of one 8 MiB buffer into another, each test by
// its own method; 0 where the processor lacks the method's instructions or a
// buffer cannot be allocated.
BENCH_EXPORT long MemCpy();
BENCH_EXPORT long MemC();
BENCH_EXPORT long MemRepMovsd();
BENCH_EXPORT long MemFPU();
BENCH_EXPORT long MemAsm4B();
BENCH_EXPORT long MemAsm8B();
BENCH_EXPORT long MemMMX8B();
BENCH_EXPORT long MemMMX16B();
BENCH_EXPORT long MemSSE();
BENCH_EXPORT long MemSSEmovntq8B();
BENCH_EXPORT long MemSSEmovntq16B();
BENCH_EXPORT long MemSSEmovntqPre16B();
BENCH_EXPORT long MemSSEmovntps16B();
BENCH_EXPORT long MemSSEmovntpsPre32B();
BENCH_EXPORT long MemSSE2movapd();

// -- Sorts --
// Each shuffles an array of 32-bit unsigned integers with the generator the sort
// tests share and sorts it: thousands of elements sorted per second.
BENCH_EXPORT long insertionSort();
BENCH_EXPORT long shellSort();
BENCH_EXPORT long mergeSort();
BENCH_EXPORT long heapSort();
BENCH_EXPORT long quickSort();
BENCH_EXPORT long largeObjectSort();

// -- FFT --
// Mixed-radix FFT of an 8192-point chirp, repeated for two seconds: thousands of
// transform points per second. FFTBenchOpt times the second, separately built instance.
BENCH_EXPORT long FFTBench();
BENCH_EXPORT long FFTBenchOpt();

// -- PPMd --

// Compresses dataDir's "data.qzw" into "data.qzp" (order 8, 8 MiB of model memory):
// KiB of input per second; 0 when a file cannot be opened or the memory reserved.
BENCH_EXPORT long PPMDBench(char* dataDir);

// -- Vorbis --

// Decodes the Ogg Vorbis sample "data.qz" into raw 16-bit PCM "data.qzw" (signed,
// little-endian, channels interleaved): KiB of PCM produced per second.
BENCH_EXPORT long vorbisDecode(char* dataDir);
// Encodes "data.qzw" (stereo, 44,100 Hz) into the Ogg Vorbis file "data.qzo":
// KiB of PCM input encoded per second. Needs a vorbisDecode on the same directory.
BENCH_EXPORT long vorbisEncode(char* dataDir);
