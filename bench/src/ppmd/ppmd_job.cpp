#include "ppmd/ppmd_job.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "ppmd/coder.h"
#include "ppmd/model_memory.h"

namespace bench::ppmd {

int PpmdJob::compress()
{
    std::ifstream in(inName, std::ios::in | std::ios::binary);
    if (!in.is_open())
        throw std::runtime_error(std::string("Couldn't open file <") + inName + ">!");
    if (outName.empty())
        outName = std::string(inName) + ".ppm";
    std::ofstream out(outName, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open())
        throw std::runtime_error("Couldn't open file <" + outName + ">!");

    const uint32_t nameLength = static_cast<uint32_t>(std::strlen(inName));
    out.write(signature, static_cast<std::streamsize>(std::strlen(signature)));
    out.put(static_cast<char>(order & 0xFF));
    out.put(static_cast<char>((memoryMB - 1) & 0xFF));
    for (int shift = 0; shift < 32; shift += 8)
        out.put(static_cast<char>((nameLength >> shift) & 0xFF));
    out.write(inName, static_cast<std::streamsize>(nameLength));

    // On failure the header stays behind alone once the streams are closed.
    if (!ppmdReserveHeap(memoryMB))
        throw std::runtime_error("Memory allocation for PPMD failed!");
    ppmdCompressStream(out, in, order);
    usedMemory = static_cast<int>(ppmdHeapInUse());
    ppmdReleaseHeap();

    // Reading up to the end leaves the stream failed, and a failed stream has no
    // position: clear the state first.
    in.clear();
    inputPosition = static_cast<int64_t>(in.tellg());
    outputPosition = static_cast<int64_t>(out.tellp());
    out.flush();
    in.close();
    out.close();
    return 1;
}

}  // namespace bench::ppmd
