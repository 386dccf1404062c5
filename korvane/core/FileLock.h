#pragma once

#include <string>

// An exclusive advisory lock (flock) on a lock file, held until Release or
// the object's end; the system drops it when the process ends, however it
// ends. The lock file is created when it is missing (mode 0666 less the
// umask) and stays afterwards: removing it could part a process waiting on
// the old file from one that locks a new one. One that exists but cannot be
// opened for writing (another user's file in a shared directory) is locked
// through a read-only descriptor, which flock takes as well.
class FileLock {
public:
    enum class Result {
        Acquired,  // this object holds the lock
        Busy,      // another holder has it
        NoFile,    // the file is missing and cannot be created there (Error)
        Failed,    // the file is there but cannot be opened or locked (Error)
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting. A lock already held by this object is
    // released first.
    Result TryLock(const std::string& path);
    // The same, asking again until the lock is free or waitMs have passed.
    Result Lock(const std::string& path, int waitMs);
    void Release();
    bool Held() const { return m_fd >= 0; }
    // The errno of the last NoFile or Failed.
    int Error() const { return m_err; }

private:
    int m_fd = -1;
    int m_err = 0;
};
