#include "RunLock.h"

#include <bench/data_dir.h>

std::string RunLock::PathIn(const std::string& dataDir)
{
    return dataDir + "/" + kBenchRunLockFile;
}

RunLock::Result RunLock::Acquire(const std::string& dataDir)
{
    switch (m_lock.TryLock(PathIn(dataDir))) {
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
