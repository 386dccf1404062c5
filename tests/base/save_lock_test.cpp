// The lock of the saves of one file: whatever names two saves reach the file
// by, one waits while the other holds it, and so does one while an older
// version holds the lock file beside the name it saves by.
#include "FileLock.h"
#include "SaveLock.h"

#include <gtest/gtest.h>

#include "../support/NamedRows.h"
#include "../support/TestFiles.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;
using testfiles::WriteBytes;
using testrows::PrintTo;

// shared/results.xml, and results.xml in a/ and b/ as the row makes them.
enum class Names { One, SymbolicLinks, HardLinks };
// What the first holds: the save's lock through a name, or the lock file that
// an older version takes beside it.
enum class Holder { Save, OlderVersion };

struct SaveLockCase {
    const char* name;
    Names names;
    Holder holder;
    const char* held;   // the name the first saves by, under the row's directory
    const char* taken;  // the name the second saves by
    bool waits;
};

const SaveLockCase kSaveLockCases[] = {
    {.name = "one name",
     .names = Names::One,
     .holder = Holder::Save,
     .held = "shared/results.xml",
     .taken = "shared/results.xml",
     .waits = true},
    {.name = "another spelling of its directory",
     .names = Names::One,
     .holder = Holder::Save,
     .held = "shared/results.xml",
     .taken = "a/../shared/./results.xml",
     .waits = true},
    {.name = "symbolic links from two directories",
     .names = Names::SymbolicLinks,
     .holder = Holder::Save,
     .held = "a/results.xml",
     .taken = "b/results.xml",
     .waits = true},
    {.name = "a symbolic link and the file's own name",
     .names = Names::SymbolicLinks,
     .holder = Holder::Save,
     .held = "shared/results.xml",
     .taken = "a/results.xml",
     .waits = true},
    {.name = "an older version by the file's own name, this one through a symbolic link",
     .names = Names::SymbolicLinks,
     .holder = Holder::OlderVersion,
     .held = "shared/results.xml",
     .taken = "a/results.xml",
     .waits = true},
    {.name = "an older version by the same symbolic link",
     .names = Names::SymbolicLinks,
     .holder = Holder::OlderVersion,
     .held = "a/results.xml",
     .taken = "a/results.xml",
     .waits = true},
    {.name = "hard links in two directories",
     .names = Names::HardLinks,
     .holder = Holder::Save,
     .held = "a/results.xml",
     .taken = "b/results.xml",
     .waits = true},
    {.name = "another file of the directory",
     .names = Names::One,
     .holder = Holder::Save,
     .held = "shared/results.xml",
     .taken = "shared/other.xml",
     .waits = false},
};

class SaveLockOfOneFile : public testing::TestWithParam<SaveLockCase> {};

TEST_P(SaveLockOfOneFile, IsTakenInTurnsByEveryNameOfIt)
{
    const SaveLockCase& c = GetParam();
    TempDir dir;
    for (const char* sub : {"shared", "a", "b"})
        fs::create_directory(dir / sub);
    WriteBytes(dir / "shared" / "results.xml", "<Korvane_Result/>");
    WriteBytes(dir / "shared" / "other.xml", "<Korvane_Result/>");
    for (const char* sub : {"a", "b"}) {
        if (c.names == Names::SymbolicLinks)
            fs::create_symlink("../shared/results.xml", dir / sub / "results.xml");
        else if (c.names == Names::HardLinks)
            fs::create_hard_link(dir / "shared" / "results.xml", dir / sub / "results.xml");
    }
    const std::string held = (dir / c.held).string();
    const std::string taken = (dir / c.taken).string();

    SaveLock save;
    FileLock older;
    if (c.holder == Holder::Save)
        ASSERT_EQ(save.Lock(held, 0), FileLock::Result::Acquired);
    else
        ASSERT_EQ(older.TryLock(held + ".lock"), FileLock::Result::Acquired);

    SaveLock second;
    EXPECT_EQ(second.Lock(taken, 0), c.waits ? FileLock::Result::Busy : FileLock::Result::Acquired);
    EXPECT_EQ(second.Held(), !c.waits);
    second.Release();
    save.Release();
    older.Release();
    EXPECT_EQ(second.Lock(taken, 0), FileLock::Result::Acquired) << "once the first is done";
}

INSTANTIATE_TEST_SUITE_P(SaveLock, SaveLockOfOneFile, testing::ValuesIn(kSaveLockCases),
                         testrows::kRowName);

}  // namespace
