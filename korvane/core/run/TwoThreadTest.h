#pragma once

class BenchEngine;
class ThreadPlacer;

// The engine workloads that run on two threads at once.
enum class TwoThreadTest { Int, Float, Sort, FFT };

// One worker's value: its engine calls in order, then
//   Int, Float: the sum of the four rates / 4;
//   Sort: the sum of heapSort, quickSort, largeObjectSort / 3;
//   FFT: the FFTBenchOpt rate.
// The sums are signed 64-bit and the quotients truncated toward zero.
int TwoThreadWorkerValue(BenchEngine& engine, TwoThreadTest test);

// The values the two workers of one pass stored.
struct TwoThreadPass {
    int a = 0;
    int b = 0;
};

// One pass: two workers, A bound to the first processor of the saved process
// mask and B to the second (B is left unbound on a one-processor machine; a
// refused binding is ignored), both at time-critical priority. They start
// their work together once both are placed, and the pass joins both.
TwoThreadPass RunTwoThreadPass(BenchEngine& engine, TwoThreadTest test, ThreadPlacer& placer);

// Two passes; the larger of worker B's two values (signed comparison).
int RunTwoThreadTest(BenchEngine& engine, TwoThreadTest test, ThreadPlacer& placer);
