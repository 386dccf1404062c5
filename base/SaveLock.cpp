#include "SaveLock.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

// The file a symbolic link at path leads to; empty when path is no link or
// leads nowhere (a write refuses such a link), or when the look at the name
// fails (err: its errno, ENOENT where there is no name).
std::string LinkTarget(const std::string& path, int& err)
{
    struct stat st {};
    err = ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
    if (err != 0 || !S_ISLNK(st.st_mode))
        return {};
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return {};
    return resolved;
}

}  // namespace

FileLock::Result SaveLock::Lock(const std::string& path, int waitMs)
{
    Release();
    m_failedPath.clear();
    m_err = 0;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    const auto left = [&] {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return ms > 0 ? static_cast<int>(ms) : 0;
    };
    const auto fail = [&](Part part, const std::string& failed, int err, FileLock::Result r) {
        m_part = part;
        m_failedPath = failed;
        m_err = err;
        Release();
        return r;
    };

    const std::string nameLock = path + ".lock";
    FileLock::Result r = m_name.Lock(nameLock, waitMs);
    if (r != FileLock::Result::Acquired)
        return fail(Part::Name, nameLock, m_name.Error(), r);

    // A name that cannot be looked at may be a link, or a file of other
    // names: without knowing which locks it needs, the save is refused.
    int lookErr = 0;
    const std::string target = LinkTarget(path, lookErr);
    if (lookErr != 0 && lookErr != ENOENT)
        return fail(Part::File, path, lookErr, FileLock::Result::NoFile);
    const std::string targetLock = target + ".lock";
    if (!target.empty() && !m_name.Holds(targetLock)) {
        r = m_target.Lock(targetLock, left());
        if (r != FileLock::Result::Acquired && r != FileLock::Result::NoFile)
            return fail(Part::Target, targetLock, m_target.Error(), r);
    }

    r = m_file.LockExistingFile(path, left());
    const bool lookFailed =
        r == FileLock::Result::NoFile && m_file.Error() != 0 && m_file.Error() != ENOENT;
    if (r == FileLock::Result::Busy || lookFailed)
        return fail(Part::File, target.empty() ? path : target, m_file.Error(), r);
    return FileLock::Result::Acquired;
}

void SaveLock::Release()
{
    m_file.Release();
    m_target.Release();
    m_name.Release();
}
