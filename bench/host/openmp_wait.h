// How the OpenMP run time's waiting threads wait in a program that links the engine.
//
// The run time asks the environment once, as it is initialised, how a thread waits
// for its next piece of work: by default it spins for some milliseconds before it
// sleeps; with OMP_WAIT_POLICY=active or GOMP_SPINCOUNT=infinite it spins for as
// long as it waits. The engine's one team fills a table at each restart of the PPMd
// model, a few times a compression and far apart; in between its threads wait, and
// spinning they would hold the other processors (and the power budget that they
// share with the timed one) for the whole test.
//
// So while the libraries are initialised, from the program's first code (its
// .preinit_array entry) to its first constructor (which runs after every library's
// and before the program's own), the program's getenv answers GOMP_SPINCOUNT with
// 0. That is the one setting every version of the run time reads through getenv
// (newer ones read the OMP_ variables straight from environ), and an explicit spin
// count decides how long a thread spins whatever the wait policy says: with 0 a
// waiting thread sleeps at once, as OMP_WAIT_POLICY=passive would have it. The
// environment itself is never changed: outside that window, and for every other
// name, getenv reads it as the C library's does, and the program's children
// inherit it as the user set it. A run time that is loaded later (dlopen) waits as
// the environment says.
#pragma once

namespace korvane_host {

// Called from the program's .preinit_array entry (start_mask.cpp).
void beginLibraryInitialisation();

}  // namespace korvane_host
