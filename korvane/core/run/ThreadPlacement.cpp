#include "ThreadPlacement.h"

#include <mutex>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "start_mask.h"

namespace {

std::mutex g_maskMutex;
bool g_haveMask = false;
cpu_set_t g_processMask;

bool CurrentThreadMask(cpu_set_t& mask)
{
    CPU_ZERO(&mask);
    return pthread_getaffinity_np(pthread_self(), sizeof mask, &mask) == 0;
}

// The saved mask, or the calling thread's own when none was saved.
bool ProcessMask(cpu_set_t& mask)
{
    {
        std::lock_guard lock(g_maskMutex);
        if (g_haveMask) {
            mask = g_processMask;
            return true;
        }
    }
    return CurrentThreadMask(mask);
}

}  // namespace

int NiceValue(ThreadPriority priority)
{
    switch (priority) {
    case ThreadPriority::Idle: return 19;
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Highest: return -10;
    case ThreadPriority::TimeCritical: return -20;
    }
    return 0;
}

void SaveProcessAffinity()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // The mask the program was started with: by now the OpenMP run time may have
    // bound the main thread to one place. Failing that, the process's mask is that
    // of its main thread (tid == pid), whichever thread asks.
    const bool ok =
        korvane_start_mask(&mask) || sched_getaffinity(getpid(), sizeof mask, &mask) == 0;
    std::lock_guard lock(g_maskMutex);
    g_haveMask = ok;
    if (ok)
        g_processMask = mask;
}

std::vector<int> SavedProcessors()
{
    std::vector<int> cpus;
    cpu_set_t mask;
    if (!ProcessMask(mask))
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask))
            cpus.push_back(cpu);
    return cpus;
}

int BenchmarkProcessor(const std::vector<int>& processors)
{
    if (processors.size() > 1)
        return processors[1];
    return processors.empty() ? -1 : processors[0];
}

bool ApplyProcessAffinity()
{
    cpu_set_t mask;
    if (!ProcessMask(mask))
        return false;
    return pthread_setaffinity_np(pthread_self(), sizeof mask, &mask) == 0;
}

bool BindCurrentThreadToProcessor(int cpu)
{
    if (cpu < 0 || cpu >= CPU_SETSIZE)
        return false;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(cpu, &mask);
    return pthread_setaffinity_np(pthread_self(), sizeof mask, &mask) == 0;
}

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    // With PRIO_PROCESS and a thread id, Linux sets that one thread's nice value.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, NiceValue(priority)) == 0;
}

std::vector<int> SystemThreadPlacer::Processors()
{
    return SavedProcessors();
}

void SystemThreadPlacer::StartThread()
{
    ApplyProcessAffinity();
}

bool SystemThreadPlacer::BindCurrentThread(int cpu)
{
    return BindCurrentThreadToProcessor(cpu);
}

bool SystemThreadPlacer::SetPriority(ThreadPriority priority)
{
    return SetCurrentThreadPriority(priority);
}
