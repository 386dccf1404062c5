// bench-run: calls engine tests by their names and prints "NAME RATE" per test.
//
//   bench-run --list                         names every test, in the program's order
//   bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] NAME...
//   bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] --all
//
// The data directory defaults to the directory of this program, where the build
// puts data.qz. --time adds a "NAME_ms MILLISECONDS" line with the call's wall time.
//
// --all runs the tests as the program's run does: every test in the list's order,
// except those that need a processor feature this processor lacks, and then removes
// the run's scratch files data.qzw, data.qzo and data.qzp from the data directory,
// also when SIGINT, SIGTERM or SIGHUP ends it. It exits with 1 when a test gave no
// rate. Tests named one by one leave their files for the next call.
//
// The tests run on one processor: the first of the process's allowed set, or the
// one --cpu names (it must be in that set). The processors of a machine need not
// run at the same speed, and a test that moves between them gives figures that do
// not repeat. --no-pin leaves the placement to the system. With --time the first
// line says which: "cpu N", or "cpu unpinned".
//
// Threads that a test starts itself (the OpenMP team of the PPMd model reset)
// place themselves on the processors the process started with, less the pinned
// main thread's, so nothing of theirs runs beside the timed work.
#include <bench/bench.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "run_order.h"
#include "start_mask.h"

namespace {

using benchrun::kTests;
using benchrun::Test;

const Test* findTest(const char* name)
{
    for (const Test& t : kTests)
        if (std::strcmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

std::string programDir()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = '\0';
    std::string p(buf);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec * 1e-6;
}

int usage()
{
    std::fprintf(stderr, "usage: bench-run --list\n"
                         "       bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] NAME...\n"
                         "       bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] --all\n");
    return 2;
}

// The processors as a list of ranges ("0-3,6"), for messages.
std::string cpuList(const cpu_set_t& set)
{
    std::string out;
    for (int c = 0; c < CPU_SETSIZE; ++c) {
        if (!CPU_ISSET(c, &set))
            continue;
        int last = c;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &set))
            ++last;
        if (!out.empty())
            out += ',';
        out += std::to_string(c);
        if (last > c)
            out += '-' + std::to_string(last);
        c = last;
    }
    return out;
}

// Parses a processor number: decimal digits only, within int.
bool parseCpu(const char* text, int* cpu)
{
    if (*text < '0' || *text > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > INT_MAX)
        return false;
    *cpu = static_cast<int>(v);
    return true;
}

// Binds the calling thread to one processor of the allowed set: `wanted`, or the
// first of the set when `wanted` is negative. Returns the processor, or -1 after a
// message when it is not allowed or the binding fails. The allowed set is the one
// the process was started with, read before the OpenMP run time could bind this
// thread to one place.
int pinToCpu(int wanted)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (!korvane_start_mask(&allowed) && sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::fprintf(stderr, "bench-run: cannot read the allowed processors: %s\n",
                     std::strerror(errno));
        return -1;
    }
    int cpu = wanted;
    if (cpu < 0) {
        for (int c = 0; c < CPU_SETSIZE && cpu < 0; ++c)
            if (CPU_ISSET(c, &allowed))
                cpu = c;
    } else if (cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) {
        std::fprintf(stderr,
                     "bench-run: processor %d is not in the allowed set of this process (%s)\n",
                     cpu, cpuList(allowed).c_str());
        return -1;
    }
    if (cpu < 0) {
        std::fprintf(stderr, "bench-run: the allowed set of this process is empty\n");
        return -1;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    int err = pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    if (err != 0) {
        std::fprintf(stderr, "bench-run: cannot bind to processor %d: %s\n", cpu,
                     std::strerror(err));
        return -1;
    }
    return cpu;
}

const char* featureName(bench::CpuFeature feature)
{
    switch (feature) {
    case bench::CpuFeature::MMX: return "MMX";
    case bench::CpuFeature::SSE: return "SSE";
    case bench::CpuFeature::SSE2: return "SSE2";
    case bench::CpuFeature::Now3D: return "3DNow!";
    }
    return "?";
}

// The tests that --all runs: every test whose feature this processor has, as the
// engine itself decides it. The ones left out are named on the standard error,
// one line per missing feature.
std::vector<const Test*> testsThisProcessorHas()
{
    std::vector<const Test*> runs;
    std::map<bench::CpuFeature, std::string> leftOut;
    for (const Test& t : kTests) {
        if (!t.needs || bench::cpuHas(*t.needs))
            runs.push_back(&t);
        else
            leftOut[*t.needs] += std::string(" ") + t.name;
    }
    for (const auto& [feature, names] : leftOut)
        std::fprintf(stderr, "bench-run: this processor lacks %s; left out:%s\n",
                     featureName(feature), names.c_str());
    return runs;
}

// The scratch files of a run, as full paths, made before the first test: the signal
// handler may only remove them. An empty path is one too long to build.
const char* const kScratchFiles[] = {"/data.qzw", "/data.qzo", "/data.qzp"};
char scratchPaths[std::size(kScratchFiles)][PATH_MAX];

void removeScratchFiles()
{
    for (const char* path : scratchPaths)
        if (path[0] != '\0')
            unlink(path);
}

// Removes the files and ends the process by the same signal (the handler is reset
// to the default action on entry, and the signal stays blocked until it returns).
void removeScratchFilesAndEnd(int sig)
{
    removeScratchFiles();
    raise(sig);
}

void removeScratchFilesOnSignals(const std::string& dataDir)
{
    for (std::size_t i = 0; i < std::size(kScratchFiles); ++i) {
        int n = std::snprintf(scratchPaths[i], sizeof scratchPaths[i], "%s%s", dataDir.c_str(),
                              kScratchFiles[i]);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof scratchPaths[i])
            scratchPaths[i][0] = '\0';
    }
    struct sigaction action = {};
    action.sa_handler = removeScratchFilesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the caller ignores (nohup) stays ignored.
        struct sigaction old = {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dataDir = programDir();
    bool timeCalls = false;
    bool pin = true;
    int wantedCpu = -1;
    bool all = false;
    std::vector<const Test*> chosen;

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--list") == 0) {
            for (const Test& t : kTests)
                std::printf("%s\n", t.name);
            return 0;
        }
        if (std::strcmp(arg, "--data-dir") == 0) {
            if (++i >= argc)
                return usage();
            dataDir = argv[i];
            continue;
        }
        if (std::strcmp(arg, "--time") == 0) {
            timeCalls = true;
            continue;
        }
        if (std::strcmp(arg, "--cpu") == 0) {
            if (++i >= argc)
                return usage();
            if (!parseCpu(argv[i], &wantedCpu)) {
                std::fprintf(stderr, "bench-run: --cpu needs a processor number, not \"%s\"\n",
                             argv[i]);
                return 2;
            }
            continue;
        }
        if (std::strcmp(arg, "--no-pin") == 0) {
            pin = false;
            continue;
        }
        if (std::strcmp(arg, "--all") == 0) {
            all = true;
            continue;
        }
        if (arg[0] == '-')
            return usage();
        const Test* t = findTest(arg);
        if (!t) {
            std::fprintf(stderr, "bench-run: unknown test \"%s\" (bench-run --list names them)\n",
                         arg);
            return 2;
        }
        chosen.push_back(t);
    }
    if (all == !chosen.empty())
        return usage();
    if (!pin && wantedCpu >= 0) {
        std::fprintf(stderr, "bench-run: --cpu and --no-pin exclude each other\n");
        return 2;
    }

    // Bound before any test runs, so every thread a test starts inherits the mask.
    int cpu = -1;
    if (pin && (cpu = pinToCpu(wantedCpu)) < 0)
        return 2;
    if (timeCalls) {
        if (pin)
            std::printf("cpu %d\n", cpu);
        else
            std::printf("cpu unpinned\n");
    }

    // Strip trailing separators: the tests append "/data.qz" and so on themselves.
    while (dataDir.size() > 1 && dataDir.back() == '/')
        dataDir.pop_back();

    if (all) {
        chosen = testsThisProcessorHas();
        removeScratchFilesOnSignals(dataDir);
    }

    std::string noRate;
    for (const Test* t : chosen) {
        std::vector<char> dir(dataDir.begin(), dataDir.end());
        dir.push_back('\0');
        double t0 = nowMs();
        long rate = t->plain ? t->plain() : t->data(dir.data());
        double ms = nowMs() - t0;
        std::printf("%s %ld\n", t->name, rate);
        if (timeCalls)
            std::printf("%s_ms %.1f\n", t->name, ms);
        std::fflush(stdout);
        if (rate <= 0)
            noRate += std::string(" ") + t->name;
    }
    if (!all)
        return 0;
    removeScratchFiles();
    if (!noRate.empty()) {
        std::fprintf(stderr, "bench-run: no rate from:%s\n", noRate.c_str());
        return 1;
    }
    return 0;
}
