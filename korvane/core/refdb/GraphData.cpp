/*
 * Sets up the database with one built-in reference system in slot 1, and copies or fills slot
 * values; m_nNumber is one more than the number of systems held.
 */
#include "refdb/GraphData.h"

#include "refdb/TextMembers.h"

namespace {

// The built-in reference system's values, in metric order.
constexpr int kBuiltInValues[kGraphMetrics] = {
    1956, 172,  586, 370,  3471, 4444, 0,    0,   226, 181, 226, 188,  180,
    180,  186,  188, 187,  336,  345,  359,  344, 361, 0,   17,  557,  926,
    659,  2570, 675, 2425, 4677, 1061, 9547, 363, 300, 372, 755, 4650,
};

}  // namespace

CGraphData::CGraphData()
{
    for (auto& metric : m_nValue) {
        for (int& v : metric)
            v = 0;
    }
    // Slot 1 holds the built-in system; the constructor fills no text of slot 0.
    m_strShortDes[1] = "Pentium III-M - 1.13 GHz  512MB SDRAM";
    m_strCPU[1] = "Intel\u00AE Pentium\u00AE III-M 1.13GHz (Tualatin core)";
    m_strChipset[1] = "Intel\u00AE i830MP Chipset";
    m_strL1[1] = "32KB";
    m_strL2[1] = "512KB";
    m_strMemorySize[1] = "512MB";
    m_strMemoryType[1] = "Kingston SDRAM PC133";
    m_strOS[1] = "Microsoft\u00AE Windows\u2122 XP Professional 32-Bit";
    for (int k = 0; k < kGraphMetrics; ++k)
        m_nValue[k][1] = kBuiltInValues[k];
    m_nNumber = 2;
}

void CGraphData::TakeSystemsOf(const CGraphData& other)
{
    // Slot 0 is not copied. Every slot from 1 to kGraphSlots - 1 is copied, whatever other's
    // m_nNumber is.
    for (int slot = 1; slot < kGraphSlots; ++slot) {
        for (const GraphText& text : kGraphTextTable)
            (this->*text.member)[slot] = (other.*text.member)[slot];
        for (int metric = 0; metric < kGraphMetrics; ++metric)
            m_nValue[metric][slot] = other.m_nValue[metric][slot];
    }
    m_nNumber = other.m_nNumber;
}

void CGraphData::StoreResults(int slot, const CResults& results)
{
    // Slot 0 is accepted here, unlike in the copies above; a slot outside 0 to kGraphSlots - 1
    // leaves the values as they are.
    if (slot < 0 || slot >= kGraphSlots)
        return;
    for (int k = 0; k < kGraphMetrics; ++k)
        m_nValue[k][slot] = GraphMetricValue(k, results);
}
