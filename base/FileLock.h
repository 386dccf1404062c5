#pragma once

#include <string>

// An exclusive advisory lock (flock) on a lock file, held until Release or
// the object's end; the system drops it when the process ends, however it
// ends. The lock file is created when it is missing and stays afterwards:
// removing it could part a process waiting on the old file from one that
// locks a new one. It holds no data, and every user who may add files to its
// directory must be able to take it, whatever the creator's umask: it is
// made with mode 0644, readable by everyone and writable by its owner only.
// One that exists but cannot be opened for writing (another user's file in a
// shared directory) is locked through a read-only descriptor, which flock
// takes as well. The name is never followed as a symbolic link: a link there
// (one that leads nowhere too) is refused as Link, and nothing is made where
// it points.
class FileLock {
public:
    enum class Result {
        Acquired,  // this object holds the lock
        Busy,      // another holder has it
        NoFile,    // the file is missing and cannot be created there (Error)
        Link,      // the name is a symbolic link (Error is ELOOP)
        Failed,    // the file is there but cannot be opened or locked (Error)
    };

    // The mode of a lock file this class creates.
    static constexpr unsigned kFileMode = 0644;

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting. A lock already held by this object is
    // released first.
    Result TryLock(const std::string& path);
    // The same, asking again until the lock is free or waitMs have passed.
    Result Lock(const std::string& path, int waitMs);
    // Takes the lock on the regular file that path names (a symbolic link
    // is followed) without waiting, through a read-only descriptor; nothing
    // is made. NoFile when there is no file of that name (Error is ENOENT),
    // it is not a regular file (Error is 0) or a look at it fails (Error is
    // the look's errno), Failed when it cannot be opened or locked. Once
    // the lock is held the name is looked at again: a file renamed over it
    // in between is locked in its place, so that what is held is the file
    // the name stands for.
    Result TryLockExistingFile(const std::string& path);
    // The same, asking again until the lock is free or waitMs have passed.
    Result LockExistingFile(const std::string& path, int waitMs);
    // Whether the file this object holds locked is the one path names.
    bool Holds(const std::string& path) const;
    void Release();
    bool Held() const { return m_fd >= 0; }
    // The errno of the last NoFile, Link or Failed.
    int Error() const { return m_err; }

private:
    int m_fd = -1;
    int m_err = 0;
};
