// Feeds arbitrary bytes to the reader that tells from the Ogg pages of the
// sample how much PCM it decodes to.
#include "core/run/DataDirCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecodedSampleBytes([data, size](std::uint64_t offset, unsigned char* buf, std::size_t n) {
        if (offset >= size)
            return std::size_t{0};
        const std::size_t got = std::min<std::size_t>(n, size - offset);
        std::memcpy(buf, data + offset, got);
        return got;
    });
    return 0;
}
