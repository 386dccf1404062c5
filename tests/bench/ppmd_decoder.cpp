#include "ppmd_decoder.h"

#include <sstream>

#include "ppmd/coder.h"
#include "ppmd/model.h"

using namespace bench::ppmd;

namespace ppmdtest {

namespace {

// The decoding side of the carry-less range coder: code is the window of coded bits
// that lies inside [low, low + range).
class RangeDecoder {
public:
    explicit RangeDecoder(const std::vector<uint8_t>& body) : body_(body)
    {
        for (int i = 0; i < 4; ++i)
            code_ = (code_ << 8) | nextByte();
    }

    uint32_t countOf(uint32_t total)
    {
        range_ /= total;
        return (code_ - low_) / range_;
    }

    uint32_t countOfBinary()
    {
        range_ >>= kBinaryScaleBits;
        return (code_ - low_) / range_;
    }

    void take(uint32_t lo, uint32_t hi)
    {
        low_ += lo * range_;
        range_ *= hi - lo;
    }

    void normalize()
    {
        for (;;) {
            if ((low_ ^ (low_ + range_)) >= kTopValue) {
                if (range_ >= kBottomValue)
                    return;
                range_ = (0u - low_) & (kBottomValue - 1);
            }
            code_ = (code_ << 8) | nextByte();
            range_ <<= 8;
            low_ <<= 8;
        }
    }

private:
    uint32_t nextByte() { return pos_ < body_.size() ? body_[pos_++] : 0; }

    const std::vector<uint8_t>& body_;
    size_t pos_ = 0;
    uint32_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    uint32_t code_ = 0;
};

// Each step leaves the model exactly as the compressor's step for the decoded
// symbol leaves it.
void decodeBinary(RangeDecoder& rc)
{
    const uint32_t ctx = currentContext;
    const uint32_t s = singleState(ctx);
    highSymbolFlag = highSymbolBits[stateSymbol(foundState)];
    const uint8_t symbol = stateSymbol(s);
    const int column = lastWasHit + binaryColumnOfCount[contextSymbolCount(contextSuffix(ctx)) - 1] +
                       highSymbolFlag + 2 * highSymbolBits[symbol] + (successRun < 0 ? 32 : 0);
    uint16_t& entry = binaryEscapeTable[stateFrequency(s) - 1][column];
    const uint32_t b = entry;
    if (rc.countOfBinary() < b) {
        rc.take(0, b);
        foundState = s;
        if (stateFrequency(s) < 128)
            setStateFrequency(s, stateFrequency(s) + 1u);
        entry = static_cast<uint16_t>(b + 128 - ((b + 32) >> 7));
        lastWasHit = 1;
        ++successRun;
    } else {
        rc.take(b, 1u << kBinaryScaleBits);
        const uint32_t shrunk = b - ((b + 32) >> 7);
        entry = static_cast<uint16_t>(shrunk);
        escapeHint = escapeHintTable[shrunk >> 10];
        maskedCount = 1;
        symbolMask[symbol] = maskGeneration;
        lastWasHit = 0;
        foundState = 0;
    }
}

void decodeFirst(RangeDecoder& rc)
{
    const uint32_t ctx = currentContext;
    const uint32_t total = contextFrequencySum(ctx);
    const uint32_t count = rc.countOf(total);
    const uint32_t p = contextStates(ctx);
    const int n = contextSymbolCount(ctx);
    uint32_t sum = stateFrequency(p);
    if (count < sum) {
        rc.take(0, sum);
        lastWasHit = 2 * sum > total ? 1 : 0;
        successRun += lastWasHit;
        foundState = p;
        setStateFrequency(p, stateFrequency(p) + 4u);
        setContextFrequencySum(ctx, contextFrequencySum(ctx) + 4);
        if (stateFrequency(p) > 124)
            ppmdHalveFrequencies(ctx);
        return;
    }
    lastWasHit = 0;
    for (int i = 1; i < n; ++i) {
        const uint32_t q = stateAt(p, i);
        if (count < sum + stateFrequency(q)) {
            rc.take(sum, sum + stateFrequency(q));
            setStateFrequency(q, stateFrequency(q) + 4u);
            setContextFrequencySum(ctx, contextFrequencySum(ctx) + 4);
            if (stateFrequency(q) > stateFrequency(q - kStateSize)) {
                swapStates(q, q - kStateSize);
                foundState = q - kStateSize;
                if (stateFrequency(foundState) > 124)
                    ppmdHalveFrequencies(ctx);
            } else {
                foundState = q;
            }
            return;
        }
        sum += stateFrequency(q);
    }
    rc.take(sum, total);
    highSymbolFlag = highSymbolBits[stateSymbol(foundState)];
    maskedCount = n;
    for (int i = 0; i < n; ++i)
        symbolMask[stateSymbol(stateAt(p, i))] = maskGeneration;
    foundState = 0;
}

void decodeMasked(RangeDecoder& rc)
{
    const uint32_t ctx = currentContext;
    const int n = contextSymbolCount(ctx);
    const int unmasked = n - maskedCount;
    uint32_t escFreq;
    EscapeEstimator* e = ppmdPickEstimator(unmasked, escFreq);

    std::vector<uint32_t> candidates;
    uint32_t sum = 0;
    for (uint32_t q = contextStates(ctx); static_cast<int>(candidates.size()) < unmasked; q += kStateSize) {
        if (symbolMask[stateSymbol(q)] != maskGeneration) {
            candidates.push_back(q);
            sum += stateFrequency(q);
        }
    }
    const uint32_t total = escFreq + sum;
    const uint32_t count = rc.countOf(total);
    if (count >= sum) {
        rc.take(sum, total);
        for (uint32_t q : candidates)
            symbolMask[stateSymbol(q)] = maskGeneration;
        e->sum = static_cast<uint16_t>(e->sum + total);
        maskedCount = n;
        return;
    }
    uint32_t lo = 0;
    uint32_t q = 0;
    for (uint32_t candidate : candidates) {
        if (count < lo + stateFrequency(candidate)) {
            q = candidate;
            break;
        }
        lo += stateFrequency(candidate);
    }
    rc.take(lo, lo + stateFrequency(q));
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
    ++maskGeneration;
    successRun = successRunReset;
}

}  // namespace

std::vector<uint8_t> decodeBody(const std::vector<uint8_t>& body, int maxOrder, int escapeHintAtStart)
{
    std::vector<uint8_t> bytes;
    RangeDecoder rc(body);
    escapeHint = escapeHintAtStart;
    ppmdInitModel(maxOrder);
    for (;;) {
        if (contextSymbolCount(currentContext) != 1)
            decodeFirst(rc);
        else
            decodeBinary(rc);
        while (foundState == 0) {
            rc.normalize();
            do {
                ++fallbackDepth;
                currentContext = contextSuffix(currentContext);
                if (currentContext == 0)
                    return bytes;  // the escape past the order-0 context ends the body
            } while (contextSymbolCount(currentContext) == maskedCount);
            decodeMasked(rc);
        }
        bytes.push_back(stateSymbol(foundState));
        if (fallbackDepth == 0 && stateSuccessor(foundState) > textCursor) {
            currentContext = deepestContext = stateSuccessor(foundState);
        } else {
            ppmdLearnSymbol();
            if (maskGeneration == 0)
                ppmdClearMask();
        }
        rc.normalize();
    }
}

std::vector<uint8_t> encodeBody(const std::vector<uint8_t>& bytes, int maxOrder)
{
    std::istringstream in(std::string(bytes.begin(), bytes.end()), std::ios::binary);
    std::ostringstream out(std::ios::binary);
    ppmdCompressStream(out, in, maxOrder);
    const std::string coded = out.str();
    return std::vector<uint8_t>(coded.begin(), coded.end());
}

RoundTrip roundTrip(const std::vector<uint8_t>& bytes, int maxOrder)
{
    RoundTrip r;
    const int hint = escapeHint;
    r.body = encodeBody(bytes, maxOrder);
    r.decoded = decodeBody(r.body, maxOrder, hint);
    return r;
}

}  // namespace ppmdtest
