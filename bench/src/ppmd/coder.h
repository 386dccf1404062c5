// PPMd symbol coding with a carry-less range coder (32-bit low end, 32-bit width).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "ppmd/model.h"

namespace bench::ppmd {

// Coder variables; all arithmetic on them is modulo 2^32.
extern uint32_t rangeLow;
extern uint32_t rangeSize;
extern uint32_t lowCount;
extern uint32_t highCount;
extern uint32_t totalCount;

constexpr uint32_t kTopValue = 1u << 24;  // below this distance the top byte is settled
constexpr uint32_t kBottomValue = 1u << 15;  // the smallest width kept
constexpr int kBinaryScaleBits = 14;  // one-state contexts code on a scale of 2^14

// Codes every byte from in's position to its end into out with a model of maxOrder.
// One stream call per byte read or written. The end is coded as escapes down past
// the order-0 context; four bytes flush the coder.
void ppmdCompressStream(std::ostream& out, std::istream& in, int maxOrder);

// Coding steps on currentContext; c is the byte, or -1 at the end of the input.
void ppmdCodeBinary(int c);
void ppmdCodeFirst(int c);
void ppmdCodeMasked(int c);
// The estimator for currentContext after escapes, with unmasked = symbolCount -
// maskedCount; escapeFrequency receives the escape's frequency.
EscapeEstimator* ppmdPickEstimator(int unmasked, uint32_t& escapeFrequency);
void ppmdNormalize(std::ostream& out);
void ppmdClearMask();

}  // namespace bench::ppmd
