// The reader of "results.xml": any bytes load without a fault and leave the
// database within its slots.
#include "core/GraphData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CGraphData db;
    db.LoadDatabaseFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (db.m_nNumber < 1 || db.m_nNumber > kGraphSlots)
        std::abort();
    // Writing what was read must work for any content.
    (void)db.BuildDatabaseXml();
    return 0;
}
