// What the processor offers, read with CPUID. A test whose instructions the
// processor lacks returns 0 without executing one of them.
#pragma once

namespace bench {

enum class CpuFeature { MMX, SSE, SSE2, Now3D };

bool cpuHas(CpuFeature feature);

}  // namespace bench
