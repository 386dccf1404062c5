#include "start_mask.h"

#include "openmp_wait.h"

namespace {

// Zero-initialised, so no constructor runs after the entry below has filled them.
cpu_set_t g_startMask;
bool g_startMaskRead = false;

void startProgram()
{
    g_startMaskRead = sched_getaffinity(0, sizeof g_startMask, &g_startMask) == 0;
    korvane_host::beginLibraryInitialisation();
}

// The dynamic linker calls the program's .preinit_array entries after loading
// and relocating every library and before initialising any of them.
__attribute__((section(".preinit_array"), used)) void (*const g_startProgram)() = startProgram;

}  // namespace

bool korvane_start_mask(cpu_set_t* mask)
{
    if (!g_startMaskRead)
        return false;
    *mask = g_startMask;
    return true;
}
