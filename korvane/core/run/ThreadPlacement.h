#pragma once

#include <vector>

// Where the program's threads run and how much processor time they ask for.
//
// The main thread is pinned to one processor for the program's whole life, so
// every thread the program starts first sets on itself the processors the
// program was started with, saved at start-up (why: bench/host/start_mask.h).
//
// Priorities are per-thread nice values. They are best effort: raising one
// needs privilege, and a refusal (EPERM) leaves the thread as it was. A nice
// value is inherited and an unprivileged thread cannot raise it back, so
// long-lived threads are started before any thread is lowered. No real-time
// scheduling policy is ever used.

enum class ThreadPriority {
    Idle,
    Lowest,
    BelowNormal,
    Normal,
    AboveNormal,
    Highest,
    TimeCritical,
};

// The nice value that stands for a priority (19 for Idle ... -20 for TimeCritical).
int NiceValue(ThreadPriority priority);

// Keeps the affinity mask the process was started with (the process's current
// mask when that could not be read). Called once at start-up, before the main
// thread is pinned; a later call saves the same mask.
void SaveProcessAffinity();

// The processors of the saved mask, in ascending order. Without a saved mask
// (or when it cannot be read) the calling thread's current mask is used.
std::vector<int> SavedProcessors();

// The processor that the benchmark thread is bound to for a whole run, out of
// the saved mask's processors: the second one. The first is the GUI thread's
// for the program's whole life, so the timed rows do not share a processor
// with the windows; the second is worker B's in the two-thread rows, where the
// benchmark thread only waits for the workers, so both workers keep their
// processors, and worker B, whose values are stored, runs where the
// single-thread rows ran. With one processor, that one; -1 with none.
int BenchmarkProcessor(const std::vector<int>& processors);

// Sets the saved process mask on the calling thread. False when refused.
bool ApplyProcessAffinity();

// Binds the calling thread to one processor. False when refused.
bool BindCurrentThreadToProcessor(int cpu);

// Sets the calling thread's nice value. False when refused; the thread keeps
// its old value then.
bool SetCurrentThreadPriority(ThreadPriority priority);

// What the benchmark run needs of thread placement, so tests can record the
// requests and refuse some. All calls act on the calling thread and may come
// from several threads at once.
class ThreadPlacer {
public:
    virtual ~ThreadPlacer() = default;
    virtual std::vector<int> Processors() = 0;
    // First step of every thread the run starts.
    virtual void StartThread() = 0;
    virtual bool BindCurrentThread(int cpu) = 0;
    virtual bool SetPriority(ThreadPriority priority) = 0;
};

// The placer that acts on the real threads through the functions above.
class SystemThreadPlacer : public ThreadPlacer {
public:
    std::vector<int> Processors() override;
    void StartThread() override;
    bool BindCurrentThread(int cpu) override;
    bool SetPriority(ThreadPriority priority) override;
};
