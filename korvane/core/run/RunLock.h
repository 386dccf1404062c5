#pragma once

#include <string>

#include "FileLock.h"

// Keeps benchmark runs of several Korvane processes on one data directory
// apart: the engine's scratch files there are written by each run and deleted
// at its end, so two runs at once would spoil each other. A run holds an
// advisory lock (FileLock) on the data directory's kBenchRunLockFile
// (bench/data_dir.h) for as long as it lasts; the lock goes with the process,
// however it ends.
class RunLock {
public:
    enum class Result {
        Acquired,     // this object holds the lock
        Busy,         // another run holds it
        NoLockFile,   // there is no lock file and none can be made there: the
                      // directory takes no new file (missing, not writable,
                      // full), so the data tests cannot write there either
        Link,         // the lock file's name is a symbolic link, which is
                      // never followed (Error is ELOOP)
        Unavailable,  // the lock file is there but cannot be locked (Error)
    };

    // Takes the lock of the data directory without waiting. A lock already
    // held by this object is released first.
    Result Acquire(const std::string& dataDir);
    // The lock file Acquire takes for a data directory.
    static std::string PathIn(const std::string& dataDir);
    void Release();
    bool Held() const { return m_lock.Held(); }
    // The error of the last Acquire that gave NoLockFile, Link or Unavailable.
    int Error() const { return m_lock.Error(); }

private:
    FileLock m_lock;
};
