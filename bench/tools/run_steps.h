// The steps of bench-run's runs: which tests --all keeps on this processor, the
// calls and their lines, the tests that gave no rate, and the clean-up of the
// scratch files. bench-run's main() calls them on the engine's list; the tests
// call them on lists of their own.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "run_order.h"

namespace benchrun {

// Whether this processor has a feature.
using HasFeature = bool (*)(bench::CpuFeature);

// The tests of `tests` whose feature `has` says the processor has, in their order.
// The ones left out are named on `notes`, one line per missing feature.
std::vector<const Test*> testsThisProcessorHas(std::span<const Test> tests, std::FILE* notes,
                                               HasFeature has = bench::cpuHas);

// Calls the tests one after another, each data test with dataDir, and prints
// "NAME RATE" on `out` (and "NAME_ms MILLISECONDS" with timeCalls). Gives the names
// of the tests that gave no rate (0 or less); where the data files show why a data
// test gave none, that is said on `notes`.
std::vector<std::string> runTests(const std::vector<const Test*>& tests, const std::string& dataDir,
                                  bool timeCalls, std::FILE* out, std::FILE* notes);

// --all: the tests of `tests` this processor has, then the removal of the run's
// scratch files data.qzw, data.qzo and data.qzp from dataDir, also when SIGINT,
// SIGTERM or SIGHUP ends the process on the way. Gives the exit code: 1 after
// naming on `notes` the tests that gave no rate, else 0.
int runAll(std::span<const Test> tests, const std::string& dataDir, bool timeCalls, std::FILE* out,
           std::FILE* notes, HasFeature has = bench::cpuHas);

}  // namespace benchrun
