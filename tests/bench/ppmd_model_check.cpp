#include "ppmd/model_check.h"

#include <bitset>
#include <cstdio>
#include <utility>
#include <vector>

#include "ppmd/model.h"

namespace bench::ppmd {

uint64_t ppmdCheckInterval = 1;
uint64_t ppmdChecksRun = 0;
uint64_t ppmdCheckedBytes = 0;
std::string ppmdCheckFailure;
uint64_t ppmdRestarts = 0;
uint64_t ppmdMerges = 0;
uint64_t ppmdTextAreaTakes = 0;

namespace {

enum Owner : uint8_t { kNobody, kContextUnit, kStatesUnit, kFreeUnit };

std::string at(const char* what, uint32_t ref)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s at offset %u", what, ref);
    return buf;
}

class ModelWalk {
public:
    // The owner map is kept from walk to walk: the walks run often, and the map
    // covers every unit of the heap.
    explicit ModelWalk(std::vector<uint8_t>& owner)
        : owner_(owner)
    {
        owner_.assign((heapBytes - unitsBase) / kUnitSize, kNobody);
    }

    std::string run()
    {
        if (!(textCursor <= unitsBase && unitsBase <= gapBottom && gapBottom <= gapTop &&
              gapTop <= heapBytes))
            return "the text area, units area and gap are out of order";
        if ((heapBytes - unitsBase) % kUnitSize != 0 || (heapBytes - gapTop) % kUnitSize != 0)
            return "the units area or the gap is off the unit grid";

        for (int c = 0; c < kClassCount; ++c)
            for (uint32_t b = freeBlockLists[c]; b != 0 && fail_.empty(); b = load32(b))
                claim(b, classUnits[c], kFreeUnit, "free block");
        if (!fail_.empty())
            return fail_;

        uint32_t root = deepestContext;
        for (int steps = 0; root != 0 && contextSuffix(root) != 0; ++steps) {
            if (steps > kMaxOrder)
                return "the suffix chain of the deepest context does not end";
            root = contextSuffix(root);
        }
        if (root == 0)
            return "there is no deepest context";

        std::vector<std::pair<uint32_t, int>> pending{{root, -1}};
        while (!pending.empty() && fail_.empty()) {
            auto [ctx, parentOrder] = pending.back();
            pending.pop_back();
            visit(ctx, parentOrder, pending);
        }
        if (!fail_.empty())
            return fail_;
        // currentContext is 0 once a compression has coded the end of its input.
        if (!isContext(deepestContext) || (currentContext != 0 && !isContext(currentContext)))
            return "the current or deepest context is no context of the tree";
        return {};
    }

private:
    bool onGrid(uint32_t ref) const
    {
        return ref >= unitsBase && ref < heapBytes && (heapBytes - ref) % kUnitSize == 0;
    }

    size_t unitIndex(uint32_t ref) const { return (ref - unitsBase) / kUnitSize; }

    bool isContext(uint32_t ref) const
    {
        return onGrid(ref) && owner_[unitIndex(ref)] == kContextUnit;
    }

    bool claim(uint32_t ref, uint32_t units, Owner who, const char* what)
    {
        uint64_t end = static_cast<uint64_t>(ref) + uint64_t{units} * kUnitSize;
        if (!onGrid(ref) || end > heapBytes) {
            fail_ = at(what, ref) + " lies outside the units area or off its grid";
            return false;
        }
        if (ref < gapTop && end > gapBottom) {
            fail_ = at(what, ref) + " overlaps the free gap";
            return false;
        }
        for (uint32_t u = 0; u < units; ++u) {
            uint8_t& o = owner_[unitIndex(ref) + u];
            if (o != kNobody) {
                fail_ = at(what, ref) + " overlaps another block";
                return false;
            }
            o = who;
        }
        return true;
    }

    // The number of suffix steps to the order-0 context; -1 when a suffix is no unit.
    int orderOf(uint32_t ctx) const
    {
        int order = 0;
        for (uint32_t s = contextSuffix(ctx); s != 0; s = contextSuffix(s)) {
            if (!onGrid(s))
                return -1;
            if (++order > modelOrder)
                break;
        }
        return order;
    }

    void visit(uint32_t ctx, int parentOrder, std::vector<std::pair<uint32_t, int>>& pending)
    {
        if (isContext(ctx))
            return;  // reached again: a state of the longest order points back to this order
        if (!claim(ctx, 1, kContextUnit, "context"))
            return;
        const int n = contextSymbolCount(ctx);
        if (n < 1 || n > 256) {
            fail_ = at("context", ctx) + " has a symbol count out of range";
            return;
        }
        const int order = orderOf(ctx);
        if (order < 0) {
            fail_ = at("context", ctx) + " has a suffix chain that leaves the units area";
            return;
        }
        if (order > modelOrder) {
            fail_ = at("context", ctx) + " is longer than the model's order";
            return;
        }
        if (parentOrder >= 0 && order != parentOrder + 1 &&
            !(parentOrder == modelOrder && order == modelOrder)) {
            fail_ = at("context", ctx) + " is not one order longer than the context it follows";
            return;
        }

        uint32_t states = singleState(ctx);
        int maxFrequency = 128;
        if (n >= 2) {
            states = contextStates(ctx);
            const int units = (n + 1) / 2;
            if (!claim(states, classUnits[unitsClass[units - 1]], kStatesUnit, "state array"))
                return;
            if (load16(states) == 0xFFFF) {
                fail_ = at("state array", states) + " would read as a free block when merging";
                return;
            }
            maxFrequency = 124;
        }

        std::bitset<256> symbols;
        uint32_t frequencies = 0;
        for (int i = 0; i < n; ++i) {
            const PpmdState s = loadState(stateAt(states, i));
            if (symbols.test(s.symbol)) {
                fail_ = at("context", ctx) + " holds a symbol twice";
                return;
            }
            symbols.set(s.symbol);
            if (s.frequency < 1 || s.frequency > maxFrequency) {
                fail_ = at("context", ctx) + " holds a frequency out of range";
                return;
            }
            frequencies += s.frequency;
            if (s.successor > textCursor) {
                if (!onGrid(s.successor)) {
                    fail_ = at("context", ctx) + " has a successor that is no context";
                    return;
                }
                pending.emplace_back(s.successor, order);
            }
        }
        if (n >= 2 && frequencies >= contextFrequencySum(ctx)) {
            fail_ = at("context", ctx) + " has no escape share left in its frequency sum";
            return;
        }

        const uint32_t suffix = contextSuffix(ctx);
        if (suffix == 0)
            return;
        const int m = contextSymbolCount(suffix);
        const uint32_t suffixStates = m == 1 ? singleState(suffix) : contextStates(suffix);
        if (m < 1 || m > 256 ||
            (m >= 2 && (!onGrid(suffixStates) ||
                        uint64_t{suffixStates} + uint64_t((m + 1) / 2) * kUnitSize > heapBytes))) {
            fail_ = at("context", ctx) + " has a suffix whose states lie outside the units area";
            return;
        }
        std::bitset<256> inSuffix;
        for (int i = 0; i < m; ++i)
            inSuffix.set(stateSymbol(stateAt(suffixStates, i)));
        if ((symbols & ~inSuffix).any())
            fail_ = at("context", ctx) + " holds a symbol that its suffix lacks";
    }

    std::vector<uint8_t>& owner_;
    std::string fail_;
};

}  // namespace

std::string ppmdCheckModel()
{
    if (heapBytes == 0)
        return "no heap";
    static std::vector<uint8_t> owner;
    return ModelWalk(owner).run();
}

std::vector<PpmdCodedStep>* ppmdRecordedSteps = nullptr;

void ppmdRecordStep(uint32_t low, uint32_t high, uint32_t total, bool binary, int symbol)
{
    if (ppmdRecordedSteps)
        ppmdRecordedSteps->push_back(PpmdCodedStep{low, high, total, binary, symbol});
}

void ppmdResetCheckCounters()
{
    ppmdChecksRun = 0;
    ppmdCheckedBytes = 0;
    ppmdCheckFailure.clear();
    ppmdRestarts = ppmdMerges = ppmdTextAreaTakes = 0;
}

void ppmdCheckAfterByte()
{
    ++ppmdCheckedBytes;
    if (!ppmdCheckFailure.empty() || ppmdCheckedBytes % ppmdCheckInterval != 0)
        return;
    ++ppmdChecksRun;
    std::string failure = ppmdCheckModel();
    if (!failure.empty())
        ppmdCheckFailure = "after byte " + std::to_string(ppmdCheckedBytes) + ": " + failure;
}

}  // namespace bench::ppmd
