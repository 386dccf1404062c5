#pragma once

#include "refdb/GraphData.h"

// CGraphData's description texts in the file's order, paired with
// kGraphTextNames.
using GraphTextArray = std::string[kGraphSlots];
inline constexpr GraphTextArray CGraphData::*kTextMembers[kGraphTexts] = {
    &CGraphData::m_strShortDes,    &CGraphData::m_strLongDes,    &CGraphData::m_strCPU,
    &CGraphData::m_strMotherboard, &CGraphData::m_strChipset,    &CGraphData::m_strL1,
    &CGraphData::m_strL2,          &CGraphData::m_strMemorySize, &CGraphData::m_strMemoryType,
    &CGraphData::m_strOS,          &CGraphData::m_strMisc,
};
