#include "scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace bench {

int createScratchFile(const char* path)
{
    if (::unlink(path) != 0 && errno != ENOENT)
        return -1;
    int fd;
    do
        fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace bench
