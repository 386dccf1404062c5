#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace hwprobe {

struct CpuidRegs {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Answers CPUID queries. Query returns false for a leaf that the processor
// does not have (above the maximum basic or extended leaf).
class CpuidSource {
public:
    virtual ~CpuidSource() = default;
    virtual bool Query(std::uint32_t leaf, std::uint32_t subleaf, CpuidRegs& out) const = 0;
};

// The processor the program runs on.
class HostCpuid final : public CpuidSource {
public:
    bool Query(std::uint32_t leaf, std::uint32_t subleaf, CpuidRegs& out) const override;
};

// Fixed register values per (leaf, subleaf), for tests and replays. A leaf
// that was not set is absent.
class CannedCpuid final : public CpuidSource {
public:
    CannedCpuid& Set(std::uint32_t leaf, std::uint32_t subleaf, CpuidRegs regs);
    CannedCpuid& Set(std::uint32_t leaf, CpuidRegs regs) { return Set(leaf, 0, regs); }
    bool Query(std::uint32_t leaf, std::uint32_t subleaf, CpuidRegs& out) const override;

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, CpuidRegs> m_leaves;
};

}  // namespace hwprobe
