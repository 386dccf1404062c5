#pragma once

#include "Options.h"
#include "Results.h"

// The program's records, one object each for the whole run of the program.
// They are touched only on the GUI thread; a benchmark run fills its own copy.
extern COptions g_Options;
extern CResults g_Results;
