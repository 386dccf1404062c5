// The PPMd model (order up to 16): the context tree with its symbol states in the
// model memory, the escape-estimation tables, start, restart, learning and halving.
//
// The model is one process-wide set of variables; its operations are not
// re-entrant, and one compression runs at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ppmd/model_memory.h"

namespace bench::ppmd {

// A symbol state: 6 bytes, two to a unit. Its successor is 0 (nothing known yet), a
// text position (at or below textCursor: the byte stored there followed this context
// and symbol when it was last seen) or a context one order longer (above textCursor).
struct __attribute__((packed)) PpmdState {
    uint8_t symbol;
    uint8_t frequency;
    uint32_t successor;
};
static_assert(sizeof(PpmdState) == 6, "two states share a unit");

// A context: exactly one unit. With one state, the state itself (singleState) is
// stored over frequencySum and states.
struct PpmdContext {
    uint16_t symbolCount;   // 1 to 256
    uint16_t frequencySum;  // state frequencies plus the context's escape share
    uint32_t states;        // the state array
    uint32_t suffix;        // the context one order shorter; 0 for the order-0 context
};
static_assert(sizeof(PpmdContext) == kUnitSize, "a context fills one unit");

constexpr uint32_t kStateSize = sizeof(PpmdState);
constexpr int kMaxOrder = 16;

// State fields, for a state at ref.
inline uint8_t stateSymbol(uint32_t s)
{
    return loadByte(s + offsetof(PpmdState, symbol));
}
inline uint8_t stateFrequency(uint32_t s)
{
    return loadByte(s + offsetof(PpmdState, frequency));
}
inline uint32_t stateSuccessor(uint32_t s)
{
    return load32(s + offsetof(PpmdState, successor));
}
inline void setStateSymbol(uint32_t s, uint8_t v)
{
    storeByte(s + offsetof(PpmdState, symbol), v);
}
inline void setStateFrequency(uint32_t s, unsigned v)
{
    storeByte(s + offsetof(PpmdState, frequency), static_cast<uint8_t>(v));
}
inline void setStateSuccessor(uint32_t s, uint32_t v)
{
    store32(s + offsetof(PpmdState, successor), v);
}
inline PpmdState loadState(uint32_t s)
{
    PpmdState v;
    std::memcpy(&v, heapBase + s, sizeof v);
    return v;
}
inline void storeState(uint32_t s, const PpmdState& v)
{
    std::memcpy(heapBase + s, &v, sizeof v);
}
inline void swapStates(uint32_t a, uint32_t b)
{
    PpmdState t = loadState(a);
    storeState(a, loadState(b));
    storeState(b, t);
}
inline uint32_t stateAt(uint32_t states, int i)
{
    return states + static_cast<uint32_t>(i) * kStateSize;
}

// Context fields, for a context at ref.
inline int contextSymbolCount(uint32_t c)
{
    return load16(c + offsetof(PpmdContext, symbolCount));
}
inline uint32_t contextFrequencySum(uint32_t c)
{
    return load16(c + offsetof(PpmdContext, frequencySum));
}
inline uint32_t contextStates(uint32_t c)
{
    return load32(c + offsetof(PpmdContext, states));
}
inline uint32_t contextSuffix(uint32_t c)
{
    return load32(c + offsetof(PpmdContext, suffix));
}
inline void setContextSymbolCount(uint32_t c, int v)
{
    store16(c + offsetof(PpmdContext, symbolCount), static_cast<uint16_t>(v));
}
inline void setContextFrequencySum(uint32_t c, uint32_t v)
{
    store16(c + offsetof(PpmdContext, frequencySum), static_cast<uint16_t>(v));
}
inline void setContextStates(uint32_t c, uint32_t v)
{
    store32(c + offsetof(PpmdContext, states), v);
}
inline void setContextSuffix(uint32_t c, uint32_t v)
{
    store32(c + offsetof(PpmdContext, suffix), v);
}
// The state of a one-state context, stored over frequencySum and states.
inline uint32_t singleState(uint32_t c)
{
    return c + offsetof(PpmdContext, frequencySum);
}

// The state of symbol in a context with two or more states, searched from the first;
// the context holds it. Eight states (48 bytes) are compared at a time: the loads may
// reach past the array's end, which kHeapSlack covers at the heap's end, and a match
// there could only come after the real one.
inline uint32_t findState(uint32_t c, int symbol)
{
    uint32_t s = contextStates(c);
#ifdef __SSE2__
    const __m128i key = _mm_set1_epi8(static_cast<char>(symbol));
    constexpr uint64_t kSymbolBytes = 0x041041041041ull;  // bytes 0, 6, ..., 42
    for (;; s += 8 * kStateSize) {
        const auto* p = reinterpret_cast<const __m128i*>(heapBase + s);
        const uint64_t m = static_cast<uint64_t>(static_cast<uint16_t>(
                               _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p), key)))) |
                           static_cast<uint64_t>(static_cast<uint16_t>(
                               _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 1), key))))
                               << 16 |
                           static_cast<uint64_t>(static_cast<uint16_t>(
                               _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + 2), key))))
                               << 32;
        if (const uint64_t hit = m & kSymbolBytes)
            return s + static_cast<uint32_t>(__builtin_ctzll(hit));
    }
#else
    while (stateSymbol(s) != symbol)
        s += kStateSize;
    return s;
#endif
}

// An adaptive estimate of the escape frequency in contexts reached after escapes.
struct EscapeEstimator {
    uint16_t sum;
    uint8_t shift;
    uint8_t count;
};

// Model variables.
extern int modelOrder;
extern uint32_t currentContext;
extern uint32_t deepestContext;
extern uint32_t foundState;
extern int fallbackDepth;
extern int successRun;
extern int successRunReset;
extern uint8_t lastWasHit;
extern uint8_t highSymbolFlag;
extern int escapeHint;
extern int maskedCount;
extern uint8_t maskGeneration;
extern uint8_t symbolMask[256];

// Escape-estimation tables.
extern uint16_t binaryEscapeTable[128][64];
extern const uint16_t binaryEscapeSeeds[8];
extern EscapeEstimator escapeEstimators[25][16];
extern EscapeEstimator fullContextEstimator;
extern uint8_t estimatorRowOfCount[256];
extern uint8_t binaryColumnOfCount[256];
extern uint8_t highSymbolBits[256];
extern const uint8_t escapeHintTable[16];

// Full start for maxOrder >= 2; a smaller order continues with the present model.
void ppmdInitModel(int maxOrder);
// Discards the model and starts it again with the same modelOrder.
void RestartModelRare();
// Fills binaryEscapeTable with its reset values, in an OpenMP parallel loop whose
// other threads run on the start-up processors less the caller's.
void ppmdResetBinaryEscapeRows();
// The learning step after a coded symbol (foundState in currentContext).
void ppmdLearnSymbol();
// Halves the frequencies of context, which holds foundState.
void ppmdHalveFrequencies(uint32_t context);
uint32_t ppmdBuildSuccessors(bool skip, uint32_t suffixState);

}  // namespace bench::ppmd
