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

// bench-run's exit codes; scripts read them.
constexpr int kExitDone = 0;     // every test gave a rate
constexpr int kExitNoRate = 1;   // a test gave no rate (named on the standard error)
constexpr int kExitUsage = 2;    // a bad argument, or a processor that cannot be used
constexpr int kExitDataDir = 3;  // the data directory cannot be used, or another run holds it
constexpr int kExitOutput = 4;   // the standard output could not be written

// Whether this processor has a feature.
using HasFeature = bool (*)(bench::CpuFeature);

// The tests of `tests` whose feature `has` says the processor has, in their order.
// The ones left out are named on `notes`, one line per missing feature.
std::vector<const Test*> testsThisProcessorHas(std::span<const Test> tests, std::FILE* notes,
                                               HasFeature has = bench::cpuHas);

// Flushes `out` and gives kExitDone, or names the write error on `notes` and gives
// kExitOutput: the lines are lost, and a script must not take the run for done.
int flushOutput(std::FILE* out, std::FILE* notes);

// Tests named one by one: calls them in the given order, each data test with
// dataDir, and prints "NAME RATE" on `out` (and "NAME_ms MILLISECONDS" with
// timeCalls). Their scratch files stay for the next call. Gives the exit code:
// kExitOutput when `out` could not be written (the run stops there), kExitNoRate
// after naming on `notes` the tests that gave no rate (0 or less), else kExitDone.
// Where the processor's features or the data files show why a test gave none,
// that is said on `notes` too.
int runNamed(const std::vector<const Test*>& tests, const std::string& dataDir, bool timeCalls,
             std::FILE* out, std::FILE* notes, HasFeature has = bench::cpuHas);

// --all: the tests of `tests` this processor has, then the removal of the run's
// scratch files data.qzw, data.qzo and data.qzp from dataDir, also when SIGINT,
// SIGTERM, SIGHUP or SIGPIPE (a closed output) ends the process on the way. Gives
// the exit code as runNamed does.
int runAll(std::span<const Test> tests, const std::string& dataDir, bool timeCalls, std::FILE* out,
           std::FILE* notes, HasFeature has = bench::cpuHas);

}  // namespace benchrun
