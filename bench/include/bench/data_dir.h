// The names of the files that the engine's data tests, and the runs that call
// them, use in a data directory. Plain constants with internal linkage: nothing
// here is a symbol of libbench.so.
#pragma once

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

// The run lock: a run, the program's or bench-run's, holds an advisory lock on
// this file of the data directory for as long as it uses the directory.
constexpr char kBenchRunLockFile[] = "korvane.lock";
