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

// Score per MHz; 0.0 when the clock is 0 or not a finite number.
double ScoreRatio(int score, double cpuMHz);
