#include "SystemStatus.h"

#include "Files.h"
#include "ProcCpuInfo.h"

#include <sys/resource.h>

#include <charconv>
#include <limits>
#include <optional>

namespace hwprobe {

namespace {

// "   24682080 kB" -> bytes; nothing when it is not a number in kB.
std::optional<std::uint64_t> KilobyteValue(std::string_view value)
{
    value = Trim(value);
    std::uint64_t kb = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), kb);
    if (ec != std::errc() || Trim(value.substr(end - value.data())) != "kB" ||
        kb > std::numeric_limits<std::uint64_t>::max() / 1024)
        return std::nullopt;
    return kb * 1024;
}

// User address space of an x86-64 process with 4-level paging: 2^47 bytes
// less the guard page at the top.
constexpr std::uint64_t kUserAddressSpace = (std::uint64_t{1} << 47) - 4096;

}  // namespace

Meminfo ParseMeminfo(std::string_view text)
{
    std::optional<std::uint64_t> total, available, freeMem, buffers, cached;
    ForEachField(text, [&](std::string_view key, std::string_view value) {
        if (key == "MemTotal")
            total = KilobyteValue(value);
        else if (key == "MemAvailable")
            available = KilobyteValue(value);
        else if (key == "MemFree")
            freeMem = KilobyteValue(value);
        else if (key == "Buffers")
            buffers = KilobyteValue(value);
        else if (key == "Cached")
            cached = KilobyteValue(value);
    });
    Meminfo m;
    m.total = total.value_or(0);
    if (available)
        m.available = *available;
    else if (freeMem)
        m.available = *freeMem + buffers.value_or(0) + cached.value_or(0);
    if (m.total != 0 && m.available > m.total)
        m.available = m.total;
    return m;
}

std::uint64_t ParseVmSize(std::string_view text)
{
    std::uint64_t size = 0;
    ForEachField(text, [&](std::string_view key, std::string_view value) {
        if (key == "VmSize")
            size = KilobyteValue(value).value_or(0);
    });
    return size;
}

MemoryStatus ReadMemoryStatus(const std::string& root)
{
    MemoryStatus status;
    if (const auto text = ReadTextFile(UnderRoot(root, "/proc/meminfo"))) {
        const Meminfo m = ParseMeminfo(*text);
        status.totalPhys = m.total;
        status.availPhys = m.available;
    }
    status.totalVirtual = kUserAddressSpace;
    // An address-space limit belongs to this process, so it counts only when
    // the probe looks at the machine the program runs on.
    rlimit limit{};
    if (root == "/" && getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < status.totalVirtual)
        status.totalVirtual = limit.rlim_cur;
    std::uint64_t used = 0;
    if (const auto text = ReadTextFile(UnderRoot(root, "/proc/self/status")))
        used = ParseVmSize(*text);
    status.availVirtual = used < status.totalVirtual ? status.totalVirtual - used : 0;
    return status;
}

std::uint32_t ProcessorCount(const std::string& root)
{
    return ProcCpuInfo::Read(root).processors;
}

}  // namespace hwprobe
