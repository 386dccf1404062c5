#include "core/Results.h"
#include "core/refdb/GraphData.h"
#include "core/refdb/GraphMetrics.h"

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "../../support/MetricOrder.h"
#include "../../support/NamedRows.h"
#include "../../support/SampleRecords.h"

#include <climits>
#include <cmath>

namespace {

using namespace refdbfiles;
using testrows::PrintTo;

// The 38 metrics in their order: element name, unit and the member each is
// stored from.
TEST(GraphMetrics, EveryMetricHasItsNameUnitAndMember)
{
    const CResults r = sample::Run();
    CGraphData db;
    db.m_strShortDes[3] = "kept";
    db.StoreResults(3, r);
    for (int k = 0; k < kGraphMetrics; ++k) {
        const expected::Metric& m = expected::kMetricOrder[k];
        SCOPED_TRACE(m.element);
        EXPECT_STREQ(kGraphMetricTable[k].xmlName, m.element);
        EXPECT_STREQ(GraphMetricUnit(k), m.unit);
        EXPECT_EQ(db.m_nValue[k][3], m.member ? r.*m.member : sample::kRatioHundredths);
    }
    EXPECT_EQ(db.m_strShortDes[3], "kept");
    EXPECT_EQ(db.m_nValue[0][1], 1956) << "other slots stay";

    // Out-of-range slots are ignored rather than written past the arrays.
    db.StoreResults(-1, r);
    db.StoreResults(kGraphSlots, r);
}

// The score per MHz is held in hundredths, truncated toward zero; a value
// beyond the int saturates, a non-finite one is 0.
struct RatioCase {
    const char* name;
    double ratio;
    int stored;
};

const RatioCase kRatioCases[] = {
    {.name = "truncated", .ratio = 1.7349, .stored = 173},
    {.name = "two_decimals", .ratio = 1.72, .stored = 172},
    {.name = "below_a_hundredth", .ratio = 0.0099, .stored = 0},
    {.name = "negative_toward_zero", .ratio = -1.239, .stored = -123},
    {.name = "far_above", .ratio = 1e300, .stored = INT_MAX},
    {.name = "far_below", .ratio = -1e300, .stored = INT_MIN},
    {.name = "not_a_number", .ratio = NAN, .stored = 0},
    {.name = "infinite", .ratio = INFINITY, .stored = 0},
};

class Ratio : public testing::TestWithParam<RatioCase> {};

TEST_P(Ratio, IsStoredInHundredthsTruncatedTowardZero)
{
    const RatioCase& c = GetParam();
    CResults r;
    r.m_dRatio = c.ratio;
    CGraphData db;
    db.StoreResults(0, r);
    EXPECT_EQ(db.m_nValue[1][0], c.stored) << c.ratio;
}

INSTANTIATE_TEST_SUITE_P(GraphMetrics, Ratio, testing::ValuesIn(kRatioCases), kRowName);

TEST(GraphMetrics, AnIndexOutsideTheOrderHasASpaceForUnit)
{
    EXPECT_STREQ(GraphMetricUnit(-1), " ");
    EXPECT_STREQ(GraphMetricUnit(kGraphMetrics), " ");
}

}  // namespace
