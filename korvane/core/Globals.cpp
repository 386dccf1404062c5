#include "Globals.h"

// Defined in one translation unit so that they are built in this order and
// destroyed in the reverse one: the system record, the results record, and
// then the reference database, which is defined below them.
COptions g_Options;
CResults g_Results;

// The reference database (g_GraphData) is defined here, after g_Results.
