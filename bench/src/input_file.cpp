#include "input_file.h"

#include <bench/data_dir.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace bench {

InputFile openInputFile(const char* path)
{
    InputFile file;
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return file;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.fd = fd;
    file.size = static_cast<int64_t>(st.st_size);
    return file;
}

const char* inputFileFailure(const InputFile& file)
{
    return file.error != 0 ? std::strerror(file.error) : "not a regular file";
}

namespace {

// The data directory of the last vorbisDecode when it gave no rate; empty when
// there was none, or the last one gave a rate. The program's run and bench-run call
// the tests one after another, from whichever thread, so it is kept under a lock.
std::mutex g_decodeMutex;
std::string g_decodeGaveNoRateIn;

}  // namespace

void noteDecodeRate(const char* dataDir, long rate)
{
    const std::lock_guard<std::mutex> hold(g_decodeMutex);
    g_decodeGaveNoRateIn = rate > 0 || !dataDir ? std::string() : std::string(dataDir);
}

void explainMissingDecodedSample(int openError, const char* dataDir)
{
    if (openError != ENOENT)
        return;
    bool decodeGaveNoRate = false;
    {
        const std::lock_guard<std::mutex> hold(g_decodeMutex);
        decodeGaveNoRate =
            dataDir && !g_decodeGaveNoRateIn.empty() && g_decodeGaveNoRateIn == dataDir;
    }
    if (decodeGaveNoRate)
        std::fprintf(stderr,
                     "(vorbisDecode gave no rate on the same directory, so there is no %s.)\n",
                     kBenchScratchPcm);
    else
        std::fprintf(stderr, "(%s is written by vorbisDecode on the same directory.)\n",
                     kBenchScratchPcm);
}

}  // namespace bench
