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

// Compresses dataDir's "data.qzw" into "data.qzp" (order 8, 8 MiB of model memory):
// KiB of input per second; 0 when a file cannot be opened or the memory reserved.
BENCH_EXPORT long PPMDBench(char* dataDir);

// -- Vorbis --
