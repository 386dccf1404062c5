// The engine's feature check beside the compiler's own reading of CPUID
// (__builtin_cpu_supports). A feature read from the wrong register or bit shows
// where the two disagree: on this processor, and under qemu-x86_64 with a processor
// that has 3DNow! but not its extensions (registered as a second test).
#include <gtest/gtest.h>

#include "cpu_features.h"

namespace {

TEST(CpuFeatures, AgreeWithTheCompilersReading)
{
    __builtin_cpu_init();
    const struct {
        const char* name;
        bench::CpuFeature feature;
        bool has;
    } cases[] = {
        {"MMX", bench::CpuFeature::MMX, __builtin_cpu_supports("mmx") != 0},
        {"SSE", bench::CpuFeature::SSE, __builtin_cpu_supports("sse") != 0},
        {"SSE2", bench::CpuFeature::SSE2, __builtin_cpu_supports("sse2") != 0},
        {"3DNow!", bench::CpuFeature::Now3D, __builtin_cpu_supports("3dnow") != 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bench::cpuHas(c.feature), c.has) << c.name;
}

}  // namespace
