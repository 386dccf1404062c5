// The model's invariants, walked during compression in a build of the model with its
// checks compiled in, and round trips through the test decoder.
#include <gtest/gtest.h>

#include "ppmd/model_check.h"
#include "ppmd/model_memory.h"
#include "ppmd_decoder.h"
#include "ppmd_inputs.h"

using namespace bench::ppmd;
using ppmdtest::Bytes;

namespace {

struct Case {
    const char* name;
    Bytes input;
    uint64_t interval;  // bytes between two walks
};

// Compresses with the walk on, decodes again, and returns what the checks saw.
void compressChecked(const Case& k)
{
    ASSERT_TRUE(ppmdReserveHeap(8));
    ppmdCheckInterval = k.interval;
    ppmdResetCheckCounters();
    ppmdtest::RoundTrip r = ppmdtest::roundTrip(k.input);
    ppmdReleaseHeap();
    EXPECT_EQ(ppmdCheckFailure, "") << k.name;
    EXPECT_GE(ppmdChecksRun, k.input.size() / k.interval) << k.name;
    EXPECT_TRUE(r.decoded == k.input) << k.name << ": the round trip changed the bytes";
}

TEST(PpmdModelCheck, InvariantsHoldAfterEveryByte)
{
    const Case cases[] = {
        {"every byte value", ppmdtest::everyByteValue(), 1},
        {"text", ppmdtest::text(2500), 1},
        {"zeros", Bytes(2000, 0), 1},
        {"pcm", ppmdtest::pcm(500), 1},
        {"random", ppmdtest::randomBytes(2000), 1},
        {"longer text", ppmdtest::text(200000), 4999},
    };
    for (const Case& k : cases)
        compressChecked(k);
}

}  // namespace
