#pragma once

#include <bench/bench.h>
#include <bench/data_dir.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CResults;

// What keeps the engine's data tests from working in a data directory:
// vorbisDecode reads "data.qz" and writes "data.qzw", which vorbisEncode and
// PPMDBench read; all three write their files there. Each problem is a
// sentence for the user; none means the directory will do.
struct DataDirProblems {
    std::vector<std::string> reasons;
    bool ok() const { return reasons.empty(); }
};

// The names of the run rows whose tests use the data directory, in run order.
std::vector<std::string> DataDirTestNames();

// The names of those rows whose value in `results` is 0, in run order.
std::vector<std::string> FailedDataDirTests(const CResults& results);

// Checks the directory as the tests will use it: its length, "data.qz" as a
// readable regular file, whether a file can be created in it (a file is made
// and removed again), and whether its file system has room for what the tests
// write there.
DataDirProblems CheckDataDirectory(const std::string& dataDir);

// The bytes of 16-bit PCM that decoding an Ogg Vorbis file gives, from its
// pages: for each logical stream, the channel count of its identification
// header times the granule position (frames) of its last page. Pages are
// read through `read` (the bytes at an offset; fewer at the end of the file).
// The walk stops at the first byte that does not begin a page. Nothing when
// no Vorbis stream with a length was found.
using ReadAt = std::function<std::size_t(std::uint64_t offset, unsigned char* buf, std::size_t n)>;
std::optional<std::uint64_t> DecodedSampleBytes(const ReadAt& read);
