// How the PPMd restart's OpenMP team waits between restarts, and the environment
// that the program and its children see meanwhile. ctest runs these cases once as
// they are and once each with OMP_WAIT_POLICY=active and GOMP_SPINCOUNT=infinite,
// which the run time reads as it is loaded.
#include <gtest/gtest.h>

#include <omp.h>
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/NamedRows.h"
#include "../support/StartProcessors.h"
#include "ppmd/coder.h"
#include "ppmd/model_memory.h"
#include "ppmd_inputs.h"

extern char** environ;

using namespace bench::ppmd;

namespace {

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The environment the program was started with, as the kernel keeps it.
std::vector<std::string> startEnvironment()
{
    std::ifstream f("/proc/self/environ", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> entries;
    std::string::size_type from = 0;
    for (std::string::size_type end; (end = all.find('\0', from)) != std::string::npos;
         from = end + 1)
        entries.push_back(all.substr(from, end - from));
    return entries;
}

std::string startValue(const std::vector<std::string>& entries, const std::string& name)
{
    for (const std::string& e : entries)
        if (e.compare(0, name.size() + 1, name + "=") == 0)
            return e.substr(name.size() + 1);
    return "(unset)";
}

}  // namespace

// A compression with several restarts in 1 MiB of model memory, on a caller pinned to
// one processor as the program's run pins it, and then a pause of known length before
// any next restart, the caller asleep. The team's threads run only inside the
// restarts' regions: whatever the environment says about waiting, they sleep in the
// pause and take no processor time there (a few microseconds at most). Spinning as
// they wait (OMP_WAIT_POLICY=active, GOMP_SPINCOUNT=infinite) each of them takes
// processor time for as much of the pause as it gets a processor, which even on a
// machine busy with three times as much work as it has processors is a third of the
// pause. The bound, 1% of the pause, lies far from both, so that the load beside the
// test decides nothing. (The run time's own default, a spin of some 300,000 rounds
// before it sleeps, takes a millisecond or two of each thread's at the pause's start
// on an idle machine, which the bound catches too; on a busy one it may not show.)
// (The team's share of the compression itself is no such measure: on a busy machine
// its work in the regions takes about as long as the caller's.)
TEST(OpenMpWait, RestartTeamDoesNotRunBetweenRestarts)
{
    const std::vector<int> startCpus = testprocessors::StartProcessors();
    if (startCpus.size() < 2 || omp_get_max_threads() < 2)
        GTEST_SKIP() << "no team: the process has one processor";
    // Random bytes fill 1 MiB of model memory quickly: the model restarts some ten
    // times, a few tens of milliseconds of the caller's work apart.
    const std::string input = [] {
        const ppmdtest::Bytes b = ppmdtest::randomBytes(400000);
        return std::string(b.begin(), b.end());
    }();
    constexpr double kPause = 0.3;  // seconds
    double caller = 0;
    double compressionTeam = 0;
    double pauseTeam = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(startCpus.back(), &one);
        ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
        ASSERT_TRUE(ppmdReserveHeap(1));
        std::istringstream in(input, std::ios::binary);
        std::ostringstream out(std::ios::binary);
        const double caller0 = seconds(CLOCK_THREAD_CPUTIME_ID);
        const double process0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
        ppmdCompressStream(out, in, 8);
        const double caller1 = seconds(CLOCK_THREAD_CPUTIME_ID);
        const double process1 = seconds(CLOCK_PROCESS_CPUTIME_ID);
        std::this_thread::sleep_for(std::chrono::duration<double>(kPause));
        const double caller2 = seconds(CLOCK_THREAD_CPUTIME_ID);
        const double process2 = seconds(CLOCK_PROCESS_CPUTIME_ID);
        ppmdReleaseHeap();
        // The test's main thread waits in join meanwhile: the rest is the team's.
        caller = caller1 - caller0;
        compressionTeam = (process1 - process0) - caller;
        pauseTeam = (process2 - process1) - (caller2 - caller1);
    }).join();
    ASSERT_GT(caller, 0.0);
    std::cout << "[ FIGURES  ] compression: caller " << caller << " s, team " << compressionTeam
              << " s; pause of " << kPause << " s: team " << pauseTeam << " s\n";
    EXPECT_LT(pauseTeam, 0.01 * kPause) << "the team ran in the pause between restarts";
}

// The run time's wait is chosen without changing the environment: the program reads
// every variable, those two included, as it was started, and so does a child.
TEST(OpenMpWait, EnvironmentStaysAsTheProgramWasStarted)
{
    const std::vector<std::string> start = startEnvironment();
    ASSERT_FALSE(start.empty());
    std::vector<std::string> now;
    for (char** e = environ; *e != nullptr; ++e)
        now.emplace_back(*e);
    EXPECT_EQ(now, start);

    const std::string names[] = {"OMP_WAIT_POLICY", "GOMP_SPINCOUNT"};
    std::string expected;
    for (const std::string& name : names) {
        const char* value = std::getenv(name.c_str());
        EXPECT_EQ(value != nullptr ? std::string(value) : "(unset)", startValue(start, name))
            << name;
        expected += startValue(start, name) + "\n";
    }
    FILE* child = popen(
        "sh -c 'echo \"${OMP_WAIT_POLICY-(unset)}\"; echo \"${GOMP_SPINCOUNT-(unset)}\"'", "r");
    ASSERT_NE(child, nullptr);
    std::string seen;
    char buf[256];
    while (std::fgets(buf, sizeof buf, child) != nullptr)
        seen += buf;
    EXPECT_EQ(pclose(child), 0);
    EXPECT_EQ(seen, expected);
}

namespace {

using testrows::PrintTo;

// An environment, a name looked up in it, and the value the C library gives.
struct LookUp {
    const char* name;
    std::vector<std::string> environment;
    const char* variable;
    const char* value;  // nullptr: not set
};

const LookUp kLookUps[] = {
    {.name = "a_longer_name_that_begins_with_it_comes_first",
     .environment = {"QT_QPA_PLATFORMTHEME=gtk3", "QT_QPA_PLATFORM=offscreen"},
     .variable = "QT_QPA_PLATFORM",
     .value = "offscreen"},
    {.name = "only_a_longer_name_that_begins_with_it",
     .environment = {"QT_QPA_PLATFORMTHEME=gtk3"},
     .variable = "QT_QPA_PLATFORM",
     .value = nullptr},
    {.name = "a_shorter_name_that_it_begins_with_comes_first",
     .environment = {"QT_QPA=x", "QT_QPA_PLATFORM=offscreen"},
     .variable = "QT_QPA_PLATFORM",
     .value = "offscreen"},
    {.name = "an_entry_without_equals_sign",
     .environment = {"QT_QPA_PLATFORM", "QT_QPA_PLATFORM=offscreen"},
     .variable = "QT_QPA_PLATFORM",
     .value = "offscreen"},
    {.name = "an_empty_value",
     .environment = {"QT_QPA_PLATFORM=", "QT_QPA_PLATFORM=offscreen"},
     .variable = "QT_QPA_PLATFORM",
     .value = ""},
};

using ProgramGetenv = testing::TestWithParam<LookUp>;

}  // namespace

// The program's getenv, which every library calls in place of the C library's,
// answers as the C library does: the value of the first entry that is the name
// followed by '=', never the tail of another name that begins with it.
TEST_P(ProgramGetenv, AnswersAsTheCLibraryDoes)
{
    const LookUp& c = GetParam();
    std::vector<std::string> entries = c.environment;
    std::vector<char*> table;
    for (std::string& e : entries)
        table.push_back(e.data());
    table.push_back(nullptr);
    char** const saved = environ;
    environ = table.data();
    const char* got = getenv(c.variable);
    const std::string value = got != nullptr ? got : "(unset)";
    environ = saved;
    EXPECT_EQ(value, c.value != nullptr ? c.value : "(unset)");
}

INSTANTIATE_TEST_SUITE_P(, ProgramGetenv, testing::ValuesIn(kLookUps), testrows::kRowName);
