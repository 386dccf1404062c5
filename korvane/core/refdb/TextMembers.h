#pragma once

#include "refdb/GraphData.h"

// CGraphData's description texts in the file's order: each text's element
// name in "results.xml" and the member that holds it.
using GraphTextArray = std::string[kGraphSlots];
struct GraphText {
    const char* xmlName;
    GraphTextArray CGraphData::*member;
};
inline constexpr GraphText kGraphTextTable[kGraphTexts] = {
    {"ShortDes", &CGraphData::m_strShortDes},
    {"LongDes", &CGraphData::m_strLongDes},
    {"CPU", &CGraphData::m_strCPU},
    {"Motherboard", &CGraphData::m_strMotherboard},
    {"Chipset", &CGraphData::m_strChipset},
    {"L1", &CGraphData::m_strL1},
    {"L2", &CGraphData::m_strL2},
    {"MemorySize", &CGraphData::m_strMemorySize},
    {"MemoryType", &CGraphData::m_strMemoryType},
    {"OS", &CGraphData::m_strOS},
    {"Misc", &CGraphData::m_strMisc},
};
