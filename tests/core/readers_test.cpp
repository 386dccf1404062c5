// The text readers of the system scan: os-release, /proc/meminfo,
// /proc/cpuinfo, /proc/self/status and the sysfs cache tree.
#include "core/hwprobe/CPUInfo.h"
#include "core/hwprobe/CpuidSource.h"
#include "core/hwprobe/Files.h"
#include "core/hwprobe/OSDetection.h"
#include "core/hwprobe/Probe.h"
#include "core/hwprobe/ProcCpuInfo.h"
#include "core/hwprobe/SystemStatus.h"
#include "core/RegularFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "../support/TestFiles.h"

namespace {

const std::string kFixtures = KORVANE_FIXTURES_DIR "/core";
constexpr std::uint64_t KiB = 1024;

TEST(OsRelease, Names)
{
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION=\"39 (Workstation Edition)\"\n", "Fedora 39 (Workstation Edition)"},
        {"NAME='Arch Linux'\n", "Arch Linux"},
        {"# comment\n\nPRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"\n", "Say \"hi\" $HOME"},
        {"PRETTY_NAME=\nNAME=Alpine\n", "Alpine"},  // an empty pretty name falls back
        {"PRETTY_NAME=\"Tab\there\"", "Tab?here"},  // control characters never pass
        {"garbage without equals\n=novalue\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hwprobe::OsReleaseName(c.text), c.name) << c.text;
}

TEST(OsRelease, DescriptionJoinsDistributionAndKernel)
{
    EXPECT_EQ(OSDetection(kFixtures + "/machine-a"),
              "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64");
    // /usr/lib/os-release when /etc has none; no kernel files.
    EXPECT_EQ(OSDetection(kFixtures + "/machine-b"), "Fedora 39 (Workstation Edition)");
    EXPECT_EQ(OSDetection(kFixtures + "/no-such-root"), "");
}

TEST(Meminfo, Sizes)
{
    const struct {
        const char* text;
        std::uint64_t total, available;
    } cases[] = {
        {"MemTotal:  24682080 kB\nMemFree:   1000 kB\nMemAvailable: 24313644 kB\n", 24682080 * KiB,
         24313644 * KiB},
        // Older kernels have no MemAvailable.
        {"MemTotal: 2048000 kB\nMemFree: 500000 kB\nBuffers: 20000 kB\nCached: 300000 kB\n",
         2048000 * KiB, 820000 * KiB},
        // 64 GiB: beyond every 32-bit count.
        {"MemTotal: 67108864 kB\nMemAvailable: 67108864 kB\n", 64 * KiB * KiB * KiB,
         64 * KiB * KiB * KiB},
        {"MemTotal: lots kB\nMemAvailable: 10 MB\n", 0, 0},
        {"MemTotal: 99999999999999999999 kB\n", 0, 0},  // does not fit: unknown, not wrapped
        {"MemTotal: 1000 kB\nMemAvailable: 2000 kB\n", 1000 * KiB, 1000 * KiB},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const hwprobe::Meminfo m = hwprobe::ParseMeminfo(c.text);
        EXPECT_EQ(m.total, c.total) << c.text;
        EXPECT_EQ(m.available, c.available) << c.text;
    }
    EXPECT_EQ(hwprobe::ParseVmSize("VmPeak:\t  200 kB\nVmSize:\t  102400 kB\n"), 102400 * KiB);
    EXPECT_EQ(hwprobe::ParseVmSize("Name: x\n"), 0u);
}

TEST(Meminfo, MemoryStatusFromFiles)
{
    const hwprobe::MemoryStatus a = hwprobe::ReadMemoryStatus(kFixtures + "/machine-a");
    EXPECT_EQ(a.totalPhys, 4194304 * KiB);
    EXPECT_EQ(a.availPhys, 3145728 * KiB);
    EXPECT_EQ(a.totalVirtual, (std::uint64_t{1} << 47) - 4096);
    EXPECT_EQ(a.availVirtual, a.totalVirtual - 102400 * KiB);

    const hwprobe::MemoryStatus none = hwprobe::ReadMemoryStatus(kFixtures + "/no-such-root");
    EXPECT_EQ(none.totalPhys, 0u);
    EXPECT_EQ(none.availPhys, 0u);
}

TEST(CpuInfoFile, Fields)
{
    const struct {
        const char* text;
        unsigned processors;
        const char* model;
        int siblings, cores;
    } cases[] = {
        {"processor\t: 0\nmodel name\t: AMD EPYC\nsiblings\t: 8\ncpu cores\t: 8\n\n"
         "processor\t: 1\nmodel name\t: other\nsiblings\t: 99\n",
         2, "AMD EPYC", 8, 8},
        {"processor : 0\nmodel name : Intel(R) Pentium(R) 4 CPU 3.00GHz\nsiblings : 2\ncpu cores : "
         "1\n",
         1, "Intel(R) Pentium(R) 4 CPU 3.00GHz", 2, 1},
        {"processor : 0\nsiblings : many\n", 1, "", -1, -1},
        {"", 0, "", -1, -1},
    };
    for (const auto& c : cases) {
        const hwprobe::ProcCpuInfo info = hwprobe::ProcCpuInfo::Parse(c.text);
        EXPECT_EQ(info.processors, c.processors) << c.text;
        EXPECT_EQ(info.modelName, c.model) << c.text;
        EXPECT_EQ(info.siblings, c.siblings) << c.text;
        EXPECT_EQ(info.cpuCores, c.cores) << c.text;
    }
    EXPECT_EQ(hwprobe::ProcessorCount(kFixtures + "/machine-a"), 2u);
    EXPECT_EQ(hwprobe::ProcessorCount(kFixtures + "/no-such-root"), 0u);
}

TEST(CacheTree, SysfsBeforeCpuid)
{
    // CPUID claims other sizes (AMD legacy leaves: 64 KB and 256 KB); the
    // kernel's tree wins, and its level-1 instruction cache is not counted.
    hwprobe::CannedCpuid cpuid;
    cpuid
        .Set(0, {1, 0x68747541, 0x444D4163, 0x69746E65})  // "AuthenticAMD"
        .Set(0x80000000, {0x80000006, 0, 0, 0})
        .Set(0x80000005, {0, 0, 64u << 24, 0})
        .Set(0x80000006, {0, 0, 256u << 16, 0});
    const CPUInfo fromTree({kFixtures + "/machine-a", &cpuid, nullptr});
    EXPECT_EQ(fromTree.GetProcessorCacheXSize(CPUInfo::kL1Cache), 16);
    EXPECT_EQ(fromTree.GetProcessorCacheXSize(CPUInfo::kL2Cache), 512);
    EXPECT_EQ(fromTree.GetProcessorCacheXSize(0x20000), 0);  // no other code
    // The kernel writes larger sizes in megabytes of 1024 KB ("2M").
    const CPUInfo megabytes({kFixtures + "/machine-b", &cpuid, nullptr});
    EXPECT_EQ(megabytes.GetProcessorCacheXSize(CPUInfo::kL1Cache), 64);
    EXPECT_EQ(megabytes.GetProcessorCacheXSize(CPUInfo::kL2Cache), 2048);

    const CPUInfo fromCpuid({kFixtures + "/no-such-root", &cpuid, nullptr});
    EXPECT_EQ(fromCpuid.GetProcessorCacheXSize(CPUInfo::kL1Cache), 64);
    EXPECT_EQ(fromCpuid.GetProcessorCacheXSize(CPUInfo::kL2Cache), 256);
}

TEST(Text, CleanTextKeepsUtf8AndReplacesTheRest)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"ASUSTeK", "ASUSTeK"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"},
        {"Latin-1 \xFC", "Latin-1 ?"},
        {"cut \xE2\x82", "cut ??"},
        {"overlong \xC0\xAF", "overlong ??"},
        {"surrogate \xED\xA0\x80", "surrogate ???"},
        {std::string("nul\0bell\a", 9), "nul?bell?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hwprobe::CleanText(c.in), c.out) << c.in;
}

}  // namespace

namespace {

// The one reader of outside files: only regular files, never waiting on a
// FIFO, never past the caller's limit; files without a size (those under
// /proc) are read whole up to the limit.
TEST(RegularFile, ReadsRegularFilesWholeWithinTheLimitAndNothingElse)
{
    using Status = RegularFileRead::Status;
    testfiles::TempDir dir;
    const std::string big(100 * 1024, 'x');
    testfiles::WriteBytes(dir.Path() / "small", "abc");
    testfiles::WriteBytes(dir.Path() / "big", big);
    testfiles::WriteBytes(dir.Path() / "empty", "");
    ASSERT_EQ(mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    const RegularFileRead status = ReadRegularFile("/proc/self/status", 1 << 20);
    ASSERT_EQ(status.status, Status::Ok);
    ASSERT_GT(status.bytes.size(), 16u);
    // A file without a size whose length stays: the process's arguments.
    const std::string cmdline = "/proc/self/cmdline";
    const std::string arguments = ReadRegularFile(cmdline, 1 << 20).bytes;
    ASSERT_GT(arguments.size(), 1u);

    struct Case {
        const char* name;
        std::string path;
        std::size_t limit;
        Status status;
        std::string bytes;
    } const cases[] = {
        {"a small file", dir.Path() / "small", 10, Status::Ok, "abc"},
        {"a file one byte under its limit", dir.Path() / "small", 4, Status::Ok, "abc"},
        {"a file at its limit", dir.Path() / "small", 3, Status::Ok, "abc"},
        {"a file over its limit", dir.Path() / "small", 2, Status::TooLarge, ""},
        {"a file without a size one byte under its limit", cmdline, arguments.size() + 1,
         Status::Ok, arguments},
        {"a file without a size at its limit", cmdline, arguments.size(), Status::Ok, arguments},
        {"a file without a size one byte over its limit", cmdline, arguments.size() - 1,
         Status::TooLarge, ""},
        {"a file over the reading piece", dir.Path() / "big", big.size(), Status::Ok, big},
        {"an empty file", dir.Path() / "empty", 1 << 20, Status::Ok, ""},
        {"a missing file", dir.Path() / "none", 10, Status::Missing, ""},
        {"a directory", dir.Path(), 10, Status::NotRegular, ""},
        {"a FIFO without a writer", dir.Path() / "fifo", 10, Status::NotRegular, ""},
        {"a device", "/dev/zero", 10, Status::NotRegular, ""},
        {"a file without a size", "/proc/self/status", 1 << 20, Status::Ok, ""},
        {"a file without a size over the limit", "/proc/self/status", 8, Status::TooLarge, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFileRead r = ReadRegularFile(c.path, c.limit);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.ok(), c.status == Status::Ok);
        EXPECT_EQ(r.Reason().empty(), c.status == Status::Ok);
        if (c.status == Status::Ok && c.path != "/proc/self/status") {
            EXPECT_EQ(r.bytes, c.bytes);
        }
        if (c.status == Status::Ok && c.path == "/proc/self/status") {
            EXPECT_EQ(r.bytes.compare(0, 5, "Name:"), 0);
        }
    }
}

}  // namespace
