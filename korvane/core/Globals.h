#pragma once

#include "refdb/GraphData.h"
#include "Options.h"
#include "Results.h"

// The program's records and its reference database, one object each for the
// whole run of the program. They are touched only on the GUI thread; a benchmark run fills its own copy.
extern COptions g_Options;
extern CResults g_Results;
// The reference database of the Graph page; holds the built-in reference
// system from the start.
extern CGraphData g_GraphData;
