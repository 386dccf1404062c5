#pragma once

#include <cstdint>
#include <string>

namespace hwprobe {
struct Probe;
}

// The system-information record: what the program found out about the machine
// at start-up. Numbers and flags first, then the texts (UTF-8). Memory sizes
// are byte counts and 64-bit wide, so machines with 4 GiB or more keep their
// real sizes.
class COptions {
public:
    COptions() = default;
    ~COptions();

    std::uint32_t m_nProcessors = 0;
    std::uint64_t m_dwTotalPhys = 0;
    std::uint64_t m_dwAvailPhys = 0;
    std::uint64_t m_dwTotalVirtual = 0;
    std::uint64_t m_dwAvailVirtual = 0;
    double m_dCPUSpeed = 0.0;  // MHz
    bool m_bMMX = false;
    bool m_bSSE = false;
    bool m_b3DNow = false;
    bool m_bSSE2 = false;
    bool m_bHyperThreading = false;
    std::string m_strModelID;
    std::string m_strFamilyID;
    std::string m_strStepping;
    std::string m_strL1Cache;
    std::string m_strL2Cache;
    std::string m_strVendorID;
    std::string m_strOS;
    std::string m_strCPUName;
    std::string m_strAppDir;  // data directory, no trailing slash
    std::string m_strBIOS;
    std::string m_strManufacturer;
    std::string m_strProductName;
    std::string m_strMotherboard;

    // Fills every member but m_strAppDir from the machine the program runs
    // on. Sources that are missing or unreadable leave their members empty
    // or 0; nothing throws.
    void CollectSystemInfo();
    // The same from the given sources (file-system root, CPUID, clock).
    void CollectSystemInfo(const hwprobe::Probe& probe);
};
