// The lock file: who may take it, and what is refused. Its users (the save, the
// program's run, bench-run) are tested beside their own code.
#include "FileLock.h"

#include <gtest/gtest.h>

#include "../support/ChildProcess.h"
#include "../support/TestFiles.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The test's own flock, which FileLock in the (static) base library binds to:
// g_beforeFlock runs once, just before the flock call that g_flocksBefore
// counts down to reaches the kernel, so that a test can act between a lock's
// open and its flock.
std::function<void()> g_beforeFlock;
int g_flocksBefore = 0;

extern "C" int flock(int fd, int operation)
{
    if (g_beforeFlock && g_flocksBefore-- == 0) {
        const std::function<void()> act = std::move(g_beforeFlock);
        g_beforeFlock = nullptr;
        act();
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;
using testfiles::WriteBytes;

constexpr const char* kLockName = "test.lock";

// A lock file this user cannot write (another user's, in a shared directory)
// is locked read-only, as is a directory of that name; one that cannot be
// opened at all is Failed, with the reason. A symbolic link in its place
// is never followed: it gives Link, and nothing is made where it leads. A
// directory without the file that takes no new file gives NoFile. Run by
// another user where the test runs as root, whom no permission stops.
TEST(FileLock, ALockFileThatCannotBeWrittenIsLockedReadOnlyAndALinkIsRefused)
{
    enum class Setup {
        ReadOnlyFile,
        Directory,
        UnreadableFile,
        DanglingLink,
        LinkIntoMissingDir,
        LinkToFile,
        UnwritableDir
    };
    const struct {
        const char* name;
        Setup setup;
        FileLock::Result result;
        int err;
    } cases[] = {
        {"another user's read-only file", Setup::ReadOnlyFile, FileLock::Result::Acquired, 0},
        {"a directory", Setup::Directory, FileLock::Result::Acquired, 0},
        {"another user's unreadable file", Setup::UnreadableFile, FileLock::Result::Failed, EACCES},
        {"a link to a file that could be made", Setup::DanglingLink, FileLock::Result::Link, ELOOP},
        {"a link into a missing directory", Setup::LinkIntoMissingDir, FileLock::Result::Link,
         ELOOP},
        {"a link to a lock file", Setup::LinkToFile, FileLock::Result::Link, ELOOP},
        {"none, in a directory that takes no file", Setup::UnwritableDir, FileLock::Result::NoFile,
         EACCES},
    };
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TempDir elsewhere;
        const fs::path lock = dir / kLockName;
        const fs::path target = elsewhere / kLockName;
        // Shared directories: everyone may add files, only owners remove them.
        fs::permissions(dir.Path(), static_cast<fs::perms>(01777));
        fs::permissions(elsewhere.Path(), static_cast<fs::perms>(01777));
        switch (c.setup) {
        case Setup::ReadOnlyFile:
            WriteBytes(lock, "");
            fs::permissions(lock, static_cast<fs::perms>(0444));
            break;
        case Setup::Directory: fs::create_directory(lock); break;
        case Setup::UnreadableFile:
            WriteBytes(lock, "");
            fs::permissions(lock, fs::perms::none);
            break;
        case Setup::DanglingLink: fs::create_symlink(target, lock); break;
        case Setup::LinkIntoMissingDir:
            fs::create_symlink(elsewhere / "gone" / kLockName, lock);
            break;
        case Setup::LinkToFile:
            WriteBytes(target, "");
            fs::permissions(target, static_cast<fs::perms>(0666));
            fs::create_symlink(target, lock);
            break;
        case Setup::UnwritableDir: fs::permissions(dir.Path(), static_cast<fs::perms>(0555)); break;
        }
        const auto attempt = [&] {
            FileLock held;
            const FileLock::Result r = held.TryLock(lock.string());
            const int err = held.Error();
            const bool ok = r == c.result && held.Held() == (r == FileLock::Result::Acquired) &&
                            (c.err == 0 || err == c.err);
            // A lock taken read-only keeps others out all the same.
            bool keepsOut = true;
            if (r == FileLock::Result::Acquired) {
                FileLock second;
                keepsOut = second.TryLock(lock.string()) == FileLock::Result::Busy;
            }
            if (ok && keepsOut)
                return std::string("ok");
            static const char* const kResultNames[] = {"Acquired", "Busy", "NoFile", "Link",
                                                       "Failed"};
            return std::string(kResultNames[static_cast<int>(r)]) + (held.Held() ? ", held" : "") +
                   ", errno " + std::to_string(err) + " (" + std::strerror(err) + ")" +
                   (keepsOut ? "" : ", and a second lock was not refused as busy");
        };
        const std::string said =
            root ? testfiles::AsUser({65534, 65534, {}}, attempt) : testfiles::InChild(attempt);
        EXPECT_EQ(said, "ok");
        if (c.setup != Setup::LinkToFile) {
            EXPECT_TRUE(fs::is_empty(elsewhere.Path())) << "nothing is made where a link leads";
        }
        fs::permissions(dir.Path(), fs::perms::owner_all);
    }
}

// The lock file holds no data, and every user who may add files to its
// directory can take it, whatever the umask of the one who made it: made 0644,
// it opens for reading, and flock needs no more. A umask of 077 once left it
// 0600, and every other user was refused for good.
TEST(FileLock, ALockFileOneUserMadeIsTakenByEveryUserWhoMayWriteTheDirectory)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to be other users";
    constexpr uid_t kMaker = 1235;
    constexpr uid_t kOther = 1236;
    constexpr gid_t kShared = 2000;  // the group that shares the directory
    const struct {
        const char* name;
        unsigned dirMode;
        std::vector<gid_t> groups;  // those of both users
        gid_t lockGroup;
    } cases[] = {
        {"a member of the group, in a group-shared directory", 03775, {kShared}, kShared},
        {"anyone, in a directory everyone may write", 01777, {}, kMaker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(::chown(dir.Path().c_str(), 0, kShared), 0);
        fs::permissions(dir.Path(), static_cast<fs::perms>(c.dirMode));
        const std::string lockPath = (dir / kLockName).string();
        auto acquire = [&] {
            FileLock held;
            const FileLock::Result r = held.TryLock(lockPath);
            return r == FileLock::Result::Acquired
                       ? std::string("acquired")
                       : "result " + std::to_string(static_cast<int>(r)) + ": " +
                             std::strerror(held.Error());
        };
        EXPECT_EQ(testfiles::AsUser({kMaker, kMaker, c.groups, 077}, acquire), "acquired");
        struct stat st {};
        ASSERT_EQ(::stat(lockPath.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kMaker);
        EXPECT_EQ(st.st_gid, c.lockGroup);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "whatever the umask";
        EXPECT_EQ(testfiles::AsUser({kOther, kOther, c.groups, 077}, acquire), "acquired");
    }
}

// A lock of the file itself that waits while another holder has it, where
// the holder's save renames a new file over the name between this lock's
// open of the old file and its flock, then lets go: the waiting lock ends
// holding the file the name stands for by then, not the old one, so that a
// third locker of the name is told it is busy.
TEST(FileLock, AWaitingLockOfTheFileEndsHoldingTheFileTheNameNowStandsFor)
{
    TempDir dir;
    const fs::path file = dir / "results.xml";
    const fs::path made = dir / ".results.xml.123456.tmp";
    WriteBytes(file, "old");
    WriteBytes(made, "new");
    FileLock holder;
    ASSERT_EQ(holder.TryLockExistingFile(file.string()), FileLock::Result::Acquired);
    // The waiting lock's first flock finds the file held; before its second
    // the holder's rename and release come.
    g_flocksBefore = 1;
    g_beforeFlock = [&] {
        fs::rename(made, file);
        holder.Release();
    };
    FileLock waiting;
    const FileLock::Result r = waiting.LockExistingFile(file.string(), 2000);
    g_beforeFlock = nullptr;
    ASSERT_EQ(r, FileLock::Result::Acquired);
    EXPECT_TRUE(waiting.Holds(file.string())) << "the file the name stands for";
    FileLock third;
    EXPECT_EQ(third.TryLockExistingFile(file.string()), FileLock::Result::Busy);
}

}  // namespace
