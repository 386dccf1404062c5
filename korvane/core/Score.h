#pragma once

#include <array>

class CResults;

// The integer and floating-point rows of a run, kept for their averages:
// IntAdd, IntSub, IntMul, IntDiv and FloatAdd, FloatSub, FloatMul, FloatDiv.
struct InstructionResults {
    std::array<long, 4> integer{};
    std::array<long, 4> floating{};
};

// Computes m_nInt, m_nFloat, m_nScore and m_dRatio from the kept rows, the
// other results of the run already in results, and the clock in MHz.
void ComputeScore(const InstructionResults& kept, CResults& results, double cpuMHz);

// A double truncated toward zero into an int, saturating at the int range
// (the conversion of an out-of-range value would be undefined); 0 for a value
// that is not finite.
int TruncateToInt(double v);

// Score per MHz; 0.0 when the clock is 0 or not a finite number.
double ScoreRatio(int score, double cpuMHz);
