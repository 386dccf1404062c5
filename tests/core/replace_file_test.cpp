// Replacing a file's content: the new content written whole beside it and
// renamed over it, or written in place where a rename would not keep the file
// what it was; what a write refuses, and what ended writes leave.
#include "core/RegularFile.h"
#include "core/ReplaceFile.h"

#include <gtest/gtest.h>

#include "../support/ChildProcess.h"
#include "../support/NamedRows.h"
#include "../support/PrivateTmpfs.h"
#include "../support/TestFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// The test's own fsync, which the file replace in the (static) core library
// binds to: it notes the inode and the path of each file flushed, lets the
// test act at that moment (g_onSync: look at the files, change them, end the
// process), and passes the call on to the kernel. A test can so tell whether
// the new content was flushed, and under which temporary name.
std::vector<ino_t> g_syncedInodes;
std::vector<std::string> g_syncedPaths;
std::function<void(const std::string& path)> g_onSync;

extern "C" int fsync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        g_syncedInodes.push_back(st.st_ino);
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
    if (n > 0) {
        g_syncedPaths.emplace_back(path, static_cast<std::size_t>(n));
        if (g_onSync)
            g_onSync(g_syncedPaths.back());
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

// The test's own pwrite and unlink, bound the same way: g_onWrite sees each
// piece written (the file's path and the offset) and may end the process
// there, or fail the write with the errno it gives; g_onUnlink may fail a
// removal with the errno it gives. Both are set in child processes only.
std::function<int(const std::string& path, off_t offset)> g_onWrite;
std::function<int(const std::string& path)> g_onUnlink;

extern "C" ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    if (g_onWrite) {
        char path[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
        if (const int err = g_onWrite(std::string(path, n > 0 ? std::size_t(n) : 0), offset)) {
            errno = err;
            return -1;
        }
    }
    return ::syscall(SYS_pwrite64, fd, buffer, count, offset);
}

// The test's own renameat2: with g_noReplaceRefused it refuses
// RENAME_NOREPLACE as a file system without it does (EINVAL).
bool g_noReplaceRefused = false;

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to,
                         unsigned int flags)
{
    if (g_noReplaceRefused && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

extern "C" int unlink(const char* path)
{
    if (g_onUnlink) {
        if (const int err = g_onUnlink(path)) {
            errno = err;
            return -1;
        }
    }
    return static_cast<int>(::syscall(SYS_unlink, path));
}

namespace {

using testfiles::AsUser;
using testfiles::InChild;
using testfiles::LimitFileSize;
using testfiles::NameMax;
using testfiles::ReadBytes;
using testfiles::SmallTmpfs;
using testfiles::TempDir;
using testfiles::WriteBytes;
using testrows::PrintTo;

// What stands at the target's name: a node that is no writable regular file
// is refused with the reason, a link is written through.
enum class Node { Fifo, Device, ReadOnly, LinkToReadOnly, LinkToWritable, Private, DanglingLink };

struct NodeCase {
    const char* name;
    Node node;
    const char* reason;  // part of the error; empty: the write goes through
};

const NodeCase kNodeCases[] = {
    {.name = "fifo", .node = Node::Fifo, .reason = "not a regular file"},
    {.name = "device", .node = Node::Device, .reason = "not a regular file"},
    {.name = "file_of_mode_0444", .node = Node::ReadOnly, .reason = "write-protected"},
    {.name = "link_to_a_file_of_mode_0444",
     .node = Node::LinkToReadOnly,
     .reason = "write-protected"},
    {.name = "link_to_a_writable_file", .node = Node::LinkToWritable, .reason = ""},
    {.name = "file_of_mode_0600", .node = Node::Private, .reason = ""},
    {.name = "link_to_a_file_that_does_not_exist",
     .node = Node::DanglingLink,
     .reason = "is a symbolic link to \"real.xml\", which does not exist"},
};

using ReplaceFileNode = testing::TestWithParam<NodeCase>;

TEST_P(ReplaceFileNode, KeepsTheFileModeAndRefusesWhatIsNoWritableRegularFile)
{
    const NodeCase& c = GetParam();
    // A new file would get 0644: a replaced file of another mode shows
    // whether the replace gave it back its own.
    const mode_t oldMask = ::umask(022);
    struct RestoreMask {
        mode_t mask;
        ~RestoreMask() { ::umask(mask); }
    } restoreMask{oldMask};
    TempDir dir;
    const fs::path target = dir.Path() / "target.xml";
    const fs::path real = dir.Path() / "real.xml";
    switch (c.node) {
    case Node::Fifo: ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); break;
    case Node::Device:
        // The node of /dev/full, made in the test's own directory.
        if (::geteuid() != 0 || ::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
            GTEST_SKIP() << "needs root for mknod";
        }
        break;
    case Node::ReadOnly:
        WriteBytes(target, "protected");
        fs::permissions(target,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        break;
    case Node::LinkToReadOnly:
    case Node::LinkToWritable:
        WriteBytes(real, "old");
        if (c.node == Node::LinkToReadOnly)
            fs::permissions(real, fs::perms::owner_read);
        fs::create_symlink(real, target);
        break;
    case Node::Private:
        WriteBytes(target, "private");
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        break;
    case Node::DanglingLink: fs::create_symlink("real.xml", target); break;
    }
    // The file that a write that goes through replaces.
    const fs::path replaced = c.node == Node::LinkToWritable ? real : target;
    struct stat replacedBefore {};
    ::stat(replaced.c_str(), &replacedBefore);
    g_syncedInodes.clear();
    struct stat before {};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    const std::vector<std::string> names = dir.Names();

    const FileWriteResult r = ReplaceFileContents(target.string(), "new content");
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    EXPECT_EQ(dir.Names(), names) << "no temporary file stays";
    EXPECT_EQ(after.st_mode, before.st_mode) << "the node keeps its kind and mode";
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    if (*c.reason == '\0') {
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(ReadBytes(replaced), "new content") << "the file behind a link is replaced";
        struct stat replacedAfter {};
        ASSERT_EQ(::stat(replaced.c_str(), &replacedAfter), 0);
        EXPECT_EQ(replacedAfter.st_mode, replacedBefore.st_mode) << "the mode is kept";
        EXPECT_NE(std::find(g_syncedInodes.begin(), g_syncedInodes.end(), replacedAfter.st_ino),
                  g_syncedInodes.end())
            << "the new content is flushed to the disk before it replaces the old";
        return;
    }
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(target.string()), std::string::npos) << r.error;
    EXPECT_EQ(after.st_ino, before.st_ino) << "the target is the same node as before";
    if (c.node == Node::ReadOnly) {
        EXPECT_EQ(ReadBytes(target), "protected");
    }
    if (c.node == Node::LinkToReadOnly) {
        EXPECT_EQ(ReadBytes(real), "old");
    }
    if (c.node == Node::DanglingLink) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(real))) << "nothing is made where it leads";
    }
}

INSTANTIATE_TEST_SUITE_P(, ReplaceFileNode, testing::ValuesIn(kNodeCases), testrows::kRowName);

// Every extended attribute of the file that this process may read, by name.
std::map<std::string, std::string> Attributes(const fs::path& file)
{
    std::map<std::string, std::string> values;
    char names[4096];
    const ssize_t n = ::listxattr(file.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t size = ::getxattr(file.c_str(), names + at, value, sizeof value);
        values[names + at] = size < 0 ? "(unreadable)" : std::string(value, std::size_t(size));
    }
    return values;
}

// An access control list as the kernel stores it: a version, then entries
// of tag, permissions and id, in the order of their tags.
std::string AccessControlList(std::initializer_list<std::array<std::uint32_t, 3>> entries)
{
    std::string blob;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            blob += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const auto& [tag, perm, id] : entries) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return blob;
}

// A replaced file stays the same file to its users: its owner, group,
// permission bits and extended attributes stay, and so do all its names;
// attributes the directory would give a new file are not given. Where a new
// file renamed over it cannot keep them (another user's file written by
// someone other than root, a file of two names) or cannot replace it at all
// (a file mounted on its name) it is written in place,
// after its old bytes were kept in a copy beside it; the copy goes once the
// write is complete. A write in place that fails (the file size limit, a full
// disk) puts the old bytes and length back and removes the copy. Each row
// checks which of the two ways the file was written.
enum class Writer { Root, GroupMember };
enum class Way { Renamed, InPlace };
enum class Fault { None, FileSizeLimit, FullDisk };

struct OwnerCase {
    const char* name;
    Writer writer;
    Way way;                  // how the file must be written
    bool attributes = false;  // a user attribute and an access control list
    bool hardLink = false;    // a second name in the same directory
    // The file is mounted on its name from a second name in the same
    // directory (mount --bind), as a container is handed one file.
    bool mountedOn = false;
    bool shorter = false;  // the new content is shorter than the old
    // The directory is set-group-ID, of the file's group, so that a new
    // file gets the group by itself; else its group is root's.
    bool setGroupDirectory = true;
    bool defaultAcl = false;  // the directory gives new files an access control list
    Fault fault = Fault::None;
    // The old content is of several 64 KiB pieces, the last one partial, so
    // that a piece copied or put back at the wrong place shows.
    bool pieces = false;
};

const OwnerCase kOwnerCases[] = {
    // Another user's file in a group-shared directory, saved by a member of the group.
    {.name = "group_member_saves_another_users_file",
     .writer = Writer::GroupMember,
     .way = Way::InPlace},
    {.name = "group_member_saves_another_users_file_shorter",
     .writer = Writer::GroupMember,
     .way = Way::InPlace,
     .shorter = true},
    {.name = "root_saves_another_users_file", .writer = Writer::Root, .way = Way::Renamed},
    {.name = "root_saves_another_users_file_outside_a_set_group_id_directory",
     .writer = Writer::Root,
     .way = Way::Renamed,
     .setGroupDirectory = false},
    {.name = "user_attribute_and_access_control_list",
     .writer = Writer::Root,
     .way = Way::Renamed,
     .attributes = true},
    {.name = "directory_whose_default_access_control_list_grants_another_user",
     .writer = Writer::Root,
     .way = Way::Renamed,
     .defaultAcl = true},
    {.name = "file_of_two_names", .writer = Writer::Root, .way = Way::InPlace, .hardLink = true},
    {.name = "file_of_two_names_saved_shorter",
     .writer = Writer::Root,
     .way = Way::InPlace,
     .hardLink = true,
     .shorter = true},
    {.name = "file_of_two_names_write_past_the_file_size_limit",
     .writer = Writer::Root,
     .way = Way::InPlace,
     .hardLink = true,
     .fault = Fault::FileSizeLimit},
    {.name = "file_of_two_names_of_several_pieces_write_past_the_file_size_limit",
     .writer = Writer::Root,
     .way = Way::InPlace,
     .hardLink = true,
     .fault = Fault::FileSizeLimit,
     .pieces = true},
    {.name = "file_mounted_on_its_name",
     .writer = Writer::Root,
     .way = Way::InPlace,
     .mountedOn = true},
    {.name = "file_of_two_names_disk_full_part_way",
     .writer = Writer::Root,
     .way = Way::InPlace,
     .hardLink = true,
     .fault = Fault::FullDisk},
};

using ReplaceFileOwner = testing::TestWithParam<OwnerCase>;

// Bytes that differ from piece to piece and within each, so that a byte in
// the wrong place shows.
std::string Patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('!' + (i * 7 + i / 65536) % 90);
    return bytes;
}

TEST_P(ReplaceFileOwner, TheReplacedFileKeepsItsOwnerAttributesAndNames)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to be other users and to give files to them";
    const OwnerCase& c = GetParam();
    constexpr uid_t kOwner = 1234;   // the file's owner
    constexpr uid_t kMember = 1235;  // another member of the group
    constexpr gid_t kShared = 2000;  // the group that shares the directory
    const std::string oldBytes = c.pieces ? Patterned(76719) : std::string(1000, 'o');
    const std::string longer =
        "<Korvane>" + std::string(c.pieces ? 200000 : 5000, 'n') + "</Korvane>";
    const std::string shorter = "<Korvane>short</Korvane>";
    const std::string& newBytes = c.shorter ? shorter : longer;
    TempDir top;
    fs::permissions(top.Path(), fs::perms::owner_all | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const fs::path dir = top.Path() / "shared";
    fs::create_directory(dir);
    std::optional<SmallTmpfs> disk;
    if (c.fault == Fault::FullDisk) {
        disk.emplace(dir, "64k");
        if (!disk->Mounted()) {
            GTEST_SKIP() << disk->SkipReason();
        }
    }
    ASSERT_EQ(::chown(dir.c_str(), 0, c.setGroupDirectory ? kShared : 0), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.setGroupDirectory ? 02775 : 0755), 0);
    if (c.defaultAcl) {
        // New files in the directory would let kMember read and write them.
        const std::string acl = AccessControlList(
            {{0x01, 6, ~0u}, {0x02, 6, kMember}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 4, ~0u}});
        if (::setxattr(dir.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
            GTEST_SKIP() << "the file system keeps no access control lists: "
                         << std::strerror(errno);
        }
    }
    const fs::path target = dir / "results.xml";
    const fs::path other = dir / "results-link.xml";
    WriteBytes(target, oldBytes);
    ASSERT_EQ(::chown(target.c_str(), kOwner, kShared), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
    if (c.defaultAcl) {
        // The file got the directory's list when it was made; the user
        // took it away again.
        ASSERT_EQ(::removexattr(target.c_str(), "system.posix_acl_access"), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
    }
    if (c.attributes) {
        const std::string acl = AccessControlList(
            {{0x01, 6, ~0u}, {0x02, 6, kMember}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}});
        if (::setxattr(target.c_str(), "user.origin", "lab 3", 5, 0) != 0 ||
            ::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
            GTEST_SKIP() << "the file system keeps no such attributes: " << std::strerror(errno);
        }
    }
    if (c.hardLink)
        fs::create_hard_link(target, other);
    std::optional<testfiles::BindMount> mount;
    if (c.mountedOn) {
        fs::rename(target, other);
        WriteBytes(target, "");
        mount.emplace(other, target);
        if (!mount->Mounted()) {
            GTEST_SKIP() << mount->SkipReason();
        }
    }
    if (c.fault == Fault::FullDisk) {
        // Room for the copy of the old bytes (one page), none for the new
        // ones beyond the file's own page: the write stops part-way.
        ASSERT_TRUE(disk->FillLeaving(4096));
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    const std::map<std::string, std::string> attributesBefore = Attributes(target);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());

    FileWriteResult r;
    auto said = [](const FileWriteResult& w) { return w.ok ? std::string("ok") : w.error; };
    std::string text;
    if (c.writer == Writer::GroupMember) {
        text = AsUser({kMember, kMember, {kShared}},
                      [&] { return said(ReplaceFileContents(target.string(), newBytes)); });
    } else if (c.fault == Fault::FileSizeLimit) {
        // Room for the copy, not for the new bytes; SIGXFSZ as the
        // program has it.
        text = InChild([&] {
            LimitFileSize(c.pieces ? 100000 : 3000);
            return said(ReplaceFileContents(target.string(), newBytes));
        });
    } else {
        text = said(ReplaceFileContents(target.string(), newBytes));
    }
    r.ok = text == "ok";
    r.error = r.ok ? "" : text;

    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid) << "the owner stays";
    EXPECT_EQ(after.st_gid, before.st_gid) << "the group stays";
    EXPECT_EQ(after.st_mode, before.st_mode) << "the permission bits stay";
    EXPECT_EQ(after.st_nlink, before.st_nlink) << "the file keeps all its names";
    EXPECT_EQ(Attributes(target), attributesBefore) << "the extended attributes stay";
    if (c.way == Way::InPlace) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    } else {
        EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old";
    }
    std::vector<std::string> namesAfter;
    for (const auto& e : fs::directory_iterator(dir))
        namesAfter.push_back(e.path().filename().string());
    EXPECT_EQ(namesAfter, names) << "no temporary file and no copy stays";
    if (c.fault != Fault::None) {
        // The old content is back, to its last byte, and the error says
        // what failed.
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(after.st_size, static_cast<off_t>(oldBytes.size()));
        EXPECT_TRUE(ReadBytes(target) == oldBytes) << "the old bytes are back";
        EXPECT_NE(r.error.find(target.string()), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(std::strerror(c.fault == Fault::FullDisk ? ENOSPC : EFBIG)),
                  std::string::npos)
            << r.error;
        EXPECT_NE(r.error.find("it holds its old content again"), std::string::npos) << r.error;
        std::cout << "[ SAID     ] " << r.error << "\n";
        return;
    }
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(ReadBytes(target) == newBytes) << "the new content is written, and no more";
    if (c.hardLink || c.mountedOn) {
        EXPECT_TRUE(ReadBytes(other) == newBytes) << "the other name shows the new content";
    }
    // The owner, who is not in the group, reads the file as before.
    EXPECT_EQ(AsUser({kOwner, kOwner, {}},
                     [&] {
                         const RegularFileRead read = ReadRegularFile(target, 1 << 20);
                         if (!read.ok())
                             return read.Reason();
                         return std::string(read.bytes == newBytes ? "the new content"
                                                                   : "other content");
                     }),
              "the new content");
}

INSTANTIATE_TEST_SUITE_P(, ReplaceFileOwner, testing::ValuesIn(kOwnerCases), testrows::kRowName);

// A write that was ended between writing its temporary file and renaming it
// leaves the file behind; the next write of the same target removes it, but
// never one that a living write holds, one just made, another target's,
// another user's, a name of another form (other digits, another ending: the
// user's own files), or the copy that a write in place keeps. A target whose
// name leaves no room for ".name.NNNNNN.tmp" gets temporaries of a short
// name, which are found the same way.
struct LeftOverTarget {
    const char* name;
    std::string base;  // the target's file name
};

// Where names take 255 bytes, a name of 243 is the longest whose
// temporaries' names (".", the name, ".NNNNNN.tmp") fit whole.
const LeftOverTarget kLeftOverTargets[] = {
    {.name = "short_name", .base = "target.xml"},
    {.name = "name_of_242_bytes", .base = std::string(242, 't')},
    {.name = "name_of_243_bytes", .base = std::string(243, 't')},
    {.name = "name_of_244_bytes", .base = std::string(244, 't')},
    {.name = "name_of_250_bytes", .base = std::string(250, 't')},
};

using ReplaceFileLeftOvers = testing::TestWithParam<LeftOverTarget>;

TEST_P(ReplaceFileLeftOvers, TemporariesLeftBehindByEndedWritesAreRemoved)
{
    const std::string& base = GetParam().base;
    TempDir dir;
    const fs::path target = dir.Path() / base;
    // The name this target's temporaries begin with, as a write made one.
    g_syncedPaths.clear();
    ASSERT_TRUE(ReplaceFileContents(target.string(), "first").ok);
    ASSERT_FALSE(g_syncedPaths.empty());
    const std::string made = fs::path(g_syncedPaths.front()).filename().string();
    EXPECT_LE(made.size(), NameMax(dir.Path())) << made;
    ASSERT_GT(made.size(), 11u);
    const std::string stem = made.substr(0, made.size() - 11);
    if (1 + base.size() + 11 <= NameMax(dir.Path())) {
        EXPECT_EQ(stem, "." + base) << "a name that leaves room keeps its temporaries' old names";
    } else {
        EXPECT_EQ(stem.size(), 25u) << "a name that leaves none gets the short ones: " << stem;
    }

    // The ages are whole seconds before the second the write runs in: the
    // setup starts early in a second, and a write that ends in a later one
    // leaves the row of 9 seconds undecided.
    for (timespec t{}; ::clock_gettime(CLOCK_REALTIME, &t) == 0 && t.tv_nsec > 800000000;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::time_t second = std::time(nullptr);
    const struct {
        std::string name;
        bool removed = false;
        std::time_t age = 3600;  // seconds since it was last written
        bool held = false;       // a living write holds it
        bool others = false;     // another user's
    } cases[] = {
        {.name = stem + ".123456.tmp", .removed = true},
        // Every digit counts, and leading zeros are digits.
        {.name = stem + ".099999.tmp", .removed = true},
        {.name = stem + ".000000.tmp", .removed = true},
        {.name = stem + ".000009.old"},
        {.name = stem + ".1.tmp"},
        {.name = stem + ".00000000000000000000.tmp"},
        {.name = stem + ".2024.tmp"},
        {.name = stem + ".2003.bak"},
        {.name = stem + ".200301.bak"},
        {.name = stem + ".123456.old"},
        {.name = stem + ".345678.tmp", .others = true},
        {.name = stem + ".654321.tmp", .held = true},
        {.name = stem + ".222222.tmp", .age = 0},
        // Ten seconds old, and one second either side.
        {.name = stem + ".000090.tmp", .age = 9},
        {.name = stem + ".000100.tmp", .removed = true, .age = 10},
        {.name = stem + ".000110.tmp", .removed = true, .age = 11},
        {.name = stem + ".12345a.tmp"},
        {.name = ".other.xml.123456.tmp"},
        {.name = stem.substr(1) + ".123456.tmp"},
    };
    std::vector<int> holders;
    std::string notRun;  // the rows that cannot be set up here
    // A name longer than the directory takes is no file that could be there.
    const auto fits = [&](const std::string& name) { return name.size() <= NameMax(dir.Path()); };
    for (const auto& c : cases) {
        if (!fits(c.name))
            continue;
        const fs::path p = dir.Path() / c.name;
        WriteBytes(p, "half a document");
        if (c.others && ::chown(p.c_str(), 1235, 1235) != 0) {
            notRun += " \"" + c.name + "\"";
            fs::remove(p);
            continue;
        }
        if (c.age > 0) {
            const timespec times[2] = {{0, UTIME_OMIT}, {second - c.age, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
        }
        if (c.held) {
            const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            holders.push_back(fd);
        }
    }
    const FileWriteResult w = ReplaceFileContents(target.string(), "whole");
    const bool sameSecond = std::time(nullptr) == second;
    ASSERT_TRUE(w.ok) << w.error;
    for (const int fd : holders)
        ::close(fd);
    EXPECT_EQ(ReadBytes(target), "whole");
    // The copies of the old content of exactly the writer's form are named.
    const std::vector<std::string> copies = {(dir.Path() / (stem + ".000009.old")).string(),
                                             (dir.Path() / (stem + ".123456.old")).string()};
    EXPECT_EQ(LeftOverCopies(target.string()), copies);
    for (const std::string& copy : copies)
        EXPECT_NE(w.note.find("\"" + copy + "\""), std::string::npos) << w.note;
    for (const auto& c : cases) {
        if ((c.others && !notRun.empty()) || !fits(c.name))
            continue;
        if (c.age == 9 && !sameSecond) {
            notRun += " \"" + c.name + "\"";
            continue;
        }
        EXPECT_EQ(fs::exists(dir.Path() / c.name), !c.removed) << c.name;
    }
    // The other rows have been checked; the test counts as skipped, not passed.
    if (!notRun.empty())
        GTEST_SKIP() << "row" << notRun
                     << " needs root for chown, or a write within one second; the other rows ran";
}

INSTANTIATE_TEST_SUITE_P(, ReplaceFileLeftOvers, testing::ValuesIn(kLeftOverTargets),
                         testrows::kRowName);

// A rename that fails (here the target became a directory between the look at
// it and the rename) is reported, and the temporary file goes.
TEST(ReplaceFile, AFailedRenameIsReportedAndTheTemporaryRemoved)
{
    TempDir dir;
    const fs::path target = dir.Path() / "target.xml";
    WriteBytes(target, "old");
    g_onSync = [&](const std::string& path) {
        if (path.ends_with(".tmp")) {
            fs::remove(target);
            fs::create_directory(target);
        }
    };
    const FileWriteResult r = ReplaceFileContents(target.string(), "new content");
    g_onSync = nullptr;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Cannot write \"" + target.string() + "\": " + std::strerror(EISDIR));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"target.xml"}) << "no temporary file stays";
    EXPECT_TRUE(fs::is_empty(target));
}

// A living write holds a lock on the file it makes beside the target while it
// writes: on the temporary file that it renames, and on the copy of the old
// content where it writes in place. Another write so leaves the one alone and
// does not take the other for one an ended write left.
struct LivingWriteCase {
    const char* name;
    bool hardLink;
    // The endings of the files beside the target seen at each flush; each
    // one must be held.
    std::map<std::string, std::string> seen;
};

const LivingWriteCase kLivingWriteCases[] = {
    {.name = "new_file_renamed_over_the_old", .hardLink = false, .seen = {{".tmp", "held"}}},
    // The copy is made under a temporary name and named once it is whole.
    {.name = "file_of_two_names_written_in_place",
     .hardLink = true,
     .seen = {{".tmp", "held"}, {".old", "held"}}},
};

using ReplaceFileLivingWrite = testing::TestWithParam<LivingWriteCase>;

TEST_P(ReplaceFileLivingWrite, ALivingWriteHoldsTheFilesItMakes)
{
    const LivingWriteCase& c = GetParam();
    TempDir dir;
    const fs::path target = dir.Path() / "target.xml";
    WriteBytes(target, "old");
    if (c.hardLink)
        fs::create_hard_link(target, dir.Path() / "second.xml");
    // Each file made beside the target, by ending: held, or free when any
    // flush found it free.
    std::map<std::string, std::string> seen;
    g_onSync = [&](const std::string&) {
        for (const std::string& name : dir.Names()) {
            if (!name.ends_with(".tmp") && !name.ends_with(".old"))
                continue;
            const int fd = ::open((dir.Path() / name).c_str(), O_RDONLY | O_CLOEXEC);
            const bool held = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0;
            if (fd >= 0)
                ::close(fd);
            std::string& state = seen[name.substr(name.size() - 4)];
            if (state != "free")
                state = held ? "held" : "free";
        }
    };
    const FileWriteResult r = ReplaceFileContents(target.string(), "new content");
    g_onSync = nullptr;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(seen, c.seen);
}

INSTANTIATE_TEST_SUITE_P(, ReplaceFileLivingWrite, testing::ValuesIn(kLivingWriteCases),
                         testrows::kRowName);

// A write in place that does not end well leaves the copy of the old content
// only when the copy is whole: named ".old" once it holds all of the old
// content and is flushed, it stays when the process is killed after that
// (the copy named, or while the new bytes go over the old), when the old
// content cannot be put back after a failed write, or when it cannot be
// removed. It is never removed or overwritten: LeftOverCopies finds it, and
// each later write of the file names it. A copy that a living write holds is
// not one of them. A process killed while it copies (before the first byte,
// after the first 64 KiB of several pieces, before the copy is flushed)
// leaves a temporary file that is never named as the old content, and that
// the next write sweeps once it is old enough; a copy that fails part way (a
// full disk) leaves nothing. A later write whose own copy cannot be removed
// names both copies.
enum class Stop {
    KilledAtTheCopysFirstByte,
    KilledAtTheCopysSecondPiece,
    KilledBeforeTheCopyIsFlushed,
    KilledOnceTheCopyIsNamed,
    KilledWhileTheNewBytesAreWritten,
    CopyFailsPartWay,
    RestoreFails,
    RestoredButCopyNotRemoved,
    CopyCannotBeRemoved,
};

struct EndedWriteCase {
    const char* name;
    Stop stop;
    bool named;        // a whole copy is left, and named
    const char* said;  // part of what the write said
};

const EndedWriteCase kEndedWriteCases[] = {
    {.name = "killed_before_the_copys_first_byte",
     .stop = Stop::KilledAtTheCopysFirstByte,
     .named = false,
     .said = "killed by SIGKILL"},
    {.name = "killed_after_the_first_piece_of_the_copy",
     .stop = Stop::KilledAtTheCopysSecondPiece,
     .named = false,
     .said = "killed by SIGKILL"},
    {.name = "killed_before_the_copy_was_flushed",
     .stop = Stop::KilledBeforeTheCopyIsFlushed,
     .named = false,
     .said = "killed by SIGKILL"},
    {.name = "killed_after_the_copy_was_made",
     .stop = Stop::KilledOnceTheCopyIsNamed,
     .named = true,
     .said = "killed by SIGKILL"},
    {.name = "killed_while_the_new_bytes_were_written",
     .stop = Stop::KilledWhileTheNewBytesAreWritten,
     .named = true,
     .said = "killed by SIGKILL"},
    {.name = "copy_that_fails_part_way",
     .stop = Stop::CopyFailsPartWay,
     .named = false,
     .said = "Cannot keep a copy of \""},
    {.name = "old_content_put_back_but_its_copy_not_removed",
     .stop = Stop::RestoredButCopyNotRemoved,
     .named = true,
     .said = "; it holds its old content again; the copy of the file's old content in \""},
    {.name = "old_content_not_put_back",
     .stop = Stop::RestoreFails,
     .named = true,
     .said = "; its old content could not be put back (Input/output error) and is kept in \""},
    {.name = "copy_that_could_not_be_removed",
     .stop = Stop::CopyCannotBeRemoved,
     .named = true,
     .said = "ok; The copy of the file's old content in \""},
};

using ReplaceFileEndedWrite = testing::TestWithParam<EndedWriteCase>;

TEST_P(ReplaceFileEndedWrite, OnlyAWholeCopyIsNamedAndKept)
{
    const EndedWriteCase& c = GetParam();
    const std::string oldBytes = "<Korvane>" + Patterned(76700) + "</Korvane>";
    ASSERT_EQ(oldBytes.size(), 76719u);
    TempDir dir;
    const fs::path target = dir.Path() / "target.xml";
    WriteBytes(target, oldBytes);
    fs::create_hard_link(target, dir.Path() / "second.xml");
    const std::string said = InChild([&] {
        const auto copying = [&](const std::string& path) {
            return path != target.string() && fs::path(path).parent_path() == dir.Path();
        };
        int targetWrites = 0;
        g_onWrite = [&](const std::string& path, off_t offset) {
            if (copying(path) && ((c.stop == Stop::KilledAtTheCopysFirstByte && offset == 0) ||
                                  (c.stop == Stop::KilledAtTheCopysSecondPiece && offset == 65536)))
                ::raise(SIGKILL);
            if (c.stop == Stop::CopyFailsPartWay && copying(path) && offset == 65536)
                return ENOSPC;
            const bool first = path == target.string() && targetWrites++ == 0;
            return (c.stop == Stop::RestoreFails && path == target.string()) ||
                           (c.stop == Stop::RestoredButCopyNotRemoved && first)
                       ? EIO
                       : 0;
        };
        g_onSync = [&](const std::string& path) {
            if ((c.stop == Stop::KilledBeforeTheCopyIsFlushed && copying(path)) ||
                (c.stop == Stop::KilledOnceTheCopyIsNamed && path == dir.Path().string()) ||
                (c.stop == Stop::KilledWhileTheNewBytesAreWritten && path == target.string()))
                ::raise(SIGKILL);
        };
        g_onUnlink = [&](const std::string& path) {
            return (c.stop == Stop::CopyCannotBeRemoved ||
                    c.stop == Stop::RestoredButCopyNotRemoved) &&
                           path.ends_with(".old")
                       ? EPERM
                       : 0;
        };
        const FileWriteResult w = ReplaceFileContents(target.string(), "<Korvane>new</Korvane>");
        return w.ok ? "ok; " + w.note : w.error;
    });
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    std::vector<std::string> copies;
    std::vector<std::string> temporaries;
    for (const std::string& name : dir.Names()) {
        if (name.ends_with(".old"))
            copies.push_back((dir.Path() / name).string());
        if (name.ends_with(".tmp"))
            temporaries.push_back((dir.Path() / name).string());
    }

    if (c.stop == Stop::CopyFailsPartWay) {
        EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
        EXPECT_TRUE(copies.empty()) << "a copy that is not whole has no copy's name";
        EXPECT_TRUE(temporaries.empty()) << "nor does it stay as a temporary file";
        EXPECT_TRUE(ReadBytes(target) == oldBytes) << "the file is untouched";
        return;
    }
    if (!c.named) {
        EXPECT_TRUE(copies.empty()) << "a copy that is not whole has no copy's name";
        ASSERT_EQ(temporaries.size(), 1u) << "the copy being made is a temporary file";
        const std::uintmax_t size = fs::file_size(temporaries[0]);
        EXPECT_EQ(size, c.stop == Stop::KilledAtTheCopysFirstByte     ? 0u
                        : c.stop == Stop::KilledAtTheCopysSecondPiece ? 65536u
                                                                      : oldBytes.size());
        EXPECT_TRUE(ReadBytes(target) == oldBytes) << "the file is untouched";
        EXPECT_TRUE(LeftOverCopies(target.string()).empty()) << "the next load names none";
        // An ended write's temporary file, as the next write finds it later.
        fs::last_write_time(temporaries[0],
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        const FileWriteResult next =
            ReplaceFileContents(target.string(), "<Korvane>next</Korvane>");
        ASSERT_TRUE(next.ok) << next.error;
        EXPECT_EQ(next.note, "") << "the next save names none";
        EXPECT_EQ(ReadBytes(target), "<Korvane>next</Korvane>");
        std::vector<std::string> names = dir.Names();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"second.xml", "target.xml"}))
            << "the temporary file is swept";
        return;
    }

    EXPECT_TRUE(temporaries.empty());
    ASSERT_EQ(copies.size(), 1u);
    const std::string copy = copies[0];
    EXPECT_TRUE(ReadBytes(copy) == oldBytes) << "the copy holds the old content";
    if (c.stop == Stop::RestoreFails || c.stop == Stop::RestoredButCopyNotRemoved ||
        c.stop == Stop::CopyCannotBeRemoved) {
        // The write says at once what it kept, and where.
        EXPECT_NE(said.find(c.said + copy + "\""), std::string::npos) << said;
    }
    // A living write's copy beside it.
    const fs::path living = dir.Path() / ".target.xml.222222.old";
    WriteBytes(living, "being written");
    const int holder = ::open(living.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    EXPECT_EQ(LeftOverCopies(target.string()), std::vector<std::string>{copy});
    const std::string words = "an earlier write of \"" + target.string() +
                              "\" did not complete, or could not remove its copy, and left the "
                              "file's content of before it in \"" +
                              copy + "\", which is left as it is";
    // The next write goes through, and names the copy.
    const FileWriteResult next = ReplaceFileContents(target.string(), "<Korvane>next</Korvane>");
    ASSERT_TRUE(next.ok) << next.error;
    EXPECT_EQ(ReadBytes(target), "<Korvane>next</Korvane>");
    EXPECT_NE(next.note.find("A" + words.substr(1)), std::string::npos) << next.note;
    // One that fails names it in its error.
    const std::string failed = InChild([&] {
        LimitFileSize(10);
        const FileWriteResult w = ReplaceFileContents(target.string(), oldBytes);
        return w.ok ? std::string("ok") : w.error;
    });
    EXPECT_NE(failed.find("; " + words), std::string::npos) << failed;
    // One whose own copy cannot be removed names both: the one left before
    // and its own.
    const std::string both = InChild([&] {
        g_onUnlink = [](const std::string& path) { return path.ends_with(".old") ? EPERM : 0; };
        const FileWriteResult w = ReplaceFileContents(target.string(), "<Korvane>both</Korvane>");
        return w.ok ? w.note : w.error;
    });
    EXPECT_NE(both.find("A" + words.substr(1)), std::string::npos) << both;
    std::vector<std::string> own;
    for (const std::string& name : dir.Names()) {
        const std::string path = (dir.Path() / name).string();
        if (name.ends_with(".old") && path != copy && path != living.string())
            own.push_back(path);
    }
    ASSERT_EQ(own.size(), 1u) << both;
    EXPECT_NE(
        both.find("The copy of the file's old content in \"" + own[0] + "\" could not be removed"),
        std::string::npos)
        << both;
    ::close(holder);
    EXPECT_TRUE(ReadBytes(copy) == oldBytes) << "the copy is never touched";
    EXPECT_EQ(ReadBytes(living), "being written");
}

INSTANTIATE_TEST_SUITE_P(, ReplaceFileEndedWrite, testing::ValuesIn(kEndedWriteCases),
                         testrows::kRowName);

// The names a write gives its files: six digits with their leading zeros,
// the number the writer picks (here the test's). A file or a link that
// someone put under the name picked is left as it is, and so is a copy an
// earlier write left under the name a copy would take: the write takes the
// next number.
enum class Placed { Nothing, File, Link };

struct WriterNameCase {
    const char* name;
    bool hardLink;                  // written in place
    std::vector<unsigned> numbers;  // the numbers picked, the last one again and again
    Placed placed = Placed::Nothing;
    const char* placedName = "";  // beside the target
    const char* flushed;          // the temporary file flushed first
    const char* copy = "";        // the copy's name while the new bytes are written
    // The file system cannot rename without replacing: the copy gets its
    // name as a second name.
    bool noReplaceRefused = false;
};

const WriterNameCase kWriterNameCases[] = {
    {.name = "new_file_of_a_number_with_leading_zeros",
     .hardLink = false,
     .numbers = {9},
     .flushed = ".target.xml.000009.tmp"},
    {.name = "copy_of_a_number_with_leading_zeros",
     .hardLink = true,
     .numbers = {9},
     .flushed = ".target.xml.000009.tmp",
     .copy = ".target.xml.000009.old"},
    {.name = "file_under_the_new_files_name",
     .hardLink = false,
     .numbers = {42, 43},
     .placed = Placed::File,
     .placedName = ".target.xml.000042.tmp",
     .flushed = ".target.xml.000043.tmp"},
    {.name = "link_under_the_new_files_name",
     .hardLink = false,
     .numbers = {42, 43},
     .placed = Placed::Link,
     .placedName = ".target.xml.000042.tmp",
     .flushed = ".target.xml.000043.tmp"},
    {.name = "link_under_the_name_the_copy_is_made_in",
     .hardLink = true,
     .numbers = {42, 43},
     .placed = Placed::Link,
     .placedName = ".target.xml.000042.tmp",
     .flushed = ".target.xml.000043.tmp",
     .copy = ".target.xml.000043.old"},
    {.name = "left_over_copy_under_the_copys_name",
     .hardLink = true,
     .numbers = {42, 43},
     .placed = Placed::File,
     .placedName = ".target.xml.000042.old",
     .flushed = ".target.xml.000042.tmp",
     .copy = ".target.xml.000043.old"},
    {.name = "left_over_copy_under_the_copys_name_where_renames_replace",
     .hardLink = true,
     .numbers = {42, 43},
     .placed = Placed::File,
     .placedName = ".target.xml.000042.old",
     .flushed = ".target.xml.000042.tmp",
     .copy = ".target.xml.000043.old",
     .noReplaceRefused = true},
};

using ReplaceFileWriterNames = testing::TestWithParam<WriterNameCase>;

TEST_P(ReplaceFileWriterNames, NamesTakeSixDigitsAndNeverSomeoneElsesFile)
{
    const WriterNameCase& c = GetParam();
    TempDir dir;
    const fs::path target = dir.Path() / "target.xml";
    WriteBytes(target, "old");
    if (c.hardLink)
        fs::create_hard_link(target, dir.Path() / "second.xml");
    const fs::path placed = dir.Path() / c.placedName;
    const fs::path elsewhere = dir.Path() / "elsewhere.txt";
    if (c.placed == Placed::File)
        WriteBytes(placed, "someone's");
    if (c.placed == Placed::Link) {
        WriteBytes(elsewhere, "someone's");
        fs::create_symlink(elsewhere, placed);
    }
    std::vector<std::string> names = dir.Names();
    std::sort(names.begin(), names.end());

    std::size_t picked = 0;
    SetWriterNameNumbers([&] { return c.numbers[std::min(picked++, c.numbers.size() - 1)]; });
    g_syncedPaths.clear();
    std::vector<std::string> copies;  // the copies beside the target at its last flush
    g_onSync = [&](const std::string& path) {
        if (path != target.string())
            return;
        copies.clear();
        for (const std::string& name : dir.Names())
            if (name.ends_with(".old") && name != c.placedName)
                copies.push_back(name);
    };
    g_noReplaceRefused = c.noReplaceRefused;
    const FileWriteResult r = ReplaceFileContents(target.string(), "new content");
    g_noReplaceRefused = false;
    g_onSync = nullptr;
    SetWriterNameNumbers(nullptr);

    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadBytes(target), "new content");
    ASSERT_FALSE(g_syncedPaths.empty());
    EXPECT_EQ(g_syncedPaths.front(), (dir.Path() / c.flushed).string());
    if (*c.copy != '\0') {
        EXPECT_EQ(copies, std::vector<std::string>{c.copy});
    } else {
        EXPECT_TRUE(copies.empty());
    }
    if (c.placed == Placed::File) {
        EXPECT_EQ(ReadBytes(placed), "someone's") << "someone's file is not written";
    }
    if (c.placed == Placed::Link) {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(placed))) << "the link stays";
        EXPECT_EQ(ReadBytes(elsewhere), "someone's") << "nothing is written where it leads";
    }
    if (std::string_view(c.placedName).ends_with(".old")) {
        EXPECT_NE(r.note.find("\"" + placed.string() + "\""), std::string::npos)
            << "the copy left there is named: " << r.note;
    }
    std::vector<std::string> after = dir.Names();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, names) << "no file of the write stays";
}

INSTANTIATE_TEST_SUITE_P(, ReplaceFileWriterNames, testing::ValuesIn(kWriterNameCases),
                         testrows::kRowName);

// A write past the file size limit raises SIGXFSZ, which the write holds
// back: afterwards the calling thread's signal mask is as it was, no SIGXFSZ
// is left pending (it would end the process once the mask lets it through),
// and a thread started later gets the mask as it was. A caller that blocked
// the signal itself keeps it blocked, and what is pending is its own.
struct SignalMaskCase {
    const char* name;
    bool hardLink;         // written in place
    bool blockedByCaller;  // SIGXFSZ blocked before the write
};

const SignalMaskCase kSignalMaskCases[] = {
    {.name = "new_file_past_the_limit", .hardLink = false, .blockedByCaller = false},
    {.name = "written_in_place_past_the_limit", .hardLink = true, .blockedByCaller = false},
    {.name = "blocked_by_the_caller_before", .hardLink = false, .blockedByCaller = true},
};

using ReplaceFileSignalMask = testing::TestWithParam<SignalMaskCase>;

TEST_P(ReplaceFileSignalMask, TheSignalMaskIsAsItWasAfterAWrite)
{
    const SignalMaskCase& c = GetParam();
    TempDir dir;
    const fs::path target = dir.Path() / "target.xml";
    WriteBytes(target, std::string(100, 'o'));
    if (c.hardLink)
        fs::create_hard_link(target, dir.Path() / "second.xml");
    const auto blocked = [] {
        sigset_t mask;
        ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        return sigismember(&mask, SIGXFSZ) == 1;
    };
    const std::string said = InChild([&] {
        if (c.blockedByCaller) {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGXFSZ);
            ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        }
        LimitFileSize(3000);
        const FileWriteResult w = ReplaceFileContents(target.string(), std::string(5000, 'n'));
        sigset_t pending;
        sigpending(&pending);
        bool threadBlocked = false;
        std::thread([&] { threadBlocked = blocked(); }).join();
        return std::string(w.ok ? "written" : "refused") +
               (blocked() ? ", blocked" : ", unblocked") +
               (sigismember(&pending, SIGXFSZ) == 1 ? ", pending" : ", none pending") +
               (threadBlocked ? ", blocked in a new thread" : ", unblocked in a new thread");
    });
    EXPECT_EQ(said, c.blockedByCaller
                        ? "refused, blocked, pending, blocked in a new thread"
                        : "refused, unblocked, none pending, unblocked in a new thread");
    EXPECT_EQ(ReadBytes(target), std::string(100, 'o'));
}

INSTANTIATE_TEST_SUITE_P(, ReplaceFileSignalMask, testing::ValuesIn(kSignalMaskCases),
                         testrows::kRowName);

}  // namespace
