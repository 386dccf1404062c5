#include "Options.h"

COptions::~COptions() = default;
