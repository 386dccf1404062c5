// Where the threads that the engine starts run: on the processors the process was
// started with, less the caller's (why, and how they are read: host/start_mask.h).
#pragma once

#include <sched.h>

namespace bench {

// The affinity mask the process was started with (host/start_mask.h). Empty when
// it could not be read.
const cpu_set_t& startAffinity();

// The processors for a thread that works beside the calling thread: the start
// mask without the caller's processors, so that nothing the engine starts runs
// on the processor of the timed work. When that leaves none (the caller is not
// pinned, or the process has one processor), the whole start mask. False when
// neither the start mask nor the caller's mask could be read.
bool helperThreadAffinity(cpu_set_t& mask);

// The processors of the helper numbered index (from 0) among several that share
// helperMask from helperThreadAffinity: one processor of it, taken in turn, when
// the mask leaves out the caller's processors; otherwise the whole mask, since an
// unpinned caller leaves the placement to the system.
void helperThreadProcessor(const cpu_set_t& helperMask, int index, cpu_set_t& mask);

}  // namespace bench
