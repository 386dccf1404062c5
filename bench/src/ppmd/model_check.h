// A walk over the whole model that checks its invariants: every context, state array
// and free block lies in the units area outside the gap, no two of them overlap,
// states are well formed and every symbol of a context is also in its suffix.
//
// Built with PPMD_CHECK_MODEL, the compressor runs the walk after every
// ppmdCheckInterval-th byte and keeps the first violation it finds, and the model
// counts its rarer paths. The walk and the counters are defined with the tests
// (tests/bench/ppmd_model_check.cpp); the engine's own build only declares them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench::ppmd {

// The first violated invariant, or an empty string when the model is sound.
std::string ppmdCheckModel();

extern uint64_t ppmdCheckInterval;    // bytes between two walks (1: after every byte)
extern uint64_t ppmdChecksRun;        // walks run since the counters were reset
extern uint64_t ppmdCheckedBytes;     // bytes coded since the counters were reset
extern std::string ppmdCheckFailure;  // the first violation, with the byte it followed
// How often the rarer paths ran since the counters were reset: restarts, merges of
// free blocks, and blocks taken from the top of the text area.
extern uint64_t ppmdRestarts;
extern uint64_t ppmdMerges;
extern uint64_t ppmdTextAreaTakes;

void ppmdResetCheckCounters();
void ppmdCheckAfterByte();

// One coded step as the range coder received it: the interval [low, high) out of
// total, or out of 2^14 in a one-state context (binary).
struct PpmdCodedStep {
    uint32_t low;
    uint32_t high;
    uint32_t total;
    bool binary;
    int symbol;  // the byte being coded, -1 for the end of the input
};
// When set, the checked coder appends every step it codes here.
extern std::vector<PpmdCodedStep>* ppmdRecordedSteps;
void ppmdRecordStep(uint32_t low, uint32_t high, uint32_t total, bool binary, int symbol);

#ifdef PPMD_CHECK_MODEL
#define PPMD_COUNT(counter) (++(counter))
#else
#define PPMD_COUNT(counter) ((void)0)
#endif

}  // namespace bench::ppmd
