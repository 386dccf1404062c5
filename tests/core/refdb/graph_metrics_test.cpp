#include "core/Options.h"
#include "core/Results.h"
#include "core/SaveResultsXml.h"
#include "core/refdb/GraphData.h"
#include "core/xml/XmlLineWriter.h"

#include "core/refdb/GraphMetrics.h"
#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "../../support/ChildProcess.h"
#include "../../support/MetricOrder.h"
#include "../../support/SameXmlTree.h"
#include "../../support/SampleRecords.h"
#include "../../support/TestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace refdbfiles;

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

TEST(GraphMetrics, RatioIsStoredInHundredthsTruncatedTowardZero)
{
    const struct {
        double ratio;
        int stored;
    } cases[] = {
        {1.7349, 173},    {1.72, 172},       {0.0099, 0}, {-1.239, -123},
        {1e300, INT_MAX}, {-1e300, INT_MIN}, {NAN, 0},    {INFINITY, 0},
    };
    for (const auto& c : cases) {
        CResults r;
        r.m_dRatio = c.ratio;
        CGraphData db;
        db.StoreResults(0, r);
        EXPECT_EQ(db.m_nValue[1][0], c.stored) << c.ratio;
    }
}

TEST(GraphMetrics, AnIndexOutsideTheOrderHasASpaceForUnit)
{
    EXPECT_STREQ(GraphMetricUnit(-1), " ");
    EXPECT_STREQ(GraphMetricUnit(kGraphMetrics), " ");
}

}  // namespace
