#pragma once

#include <string>
#include <string_view>

namespace hwprobe {

// What the program takes from /proc/cpuinfo: the number of processor blocks
// and, from the first block, the model name and the sibling and core counts
// that tell whether a core runs more than one thread.
struct ProcCpuInfo {
    unsigned processors = 0;
    std::string modelName;
    int siblings = -1;  // -1: the kernel did not say
    int cpuCores = -1;

    static ProcCpuInfo Parse(std::string_view text);
    static ProcCpuInfo Read(const std::string& root);
};

}  // namespace hwprobe
