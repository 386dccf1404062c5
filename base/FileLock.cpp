#include "FileLock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

enum class Opened { File, Missing, Link, Failed };

bool IsSymbolicLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Opens the lock file into fd, creating it when it is missing, never through
// a symbolic link (O_NOFOLLOW: a link there gives ELOOP). O_NONBLOCK keeps a
// FIFO of that name from stopping the program; flock takes a FIFO as it
// takes a file. err gets the errno of Missing, Link and Failed.
Opened OpenLockFile(const std::string& path, int& fd, int& err)
{
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    // Another process may make the file between the look and the creation,
    // or remove it before the read-only open: a few rounds settle that.
    for (int round = 0; round < 3; ++round) {
        fd = ::open(path.c_str(), O_RDWR | kFlags);
        if (fd >= 0)
            return Opened::File;
        err = errno;
        if (err == ENOENT) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, FileLock::kFileMode);
            if (fd >= 0) {
                // The umask may have taken the bits that other users need to
                // open the file. A file system without modes refuses; the
                // lock works for this user all the same.
                (void)::fchmod(fd, FileLock::kFileMode);
                return Opened::File;
            }
            err = errno;
            if (err == EEXIST)
                continue;
            return Opened::Missing;
        }
        if (err != ELOOP) {
            // flock needs no write permission: a file that may only be read
            // (or a directory of that name) is locked through a read-only
            // descriptor.
            fd = ::open(path.c_str(), O_RDONLY | kFlags);
            if (fd >= 0)
                return Opened::File;
            err = errno;
            if (err == ENOENT)
                continue;
        }
        return err == ELOOP && IsSymbolicLink(path) ? Opened::Link : Opened::Failed;
    }
    return Opened::Failed;
}

// Takes fd's lock without waiting: Acquired, Busy while another holds it, or
// Failed with err set. fd is closed unless the lock was had.
FileLock::Result LockNow(int fd, int& err)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return FileLock::Result::Acquired;
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK)
        return FileLock::Result::Busy;
    err = e;
    return FileLock::Result::Failed;
}

// Asks tryLock again while it says Busy, until waitMs have passed.
template <class TryLock>
FileLock::Result AskUntilFree(TryLock tryLock, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const FileLock::Result r = tryLock();
        if (r != FileLock::Result::Busy || std::chrono::steady_clock::now() >= deadline)
            return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
    int fd = -1;
    switch (OpenLockFile(path, fd, m_err)) {
    case Opened::File: break;
    case Opened::Missing: return Result::NoFile;
    case Opened::Link: return Result::Link;
    case Opened::Failed: return Result::Failed;
    }
    const Result r = LockNow(fd, m_err);
    if (r == Result::Acquired)
        m_fd = fd;
    return r;
}

FileLock::Result FileLock::Lock(const std::string& path, int waitMs)
{
    return AskUntilFree([&] { return TryLock(path); }, waitMs);
}

FileLock::Result FileLock::LockExistingFile(const std::string& path, int waitMs)
{
    return AskUntilFree([&] { return TryLockExistingFile(path); }, waitMs);
}

FileLock::Result FileLock::TryLockExistingFile(const std::string& path)
{
    Release();
    m_err = 0;
    // Each round opens the file the name stands for; a rename that replaces
    // it between the open and the lock sends the round back, and a few
    // rounds settle that.
    for (int round = 0; round < 3; ++round) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            m_err = errno;
            return Result::NoFile;
        }
        if (!S_ISREG(st.st_mode))
            return Result::NoFile;
        // Only a regular file is opened: opening a device or a FIFO may do
        // more than a look would.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            m_err = errno;
            if (m_err == ENOENT)
                continue;
            return Result::Failed;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            m_err = errno;
            ::close(fd);
            return Result::NoFile;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue;
        }
        if (const Result r = LockNow(fd, m_err); r != Result::Acquired)
            return r;
        struct stat now {};
        const bool looked = ::stat(path.c_str(), &now) == 0;
        if (looked && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino) {
            m_fd = fd;
            return Result::Acquired;
        }
        const int err = looked ? 0 : errno;
        ::flock(fd, LOCK_UN);
        ::close(fd);
        if (err != 0 && err != ENOENT) {
            m_err = err;
            return Result::NoFile;
        }
    }
    m_err = EAGAIN;
    return Result::Failed;
}

bool FileLock::Holds(const std::string& path) const
{
    struct stat held {};
    struct stat named {};
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void FileLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
