#include "ReplaceFile.h"

#include "FileSizeSignalHeld.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

// The names of the files a write makes beside its target: the stem
// (TemporaryStem), ".", six digits and ".tmp" for the new content, or ".old"
// for the copy of the old content kept while a file is written in place.
constexpr std::size_t kNameDigits = 6;
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kKeptCopySuffix = ".old";
constexpr std::size_t kTemporaryTailBytes = 1 + kNameDigits + kTemporarySuffix.size();
static_assert(kKeptCopySuffix.size() == kTemporarySuffix.size());

// Whether name is the name of a file a write makes of this stem: stem + "."
// + exactly six digits + suffix (".tmp" or ".old"), and nothing else.
bool IsWritersName(std::string_view name, std::string_view stem, std::string_view suffix)
{
    if (name.size() != stem.size() + kTemporaryTailBytes || !name.starts_with(stem) ||
        name[stem.size()] != '.' || !name.ends_with(suffix))
        return false;
    const std::string_view digits = name.substr(stem.size() + 1, kNameDigits);
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// The files beside the target that writes of it made with this suffix, as
// paths (dir + "/" + name): names of exactly that form, by either stem a
// write uses (TemporaryStem): "." + base, or the short one made from base.
std::vector<std::string> WritersFiles(const std::string& dir, const std::string& base,
                                      std::string_view suffix)
{
    std::vector<std::string> paths;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return paths;
    const std::string stem = "." + base;
    const std::string shortStem = ShortStemOf(base);
    while (const dirent* e = ::readdir(d)) {
        if (IsWritersName(e->d_name, stem, suffix) || IsWritersName(e->d_name, shortStem, suffix))
            paths.push_back(dir + "/" + e->d_name);
    }
    ::closedir(d);
    return paths;
}

// A temporary file that is younger than this is left alone even when no one
// holds it: its writer may be between creating and locking it.
constexpr std::time_t kStaleAfterSeconds = 10;

// Removes the temporary files of the target that a save left behind when it
// was ended between writing and renaming (the new content, or a copy of the
// old content that was not yet whole). A writer holds a lock on its
// temporary file until the rename, and the system drops the lock with the
// process; a file that can be locked has no living writer. Only names of
// exactly the form a write makes, and only files of the user who runs the
// program, are taken: a name that merely looks alike is someone's file, and
// another user's temporary file is that user's to clean up. The copy that a
// write in place keeps (".old") is never removed here: after an interrupted
// write it may hold the only whole copy of the old content.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base)
{
    const std::time_t now = std::time(nullptr);
    for (const std::string& path : WritersFiles(dir, base, kTemporarySuffix)) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            now - held.st_mtime >= kStaleAfterSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// The copies of the old content that writes in place of the target left
// beside it when they were ended before they were complete (killed, or the
// machine stopped), as paths (dir + "/" + name), in name order. A writer
// holds a lock on its copy while it writes; a copy that can be locked has no
// living writer. One that cannot even be opened to be asked is named too:
// it may hold the only whole copy of the old content. Every user's copy
// counts, since a member of the file's group may have made it.
std::vector<std::string> LeftOverCopyPaths(const std::string& dir, const std::string& base)
{
    std::vector<std::string> copies;
    for (std::string& path : WritersFiles(dir, base, kKeptCopySuffix)) {
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        bool living = false;
        if (fd >= 0) {
            living = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(fd);
        }
        if (!living)
            copies.push_back(std::move(path));
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// The words that name the copies of the old content that earlier writes of
// path left, as part of a sentence. A copy has its name only once it is
// whole; it stays when its write was ended (the program killed, the machine
// stopped), when a failed write could not put the old content back, or when
// it could not be removed: the words cover each, since the copy does not say
// which it was (the write that kept it said so at the time).
std::string LeftOverWords(const std::string& path, const std::vector<std::string>& copies)
{
    std::string words = "an earlier write of \"" + path +
                        "\" did not complete, or could not remove its copy, and left the file's "
                        "content of before it in ";
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (i > 0)
            words += i + 1 == copies.size() ? " and " : ", ";
        words += "\"" + copies[i] + "\"";
    }
    return words +
           (copies.size() == 1 ? ", which is left as it is" : ", which are left as they are") +
           "; see whether the file is whole, and remove the " +
           (copies.size() == 1 ? "copy once it is" : "copies once they are") + " not needed";
}

// The words for a copy of the old content that a write that ended well (or
// put the old content back) could not remove: "The copy ... remove it".
std::string CopyNotRemovedWords(const std::string& copyPath, int err)
{
    return "The copy of the file's old content in \"" + copyPath + "\" could not be removed (" +
           std::strerror(err) +
           "); the program leaves it as it is, remove it once it is not needed";
}

// The numbers that the names of a write's files take, as six digits with
// their leading zeros: random, or the test's where it gives its own.
std::function<unsigned()>& NameNumberSource()
{
    static std::function<unsigned()> source;
    return source;
}

class NameNumbers {
public:
    NameNumbers()
        : m_rng(std::random_device{}())
    {}
    std::string Next()
    {
        const std::function<unsigned()>& source = NameNumberSource();
        const unsigned n = (source ? source() : static_cast<unsigned>(m_rng())) % 1000000;
        char digits[kNameDigits + 2];
        std::snprintf(digits, sizeof digits, "%06u", n);
        return digits;
    }

private:
    std::minstd_rand m_rng;
};

// Opens a new file of the name stem + "." + six digits + suffix in dir, for
// reading and writing, with the given mode less the umask. O_EXCL guarantees
// that the file is ours: a file or a link that is there already is left
// alone, and another number is tried. The file is locked until it is closed:
// a temporary file so that no other write removes it
// (RemoveStaleTemporaries), a copy of the old content so that it is told from
// one an ended write left (LeftOverCopies).
int CreateBeside(const std::string& dir, const std::string& stem, std::string_view suffix,
                 mode_t mode, std::string& createdPath, int& err)
{
    NameNumbers numbers;
    for (int attempt = 0; attempt < 100; ++attempt) {
        createdPath = dir + "/" + stem + "." + numbers.Next() + std::string(suffix);
        const int fd = ::open(createdPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// Renames from to to unless a file of that name exists, which is never
// replaced. A file system that cannot rename so gets a second name for the
// file, and the first one goes.
bool RenameWithoutReplacing(const std::string& from, const std::string& to, int& err)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        err = errno;
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        err = errno;
        return false;
    }
    // Left as a second name, the temporary name is swept as any other.
    (void)::unlink(from.c_str());
    return true;
}

// Gives the temporary file at fromPath (stem + "." + six digits + ".tmp"),
// once it is whole and flushed, the name stem + "." + six digits + suffix:
// its own digits where that name is free, else others. A file that has the
// name already (a copy an earlier write left) is never replaced.
bool NameBeside(const std::string& dir, const std::string& stem, const std::string& fromPath,
                std::string_view suffix, std::string& namedPath, int& err)
{
    NameNumbers numbers;
    std::string digits =
        fromPath.substr(fromPath.size() - kTemporarySuffix.size() - kNameDigits, kNameDigits);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (attempt > 0)
            digits = numbers.Next();
        namedPath = dir + "/" + stem + "." + digits + std::string(suffix);
        if (RenameWithoutReplacing(fromPath, namedPath, err))
            return true;
        if (err != EEXIST)
            return false;
    }
    err = EEXIST;
    return false;
}

bool WriteAllAt(int fd, std::string_view bytes, off_t offset, int& err)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        p += n;
        offset += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// The names of the extended attributes that list() gives (listxattr or
// flistxattr, bound to their file). A file system without them has none.
template <typename List>
bool AttributeNames(List list, std::vector<std::string>& names)
{
    names.clear();
    std::vector<char> buffer;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        buffer.resize(static_cast<std::size_t>(size) + 1);
        const ssize_t n = list(buffer.data(), buffer.size());
        if (n < 0 && errno == ERANGE)
            continue;  // more names came between the two calls
        if (n < 0)
            return false;
        for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
            const std::string name(buffer.data() + at);
            at += name.size() + 1;
            names.push_back(name);
        }
        return true;
    }
}

// Gives the new file fd exactly the extended attributes of the file at old
// (user attributes, access control lists, and the others the user may read
// and set): those fd has that old lacks (an access control list inherited
// from the directory) are removed, every one of old's is copied. False when
// one cannot be read, removed or set.
bool CopyAttributes(const std::string& old, int fd)
{
    std::vector<std::string> theirs;
    std::vector<std::string> ours;
    if (!AttributeNames([&](char* b, std::size_t n) { return ::listxattr(old.c_str(), b, n); },
                        theirs) ||
        !AttributeNames([&](char* b, std::size_t n) { return ::flistxattr(fd, b, n); }, ours))
        return false;
    for (const std::string& name : ours) {
        if (std::find(theirs.begin(), theirs.end(), name) == theirs.end() &&
            ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    }
    std::vector<char> value;
    for (const std::string& name : theirs) {
        ssize_t n;
        do {
            n = ::getxattr(old.c_str(), name.c_str(), nullptr, 0);
            if (n < 0)
                break;
            value.resize(static_cast<std::size_t>(n) + 1);
            n = ::getxattr(old.c_str(), name.c_str(), value.data(), value.size());
        } while (n < 0 && errno == ERANGE);
        if (n < 0 ||
            ::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(n), 0) != 0)
            return false;
    }
    return true;
}

// Gives the new file fd what the file it replaces (at old, status st) is
// besides its bytes: owner and group, extended attributes, permission bits.
// False when any of them cannot be given (a user may not give a file to
// another user, nor to a group of which they are no member; fchmod drops the
// set-group-ID bit then without a word): the rename would change the file.
// The owner goes first, since a change of owner clears the set-ID bits and
// file capabilities; the permission bits go last, after an access control
// list has set them.
bool TakeOverFile(int fd, const std::string& old, const struct stat& st)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0 ||
        ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
         ::fchown(fd, st.st_uid, st.st_gid) != 0) ||
        !CopyAttributes(old, fd) || ::fchmod(fd, st.st_mode & 07777) != 0 ||
        ::fstat(fd, &made) != 0)
        return false;
    return made.st_uid == st.st_uid && made.st_gid == st.st_gid &&
           (made.st_mode & 07777) == (st.st_mode & 07777);
}

// Copies the bytes of the open file from to the same places of the open
// file to; copied is how many.
bool CopyBytes(int from, int to, off_t& copied, int& readErr, int& writeErr)
{
    std::vector<char> buffer(64 * 1024);
    copied = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), copied);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            readErr = errno;
            return false;
        }
        if (n == 0)
            return true;
        if (!WriteAllAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)), copied,
                        writeErr))
            return false;
        copied += n;
    }
}

void SyncDirectory(const std::string& dir)
{
    if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        (void)::fsync(d);
        ::close(d);
    }
}

// Writes bytes over the file itself, for a file that a new file renamed over
// it could not replace whole: another user's, one of more than one name, one
// with attributes the user cannot set. Its old bytes are first kept in a copy
// beside it, made under a temporary name (stem + "." + six digits + ".tmp")
// and named stem + "." + six digits + ".old" once it holds all of them and
// is flushed to the disk; the copy is locked while the write goes on. A write
// that fails (a full disk, the file size limit) puts the old bytes and length
// back from the copy before it reports its error, so that the file holds its
// old content or all of the new; the copy is removed once the file is whole
// again, or stays, named in the error, when the old content cannot be put
// back. A write that is ended (killed, the machine stopped) while it copies
// leaves a temporary file, which a later write sweeps; one ended after that
// leaves the copy, which LeftOverCopies finds.
FileWriteResult WriteInPlace(const std::string& path, const std::string& target,
                             const std::string& dir, const std::string& stem, const struct stat& st,
                             std::string_view bytes)
{
    const int fd = ::open(target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Failure("Cannot write", path, errno);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int err = errno;
        ::close(fd);
        return Failure("Cannot write", path, err);
    }
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        ::close(fd);
        FileWriteResult r;
        r.error = "Cannot write \"" + path + "\": it was replaced while it was being written";
        return r;
    }

    // The copy is made under a temporary name (swept as any other when a
    // write is ended while it copies) and is named as the copy of the old
    // content only once it holds all of it and is flushed: a copy of that
    // name is always whole.
    std::string madePath;
    int err = 0;
    const int copy = CreateBeside(dir, stem, kTemporarySuffix, 0600, madePath, err);
    if (copy < 0) {
        ::close(fd);
        return Failure("Cannot keep a copy of \"" + path + "\" in", dir, err);
    }
    // The copy is readable as the file is, so that an owner who is not the
    // writer can take the old content back: by the file's group only when it
    // is the copy's group too.
    struct stat made {};
    (void)::fchown(copy, static_cast<uid_t>(-1), st.st_gid);
    if (::fstat(copy, &made) == 0)
        (void)::fchmod(copy, st.st_mode & (made.st_gid == st.st_gid ? 0666 : 0606));
    int readErr = 0;
    off_t oldSize = 0;
    std::string copyPath;
    bool kept = CopyBytes(fd, copy, oldSize, readErr, err);
    if (kept && ::fsync(copy) != 0) {
        err = errno;
        kept = false;
    }
    if (kept && !NameBeside(dir, stem, madePath, kKeptCopySuffix, copyPath, err))
        kept = false;
    if (!kept) {
        ::unlink(madePath.c_str());
        ::close(copy);
        ::close(fd);
        if (readErr != 0)
            return Failure("Cannot read", path, readErr);
        return Failure("Cannot keep a copy of \"" + path + "\" in", dir, err);
    }
    // The copy's name, too, must outlive a crash.
    SyncDirectory(dir);

    bool ok = WriteAllAt(fd, bytes, 0, err);
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok) {
        // Flushed: what close could still report is already on the disk.
        FileWriteResult r{true, {}, {}};
        if (::unlink(copyPath.c_str()) != 0)
            r.note = CopyNotRemovedWords(copyPath, errno) + ".";
        ::close(copy);
        ::close(fd);
        SyncDirectory(dir);
        return r;
    }

    // The old bytes go back where they were, and the file its old length: the
    // blocks they take are the file's already, so a full disk takes them.
    FileWriteResult r = Failure("Cannot write", path, err);
    int restoreReadErr = 0;
    int restoreErr = 0;
    off_t restored = 0;
    bool back = CopyBytes(copy, fd, restored, restoreReadErr, restoreErr) && restored == oldSize;
    if (back && ::ftruncate(fd, oldSize) != 0) {
        restoreErr = errno;
        back = false;
    }
    if (back && ::fsync(fd) != 0) {
        restoreErr = errno;
        back = false;
    }
    if (back) {
        r.error += "; it holds its old content again";
        if (::unlink(copyPath.c_str()) != 0)
            r.error += "; t" + CopyNotRemovedWords(copyPath, errno).substr(1);
    } else {
        const int why = restoreReadErr != 0 ? restoreReadErr : restoreErr;
        r.error += "; its old content could not be put back";
        if (why != 0)
            r.error += std::string(" (") + std::strerror(why) + ")";
        r.error += " and is kept in \"" + copyPath + "\"";
    }
    ::close(copy);
    ::close(fd);
    if (back)
        SyncDirectory(dir);
    return r;
}

// Writes bytes to the file at target (path as the caller named it), which
// exists when existing (status st) and lies in dir under the name base.
FileWriteResult WriteTarget(const std::string& path, const std::string& target,
                            const std::string& dir, const std::string& base, bool existing,
                            const struct stat& st, std::string_view bytes)
{
    RemoveStaleTemporaries(dir, base);
    // A name too long for its directory is the name's fault, not the
    // directory's.
    const std::string stem = TemporaryStem(dir, base, kTemporaryTailBytes);
    if (stem.empty())
        return Failure("Cannot write", path, ENAMETOOLONG);
    // A new file would take only this name: the others would keep the old
    // content.
    if (existing && st.st_nlink > 1)
        return WriteInPlace(path, target, dir, stem, st, bytes);

    std::string tempPath;
    int err = 0;
    // Mode 0666 lets the umask decide the permissions of a new file.
    const int fd = CreateBeside(dir, stem, kTemporarySuffix, 0666, tempPath, err);
    if (fd < 0 && err == ENAMETOOLONG)
        return Failure("Cannot write", path, err);
    if (fd < 0)
        return Failure("Cannot create a file in", dir, err);

    bool ok = WriteAllAt(fd, bytes, 0, err);
    const bool taken = !ok || !existing || TakeOverFile(fd, target, st);
    if (ok && taken && ::fsync(fd) != 0) {
        err = errno;
        ok = false;
    }
    if (ok && !taken) {
        ::unlink(tempPath.c_str());
        ::close(fd);
        return WriteInPlace(path, target, dir, stem, st, bytes);
    }
    // The temporary file stays open, and so locked, through the rename: no
    // other write takes it for one an ended write left. Once it is flushed,
    // what close could still report is on the disk already.
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok)
        ::unlink(tempPath.c_str());
    ::close(fd);
    // A file mounted on its name (a bind mount, a container's volume) cannot
    // be replaced by a rename: written in place, it stays the file that
    // every name of it shows.
    if (!ok && err == EBUSY && existing)
        return WriteInPlace(path, target, dir, stem, st, bytes);
    if (!ok)
        return Failure("Cannot write", path, err);
    return FileWriteResult{true, {}, {}};
}

// The file that a write of path writes: path itself, or the file a symbolic
// link at path leads to (empty when it leads nowhere).
std::string FollowedTarget(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return {};
    return resolved;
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
    // Only a name that is not there makes a new file: a look that fails
    // otherwise (a failing disk, a network or FUSE file system) says nothing
    // of what the name holds, and a write on it would take the file's owner,
    // mode, attributes or other names.
    const int looked = ::lstat(path.c_str(), &st) == 0 ? 0 : errno;
    if (looked != 0 && looked != ENOENT)
        return Failure("Cannot write", path, looked);
    if (looked == 0) {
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
            if (!existing && errno != ENOENT)
                return Failure("Cannot write", path, errno);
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

    const std::string dir = DirectoryOf(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    // A copy that an ended write in place left may hold the only whole copy
    // of the old content: it is named, whatever this write does, and left
    // as it is.
    const std::vector<std::string> leftOver = LeftOverCopyPaths(dir, base);
    FileWriteResult r;
    {
        const FileSizeSignalHeld held;
        r = WriteTarget(path, target, dir, base, existing, st, bytes);
    }
    if (!leftOver.empty()) {
        const std::string words = LeftOverWords(path, leftOver);
        if (!r.ok) {
            r.error += "; " + words;
        } else {
            // The words begin "an earlier write".
            r.note = "A" + words.substr(1) + "." + (r.note.empty() ? "" : " " + r.note);
        }
    }
    return r;
}

void SetWriterNameNumbers(std::function<unsigned()> next)
{
    NameNumberSource() = std::move(next);
}

std::vector<std::string> LeftOverCopies(const std::string& path)
{
    const std::string target = FollowedTarget(path);
    if (target.empty())
        return {};
    return LeftOverCopyPaths(DirectoryOf(target), target.substr(target.rfind('/') + 1));
}
