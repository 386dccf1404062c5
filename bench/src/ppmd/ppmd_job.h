// The compression job of the PPMd test: one input file into one compressed file.
#pragma once

#include <cstdint>
#include <string>

namespace bench::ppmd {

// The compressed file: the signature (without terminator), the order's low byte,
// memoryMB - 1 as a byte, the length of inName (4 bytes, little-endian), inName
// itself, then the coded body, which ends with the coder's four flush bytes.
class PpmdJob {
public:
    char* inName = nullptr;  // path of the input file (not owned)
    std::string outName;     // empty: inName followed by ".ppm"
    const char* signature = "PPMD_A";
    int order = 8;               // maximum model order
    int memoryMB = 8;            // model memory in MiB
    int usedMemory = 0;          // result: model memory in use at the end, bytes / 4
    int64_t inputPosition = 0;   // result: input position after the compression
    int64_t outputPosition = 0;  // result: output position (header and body)

    // Compresses inName into outName, which is made afresh (createScratchFile:
    // what stood under the name is removed first); returns 1. Throws std::runtime_error with the
    // message of the failure when a file cannot be opened (the input must be a
    // regular file), the model memory cannot be reserved, the input cannot be read
    // whole or the output cannot be written, flushed and closed.
    int compress();
};

}  // namespace bench::ppmd
