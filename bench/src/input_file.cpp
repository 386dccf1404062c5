#include "input_file.h"

#include <bench/data_dir.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

void explainMissingDecodedSample(int openError)
{
    if (openError == ENOENT)
        std::fprintf(stderr, "(%s is written by vorbisDecode on the same directory.)\n",
                     kBenchScratchPcm);
}

}  // namespace bench
