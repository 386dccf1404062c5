#pragma once
// A small tmpfs for tests that need a file system running out of room or
// refusing writes, and a file mounted on another name (a bind mount, as a
// container is handed one file). Each mount is made in a private mount namespace of the test
// process, so it is invisible outside the process and goes away with it, even
// when the test crashes before it unmounts.
//
// The namespace is entered while the process is being loaded, before any thread
// starts: a mount namespace belongs to a thread, and only threads created after
// the switch inherit it. Without the right to make one (not root, or a sandbox
// that forbids it), there is no mount and tests skip with the reason.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace testfiles {

namespace detail {

struct PrivateMounts {
    bool available = false;
    std::string reason;

    PrivateMounts()
    {
        if (::geteuid() != 0) {
            reason = "not root";
            return;
        }
        if (::unshare(CLONE_NEWNS) != 0) {
            reason = std::string("no private mount namespace: ") + std::strerror(errno);
            return;
        }
        // Without this, mounts made here could still propagate to the host's
        // namespace through shared peer groups.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason = std::string("mounts cannot be made private: ") + std::strerror(errno);
            return;
        }
        available = true;
    }
};

inline PrivateMounts& privateMounts()
{
    static PrivateMounts mounts;
    return mounts;
}

// Enters the namespace at load time (see above).
inline const bool kPrivateMountsEntered = privateMounts().available;

}  // namespace detail

class SmallTmpfs {
public:
    // Mounts a tmpfs of `size` (a tmpfs size option such as "1m" or "64k") on
    // `where`, creating the directory when it does not exist.
    SmallTmpfs(const std::filesystem::path& where, const std::string& size)
        : m_path(where)
        , m_size(size)
    {
        const detail::PrivateMounts& ns = detail::privateMounts();
        if (!ns.available) {
            m_reason = ns.reason;
            return;
        }
        std::error_code ec;
        std::filesystem::create_directories(m_path, ec);
        const std::string options = "size=" + m_size + ",mode=700";
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            m_reason = std::string("no tmpfs can be mounted: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    // Why there is no mount, for a test's skip message.
    const std::string& SkipReason() const { return m_reason; }
    const std::filesystem::path& Path() const { return m_path; }

    // Fills the file system with a file named "filler" until it is full, then
    // gives back `spare` bytes. False when it could not be filled that way.
    bool FillLeaving(off_t spare)
    {
        const std::string filler = (m_path / "filler").string();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> block(4096, 'f');
        off_t size = 0;
        ssize_t n;
        while ((n = ::write(fd, block.data(), block.size())) > 0)
            size += n;
        const bool full = n < 0 && errno == ENOSPC && size > spare;
        const bool ok = full && ::ftruncate(fd, size - spare) == 0;
        ::close(fd);
        return ok;
    }

    // Makes the file system read-only: no one, root included, can create a
    // file in it any more.
    bool RemountReadOnly()
    {
        const std::string options = "size=" + m_size;
        return m_mounted && ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                                    options.c_str()) == 0;
    }

private:
    std::filesystem::path m_path;
    std::string m_size;
    std::string m_reason;
    bool m_mounted = false;
};

// The file `from` mounted on the existing file `onto` (mount --bind): both
// names reach the one file, and `onto` is a mount point, which no rename
// may replace.
class BindMount {
public:
    BindMount(const std::filesystem::path& from, const std::filesystem::path& onto)
        : m_onto(onto)
    {
        const detail::PrivateMounts& ns = detail::privateMounts();
        if (!ns.available) {
            m_reason = ns.reason;
            return;
        }
        if (::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_reason = std::string("no bind mount can be made: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~BindMount()
    {
        if (m_mounted)
            ::umount2(m_onto.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& SkipReason() const { return m_reason; }

private:
    std::filesystem::path m_onto;
    std::string m_reason;
    bool m_mounted = false;
};

}  // namespace testfiles
