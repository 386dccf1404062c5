#pragma once

#include <string>

namespace hwprobe {

class CpuidSource;
class ClockSource;

// Where the system information comes from: a file-system root under which
// /proc, /sys and /etc are read, the processor's CPUID and a clock
// measurement. Host() is the machine the program runs on; tests point the
// root at a fixture tree and hand in canned CPUID values and a fake clock.
struct Probe {
    std::string root = "/";
    const CpuidSource* cpuid = nullptr;
    const ClockSource* clock = nullptr;

    static Probe Host();
};

}  // namespace hwprobe
