// The data directory of a run: one run at a time per directory, and the check
// that tells before a run which data tests cannot work there.
#include "core/Format.h"
#include "core/run/DataDirCheck.h"
#include "core/run/RealEngine.h"
#include "core/run/RunLock.h"

#include <bench/data_dir.h>

#include <gtest/gtest.h>

#include "../support/PrivateTmpfs.h"
#include "../support/TestFiles.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testfiles::TempDir;
using testfiles::WriteBytes;

TEST(RunLock, ASecondRunInTheSameDirectoryIsRefused)
{
    TempDir dir;
    TempDir other;
    RunLock first;
    ASSERT_EQ(first.Acquire(dir.Path().string()), RunLock::Result::Acquired);
    EXPECT_TRUE(first.Held());

    // Another process, as a second Korvane would be.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunLock second;
        RunLock elsewhere;
        const bool refused = second.Acquire(dir.Path().string()) == RunLock::Result::Busy;
        const bool free = elsewhere.Acquire(other.Path().string()) == RunLock::Result::Acquired;
        ::_exit(refused && free ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a second process was let in, or kept out of another directory";

    // In this process too, a second lock object is kept out until the first
    // lets go.
    RunLock second;
    EXPECT_EQ(second.Acquire(dir.Path().string()), RunLock::Result::Busy);
    first.Release();
    EXPECT_EQ(second.Acquire(dir.Path().string()), RunLock::Result::Acquired);

    RunLock nowhere;
    EXPECT_EQ(nowhere.Acquire((dir.Path() / "missing").string()), RunLock::Result::NoLockFile);
    EXPECT_FALSE(nowhere.Held());
}

TEST(DataDirCheck, SaysWhyTheDataTestsCannotWork)
{
    enum class Setup {
        Good,
        TooLong,
        EngineLimit,
        NoSample,
        SampleIsDirectory,
        SampleIsFifo,
        NotADirectory
    };
    const struct {
        const char* name;
        Setup setup;
        const char* reason;  // part of the only reason; empty: no problem
    } cases[] = {
        {"a good directory", Setup::Good, ""},
        {"a path longer than the engine takes", Setup::TooLong, "characters long"},
        {"the engine's own limit", Setup::EngineLimit, "characters long"},
        {"no sample", Setup::NoSample, "\"data.qz\" is missing"},
        {"the sample a directory", Setup::SampleIsDirectory, "not a regular file"},
        {"the sample a FIFO", Setup::SampleIsFifo, "not a regular file"},
        {"no directory", Setup::NotADirectory, "not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string dataDir = dir.Path().string();
        switch (c.setup) {
        case Setup::Good: WriteBytes(dir / "data.qz", "OggS"); break;
        case Setup::TooLong:
            dataDir += "/" + std::string(kBenchMaxDataDirLength - dataDir.size() - 1, 'd');
            ASSERT_TRUE(fs::create_directory(dataDir));
            WriteBytes(fs::path(dataDir) / "data.qz", "OggS");
            ASSERT_TRUE(CheckDataDirectory(dataDir).ok()) << "the longest path that fits";
            dataDir += "/e";
            break;
        case Setup::EngineLimit: {
            // The engine's data tests write their files in the longest
            // directory the check lets through, and in none longer.
            const std::string longest =
                dataDir + "/" + std::string(kBenchMaxDataDirLength - dataDir.size() - 1, 'd');
            const std::string beyond = longest + "x";
            RealBenchEngine engine;
            for (const std::string& d : {longest, beyond}) {
                ASSERT_TRUE(fs::create_directory(d));
                WriteBytes(fs::path(d) / "data.qz", "OggS");
                engine.Call(BenchTest::vorbisDecode, d);
                engine.Call(BenchTest::vorbisEncode, d);
                engine.Call(BenchTest::PPMDBench, d);
                for (const char* name : {"data.qzw", "data.qzo", "data.qzp"})
                    EXPECT_EQ(fs::exists(fs::path(d) / name), d == longest)
                        << name << " in a directory of " << d.size() << " characters";
            }
            ASSERT_TRUE(CheckDataDirectory(longest).ok());
            dataDir = beyond;
            break;
        }
        case Setup::NoSample: break;
        case Setup::SampleIsDirectory: fs::create_directory(dir / "data.qz"); break;
        case Setup::SampleIsFifo: ASSERT_EQ(::mkfifo((dir / "data.qz").c_str(), 0644), 0); break;
        case Setup::NotADirectory: dataDir += "/none"; break;
        }
        const std::vector<std::string> before = dir.Names();
        const DataDirProblems p = CheckDataDirectory(dataDir);
        EXPECT_EQ(dir.Names(), before) << "the check leaves no file behind";
        if (*c.reason == '\0') {
            EXPECT_TRUE(p.ok()) << p.reasons.front();
            continue;
        }
        ASSERT_EQ(p.reasons.size(), 1u);
        EXPECT_NE(p.reasons[0].find(c.reason), std::string::npos) << p.reasons[0];
    }
}

TEST(DataDirCheck, ADirectoryNoFileCanBeCreatedInIsNamed)
{
    // Root creates files in any directory whatever its mode; a read-only
    // file system refuses root too.
    TempDir dir;
    const bool root = ::geteuid() == 0;
    fs::path dataDir = dir.Path();
    std::optional<testfiles::SmallTmpfs> tmpfs;
    if (root) {
        tmpfs.emplace(dir / "ro", "64k");
        if (!tmpfs->Mounted())
            GTEST_SKIP() << tmpfs->SkipReason();
        dataDir = tmpfs->Path();
    }
    WriteBytes(dataDir / "data.qz", "OggS");
    if (root)
        ASSERT_TRUE(tmpfs->RemountReadOnly());
    else
        fs::permissions(dataDir, fs::perms::owner_read | fs::perms::owner_exec);
    const DataDirProblems p = CheckDataDirectory(dataDir.string());
    if (!root)
        fs::permissions(dataDir, fs::perms::owner_all);
    ASSERT_EQ(p.reasons.size(), 1u);
    EXPECT_NE(p.reasons[0].find("no file can be created"), std::string::npos) << p.reasons[0];
}

// The sample the build makes, which the program's runs use.
const fs::path kSample = fs::path(KORVANE_BIN_DIR) / "data.qz";

std::optional<std::uint64_t> DecodedSampleBytesOf(const std::string& bytes)
{
    return DecodedSampleBytes([&bytes](std::uint64_t offset, unsigned char* buf, std::size_t n) {
        if (offset >= bytes.size())
            return std::size_t{0};
        const std::size_t got = std::min<std::size_t>(n, bytes.size() - offset);
        std::memcpy(buf, bytes.data() + offset, got);
        return got;
    });
}

TEST(DataDirCheck, KnowsHowMuchTheSampleDecodesTo)
{
    // The engine's decode test is the judge: what it writes is the size.
    TempDir dir;
    fs::copy_file(kSample, dir / "data.qz");
    RealBenchEngine().Call(BenchTest::vorbisDecode, dir.Path().string());
    const std::optional<std::uint64_t> size = DecodedSampleBytesOf(testfiles::ReadBytes(kSample));
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(*size, fs::file_size(dir / "data.qzw"));

    // Without a Vorbis stream that has a length there is nothing to go by.
    EXPECT_FALSE(DecodedSampleBytesOf("").has_value());
    EXPECT_FALSE(DecodedSampleBytesOf("OggS").has_value());
    EXPECT_FALSE(DecodedSampleBytesOf(testfiles::ReadBytes(kSample).substr(0, 4096)).has_value())
        << "the header pages alone carry no length";
}

TEST(DataDirCheck, NamesTheFreeSpaceWhenTheTestsWouldFillTheFileSystem)
{
    // What the check weighs: the decoded sample twice and the sample.
    const std::uint64_t needed =
        2 * *DecodedSampleBytesOf(testfiles::ReadBytes(kSample)) + fs::file_size(kSample);
    const struct {
        const char* name;
        const char* size;
        bool earlierRun;  // the files of an earlier run fill the rest
        bool shortfall;
    } cases[] = {
        {"a 1 MiB file system, which the sample nearly half fills", "1m", false, true},
        {"room for all three files", "16m", false, false},
        {"an earlier run's files are overwritten, their room counts", "16m", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testfiles::SmallTmpfs tmpfs(dir / "small", c.size);
        if (!tmpfs.Mounted())
            GTEST_SKIP() << tmpfs.SkipReason();
        const fs::path dataDir = tmpfs.Path();
        fs::copy_file(kSample, dataDir / "data.qz");
        if (c.earlierRun) {
            const std::uint64_t pcm = *DecodedSampleBytesOf(testfiles::ReadBytes(kSample));
            WriteBytes(dataDir / "data.qzw", std::string(pcm, 'w'));
            WriteBytes(dataDir / "data.qzp", std::string(pcm, 'p'));
            WriteBytes(dataDir / "data.qzo", std::string(fs::file_size(kSample), 'o'));
            ASSERT_TRUE(tmpfs.FillLeaving(4096));
        }
        struct statvfs vfs {};
        ASSERT_EQ(::statvfs(dataDir.c_str(), &vfs), 0);
        const std::uint64_t freeKib = std::uint64_t{vfs.f_bavail} * vfs.f_frsize / 1024;

        const DataDirProblems p = CheckDataDirectory(dataDir.string());
        if (!c.shortfall) {
            EXPECT_TRUE(p.ok()) << p.reasons.front();
            continue;
        }
        ASSERT_EQ(p.reasons.size(), 1u);
        const std::string& reason = p.reasons[0];
        EXPECT_NE(reason.find("only " + std::to_string(freeKib) + " KiB are free there"),
                  std::string::npos)
            << reason;
        const std::uint64_t neededKib = (needed + 1023) / 1024;
        EXPECT_NE(reason.find(FormatThousands(neededKib) + " KiB"), std::string::npos) << reason;
        EXPECT_NE(reason.find(FormatThousands(neededKib - freeKib) + " KiB short"),
                  std::string::npos)
            << reason;
    }
}

}  // namespace
