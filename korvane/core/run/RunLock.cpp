#include "RunLock.h"

#include <bench/data_dir.h>

RunLock::Result RunLock::Acquire(const std::string& dataDir)
{
    const std::string path = dataDir + "/" + kBenchRunLockFile;
    switch (m_lock.TryLock(path)) {
    case FileLock::Result::Acquired: return Result::Acquired;
    case FileLock::Result::Busy: return Result::Busy;
    case FileLock::Result::NoFile: return Result::NoLockFile;
    case FileLock::Result::Link: return Result::Link;
    case FileLock::Result::Failed: break;
    }
    return Result::Unavailable;
}

void RunLock::Release()
{
    m_lock.Release();
}
