#pragma once

#include "FileLock.h"

#include <string>

// The lock through which saves of one file take turns, whatever name they
// reach it by. It is three advisory locks, taken in this order and held
// together:
//  - the lock file beside the name as given (name + ".lock"), the lock that
//    older versions take, so that they and this one still take turns;
//  - where the name is a symbolic link, the lock file beside the file it
//    leads to, which saves by that file's own name take (older versions
//    too);
//  - the file itself, where it is a regular file, through a read-only
//    descriptor (FileLock::TryLockExistingFile): a hard link, a bind mount
//    or another spelling of a directory reaches the same file, so that every
//    name of it meets this lock. A save that replaces the file by a rename
//    leaves the lock on the old one; the next holder locks the file that the
//    name stands for by then.
// Every save takes them in the same order, lock files before the file, so
// that two saves never each hold a lock the other waits for.
class SaveLock {
public:
    // Which of the three a Lock could not have.
    enum class Part { Name, Target, File };

    SaveLock() = default;
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Takes the three for the file named path, asking again until they are
    // free or waitMs have passed in all. Acquired when this object holds
    // them; otherwise the result of the one that could not be had (see
    // FailedPart), and none is held. A lock beside a link's target that
    // cannot be made there (its directory takes no file: no write of the
    // file can be made there either), and a file that cannot be opened or
    // locked, are no obstacle: the lock file beside the name then guards
    // the save as it guards that of older versions. A name that cannot be
    // looked at (a look that fails otherwise than with ENOENT) is: its
    // file may need locks that cannot be known, and the result is NoFile,
    // Part::File, with the look's errno.
    FileLock::Result Lock(const std::string& path, int waitMs);
    void Release();
    bool Held() const { return m_name.Held(); }

    Part FailedPart() const { return m_part; }
    // The lock file, or the file, that could not be locked.
    const std::string& FailedPath() const { return m_failedPath; }
    // Its errno, for NoFile, Link and Failed.
    int Error() const { return m_err; }

private:
    FileLock m_name;
    FileLock m_target;
    FileLock m_file;
    Part m_part = Part::Name;
    std::string m_failedPath;
    int m_err = 0;
};
