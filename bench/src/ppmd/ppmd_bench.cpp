// The PPMd compression test: "data.qzw" into "data.qzp", KiB of input per second.
#include <bench/bench.h>
#include <bench/data_dir.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "FileSizeSignalHeld.h"
#include "input_file.h"
#include "ppmd/model.h"
#include "ppmd/ppmd_bench.h"
#include "ppmd/ppmd_job.h"
#include "rate.h"
#include "stopwatch.h"

namespace {

constexpr size_t kPathBuffer = kBenchPathBufferSize;

// The input's length, or 0 when it cannot be used: the job then reports the missing
// file (or one that is not a regular file) itself. `error` gets the open's errno.
int64_t inputSize(const char* path, int* error)
{
    const bench::InputFile file = bench::openInputFile(path);
    *error = file.error;
    if (file.fd < 0)
        return 0;
    ::close(file.fd);
    return file.size;
}

}  // namespace

long bench::ppmd::ppmdRate(long long bytes, double elapsedMs)
{
    const double score = static_cast<double>(bytes) / (elapsedMs * 0.001) * (1.0 / 1024.0);
    return rateResult(score, elapsedMs);
}

long PPMDBench(char* dataDir)
{
    bench::Stopwatch sw;
    if (!dataDir) {
        std::fprintf(stderr, "PPMDBench: no data directory\n");
        return 0;
    }
    if (std::strlen(dataDir) > kBenchMaxDataDirLength) {
        std::fprintf(stderr, "PPMDBench: the data directory is longer than %zu characters\n",
                     kBenchMaxDataDirLength);
        return 0;
    }
    char inPath[kPathBuffer];
    char outPath[kPathBuffer];
    std::snprintf(inPath, sizeof inPath, "%s/%s", dataDir, kBenchScratchPcm);
    std::snprintf(outPath, sizeof outPath, "%s/%s", dataDir, kBenchScratchPpmd);

    int inputError = 0;
    const int64_t size = inputSize(inPath, &inputError);

    bench::ppmd::PpmdJob job;
    job.inName = inPath;
    job.outName = outPath;
    job.signature = "PPMD_A";
    job.order = 8;
    job.memoryMB = 8;
    job.usedMemory = 0;

    // The job writes from this thread only. A write past the file size limit then
    // fails as on a full disk instead of ending the process. The model's restart
    // team is started first: its threads take the signal mask of the thread that
    // starts them and keep it, and they never write.
    bench::ppmd::ppmdResetBinaryEscapeRows();
    const FileSizeSignalHeld sizeLimitHeld;
    try {
        sw.start();
        job.compress();
        sw.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        bench::explainMissingDecodedSample(inputError, dataDir);
        return 0;
    }

    return bench::ppmd::ppmdRate(size, sw.elapsedMs());
}
