// bench-run's processor choice: run as a child process under an affinity mask this
// test sets on itself (a child inherits it), then read the "cpu" line of --time.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_run_support.h"

namespace {

using benchruntest::benchRun;
using benchruntest::RunResult;

std::vector<int> allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set))
                cpus.push_back(c);
    return cpus;
}

// Restricts this thread (and so the children it starts) to `cpus` while it lives.
class MaskScope {
public:
    explicit MaskScope(const std::vector<int>& cpus)
    {
        pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus)
            CPU_SET(c, &set);
        ok_ = pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
    }
    ~MaskScope() { pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_); }
    bool ok() const { return ok_; }

private:
    cpu_set_t saved_;
    bool ok_ = false;
};

// MMXAdd is the cheapest test that runs on every x86-64 processor.
TEST(BenchRun, RunsOnTheChosenProcessorAndSaysWhich)
{
    const std::vector<int> all = allowedCpus();
    ASSERT_FALSE(all.empty());
    // A mask that leaves out the first processor, when there is more than one, so
    // "first allowed" cannot pass as "processor 0" or "the first of the machine".
    const std::vector<int> tail =
        all.size() > 1 ? std::vector<int>(all.begin() + 1, all.end()) : all;
    const struct {
        const char* what;
        std::vector<int> mask;
        std::string args;
        std::string cpuLine;
    } cases[] = {
        {"default: the first allowed", tail, "", "cpu " + std::to_string(tail.front())},
        {"--cpu: the last allowed", all, "--cpu " + std::to_string(all.back()),
         "cpu " + std::to_string(all.back())},
        {"--cpu=N", all, "--cpu=" + std::to_string(all.back()),
         "cpu " + std::to_string(all.back())},
        {"--no-pin", all, "--no-pin", "cpu unpinned"},
    };
    for (const auto& c : cases) {
        MaskScope scope(c.mask);
        ASSERT_TRUE(scope.ok()) << c.what;
        RunResult r = benchRun("--time " + c.args + " MMXAdd");
        EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        std::istringstream lines(r.out);
        std::string first;
        std::getline(lines, first);
        EXPECT_EQ(first, c.cpuLine) << c.what;
        // The rest stays "NAME VALUE" lines.
        EXPECT_NE(r.out.find("\nMMXAdd "), std::string::npos) << c.what << ":\n" << r.out;
        EXPECT_NE(r.out.find("\nMMXAdd_ms "), std::string::npos) << c.what << ":\n" << r.out;
    }

    // Without --time the output is the rates alone, as before.
    RunResult plain = benchRun("MMXAdd");
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.out.rfind("MMXAdd ", 0), 0u) << plain.out;
}

// The processors in a list of the form of /proc's Cpus_allowed_list ("0-2,5").
std::vector<int> parseCpuList(const std::string& list)
{
    std::vector<int> cpus;
    std::istringstream in(list);
    std::string range;
    while (std::getline(in, range, ',')) {
        const std::size_t dash = range.find('-');
        const int first = std::stoi(range.substr(0, dash));
        const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
        for (int c = first; c <= last; ++c)
            cpus.push_back(c);
    }
    return cpus;
}

// --no-pin leaves bench-run's main thread on every processor the process may use,
// also where the OpenMP run time bound it to one place as it was loaded: read from
// /proc while it runs.
TEST(BenchRun, NoPinLeavesEveryAllowedProcessor)
{
    std::vector<std::string> args{"--no-pin", "--time"};
    for (int i = 0; i < 20; ++i)
        args.push_back("MMXAdd");
    benchruntest::StartedRun run(args);
    ASSERT_TRUE(run.started());
    ASSERT_EQ(run.readLine(), "cpu unpinned");
    ASSERT_EQ(run.readLine().rfind("MMXAdd ", 0), 0u);
    std::ifstream status("/proc/" + std::to_string(run.pid()) + "/status");
    std::string line;
    std::string list;
    while (std::getline(status, line))
        if (line.rfind("Cpus_allowed_list:", 0) == 0)
            list = line.substr(line.find_first_not_of(" \t", 18));
    ASSERT_FALSE(list.empty()) << "bench-run ended before its mask was read";
    EXPECT_EQ(parseCpuList(list), allowedCpus());
}

// Each bad argument is named on the standard error, with the usage, and nothing
// runs: exit code 2.
TEST(BenchRun, RefusesAProcessorOutsideTheAllowedSetAndBadArguments)
{
    const std::vector<int> all = allowedCpus();
    ASSERT_FALSE(all.empty());
    // Only the last processor allowed; ask for one outside: the first when there
    // are several, else the one after it.
    const int only = all.back();
    const int outside = all.size() > 1 ? all.front() : only + 1;
    MaskScope scope({only});
    ASSERT_TRUE(scope.ok());

    const std::string& usage = benchruntest::kUsage;
    const auto notAllowed = [&](const std::string& cpu) {
        return "processor " + cpu + " is not in the allowed set of this process (" +
               std::to_string(only) + ")";
    };
    const struct {
        std::string args;  // before MMXAdd
        std::string message;
    } cases[] = {
        {"--cpu " + std::to_string(outside), notAllowed(std::to_string(outside))},
        {"--cpu=" + std::to_string(outside), notAllowed(std::to_string(outside))},
        {"--cpu -1", "--cpu needs a processor number, not \"-1\""},
        {"--cpu 2x", "--cpu needs a processor number, not \"2x\""},
        {"--cpu=", "--cpu needs a processor number, not \"\""},
        {"--cpu 100000", notAllowed("100000")},
        {"--cpu 99999999999", "--cpu needs a processor number, not \"99999999999\""},
        {"--cpu " + std::to_string(only) + " --no-pin", "--cpu and --no-pin exclude each other"},
        {"--data-dir ''", "--data-dir needs a directory, not an empty name"},
        {"--data-dir=", "--data-dir needs a directory, not an empty name"},
        {"--no-pin=1", "--no-pin takes no value"},
        {"--bogus=1", "unknown option \"--bogus=1\""},
        {"intadd", "unknown test \"intadd\" (bench-run --list names them)"},
    };
    for (const auto& c : cases) {
        RunResult r = benchRun("--time " + c.args + " MMXAdd");
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_EQ(r.err, "bench-run: " + c.message + "\n" + usage) << c.args;
        EXPECT_EQ(r.out, "") << c.args << ": no test runs";
    }
    RunResult missing = benchRun("MMXAdd --cpu");
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "bench-run: --cpu needs a processor number\n" + usage);
}

// --all removes the run's scratch files also when a signal ends it, or a closed
// output (bench-run --all | head -n 1): here stale ones, while the first tests run.
// The sample stays. Tests named one by one leave them for the next call, also when
// a signal ends the run.
TEST(BenchRun, AllRemovesTheScratchFilesWhenASignalOrAClosedOutputEndsIt)
{
    namespace fs = std::filesystem;
    enum class End { Sigterm, ClosedOutput, ClosedOutputSigpipeIgnored };
    const struct {
        const char* name;
        std::vector<std::string> tests;
        End end;
        bool endedBy;  // the signal below, else the exit code
        int code;
        bool scratchStays;
    } cases[] = {
        {"SIGTERM", {"--all"}, End::Sigterm, true, SIGTERM, false},
        {"a closed output", {"--all"}, End::ClosedOutput, true, SIGPIPE, false},
        // The write fails instead: the output's exit code.
        {"a closed output with SIGPIPE ignored",
         {"--all"},
         End::ClosedOutputSigpipeIgnored,
         false,
         4,
         false},
        {"SIGTERM, tests named one by one",
         {"IntAdd", "IntSub"},
         End::Sigterm,
         true,
         SIGTERM,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = fs::path(testing::TempDir()) / "bench_run_all";
        fs::remove_all(dir);
        fs::create_directories(dir);
        const char* scratch[] = {"data.qzw", "data.qzo", "data.qzp"};
        for (const char* name : {"data.qz", "data.qzw", "data.qzo", "data.qzp"})
            std::ofstream(dir / name) << "stale";

        std::vector<std::string> args{"--data-dir", dir.string()};
        args.insert(args.end(), c.tests.begin(), c.tests.end());
        benchruntest::StartedRun run(args, c.end == End::ClosedOutputSigpipeIgnored);
        ASSERT_TRUE(run.started());
        // The first line comes after the first test: the handler is in place by then.
        // A closed output shows at the next test's line.
        const std::string first = run.readLine();
        const int status = c.end == End::Sigterm ? run.end(SIGTERM) : run.closeOutputAndWait();

        EXPECT_EQ(first.rfind("IntAdd ", 0), 0u) << first;
        if (c.endedBy)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.code) << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.code) << status;
        for (const char* name : scratch)
            EXPECT_EQ(fs::exists(dir / name), c.scratchStays) << name;
        EXPECT_TRUE(fs::exists(dir / "data.qz"));
        fs::remove_all(dir);
    }
}

}  // namespace
