#include "ReplaceFile.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileWriteResult Failure(const std::string& what, const std::string& path, int err)
{
    FileWriteResult r;
    r.error = what + " \"" + path + "\": " + std::strerror(err);
    return r;
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The start of the name of the temporary files made for a target in a
// directory whose names are short: ".korvane-" and 16 hexadecimal digits of a
// hash of the target's name (FNV-1a, the same in every run, so that a later
// run finds what an earlier one left).
std::string ShortStemOf(std::string_view base)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : base) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return ".korvane-" + std::string(digits, 16);
}

// Whether name is stem + "." + digits + ".tmp".
bool HasStemAndDigits(std::string_view name, std::string_view stem)
{
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() < stem.size() + 1 + 1 + kSuffix.size() || name.substr(0, stem.size()) != stem ||
        name[stem.size()] != '.' || name.substr(name.size() - kSuffix.size()) != kSuffix)
        return false;
    const std::string_view digits =
        name.substr(stem.size() + 1, name.size() - stem.size() - 1 - kSuffix.size());
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// A temporary file that is younger than this is left alone even when no one
// holds it: its writer may be between creating and locking it.
constexpr std::time_t kStaleAfterSeconds = 10;

// Removes the temporary files of the target that a save left behind when it
// was ended between writing and renaming. A writer holds a lock on its
// temporary file until the rename, and the system drops the lock with the
// process; a file that can be locked has no living writer.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base)
{
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return;
    // A write names its temporary file by either stem (TemporaryStem): "." +
    // base, or the short one made from base; digits and ".tmp" follow.
    const std::string stem = "." + base;
    const std::string shortStem = ShortStemOf(base);
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(d)) {
        if (!HasStemAndDigits(e->d_name, stem) && !HasStemAndDigits(e->d_name, shortStem))
            continue;
        const std::string path = dir + "/" + e->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            now - held.st_mtime >= kStaleAfterSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

// "." + six digits + ".tmp", after the stem.
constexpr std::size_t kTemporaryTailBytes = 11;

// Opens a new file named after the target in the target's directory and
// locks it until it is closed (see RemoveStaleTemporaries). O_EXCL
// guarantees that the file is ours; mode 0666 lets the umask decide the
// permissions as for any new file.
int CreateTemporary(const std::string& target, std::string& tempPath, int& err)
{
    const std::string dir = DirectoryOf(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    RemoveStaleTemporaries(dir, base);
    const std::string stem = TemporaryStem(dir, base, kTemporaryTailBytes);
    if (stem.empty()) {
        err = ENAMETOOLONG;
        return -1;
    }
    std::random_device seed;
    std::minstd_rand rng(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(rng() % 1000000));
        tempPath = dir + "/" + stem + "." + digits + ".tmp";
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) {
            err = errno;
            return -1;
        }
    }
    err = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view bytes, int& err)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string TemporaryStem(const std::string& dir, const std::string& base, std::size_t tailBytes)
{
    const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    const std::size_t maxName = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    if (base.size() > maxName)
        return {};
    if (1 + base.size() + tailBytes <= maxName)
        return "." + base;
    return ShortStemOf(base);
}

FileWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes)
{
    if (path.empty())
        return Failure("Cannot write", path, ENOENT);

    std::string target = path;
    struct stat st {};
    bool existing = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // The link stays a link: a file is written only where it leads.
            // A link that leads nowhere (its target moved, or on a medium
            // that is not there) is refused rather than replaced by a file.
            char resolved[PATH_MAX];
            if (::realpath(path.c_str(), resolved) == nullptr) {
                const int err = errno;
                FileWriteResult r;
                char to[PATH_MAX];
                const ssize_t n = ::readlink(path.c_str(), to, sizeof to - 1);
                r.error = "Cannot write \"" + path + "\": it is a symbolic link";
                if (n >= 0)
                    r.error += " to \"" + std::string(to, static_cast<std::size_t>(n)) + "\"";
                r.error += err == ENOENT
                               ? ", which does not exist"
                               : std::string(" that cannot be followed: ") + std::strerror(err);
                return r;
            }
            target = resolved;
            existing = ::stat(target.c_str(), &st) == 0;
        } else {
            existing = true;
        }
        if (existing && S_ISDIR(st.st_mode))
            return Failure("Cannot write", path, EISDIR);
        // Renaming a new file over a device, FIFO or socket would replace the
        // node itself (run as root, "/dev/full" would become a plain file);
        // none of them is a file that the program's documents belong in.
        if (existing && !S_ISREG(st.st_mode)) {
            FileWriteResult r;
            r.error = "Cannot write \"" + path + "\": it is not a regular file";
            return r;
        }
        // The rename needs only the directory's permission; a file the user
        // protected is honoured as a write in place would honour it. The mode
        // is asked as well, for root, whom access() lets write anything.
        if (existing && ::access(target.c_str(), W_OK) != 0)
            return Failure("Cannot write", path, errno);
        if (existing && !(st.st_mode & S_IWUSR)) {
            FileWriteResult r;
            r.error = "Cannot write \"" + path + "\": it is write-protected";
            return r;
        }
    }

    std::string tempPath;
    int err = 0;
    const int fd = CreateTemporary(target, tempPath, err);
    // A name too long for its directory is the name's fault, not the
    // directory's.
    if (fd < 0 && err == ENAMETOOLONG)
        return Failure("Cannot write", path, err);
    if (fd < 0)
        return Failure("Cannot create a file in", DirectoryOf(target), err);

    bool ok = WriteAll(fd, bytes, err);
    // A replaced file keeps its permissions; when that fails the new file
    // simply has the default ones.
    if (ok && existing)
        (void)::fchmod(fd, st.st_mode & 07777);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        return Failure("Cannot write", path, err);
    }
    return FileWriteResult{true, {}, {}};
}
