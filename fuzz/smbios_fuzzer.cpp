// Feeds arbitrary bytes to the SMBIOS structure-table reader.
#include "core/hwprobe/CSMBIOS.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSMBIOS smbios("/nonexistent");
    smbios.ParseTable(data, size);
    return 0;
}
