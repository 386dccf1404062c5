#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hwprobe {

// Memory sizes in bytes: physical memory from /proc/meminfo, and the
// process's virtual address space (the user half of the 47-bit x86-64
// space, or the address-space limit when one is set) with what is not yet
// mapped of it.
struct MemoryStatus {
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availVirtual = 0;
};

struct Meminfo {
    std::uint64_t total = 0;      // bytes
    std::uint64_t available = 0;  // bytes
};

// MemTotal and MemAvailable (older kernels: MemFree + Buffers + Cached).
Meminfo ParseMeminfo(std::string_view text);

// VmSize of /proc/self/status in bytes; 0 when absent.
std::uint64_t ParseVmSize(std::string_view text);

MemoryStatus ReadMemoryStatus(const std::string& root);

// Processors that the system runs: the processor blocks of /proc/cpuinfo.
std::uint32_t ProcessorCount(const std::string& root);

}  // namespace hwprobe
