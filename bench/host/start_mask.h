// The processors the process was started with: what they are for, and why they
// are read before anything else runs. The other places that use them point here.
//
// The user gives a program its processors (taskset, the container's processors).
// The program, its two-thread tests and the engine's own threads all run on
// those, and on no others. Linux threads inherit the affinity mask of the thread
// that creates them (there is no process mask that a new thread takes), and the
// timed work is pinned to one processor: the program's benchmark thread, and
// bench-run's main thread (the first processor, or --cpu N). A thread started
// after that would share the timed work's processor. So each thread sets the
// start mask on itself: the program saves it at start-up and every thread it
// starts sets it first (korvane/core/run/ThreadPlacement.h); the threads the
// engine starts itself, the OpenMP team of the PPMd model reset among them, take
// the start mask less the calling thread's processors, so that nothing of theirs
// runs beside the timed work (bench/src/start_affinity.h); bench-run --no-pin
// gives its main thread the whole start mask back.
//
// The mask cannot simply be read by main(): when the user's environment asks the
// OpenMP run time, which the engine brings, to bind its threads (OMP_PROC_BIND,
// OMP_PLACES, GOMP_CPU_AFFINITY), the run time binds the main thread to its first
// place as soon as it is loaded, before the engine's static initialisers and the
// program's main run; from then on the main thread's mask no longer says which
// processors the user gave the process. This file reads the mask in the
// program's .preinit_array, which the dynamic linker runs after loading every
// library and before initialising any. A shared library has no .preinit_array,
// so the file is not part of libbench.so: it goes into every program that links
// the engine (bench/CMakeLists.txt), and the engine finds it by name in the
// program, weakly, so that it loads into any other program as well (and then
// reads the mask as it is loaded). Nothing of the engine is exported for it. The
// same entry sets how the run time's waiting threads wait (openmp_wait.h).
#pragma once

#include <sched.h>

extern "C" {

// Copies the mask read at start-up into mask. False when it could not be read.
__attribute__((visibility("default"))) bool korvane_start_mask(cpu_set_t* mask);
}
