// The signals that end a session (SIGTERM, SIGINT, SIGHUP) close the program as
// its window's close does: a run stops after its current test and deletes its
// files, and the process then ends by the signal. A second signal ends it at
// once. Each case runs the program's main window, with a scripted engine, in a
// child process of its own (this test program started again), which the test
// sends the signals to.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/RunFakes.h"
#include "../support/TestFiles.h"
#include "core/Globals.h"
#include "ui/CKorvaneApp.h"
#include "ui/CKorvaneDlg.h"
#include "ui/MessageBox.h"
#include "ui/pages/CDlgMain.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The child's side: the program's main window on the data directory that the
// environment names. With a run, "&Run Test" is pressed; the engine writes the
// three files as the data tests would, says it is under way through the ready
// file and takes `hold` milliseconds for each data test. Without one, the
// ready file is written once the window is up.
TEST(ExitSignalsChild, MainWindow)
{
    const char* dataDir = std::getenv("KORVANE_SIGNAL_DATA_DIR");
    if (!dataDir)
        GTEST_SKIP() << "started by the test below";
    const std::string ready = std::getenv("KORVANE_SIGNAL_READY");
    const bool run = std::getenv("KORVANE_SIGNAL_RUN") != nullptr;
    const auto hold = std::chrono::milliseconds(std::atoi(std::getenv("KORVANE_SIGNAL_HOLD_MS")));

    g_Options = COptions();
    g_Options.m_strAppDir = dataDir;
    FakeEngine engine;
    engine.onCall = [&](BenchTest test) {
        if (!TakesDataDir(test))
            return;
        for (const char* name : {"data.qzw", "data.qzo", "data.qzp"})
            std::ofstream(fs::path(dataDir) / name) << "scratch";
        std::ofstream(ready) << "under way";
        std::this_thread::sleep_for(hold);
    };
    CKorvaneDlg::SetBenchEngine(&engine);
    SetMessageBoxHandler([](QWidget*, const QString&, int) { return IDNO; });
    QTimer::singleShot(0, [&] {
        if (!run) {
            std::ofstream(ready) << "window up";
            return;
        }
        if (auto* button =
                g_pDlgMain->findChild<QPushButton*>(QString::number(CDlgMain::IDC_RUNTEST)))
            button->click();
    });
    CKorvaneApp::ShowMainWindow();
    // Not ended by the signal.
    std::_Exit(3);
}

struct Ended {
    bool byTimeout = false;
    int status = 0;
    std::chrono::steady_clock::duration afterSignal{};
};

TEST(ExitSignals, CloseTheProgramAsItsWindowDoesAndASecondEndsItAtOnce)
{
    const struct {
        const char* name;
        int signal;
        bool run;
        bool twice;
        int holdMs;
        bool scratchLeft;  // the files the run wrote are still there
    } cases[] = {
        {"SIGTERM during a run", SIGTERM, true, false, 300, false},
        {"SIGHUP without a run", SIGHUP, false, false, 0, false},
        {"SIGINT twice during a run: no waiting for the test", SIGINT, true, true, 60000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testfiles::TempDir dir;
        testfiles::TempDir control;
        testfiles::WriteBytes(dir / "data.qz", "OggS");
        const std::string ready = (control / "ready").string();

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back("KORVANE_SIGNAL_DATA_DIR=" + dir.Path().string());
        env.push_back("KORVANE_SIGNAL_READY=" + ready);
        env.push_back("KORVANE_SIGNAL_HOLD_MS=" + std::to_string(c.holdMs));
        if (c.run)
            env.push_back("KORVANE_SIGNAL_RUN=1");
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=ExitSignalsChild.MainWindow";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);

        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!fs::exists(ready) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        const bool wasReady = fs::exists(ready);
        if (wasReady) {
            ::kill(child, c.signal);
            if (c.twice) {
                std::this_thread::sleep_for(50ms);
                ::kill(child, c.signal);
            }
        }
        const auto signalled = std::chrono::steady_clock::now();
        Ended ended;
        ended.byTimeout = true;
        while (std::chrono::steady_clock::now() < signalled + 30s) {
            if (::waitpid(child, &ended.status, WNOHANG) == child) {
                ended.byTimeout = false;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        ended.afterSignal = std::chrono::steady_clock::now() - signalled;
        if (ended.byTimeout) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &ended.status, 0);
        }
        ASSERT_TRUE(wasReady) << "the child never got under way";
        ASSERT_FALSE(ended.byTimeout) << "the program went on after the signal";
        EXPECT_TRUE(WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == c.signal)
            << "ended by " << (WIFSIGNALED(ended.status) ? WTERMSIG(ended.status) : -1)
            << ", exit code " << (WIFEXITED(ended.status) ? WEXITSTATUS(ended.status) : -1);
        if (c.twice) {
            EXPECT_LT(ended.afterSignal, 10s) << "the second signal ended it without waiting";
        }
        for (const char* name : {"data.qzw", "data.qzo", "data.qzp"})
            EXPECT_EQ(fs::exists(dir / name), c.scratchLeft) << name;
        EXPECT_TRUE(fs::exists(dir / "data.qz"));
    }
}

}  // namespace
