// Files and rates shared by the Vorbis decode and encode tests.
#pragma once

#include <bench/bench.h>

#include <cstddef>
#include <cstdio>

namespace bench::vorbis {

// Each test builds its paths in buffers of this size: the data directory, the
// separator, a file name and the terminating NUL.
constexpr std::size_t kPathBufferSize = kBenchPathBufferSize;

// Copies dataDir, the separator and name ("data.qz" and so on) into buf. A directory
// too long for the buffer (or none at all) is refused with a message on the
// standard error stream.
bool buildDataPath(char (&buf)[kPathBufferSize], const char* dataDir, const char* name);

// Owns one open data file. Writes go through the buffered stream; the first write
// error is kept, so a short file on a full disk is never taken for a finished one.
class DataFile {
public:
    DataFile() = default;
    ~DataFile() { close(); }
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Opens a data file for sequential binary reading: only a regular file, opened
    // without blocking, and read no further than the size it had at the open.
    // Anything else is refused. A failure is reported on the standard error stream
    // with the path and the reason, and gives false.
    bool openInput(const char* path);
    // Creates a data file afresh for writing (createScratchFile: whatever stood
    // under the name is removed first); a failure is reported like the input's.
    bool openOutput(const char* path);

    std::FILE* get() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }
    // The input's size at the open, in bytes.
    long long size() const { return size_; }

    // Reads up to bytes; a read error counts as the end of the file and is kept.
    std::size_t read(void* data, std::size_t bytes);
    void write(const void* data, std::size_t bytes);
    // Flushes the stream and gives the file's length in bytes.
    long long flushedLength();
    // Closes the file; false when a read, a write, the flush or the close failed.
    bool close();
    // The first error (an errno value), 0 if none; for a failed open, 0 means the
    // file was not a regular one.
    int error() const { return error_; }
    // The first error as text.
    const char* reason() const;

private:
    void keepError();

    std::FILE* f_ = nullptr;
    long long size_ = 0;
    long long remaining_ = -1;  // input bytes left to read, -1 for an output
    int error_ = 0;
    bool shrank_ = false;  // the input ended before its size at the open
};

// Closes an output file; a failed write or close is reported with the path.
bool closeOutput(DataFile& out, const char* path);

// The size of an open file in bytes, or -1.
long long fileSize(std::FILE* f);

// KiB (whole, by integer division) per second over the elapsed milliseconds.
long kibPerSecond(long long bytes, double elapsedMs);

// Prints the message on the standard error stream; false, for the caller to return.
bool fail(const char* message);

}  // namespace bench::vorbis
