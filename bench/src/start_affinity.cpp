#include "start_affinity.h"

#include <pthread.h>

#include "start_mask.h"

// Defined by the program that loads the engine when it links host/start_mask.cpp;
// weak, so that the engine loads into any other program as well.
#pragma weak korvane_start_mask

namespace bench {

namespace {

cpu_set_t readStartAffinity()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (korvane_start_mask != nullptr && korvane_start_mask(&mask))
        return mask;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0)
        CPU_ZERO(&mask);
    return mask;
}

// Read while the engine is loaded, on the thread that loads it.
const cpu_set_t g_startAffinity = readStartAffinity();

}  // namespace

const cpu_set_t& startAffinity()
{
    return g_startAffinity;
}

bool helperThreadAffinity(cpu_set_t& mask)
{
    if (CPU_COUNT(&g_startAffinity) == 0)
        return false;
    cpu_set_t caller;
    CPU_ZERO(&caller);
    if (pthread_getaffinity_np(pthread_self(), sizeof caller, &caller) != 0)
        return false;
    CPU_ZERO(&mask);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &g_startAffinity) && !CPU_ISSET(cpu, &caller))
            CPU_SET(cpu, &mask);
    if (CPU_COUNT(&mask) == 0)
        mask = g_startAffinity;
    return true;
}

void helperThreadProcessor(const cpu_set_t& helperMask, int index, cpu_set_t& mask)
{
    mask = helperMask;
    const int count = CPU_COUNT(&helperMask);
    if (count == 0 || CPU_EQUAL(&helperMask, &g_startAffinity))
        return;
    int wanted = index % count;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &helperMask) && wanted-- == 0) {
            CPU_ZERO(&mask);
            CPU_SET(cpu, &mask);
            return;
        }
    }
}

}  // namespace bench
