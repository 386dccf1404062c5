#include "Globals.h"

// Defined in one translation unit so that they are built in this order and
// destroyed in the reverse one: the system record, the results record and the
// reference database.
COptions g_Options;
CResults g_Results;
CGraphData g_GraphData;
