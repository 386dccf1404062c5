#pragma once
// The processors this test program was started with (taskset, the container's
// processors), as the placement tests' reference. They are read by the program's
// first code, an entry of its .preinit_array, which runs before any shared
// library is initialised: the OpenMP run time binds the main thread to its first
// place when it is loaded if OMP_PROC_BIND, OMP_PLACES or GOMP_CPU_AFFINITY ask for
// binding, and from then on the main thread's mask no longer tells them.
//
// Include it in one file of a test program: each file adds its own entry.

#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace testprocessors {

namespace detail {

// Zero-initialised: no constructor runs after the entry has filled them.
inline cpu_set_t g_startMask;
inline bool g_startMaskRead = false;
inline int g_startMaskError = 0;

inline void ReadStartMask()
{
    g_startMaskRead = sched_getaffinity(0, sizeof g_startMask, &g_startMask) == 0;
    g_startMaskError = g_startMaskRead ? 0 : errno;
}

__attribute__((section(".preinit_array"),
               used)) static void (*const g_readStartMask)() = ReadStartMask;

}  // namespace detail

// In ascending order. A mask that could not be read fails the calling test,
// with the reason, and gives none: the tests that compare against it cannot
// tell anything without it.
inline std::vector<int> StartProcessors()
{
    std::vector<int> cpus;
    if (!detail::g_startMaskRead) {
        ADD_FAILURE() << "the processors this test program was started with could not be read: "
                      << std::strerror(detail::g_startMaskError);
        return cpus;
    }
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &detail::g_startMask))
            cpus.push_back(cpu);
    return cpus;
}

}  // namespace testprocessors
