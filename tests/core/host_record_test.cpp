// Gathers the record on the machine the tests run on and prints it, so that a
// run's log shows what the program would display. It also checks the clock
// measurement against the kernel's delay-loop calibration, and against the TSC rate
// the kernel settled on, when it says.
#include "core/Format.h"
#include "core/Options.h"
#include "core/hwprobe/CPUInfo.h"
#include "core/hwprobe/ClockSource.h"
#include "core/hwprobe/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace {

// The kernel's TSC rate: the "cpu MHz" of /proc/cpuinfo equals it when the
// kernel took the rate from the firmware or hypervisor (tsc_known_freq) and no
// frequency driver reports a current clock.
std::optional<double> NominalTscMHz()
{
    const auto text = hwprobe::ReadTextFile("/proc/cpuinfo", 1 << 16);
    if (!text || text->find("tsc_known_freq") == std::string::npos ||
        text->find("constant_tsc") == std::string::npos)
        return std::nullopt;
    if (hwprobe::ReadTextFile("/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq"))
        return std::nullopt;
    const std::size_t at = text->find("cpu MHz");
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t colon = text->find(':', at);
    if (colon == std::string::npos)
        return std::nullopt;
    return std::strtod(text->c_str() + colon + 1, nullptr);
}

// Half the "bogomips" of /proc/cpuinfo's first processor, 0 when there is none. The
// kernel calibrates its delay loop at boot; where the TSC drives that loop (every
// x86 machine with a usable TSC) it counts two loops per TSC tick, so this is the
// TSC rate the kernel settled on, found without this program's measurement and
// whatever the load is now.
double HalfBogomips()
{
    const auto text = hwprobe::ReadTextFile("/proc/cpuinfo", 1 << 16);
    const std::size_t at = text ? text->find("bogomips") : std::string::npos;
    if (at == std::string::npos)
        return 0.0;
    const std::size_t colon = text->find(':', at);
    if (colon == std::string::npos)
        return 0.0;
    return std::strtod(text->c_str() + colon + 1, nullptr) / 2.0;
}

TEST(HostRecord, GathersAndPrintsThisMachine)
{
    COptions o;
    o.CollectSystemInfo();
    std::printf("Vendor:     %s\n", o.m_strVendorID.c_str());
    std::printf("CPU name:   %s\n", o.m_strCPUName.c_str());
    std::printf("Family:     %s\n", o.m_strFamilyID.c_str());
    std::printf("Model:      %s\n", o.m_strModelID.c_str());
    std::printf("Stepping:   %s\n", o.m_strStepping.c_str());
    std::printf("Speed:      %s MHz\n", FormatDouble(o.m_dCPUSpeed).c_str());
    std::printf("L1 cache:   %s\n", o.m_strL1Cache.c_str());
    std::printf("L2 cache:   %s\n", o.m_strL2Cache.c_str());
    std::printf("Processors: %u\n", o.m_nProcessors);
    std::printf("Features:   MMX %d SSE %d SSE2 %d 3DNow! %d HT %d\n", o.m_bMMX, o.m_bSSE,
                o.m_bSSE2, o.m_b3DNow, o.m_bHyperThreading);
    std::printf("Total physical memory:     %s KB\n",
                FormatThousands(o.m_dwTotalPhys / 1024).c_str());
    std::printf("Available physical memory: %s KB\n",
                FormatThousands(o.m_dwAvailPhys / 1024).c_str());
    std::printf("Total virtual memory:      %s KB\n",
                FormatThousands(o.m_dwTotalVirtual / 1024).c_str());
    std::printf("Available virtual memory:  %s KB\n",
                FormatThousands(o.m_dwAvailVirtual / 1024).c_str());
    std::printf("OS:         %s\n", o.m_strOS.c_str());
    std::printf("BIOS:       %s\n", o.m_strBIOS.c_str());
    std::printf("System:     %s / %s\n", o.m_strManufacturer.c_str(), o.m_strProductName.c_str());
    std::printf("Board:      %s\n", o.m_strMotherboard.c_str());

    // Every x86-64 processor has these; the rest depends on the machine.
    EXPECT_FALSE(o.m_strVendorID.empty());
    EXPECT_TRUE(o.m_bMMX && o.m_bSSE && o.m_bSSE2);
    EXPECT_GT(o.m_nProcessors, 0u);
    EXPECT_GT(o.m_dwTotalPhys, 0u);
    EXPECT_LE(o.m_dwAvailPhys, o.m_dwTotalPhys);
    EXPECT_GT(o.m_dCPUSpeed, 0.0);
    EXPECT_FALSE(o.m_strOS.empty());
}

// The measured clock against the kernel's, on every machine: within a factor of two
// either way, which leaves room for a delay loop that another timer calibrated, but
// not for a slip of units (a factor of ten or more).
TEST(HostRecord, MeasuredClockIsNearTheKernelsCalibration)
{
    const double reference = HalfBogomips();
    ASSERT_GT(reference, 0.0) << "/proc/cpuinfo gives no bogomips";
    CPUInfo cpu;
    const int measured = cpu.GetProcessorClockFrequency();
    EXPECT_GE(measured, reference / 2.0) << "kernel: " << reference << " MHz";
    EXPECT_LE(measured, reference * 2.0) << "kernel: " << reference << " MHz";
}

TEST(HostRecord, MeasuredClockMatchesTheNominalTscRate)
{
    const std::optional<double> nominal = NominalTscMHz();
    if (!nominal || *nominal <= 0.0)
        GTEST_SKIP() << "the kernel gives no nominal TSC rate here";
    const double measured = hwprobe::TscClock().MeasureMHz();
    std::printf("Measured %.3f MHz, nominal TSC %.3f MHz (%+.3f%%)\n", measured, *nominal,
                (measured / *nominal - 1.0) * 100.0);
    EXPECT_NEAR(measured, *nominal, *nominal * 0.02);
}

}  // namespace
