#include "Options.h"

#include "hwprobe/CPUInfo.h"
#include "hwprobe/CSMBIOS.h"
#include "hwprobe/OSDetection.h"
#include "hwprobe/Probe.h"
#include "hwprobe/SystemStatus.h"

COptions::~COptions() = default;

void COptions::CollectSystemInfo()
{
    CollectSystemInfo(hwprobe::Probe::Host());
}

namespace {

std::string KilobyteText(int kb)
{
    return std::to_string(kb) + " KB";
}

}  // namespace

void COptions::CollectSystemInfo(const hwprobe::Probe& probe)
{
    CPUInfo cpu(probe);
    CSMBIOS smbios(probe.root);
    smbios.GetDMITable();  // an absent table leaves its readings empty

    m_nProcessors = cpu.GetProcessorCount();
    m_strCPUName = cpu.GetExtendedProcessorName();

    // The firmware's figure when it has one; the measurement only otherwise,
    // since it costs a busy wait.
    m_dCPUSpeed = static_cast<double>(smbios.m_nCurrentSpeed);
    if (m_dCPUSpeed == 0.0)
        m_dCPUSpeed = static_cast<double>(cpu.GetProcessorClockFrequency());

    m_bMMX = cpu.DoesCPUSupportFeature(CPUInfo::kMMX);
    m_bSSE = cpu.DoesCPUSupportFeature(CPUInfo::kSSE);
    m_b3DNow = cpu.DoesCPUSupportFeature(CPUInfo::k3DNow);
    m_bSSE2 = cpu.DoesCPUSupportFeature(CPUInfo::kSSE2);
    m_bHyperThreading = cpu.DoesCPUSupportFeature(CPUInfo::kHyperThreading);

    m_strVendorID = cpu.GetVendorID();
    m_strL1Cache = KilobyteText(cpu.GetProcessorCacheXSize(CPUInfo::kL1Cache));
    m_strL2Cache = KilobyteText(cpu.GetProcessorCacheXSize(CPUInfo::kL2Cache));

    const hwprobe::MemoryStatus memory = hwprobe::ReadMemoryStatus(probe.root);
    m_dwTotalPhys = memory.totalPhys;
    m_dwAvailPhys = memory.availPhys;
    m_dwTotalVirtual = memory.totalVirtual;
    m_dwAvailVirtual = memory.availVirtual;

    m_strFamilyID = cpu.GetFamilyID();
    m_strModelID = cpu.GetModelID();
    m_strStepping = cpu.GetSteppingCode();

    m_strBIOS = smbios.m_strBIOSText;
    m_strManufacturer = smbios.m_strSystemManufacturer;
    m_strProductName = smbios.m_strProductName;
    m_strMotherboard = smbios.m_strBoardName;

    m_strOS = OSDetection(probe.root);
}
