#pragma once

#include "ClockSource.h"
#include "CpuidSource.h"
#include "ProcCpuInfo.h"

#include <cstdint>
#include <string>

namespace hwprobe {
struct Probe;
}

// Identification, features and caches of the processor the program runs on,
// read once at construction (CPUID, /proc/cpuinfo, the sysfs cache tree);
// the clock is measured on the first request only. Every value that no source
// knows is empty or 0.
class CPUInfo {
public:
    // Codes of DoesCPUSupportFeature.
    static constexpr unsigned long kMMX = 0x1;
    static constexpr unsigned long kSSE = 0x4;
    static constexpr unsigned long kSSE2 = 0x8;
    static constexpr unsigned long k3DNow = 0x10;
    static constexpr unsigned long kHyperThreading = 0x100;
    // Codes of GetProcessorCacheXSize.
    static constexpr unsigned long kL1Cache = 0x8000;
    static constexpr unsigned long kL2Cache = 0x10000;

    CPUInfo();
    explicit CPUInfo(const hwprobe::Probe& probe);
    CPUInfo(const CPUInfo&) = delete;
    CPUInfo& operator=(const CPUInfo&) = delete;

    std::string GetExtendedProcessorName() const { return m_name; }
    std::string GetVendorID() const { return m_vendor; }
    // Decimal texts of the displayed family, model and stepping, with the
    // extended family and model folded in as the processor makers define.
    std::string GetFamilyID() const;
    std::string GetModelID() const;
    std::string GetSteppingCode() const;

    // The clock in MHz, rounded; 0 when it cannot be measured.
    int GetProcessorClockFrequency();
    bool DoesCPUSupportFeature(unsigned long code) const;
    // Size in KB of the level-1 data cache (kL1Cache) or the level-2 cache
    // (kL2Cache) of one core; 0 when unknown or for any other code.
    int GetProcessorCacheXSize(unsigned long code) const;
    // Processors listed in /proc/cpuinfo, read with the rest at construction.
    unsigned GetProcessorCount() const { return m_processors; }

private:
    void ReadCpuid(const hwprobe::CpuidSource& cpuid);
    void ReadCaches(const hwprobe::CpuidSource& cpuid, const std::string& root);
    void ReadHyperThreading(const hwprobe::CpuidSource& cpuid, const hwprobe::ProcCpuInfo& proc);

    std::string m_vendor;
    std::string m_name;
    bool m_hasSignature = false;
    unsigned m_family = 0, m_model = 0, m_stepping = 0;
    bool m_mmx = false, m_sse = false, m_sse2 = false, m_3dnow = false, m_ht = false;
    bool m_htt = false;  // CPUID 1 EDX 28: more than one logical processor per package
    int m_l1KB = 0, m_l2KB = 0;
    unsigned m_processors = 0;

    hwprobe::TscClock m_hostClock;
    const hwprobe::ClockSource* m_clock;
    int m_clockMHz = -1;  // -1: not measured yet
};
