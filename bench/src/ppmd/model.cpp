#include "ppmd/model.h"

#include "ppmd/model_check.h"
#include "start_affinity.h"

#include <omp.h>
#include <pthread.h>

#include <algorithm>
#include <iterator>

namespace bench::ppmd {

int modelOrder = 0;
uint32_t currentContext = 0;
uint32_t deepestContext = 0;
uint32_t foundState = 0;
int fallbackDepth = 0;
int successRun = 0;
int successRunReset = 0;
uint8_t lastWasHit = 0;
uint8_t highSymbolFlag = 0;
// Carries over from one compression to the next: never reset.
int escapeHint = 0;
int maskedCount = 0;
uint8_t maskGeneration = 0;
uint8_t symbolMask[256];

uint16_t binaryEscapeTable[128][64];
const uint16_t binaryEscapeSeeds[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3,
                                       0x64A1, 0x5ABC, 0x6632, 0x6051};
EscapeEstimator escapeEstimators[25][16];
EscapeEstimator fullContextEstimator;
uint8_t estimatorRowOfCount[256];
uint8_t binaryColumnOfCount[256];
uint8_t highSymbolBits[256];
const uint8_t escapeHintTable[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

namespace {

inline uint32_t unitsOfStates(int n)
{
    return static_cast<uint32_t>(n + 1) / 2;
}

void fillIndexTables()
{
    binaryColumnOfCount[0] = 0;
    binaryColumnOfCount[1] = 2;
    for (int i = 2; i < 11; ++i)
        binaryColumnOfCount[i] = 4;
    for (int i = 11; i < 256; ++i)
        binaryColumnOfCount[i] = 6;

    // 0, 1, 2, then each row v from 3 to 24 for v - 2 counts in a row.
    int i = 0;
    for (; i < 3; ++i)
        estimatorRowOfCount[i] = static_cast<uint8_t>(i);
    for (int v = 3; v <= 24; ++v)
        for (int k = 0; k < v - 2; ++k)
            estimatorRowOfCount[i++] = static_cast<uint8_t>(v);

    for (int b = 0; b < 256; ++b)
        highSymbolBits[b] = b < 0x40 ? 0 : 8;
}

// Restarts the model after a failed unit request or a full text area.
void restartAfterFailure()
{
    PPMD_COUNT(ppmdRestarts);
    RestartModelRare();
    maskGeneration = 0;  // the coder clears the mask before the next byte
}

}  // namespace

void ppmdResetBinaryEscapeRows()
{
    // The team's threads are started by the caller and inherit its processors: with
    // a pinned caller they would share its one processor, spinning there at the
    // region's barriers and for a while after it. Each of them sets on itself one
    // processor of those the process started with, less the caller's, in turn, so
    // that two of them queue on one processor only when there are more of them than
    // processors; the caller stays where it is and takes its rows. The run time
    // keeps the team between restarts, so its threads are started, and move, once.
    cpu_set_t helperMask;
    const bool placeHelpers = omp_get_max_threads() > 1 && helperThreadAffinity(helperMask);
    // A thread that the run time starts begins on its creator's processors and
    // cannot move off the caller's one before the caller lets it run there. So the
    // first region of a calling thread, which starts the team, is entered with the
    // start processors (the caller's among them, so that it stays where it is), and
    // the caller takes its own ones back as the region begins.
    static thread_local bool teamStarted = false;
    cpu_set_t callerMask;
    const bool widened =
        placeHelpers && !teamStarted &&
        pthread_getaffinity_np(pthread_self(), sizeof callerMask, &callerMask) == 0 &&
        pthread_setaffinity_np(pthread_self(), sizeof(cpu_set_t), &startAffinity()) == 0;
    teamStarted = true;
#pragma omp parallel
    {
        const int thread = omp_get_thread_num();
        if (thread != 0 && placeHelpers) {
            cpu_set_t own;
            helperThreadProcessor(helperMask, thread - 1, own);
            pthread_setaffinity_np(pthread_self(), sizeof own, &own);
        } else if (thread == 0 && widened) {
            pthread_setaffinity_np(pthread_self(), sizeof callerMask, &callerMask);
        }
        // Each row depends only on its index, so the split between threads does
        // not change the table. Without a team the loop runs on the calling thread.
#pragma omp for schedule(static) nowait
        for (int i = 0; i < 128; ++i) {
            for (int k = 0; k < 8; ++k) {
                uint16_t v = static_cast<uint16_t>(0x4000 - binaryEscapeSeeds[k] / (i + 2));
                for (int m = 0; m < 8; ++m)
                    binaryEscapeTable[i][k + 8 * m] = v;
            }
        }
    }
}

void RestartModelRare()
{
    std::fill(std::begin(symbolMask), std::end(symbolMask), 0);
    ppmdInitUnits();
    successRunReset = -std::min(modelOrder, 12) - 1;

    // The order-0 context with all 256 symbols, frequency 1 each. The heap always
    // holds it (any heap of 1 MiB or more does).
    uint32_t root = ppmdTakeContextUnit();
    setContextSuffix(root, 0);
    currentContext = deepestContext = root;
    fallbackDepth = modelOrder;
    setContextSymbolCount(root, 256);
    setContextFrequencySum(root, 257);
    uint32_t states = ppmdTakeUnits(128);
    setContextStates(root, states);
    foundState = states;
    successRun = successRunReset;
    lastWasHit = 0;
    for (int i = 0; i < 256; ++i)
        storeState(stateAt(states, i), PpmdState{static_cast<uint8_t>(i), 1, 0});

    ppmdResetBinaryEscapeRows();
    for (int r = 0; r < 25; ++r)
        for (EscapeEstimator& e : escapeEstimators[r])
            e = EscapeEstimator{static_cast<uint16_t>((5 * r + 10) * 8), 3, 4};
}

void ppmdInitModel(int maxOrder)
{
    maskGeneration = 1;
    if (maxOrder < 2) {
        // Continue with the present model from its deepest context.
        std::fill(std::begin(symbolMask), std::end(symbolMask), 0);
        fallbackDepth = modelOrder;
        uint32_t pc = deepestContext;
        while (contextSuffix(pc) != 0) {
            --fallbackDepth;
            pc = contextSuffix(pc);
        }
        foundState = contextStates(pc);
        currentContext = deepestContext;
        return;
    }
    modelOrder = std::min(maxOrder, kMaxOrder);
    RestartModelRare();
    fillIndexTables();
    fullContextEstimator.shift = 7;
}

uint32_t ppmdBuildSuccessors(bool skip, uint32_t suffixState)
{
    uint32_t pc = currentContext;
    const uint32_t up = stateSuccessor(foundState);
    uint32_t list[kMaxOrder];
    int listed = 0;
    uint32_t p = 0;

    if (!skip) {
        list[listed++] = foundState;
        if (contextSuffix(pc) == 0)
            goto build;
    }
    if (suffixState != 0) {
        p = suffixState;
        pc = contextSuffix(pc);
        goto check;
    }
    for (;;) {
        pc = contextSuffix(pc);
        p = contextSymbolCount(pc) == 1 ? singleState(pc) : findState(pc, stateSymbol(foundState));
    check:
        if (stateSuccessor(p) != up) {
            pc = stateSuccessor(p);
            break;
        }
        list[listed++] = p;
        if (contextSuffix(pc) == 0)
            break;
    }

build:
    if (listed == 0)
        return pc;

    PpmdState fresh;
    fresh.symbol = loadByte(up);
    fresh.successor = up + 1;
    if (contextSymbolCount(pc) == 1) {
        fresh.frequency = stateFrequency(singleState(pc));
    } else {
        uint32_t q = findState(pc, fresh.symbol);
        uint32_t cf = stateFrequency(q) - 1u;
        uint32_t s0 = contextFrequencySum(pc) - static_cast<uint32_t>(contextSymbolCount(pc)) - cf;
        uint32_t f = 2 * cf <= s0 ? 1 + (5 * cf > s0) : 1 + (2 * cf + 3 * s0 - 1) / (2 * s0);
        fresh.frequency = static_cast<uint8_t>(f);
    }

    // One new one-state context per listed state, from the shortest context up.
    while (listed > 0) {
        uint32_t c = ppmdTakeContextUnit();
        if (c == 0)
            return 0;
        setContextSymbolCount(c, 1);
        storeState(singleState(c), fresh);
        setContextSuffix(c, pc);
        setStateSuccessor(list[--listed], c);
        pc = c;
    }
    return pc;
}

void ppmdLearnSymbol()
{
    PpmdState fs = loadState(foundState);
    uint32_t p = 0;

    // The symbol gains weight in the suffix context too.
    uint32_t s = contextSuffix(currentContext);
    if (fs.frequency < 31 && s != 0) {
        if (contextSymbolCount(s) >= 2) {
            p = findState(s, fs.symbol);
            uint32_t first = contextStates(s);
            if (p != first && stateFrequency(p) >= stateFrequency(p - kStateSize)) {
                swapStates(p, p - kStateSize);
                p -= kStateSize;
            }
            if (stateFrequency(p) < 115) {
                setStateFrequency(p, stateFrequency(p) + 2u);
                setContextFrequencySum(s, contextFrequencySum(s) + 2);
            }
        } else {
            p = singleState(s);
            if (stateFrequency(p) < 32)
                setStateFrequency(p, stateFrequency(p) + 1u);
        }
    }

    if (fallbackDepth == 0) {
        uint32_t c = ppmdBuildSuccessors(true, p);
        setStateSuccessor(foundState, c);
        currentContext = deepestContext = c;
        if (c == 0)
            restartAfterFailure();
        return;
    }

    storeByte(textCursor, fs.symbol);
    ++textCursor;
    uint32_t next = textCursor;
    if (textCursor >= unitsBase) {
        restartAfterFailure();
        return;
    }

    if (fs.successor != 0) {
        if (fs.successor <= textCursor) {
            fs.successor = ppmdBuildSuccessors(false, p);
            if (fs.successor == 0) {
                restartAfterFailure();
                return;
            }
        }
        if (--fallbackDepth == 0) {
            next = fs.successor;
            if (deepestContext != currentContext)
                --textCursor;
        }
    } else {
        setStateSuccessor(foundState, next);
        fs.successor = currentContext;
    }

    // Add the symbol to every context that escaped it, from the deepest one up.
    const uint32_t ns = static_cast<uint32_t>(contextSymbolCount(currentContext));
    const uint32_t s0 = contextFrequencySum(currentContext) - ns - fs.frequency + 1;
    for (uint32_t pc = deepestContext; pc != currentContext; pc = contextSuffix(pc)) {
        const uint32_t m = static_cast<uint32_t>(contextSymbolCount(pc));
        uint32_t sum;
        if (m >= 2) {
            if ((m & 1) == 0) {
                uint32_t grown = ppmdGrowStates(contextStates(pc), static_cast<int>(m / 2));
                if (grown == 0) {
                    restartAfterFailure();
                    return;
                }
                setContextStates(pc, grown);
            }
            sum = contextFrequencySum(pc);
            sum += (2 * m < ns) + 2 * ((4 * m <= ns) & (sum <= 8 * m));
        } else {
            uint32_t a = ppmdTakeUnits(1);
            if (a == 0) {
                restartAfterFailure();
                return;
            }
            PpmdState only = loadState(singleState(pc));
            only.frequency = only.frequency < 30 ? static_cast<uint8_t>(2 * only.frequency) : 120;
            storeState(a, only);
            setContextStates(pc, a);
            sum = only.frequency + static_cast<uint32_t>(escapeHint) + (ns > 3);
        }
        // sum stands for frequencySum as just updated; it is stored below.
        uint32_t cf = 2 * fs.frequency * (sum + 6);
        const uint32_t sf = s0 + sum;
        if (cf < 6 * sf) {
            cf = 1 + (cf > sf) + (cf >= 4 * sf);
            sum += 3;
        } else {
            cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
            sum += cf;
        }
        setContextFrequencySum(pc, sum);
        storeState(stateAt(contextStates(pc), static_cast<int>(m)),
                   PpmdState{fs.symbol, static_cast<uint8_t>(cf), next});
        setContextSymbolCount(pc, static_cast<int>(m + 1));
    }
    deepestContext = currentContext = fs.successor;
}

void ppmdHalveFrequencies(uint32_t context)
{
    const int oldCount = contextSymbolCount(context);
    uint32_t states = contextStates(context);
    PpmdState st[256];
    std::memcpy(st, heapBase + states, kStateSize * static_cast<size_t>(oldCount));

    // foundState to the front; the states it passes move back one place.
    int f = static_cast<int>((foundState - states) / kStateSize);
    std::rotate(st, st + f, st + f + 1);

    st[0].frequency = static_cast<uint8_t>(st[0].frequency + 4);
    uint32_t sum = (contextFrequencySum(context) + 4) & 0xFFFF;
    int esc = static_cast<int>(sum) - st[0].frequency;
    const int adder = fallbackDepth != 0 ? 1 : 0;
    st[0].frequency = static_cast<uint8_t>((st[0].frequency + adder) >> 1);
    sum = st[0].frequency;

    for (int i = 1; i < oldCount; ++i) {
        esc -= st[i].frequency;
        st[i].frequency = static_cast<uint8_t>((st[i].frequency + adder) >> 1);
        sum += st[i].frequency;
        if (st[i].frequency > st[i - 1].frequency) {
            PpmdState t = st[i];
            int j = i;
            do {
                st[j] = st[j - 1];
                --j;
            } while (j > 0 && t.frequency > st[j - 1].frequency);
            st[j] = t;
        }
    }

    int count = oldCount;
    if (st[count - 1].frequency == 0) {
        int zeros = 0;
        while (zeros < count && st[count - 1 - zeros].frequency == 0)
            ++zeros;
        esc += zeros;
        count -= zeros;
        if (count == 1) {
            PpmdState t = st[0];
            do {
                t.frequency = static_cast<uint8_t>(t.frequency - (t.frequency >> 1));
                esc >>= 1;
            } while (esc > 1);
            ppmdReleaseUnits(states, static_cast<int>(unitsOfStates(oldCount)));
            setContextSymbolCount(context, 1);
            storeState(singleState(context), t);
            foundState = singleState(context);
            return;
        }
    }

    sum += static_cast<uint32_t>(esc - (esc >> 1));
    setContextSymbolCount(context, count);
    setContextFrequencySum(context, sum);
    std::memcpy(heapBase + states, st, kStateSize * static_cast<size_t>(count));
    if (unitsOfStates(oldCount) != unitsOfStates(count)) {
        states = ppmdShrinkStates(states, static_cast<int>(unitsOfStates(oldCount)),
                                  static_cast<int>(unitsOfStates(count)));
        setContextStates(context, states);
    }
    foundState = states;
}

}  // namespace bench::ppmd
