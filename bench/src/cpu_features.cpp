#include "cpu_features.h"

#include <cpuid.h>

namespace bench {

namespace {

struct Features {
    bool mmx = false, sse = false, sse2 = false, now3d = false;
};

Features readFeatures()
{
    Features f;
    unsigned a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        f.mmx = (d >> 23) & 1;
        f.sse = (d >> 25) & 1;
        f.sse2 = (d >> 26) & 1;
    }
    // 3DNow! is reported in the extended leaf 0x80000001, EDX bit 31.
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000001u &&
        __get_cpuid(0x80000001u, &a, &b, &c, &d))
        f.now3d = (d >> 31) & 1;
    return f;
}

}  // namespace

bool cpuHas(CpuFeature feature)
{
    static const Features f = readFeatures();
    switch (feature) {
    case CpuFeature::MMX: return f.mmx;
    case CpuFeature::SSE: return f.sse;
    case CpuFeature::SSE2: return f.sse2;
    case CpuFeature::Now3D: return f.now3d;
    }
    return false;
}

}  // namespace bench
