// Opening the data files the tests read.
#pragma once

#include <cstdint>

namespace bench {

// A data file opened for reading.
struct InputFile {
    int fd = -1;       // the descriptor, -1 when the file cannot be used
    int64_t size = 0;  // its size in bytes when it was opened; reads stop there
    int error = 0;     // errno of a failed open; 0 with fd -1: not a regular file
};

// Opens path for reading and keeps it only when it is a regular file. The open does
// not block, so a FIFO without a writer or a device is refused at once instead of
// stopping the test; the descriptor is blocking again once the file is known to be
// regular. The caller closes fd.
InputFile openInputFile(const char* path);

// Why the file could not be used: the system's text for the error, or "not a regular
// file".
const char* inputFileFailure(const InputFile& file);

// Notes the rate of a vorbisDecode on dataDir, the last one of this process, for
// the hint below.
void noteDecodeRate(const char* dataDir, long rate);

// For a test that reads the decoded sample (data.qzw) alone: when its open
// failed because there is no such file, says on the standard error why. Where the
// last vorbisDecode of this process on dataDir gave no rate, that is the reason
// (a decode that fails leaves no data.qzw); else it names the test that makes it.
void explainMissingDecodedSample(int openError, const char* dataDir);

}  // namespace bench
