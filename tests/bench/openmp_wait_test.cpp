// How the PPMd restart's OpenMP team waits between restarts, and the environment
// that the program and its children see meanwhile. ctest runs these cases once as
// they are and once each with OMP_WAIT_POLICY=active and GOMP_SPINCOUNT=infinite,
// which the run time reads as it is loaded.
#include <gtest/gtest.h>

#include <omp.h>
#include <pthread.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
// one processor as the program's run pins it. The team's threads run only inside the
// restarts' regions: whatever the environment says about waiting, they take a small
// part of the processor time that the caller's work takes (spinning between restarts
// they would take several times that).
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
    double caller = 0;
    double process = 0;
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
        caller = seconds(CLOCK_THREAD_CPUTIME_ID) - caller0;
        process = seconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
        ppmdReleaseHeap();
    }).join();
    ASSERT_GT(caller, 0.0);
    // The test's main thread waits in join meanwhile: the rest is the team's.
    const double team = process - caller;
    EXPECT_LT(team, 0.1 * caller) << "caller " << caller << " s, team " << team << " s";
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
