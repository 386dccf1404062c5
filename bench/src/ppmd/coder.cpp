#include "ppmd/coder.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <istream>
#include <ostream>
#include <streambuf>

#include "ppmd/model_check.h"

namespace bench::ppmd {

uint32_t rangeLow = 0;
uint32_t rangeSize = 0;
uint32_t lowCount = 0;
uint32_t highCount = 0;
uint32_t totalCount = 0;

namespace {

inline void encodeWithTotal([[maybe_unused]] int c)
{
#ifdef PPMD_CHECK_MODEL
    ppmdRecordStep(lowCount, highCount, totalCount, false, c);
#endif
    uint32_t r = rangeSize / totalCount;
    rangeLow += lowCount * r;
    rangeSize = r * (highCount - lowCount);
}

inline void encodeBinaryScale([[maybe_unused]] int c)
{
#ifdef PPMD_CHECK_MODEL
    ppmdRecordStep(lowCount, highCount, 1u << kBinaryScaleBits, true, c);
#endif
    uint32_t r = rangeSize >> kBinaryScaleBits;
    rangeLow += lowCount * r;
    rangeSize = r * (highCount - lowCount);
}

// The byte goes straight to the stream's buffer, without the sentry that the
// stream's own put() builds for every byte. As put() does, a refused write is kept
// in the stream's state and nothing more is written once the stream has failed (a
// file buffer whose write failed must not be written again).
inline void putByte(std::ostream& out, uint32_t byte)
{
    using Traits = std::ostream::traits_type;
    if (out.good() &&
        Traits::eq_int_type(out.rdbuf()->sputc(static_cast<char>(byte)), Traits::eof()))
        out.setstate(std::ios::badbit);
}

// frequency, or 0 when mark equals gen. A conditional move: the marks follow no
// pattern that a branch predictor could learn, and GCC turns the plain select into
// a branch.
[[gnu::always_inline]] inline uint32_t unlessMarked(uint32_t frequency, uint32_t mark, uint32_t gen)
{
#if defined(__x86_64__) || defined(__i386__)
    const uint32_t zero = 0;
    asm("cmpb %b2, %b1\n\tcmove %3, %0" : "+r"(frequency) : "q"(mark), "q"(gen), "r"(zero) : "cc");
    return frequency;
#else
    return mark == gen ? 0 : frequency;
#endif
}

[[gnu::always_inline]] inline void maskedHit(EscapeEstimator* e, uint32_t q)
{
    const uint32_t ctx = currentContext;
    if (e->shift < 7 && --e->count == 0) {
        e->sum = static_cast<uint16_t>(e->sum * 2);
        e->count = static_cast<uint8_t>(3 << e->shift);
        ++e->shift;
    }
    foundState = q;
    setStateFrequency(q, stateFrequency(q) + 4u);
    setContextFrequencySum(ctx, contextFrequencySum(ctx) + 4);
    if (stateFrequency(q) > 124)
        ppmdHalveFrequencies(ctx);
    ++maskGeneration;  // makes this byte's marks stale; wraps to 0 after 255
    successRun = successRunReset;
}

[[gnu::always_inline]] inline void maskedMiss(EscapeEstimator* e, uint32_t total)
{
    e->sum = static_cast<uint16_t>(e->sum + total);
    maskedCount = contextSymbolCount(currentContext);
}

[[gnu::always_inline]] inline EscapeEstimator* pickEstimator(int unmasked,
                                                             uint32_t& escapeFrequency)
{
    const uint32_t ctx = currentContext;
    const int n = contextSymbolCount(ctx);
    if (n == 256) {
        escapeFrequency = 1;
        return &fullContextEstimator;
    }
    const int column = (unmasked < contextSymbolCount(contextSuffix(ctx)) - n) +
                       2 * (static_cast<int>(contextFrequencySum(ctx)) < 11 * n) +
                       4 * (maskedCount > unmasked) + highSymbolFlag;
    EscapeEstimator* e = &escapeEstimators[estimatorRowOfCount[unmasked - 1]][column];
    const uint32_t v = static_cast<uint32_t>(e->sum >> e->shift);
    e->sum = static_cast<uint16_t>(e->sum - v);
    escapeFrequency = v == 0 ? 1 : v;
    return e;
}

}  // namespace

void ppmdNormalize(std::ostream& out)
{
    for (;;) {
        if ((rangeLow ^ (rangeLow + rangeSize)) >= kTopValue) {
            if (rangeSize >= kBottomValue)
                return;
            // Too narrow and the top bytes still differ: end the interval at the
            // next multiple of 2^15, which settles the top byte.
            rangeSize = (0u - rangeLow) & (kBottomValue - 1);
        }
        putByte(out, rangeLow >> 24);
        rangeSize <<= 8;
        rangeLow <<= 8;
    }
}

void ppmdClearMask()
{
    maskGeneration = 1;
    std::fill(std::begin(symbolMask), std::end(symbolMask), 0);
}

uint16_t& ppmdBinaryEntry()
{
    const uint32_t ctx = currentContext;
    const uint32_t s = singleState(ctx);
    highSymbolFlag = highSymbolBits[stateSymbol(foundState)];
    const int column =
        lastWasHit + binaryColumnOfCount[contextSymbolCount(contextSuffix(ctx)) - 1] +
        highSymbolFlag + 2 * highSymbolBits[stateSymbol(s)] + (successRun < 0 ? 32 : 0);
    return binaryEscapeTable[stateFrequency(s) - 1][column];
}

void ppmdBinaryHit(uint16_t& entry)
{
    const uint32_t s = singleState(currentContext);
    const uint32_t b = entry;
    foundState = s;
    if (stateFrequency(s) < 128)
        setStateFrequency(s, stateFrequency(s) + 1u);
    entry = static_cast<uint16_t>(b + 128 - ((b + 32) >> 7));
    lastWasHit = 1;
    ++successRun;
}

void ppmdBinaryMiss(uint16_t& entry)
{
    const uint32_t b = entry;
    const uint32_t shrunk = b - ((b + 32) >> 7);
    entry = static_cast<uint16_t>(shrunk);
    escapeHint = escapeHintTable[shrunk >> 10];
    maskedCount = 1;
    symbolMask[stateSymbol(singleState(currentContext))] = maskGeneration;
    lastWasHit = 0;
    foundState = 0;
}

void ppmdFirstHit()
{
    const uint32_t ctx = currentContext;
    const uint32_t p = contextStates(ctx);
    lastWasHit = 2 * stateFrequency(p) > contextFrequencySum(ctx) ? 1 : 0;
    successRun += lastWasHit;
    foundState = p;
    setStateFrequency(p, stateFrequency(p) + 4u);
    setContextFrequencySum(ctx, contextFrequencySum(ctx) + 4);
    if (stateFrequency(p) > 124)
        ppmdHalveFrequencies(ctx);
}

void ppmdLaterHit(uint32_t q)
{
    const uint32_t ctx = currentContext;
    lastWasHit = 0;
    setStateFrequency(q, stateFrequency(q) + 4u);
    setContextFrequencySum(ctx, contextFrequencySum(ctx) + 4);
    // Keep the states roughly in falling order of frequency.
    if (stateFrequency(q) > stateFrequency(q - kStateSize)) {
        swapStates(q, q - kStateSize);
        foundState = q - kStateSize;
        if (stateFrequency(foundState) > 124)
            ppmdHalveFrequencies(ctx);
    } else {
        foundState = q;
    }
}

void ppmdFirstMiss()
{
    // Every symbol of this context is excluded in the shorter ones.
    const uint32_t ctx = currentContext;
    const uint32_t p = contextStates(ctx);
    const int n = contextSymbolCount(ctx);
    lastWasHit = 0;
    highSymbolFlag = highSymbolBits[stateSymbol(foundState)];
    maskedCount = n;
    for (int i = 0; i < n; ++i)
        symbolMask[stateSymbol(stateAt(p, i))] = maskGeneration;
    foundState = 0;
}

void ppmdMaskedHit(EscapeEstimator* e, uint32_t q)
{
    maskedHit(e, q);
}

void ppmdMaskedMiss(EscapeEstimator* e, uint32_t total)
{
    maskedMiss(e, total);
}

void ppmdCodeBinary(int c)
{
    uint16_t& entry = ppmdBinaryEntry();
    const uint32_t b = entry;
    if (stateSymbol(singleState(currentContext)) == c) {
        lowCount = 0;
        highCount = b;
        ppmdBinaryHit(entry);
    } else {
        lowCount = b;
        highCount = 1u << kBinaryScaleBits;
        ppmdBinaryMiss(entry);
    }
}

void ppmdCodeFirst(int c)
{
    const uint32_t ctx = currentContext;
    totalCount = contextFrequencySum(ctx);
    const uint32_t p = contextStates(ctx);
    if (stateSymbol(p) == c) {
        lowCount = 0;
        highCount = stateFrequency(p);
        ppmdFirstHit();
        return;
    }
    const int n = contextSymbolCount(ctx);
    uint32_t sum = stateFrequency(p);
    for (int i = 1; i < n; ++i) {
        const uint32_t q = stateAt(p, i);
        if (stateSymbol(q) == c) {
            lowCount = sum;
            highCount = sum + stateFrequency(q);
            ppmdLaterHit(q);
            return;
        }
        sum += stateFrequency(q);
    }
    lowCount = sum;
    highCount = totalCount;
    ppmdFirstMiss();
}

EscapeEstimator* ppmdPickEstimator(int unmasked, uint32_t& escapeFrequency)
{
    return pickEstimator(unmasked, escapeFrequency);
}

void ppmdCodeMasked(int c)
{
    const uint32_t ctx = currentContext;
    const int n = contextSymbolCount(ctx);
    uint32_t escFreq;
    EscapeEstimator* e = pickEstimator(n - maskedCount, escFreq);
    // Learning searches the suffix for the symbol once it is found here, and the next
    // escape walks it: fetch its states while this context is walked.
    if (const uint32_t suffix = contextSuffix(ctx); suffix != 0 && contextSymbolCount(suffix) != 1)
        __builtin_prefetch(heapBase + contextStates(suffix));

    // The states are walked without a branch on the marks: a marked state adds
    // nothing to the sum. Nothing is marked while the symbol is looked for: when it
    // is found, the hit advances maskGeneration and so makes all of this byte's marks
    // stale, and only after an escape must this context's symbols be marked. The walk
    // counts a negative offset up to the end of the array, which spares a compare per
    // state.
    const uint32_t gen = maskGeneration;
    const uint8_t* const end =
        heapBase + contextStates(ctx) + static_cast<uint32_t>(n) * kStateSize;
    const ptrdiff_t begin = -static_cast<ptrdiff_t>(n) * kStateSize;
    ptrdiff_t k = begin;
    uint32_t sum = 0;
    for (; k != 0; k += kStateSize) {
        const uint32_t symbol = end[k + offsetof(PpmdState, symbol)];
        // The symbol is never marked: the contexts that escaped did not hold it.
        if (static_cast<int>(symbol) == c)
            break;
        sum += unlessMarked(end[k + offsetof(PpmdState, frequency)], symbolMask[symbol], gen);
    }

    if (k == 0) {
        // Escape: every symbol of this context is now excluded.
        for (k = begin; k != 0; k += kStateSize)
            symbolMask[end[k + offsetof(PpmdState, symbol)]] = static_cast<uint8_t>(gen);
        lowCount = sum;
        highCount = totalCount = escFreq + sum;
        maskedMiss(e, totalCount);
        return;
    }
    const uint8_t* const q = end + k;
    lowCount = sum;
    sum += q[offsetof(PpmdState, frequency)];
    highCount = sum;
    // The total also counts the unmarked states after the symbol.
    for (k += kStateSize; k != 0; k += kStateSize)
        sum += unlessMarked(end[k + offsetof(PpmdState, frequency)],
                            symbolMask[end[k + offsetof(PpmdState, symbol)]], gen);
    totalCount = escFreq + sum;
    maskedHit(e, static_cast<uint32_t>(q - heapBase));
}

namespace {

// Most steps leave nothing to write: that test stays in the loop, the rest is a call.
[[gnu::always_inline]] inline void normalize(std::ostream& out)
{
    if ((rangeLow ^ (rangeLow + rangeSize)) >= kTopValue && rangeSize >= kBottomValue)
        return;
    ppmdNormalize(out);
}

}  // namespace

void ppmdCompressStream(std::ostream& out, std::istream& in, int maxOrder)
{
    rangeLow = 0;
    rangeSize = 0xFFFFFFFFu;
    ppmdInitModel(maxOrder);
    // Bytes are taken from the stream's buffer, without the sentry that get() builds
    // for each of them; the end of the input, or a failed read, gives eof there too.
    std::streambuf* const input = in.rdbuf();

    for (;;) {
        const int n = contextSymbolCount(currentContext);
        // The context's states, and its suffix for the escapes that are likely to
        // follow, are probably far from the cache: start fetching them while the
        // stream is read.
        if (n != 1)
            __builtin_prefetch(heapBase + contextStates(currentContext));
        __builtin_prefetch(heapBase + contextSuffix(currentContext));
        const std::istream::int_type got = input->sbumpc();
        const int c = std::istream::traits_type::eq_int_type(got, std::istream::traits_type::eof())
                          ? -1
                          : static_cast<int>(static_cast<unsigned char>(got));
        if (n != 1) {
            ppmdCodeFirst(c);
            encodeWithTotal(c);
        } else {
            ppmdCodeBinary(c);
            encodeBinaryScale(c);
        }
        while (foundState == 0) {
            normalize(out);
            do {
                ++fallbackDepth;
                currentContext = contextSuffix(currentContext);
                if (currentContext == 0)
                    goto finish;
            } while (contextSymbolCount(currentContext) == maskedCount);
            ppmdCodeMasked(c);
            encodeWithTotal(c);
        }

        // The successor is the context of the next byte, or the text position that
        // learning reads to build it: start fetching it now.
        const uint32_t successor = stateSuccessor(foundState);
        if (successor > textCursor) {
            __builtin_prefetch(heapBase + successor);
            // Its states too, once the context itself has arrived; learning goes on
            // meanwhile.
            if (contextSymbolCount(successor) != 1)
                __builtin_prefetch(heapBase + contextStates(successor));
        } else if (successor != 0) {
            __builtin_prefetch(heapBase + successor);
        }
        if (fallbackDepth == 0 && successor > textCursor) {
            currentContext = deepestContext = successor;
        } else {
            ppmdLearnSymbol();
            if (maskGeneration == 0)
                ppmdClearMask();
        }
        normalize(out);
#ifdef PPMD_CHECK_MODEL
        ppmdCheckAfterByte();
#endif
    }

finish:
    for (int k = 0; k < 4; ++k) {
        putByte(out, rangeLow >> 24);
        rangeLow <<= 8;
    }
}

}  // namespace bench::ppmd
