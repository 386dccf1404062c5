#pragma once
// The 38 metrics compared on the Graph page, in the one order that the
// reference database, "results.xml", the Graph page's metric list (string ids
// 4001 + index) and the results mail's system entry share.

class CResults;

constexpr int kGraphMetrics = 38;

struct GraphMetric {
    const char* xmlName;  // element name in "results.xml" and the mail's system entry
    const char* unit;     // appended to a value on the Graph page
    // The results record's member the value is taken from: a count as it
    // stands, or a ratio held in hundredths (exactly one of the two is set).
    int CResults::*count = nullptr;
    double CResults::*hundredths = nullptr;
};
extern const GraphMetric kGraphMetricTable[kGraphMetrics];

// The unit text of a metric index; a single space for an index outside the
// order.
const char* GraphMetricUnit(int metric);

// Whether a metric's value is a ratio held in hundredths (the score per MHz);
// false for an index outside the order.
bool GraphMetricInHundredths(int metric);

// The value a metric (0 to 37) takes from a results record; 0 for an index
// outside the order.
int GraphMetricValue(int metric, const CResults& results);
