#pragma once
// The file lock lives at the bottom of the tree, in base/, where bench-run takes
// it too. This name stays for the reference database's tests, which include it.
#include "../../base/FileLock.h"
