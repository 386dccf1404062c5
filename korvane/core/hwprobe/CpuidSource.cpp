#include "CpuidSource.h"

#include <cpuid.h>

namespace hwprobe {

bool HostCpuid::Query(std::uint32_t leaf, std::uint32_t subleaf, CpuidRegs& out) const
{
    // __get_cpuid_count checks the leaf against the maximum of its range
    // (basic or extended) before it asks.
    unsigned a, b, c, d;
    if (!__get_cpuid_count(leaf, subleaf, &a, &b, &c, &d))
        return false;
    out = {a, b, c, d};
    return true;
}

CannedCpuid& CannedCpuid::Set(std::uint32_t leaf, std::uint32_t subleaf, CpuidRegs regs)
{
    m_leaves[{leaf, subleaf}] = regs;
    return *this;
}

bool CannedCpuid::Query(std::uint32_t leaf, std::uint32_t subleaf, CpuidRegs& out) const
{
    const auto it = m_leaves.find({leaf, subleaf});
    if (it == m_leaves.end())
        return false;
    out = it->second;
    return true;
}

}  // namespace hwprobe
