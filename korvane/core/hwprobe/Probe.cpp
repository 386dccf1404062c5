#include "Probe.h"

#include "ClockSource.h"
#include "CpuidSource.h"

namespace hwprobe {

Probe Probe::Host()
{
    static const HostCpuid cpuid;
    static const TscClock clock;
    return Probe{"/", &cpuid, &clock};
}

}  // namespace hwprobe
