#include "ProcCpuInfo.h"

#include "Files.h"

#include <charconv>

namespace hwprobe {

namespace {

int ParseCount(std::string_view value)
{
    int n = -1;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < 0)
        return -1;
    return n;
}

}  // namespace

ProcCpuInfo ProcCpuInfo::Parse(std::string_view text)
{
    ProcCpuInfo info;
    ForEachField(text, [&](std::string_view key, std::string_view rawValue) {
        const std::string_view value = Trim(rawValue);
        if (key == "processor")
            ++info.processors;
        else if (info.processors > 1)
            return;  // the rest is read from the first processor's block
        else if (key == "model name")
            info.modelName = CleanText(value);
        else if (key == "siblings")
            info.siblings = ParseCount(value);
        else if (key == "cpu cores")
            info.cpuCores = ParseCount(value);
    });
    return info;
}

ProcCpuInfo ProcCpuInfo::Read(const std::string& root)
{
    const auto text = ReadTextFile(UnderRoot(root, "/proc/cpuinfo"), 8 << 20);
    return text ? Parse(*text) : ProcCpuInfo{};
}

}  // namespace hwprobe
