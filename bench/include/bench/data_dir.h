// The names of the files that the engine's data tests, and the runs that call
// them, use in a data directory. Plain constants with internal linkage: nothing
// here is a symbol of libbench.so.
#pragma once

#include <bench/bench.h>

#include <cstddef>

// The sample the Vorbis decode test reads, which the build makes.
constexpr char kBenchSample[] = "data.qz";

// The scratch files: a run's data tests write them, and the run removes them
// when it ends. vorbisDecode writes the decoded sample's PCM, which vorbisEncode
// and PPMDBench read; vorbisEncode writes it again as Ogg Vorbis, PPMDBench
// compressed.
constexpr char kBenchScratchPcm[] = "data.qzw";
constexpr char kBenchScratchOgg[] = "data.qzo";
constexpr char kBenchScratchPpmd[] = "data.qzp";
// All three, in the order a run writes them.
constexpr const char* kBenchScratchFiles[] = {kBenchScratchPcm, kBenchScratchOgg,
                                              kBenchScratchPpmd};
static_assert(sizeof kBenchScratchOgg == sizeof kBenchScratchPcm &&
                  sizeof kBenchScratchPpmd == sizeof kBenchScratchPcm &&
                  sizeof kBenchSample < sizeof kBenchScratchPcm,
              "a scratch file's name is the longest a data test appends");

// The longest data directory the data tests take: their path buffers
// (kBenchPathBufferSize) leave room for the separator, the longest name they
// append (a scratch file's) and the terminator.
constexpr std::size_t kBenchMaxDataDirLength =
    kBenchPathBufferSize - 1 - (sizeof kBenchScratchPcm - 1) - 1;

// The run lock: a run, the program's or bench-run's, holds an advisory lock on
// this file of the data directory for as long as it uses the directory.
constexpr char kBenchRunLockFile[] = "korvane.lock";
