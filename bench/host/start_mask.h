// The processors the process was started with.
//
// When the user's environment asks the OpenMP run time to bind its threads
// (OMP_PROC_BIND, OMP_PLACES, GOMP_CPU_AFFINITY), the run time binds the main
// thread to its first place as soon as it is loaded: before the engine's static
// initialisers and the program's main run, so from then on the main thread's
// mask no longer says which processors the user gave the process (taskset, the
// container's processors). This file, linked into every program that links the
// engine, reads the mask in the program's .preinit_array, which runs before any
// shared library is initialised. The engine finds it by name in the program;
// nothing of the engine is exported for it. The same entry sets how the run
// time's waiting threads wait (openmp_wait.h).
#pragma once

#include <sched.h>

extern "C" {

// Copies the mask read at start-up into mask. False when it could not be read.
__attribute__((visibility("default"))) bool korvane_start_mask(cpu_set_t* mask);
}
