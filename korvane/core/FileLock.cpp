#include "FileLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Opens the lock file, creating it when it is missing. O_NONBLOCK keeps a
// FIFO of that name from stopping the program; flock takes a FIFO as it
// takes a file.
int OpenLockFile(const std::string& path, bool& missing, int& err)
{
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (fd >= 0)
        return fd;
    err = errno;
    struct stat st {};
    missing = ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
    if (missing)
        return -1;
    // flock needs no write permission: a file that may only be read (or a
    // directory of that name) is locked through a read-only descriptor.
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0)
        err = errno;
    return fd;
}

}  // namespace

FileLock::~FileLock()
{
    Release();
}

FileLock::Result FileLock::TryLock(const std::string& path)
{
    Release();
    m_err = 0;
    bool missing = false;
    const int fd = OpenLockFile(path, missing, m_err);
    if (fd < 0)
        return missing ? Result::NoFile : Result::Failed;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Result::Busy;
        m_err = err;
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

FileLock::Result FileLock::Lock(const std::string& path, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const Result r = TryLock(path);
        if (r != Result::Busy || std::chrono::steady_clock::now() >= deadline)
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FileLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
