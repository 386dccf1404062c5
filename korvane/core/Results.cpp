#include "Results.h"

CResults::~CResults() = default;
