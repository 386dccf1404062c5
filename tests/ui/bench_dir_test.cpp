// "&Run Test" and the data directory: a second Korvane running in the same
// directory is told so and does not start, as is a run whose lock file cannot
// be locked or is a symbolic link; a directory the data tests cannot use is named, with the tests it
// costs, in one message before the run, and data tests that fail all the same
// are named after it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "../support/PrivateTmpfs.h"
#include "../support/RunFakes.h"
#include "core/Globals.h"
#include "core/run/RunLock.h"
#include "ui/MessageBox.h"
#include "ui/bench/BenchmarkLauncher.h"
#include "ui/bench/CBenchDlg.h"

namespace {

class BenchDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedOptions = g_Options;
        savedResults = g_Results;
        g_Options = COptions();
        g_Options.m_strAppDir = dir.path().toStdString();
        QFile sample(dir.filePath("data.qz"));
        ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
        sample.write("OggS");
        SetMessageBoxHandler([this](QWidget*, const QString& text, int) {
            messages.push_back(text);
            return IDOK_ANSWER;
        });
        owner.show();
    }
    void TearDown() override
    {
        SetMessageBoxHandler({});
        g_Options = savedOptions;
        g_Results = savedResults;
    }

    QTemporaryDir dir;
    COptions savedOptions;
    CResults savedResults;
    FakeEngine engine;
    FakePlacer placer;
    QWidget owner;
    std::vector<QString> messages;
};

TEST_F(BenchDirTest, ASecondRunInTheSameDataDirectoryIsRefused)
{
    BenchmarkLauncher launcher(&owner, engine, placer);
    RunLock otherKorvane;
    ASSERT_EQ(otherKorvane.Acquire(g_Options.m_strAppDir), RunLock::Result::Acquired);

    EXPECT_FALSE(launcher.OnRunTest());
    EXPECT_FALSE(launcher.RunUnderWay());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Another Korvane is running")))
        << messages[0].toStdString();
    EXPECT_NE(messages[0].indexOf(dir.path()), -1);
    EXPECT_TRUE(owner.findChildren<CBenchDlg*>().isEmpty()) << "no progress dialog";
    EXPECT_TRUE(engine.Calls().empty());

    // Once the other run is over, this one starts, holds the lock while it
    // runs and lets it go at its end.
    otherKorvane.Release();
    QSignalSpy finished(&launcher, &BenchmarkLauncher::runFinished);
    ASSERT_TRUE(launcher.OnRunTest());
    RunLock during;
    EXPECT_EQ(during.Acquire(g_Options.m_strAppDir), RunLock::Result::Busy);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(during.Acquire(g_Options.m_strAppDir), RunLock::Result::Acquired);
    EXPECT_EQ(messages.size(), 1u);
}

// A lock file that is there but cannot be locked (here a socket, which no one
// opens), or a symbolic link in its place, which is never followed, is named
// with the reason, and the run does not start: it could not keep another
// Korvane out. Nothing is made where the link leads.
TEST_F(BenchDirTest, ALockFileThatCannotBeLockedIsNamedAndTheRunDoesNotStart)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString lock = dir.filePath("korvane.lock");
    const struct {
        const char* name;
        bool link;
        QString reason;
    } cases[] = {
        {"a socket", false, QStringLiteral("cannot be locked: No such device or address")},
        {"a link to a file that could be made", true,
         QStringLiteral("is a symbolic link, which the program does not follow: remove it, and "
                        "the next run makes a lock file of its own")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QFile::remove(lock);
        if (c.link) {
            ASSERT_TRUE(QFile::link(elsewhere.filePath("korvane.lock"), lock));
        } else {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(lock);
            ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof address.sun_path);
            std::copy(path.begin(), path.end(), address.sun_path);
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        }
        BenchmarkLauncher launcher(&owner, engine, placer);
        EXPECT_FALSE(launcher.OnRunTest());
        EXPECT_FALSE(launcher.RunUnderWay());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].startsWith(
            QStringLiteral("The benchmark's lock file \"%1\" %2.\n").arg(lock, c.reason)))
            << messages[0].toStdString();
        EXPECT_TRUE(owner.findChildren<CBenchDlg*>().isEmpty()) << "no progress dialog";
        EXPECT_TRUE(engine.Calls().empty());
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "nothing is made where the link leads";
    }
}

TEST_F(BenchDirTest, ADataDirectoryTheTestsCannotUseIsNamedOnceAndTheRunGoesOn)
{
    ASSERT_TRUE(QFile::remove(dir.filePath("data.qz")));
    BenchmarkLauncher launcher(&owner, engine, placer);
    QSignalSpy finished(&launcher, &BenchmarkLauncher::runFinished);
    ASSERT_TRUE(launcher.OnRunTest());
    ASSERT_EQ(messages.size(), 1u);
    const QString& text = messages[0];
    for (const char* test : {"Ogg Vorbis Audio Decoding", "Ogg Vorbis Audio Encoding",
                             "PPMD Compression Algorithm(Optimized)"})
        EXPECT_NE(text.indexOf(QLatin1String(test)), -1) << test;
    EXPECT_NE(text.indexOf(QStringLiteral("\"data.qz\" is missing")), -1) << text.toStdString();
    EXPECT_NE(text.indexOf(dir.path()), -1);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(finished.front().front().toBool()) << "the run went on to its end";
    EXPECT_EQ(messages.size(), 1u);
}

// The window closed while that message is up (by the user, or by a signal
// that ends the session): the run does not start behind it.
TEST_F(BenchDirTest, AWindowClosedDuringTheDataDirectoryMessageStartsNoRun)
{
    ASSERT_TRUE(QFile::remove(dir.filePath("data.qz")));
    SetMessageBoxHandler([this](QWidget*, const QString& text, int) {
        messages.push_back(text);
        owner.close();
        return IDOK_ANSWER;
    });
    BenchmarkLauncher launcher(&owner, engine, placer);
    EXPECT_FALSE(launcher.OnRunTest());
    EXPECT_FALSE(launcher.RunUnderWay());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(owner.findChildren<CBenchDlg*>().isEmpty()) << "no progress dialog";
    EXPECT_TRUE(engine.Calls().empty());
    RunLock after;
    EXPECT_EQ(after.Acquire(g_Options.m_strAppDir), RunLock::Result::Acquired)
        << "the lock is let go";
}

TEST_F(BenchDirTest, DataTestsThatGaveZeroAreNamedWithTheReasonBeforeTheMailQuestion)
{
    enum class Trouble { DiskFillsDuringRun, NoneVisible, CheckSaidSoBefore };
    const struct {
        const char* name;
        Trouble trouble;
        std::vector<BenchTest> zero;  // the data tests that give 0
        const char* reason;           // in the message after the run; null: none comes
    } cases[] = {
        {"the file system fills up during the run",
         Trouble::DiskFillsDuringRun,
         {BenchTest::vorbisDecode, BenchTest::vorbisEncode, BenchTest::PPMDBench},
         "KiB are free there"},
        {"one test fails, the directory shows no reason",
         Trouble::NoneVisible,
         {BenchTest::PPMDBench},
         "without a known reason"},
        {"the check said before the run why they would",
         Trouble::CheckSaidSoBefore,
         {BenchTest::vorbisDecode, BenchTest::vorbisEncode, BenchTest::PPMDBench},
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QTemporaryDir base;
        std::unique_ptr<testfiles::SmallTmpfs> tmpfs;
        if (c.trouble == Trouble::DiskFillsDuringRun) {
            // Room enough when the run starts; another program takes it.
            tmpfs = std::make_unique<testfiles::SmallTmpfs>(base.filePath("small").toStdString(),
                                                            "16m");
            if (!tmpfs->Mounted())
                GTEST_SKIP() << tmpfs->SkipReason();
            g_Options.m_strAppDir = tmpfs->Path().string();
            std::filesystem::copy_file(std::filesystem::path(KORVANE_BIN_DIR) / "data.qz",
                                       tmpfs->Path() / "data.qz");
        } else if (c.trouble == Trouble::CheckSaidSoBefore) {
            g_Options.m_strAppDir = base.path().toStdString();  // no sample there
        } else {
            g_Options.m_strAppDir = dir.path().toStdString();
        }
        FakeEngine scripted;
        for (BenchTest t : c.zero)
            scripted.Script(t, {0});
        bool filled = false;
        scripted.onCall = [&](BenchTest t) {
            if (t == BenchTest::vorbisDecode && tmpfs && !filled)
                filled = tmpfs->FillLeaving(4096);
        };
        BenchmarkLauncher launcher(&owner, scripted, placer);
        QSignalSpy finished(&launcher, &BenchmarkLauncher::runFinished);
        int finishedBeforeMessage = -1;
        SetMessageBoxHandler([&](QWidget*, const QString& text, int) {
            messages.push_back(text);
            finishedBeforeMessage = static_cast<int>(finished.size());
            return IDOK_ANSWER;
        });
        ASSERT_TRUE(launcher.OnRunTest());
        const std::size_t before = messages.size();
        EXPECT_EQ(before, c.trouble == Trouble::CheckSaidSoBefore ? 1u : 0u);
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_TRUE(finished.front().front().toBool());
        if (tmpfs) {
            EXPECT_TRUE(filled);
        }

        if (!c.reason) {
            EXPECT_EQ(messages.size(), before) << "the reason was given once, before the run";
            continue;
        }
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(finishedBeforeMessage, 0) << "the message comes before the mail question";
        const QString& text = messages.back();
        EXPECT_TRUE(text.startsWith(QStringLiteral("These tests failed and gave 0")))
            << text.toStdString();
        EXPECT_NE(text.indexOf(QString::fromStdString(g_Options.m_strAppDir)), -1);
        EXPECT_NE(text.indexOf(QLatin1String(c.reason)), -1) << text.toStdString();
        for (const auto& [test, label] :
             {std::pair{BenchTest::vorbisDecode, "Ogg Vorbis Audio Decoding"},
              {BenchTest::vorbisEncode, "Ogg Vorbis Audio Encoding"},
              {BenchTest::PPMDBench, "PPMD Compression Algorithm(Optimized)"}}) {
            const bool failed = std::find(c.zero.begin(), c.zero.end(), test) != c.zero.end();
            EXPECT_EQ(text.indexOf(QLatin1String(label)) != -1, failed) << label;
        }
    }
}

}  // namespace
