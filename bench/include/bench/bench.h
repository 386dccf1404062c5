// The engine's exported tests. Each runs one timed workload and returns its rate:
// larger is faster, never an error code. The tests have C++ linkage, so the exported
// (mangled) name carries the parameter list and the program binds to the full signature.
#pragma once

#define BENCH_EXPORT __attribute__((visibility("default")))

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

// -- Memory copies --

// -- Sorts --

// -- FFT --

// -- PPMd --

// -- Vorbis --

// Decodes the Ogg Vorbis sample "data.qz" into raw 16-bit PCM "data.qzw" (signed,
// little-endian, channels interleaved): KiB of PCM produced per second.
BENCH_EXPORT long vorbisDecode(char* dataDir);
// Encodes "data.qzw" (stereo, 44,100 Hz) into the Ogg Vorbis file "data.qzo":
// KiB of PCM input encoded per second. Needs a vorbisDecode on the same directory.
BENCH_EXPORT long vorbisEncode(char* dataDir);
