// bench-run: calls engine tests by their names and prints "NAME RATE" per test.
//
//   bench-run --list                         names every test, in the program's order
//   bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] NAME...
//   bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] --all
//   bench-run --help                         the usage, on the standard output
//
// Every argument is checked before anything runs; a bad one is named, with the
// usage (as is a name beside --list or --all). An option's value may follow it as
// the next argument or after an "=" (--cpu=3). --help says what each option does,
// what a line of output is and the exit codes. The data directory defaults to the
// directory of this program, where the build puts data.qz; an empty name is
// refused. --time adds a "NAME_ms MILLISECONDS" line with the call's wall time.
//
// --all runs the tests as the program's run does: every test in the list's order,
// except those that need a processor feature this processor lacks, and then removes
// the run's scratch files data.qzw, data.qzo and data.qzp from the data directory,
// also when SIGINT, SIGTERM, SIGHUP or SIGPIPE (a closed output) ends it. Tests
// named one by one leave their files for the next call. A test that gave no rate
// is named on the standard error, with the reason where one is known: a processor
// that lacks its feature, or a data file with too few bytes (an empty data.qz).
//
// With --all, and when a named test is one of the data tests (vorbisDecode,
// vorbisEncode, PPMDBench), bench-run first checks the data directory (its length,
// that it is a directory, that this user may write it) and then holds its run
// lock, the program's own korvane.lock there, until it ends, so that neither it
// and the program nor two bench-runs work on one directory at once. When the
// directory cannot be used, another run holds the lock, or the lock file cannot be
// locked or is a symbolic link, it says so, runs nothing and exits with 3.
//
// Exit codes (run_steps.h): 0 done; 1 a test gave no rate; 2 bad arguments or
// processor; 3 the data directory cannot be used or its run lock cannot be had;
// 4 the standard output cannot be written (a full disk, a closed pipe whose
// SIGPIPE is ignored).
//
// The tests run on one processor: the first of the process's allowed set, or the
// one --cpu names (it must be in that set). The processors of a machine need not
// run at the same speed, and a test that moves between them gives figures that do
// not repeat. --no-pin leaves the placement to the system, among every processor the
// process was started with. With --time the first line says which: "cpu N", or
// "cpu unpinned".
//
// Where the threads that a test starts itself run: bench/host/start_mask.h; how
// they sleep while they wait: bench/host/openmp_wait.h.
#include <bench/bench.h>
#include <bench/data_dir.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FileLock.h"
#include "run_order.h"
#include "run_steps.h"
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

constexpr char kUsage[] =
    "usage: bench-run --list\n"
    "       bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] NAME...\n"
    "       bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] --all\n"
    "       bench-run --help\n";

// What --help prints after the usage.
constexpr char kHelp[] =
    "\n"
    "Calls the tests of the benchmark engine (libbench.so) by name, without the\n"
    "program's window.\n"
    "\n"
    "  --list          name every test, one a line, in the program's run order\n"
    "  NAME...         run these tests, in the order given\n"
    "  --all           run every test in that order, but those whose processor\n"
    "                  feature is missing (named), then remove the scratch files\n"
    "                  data.qzw, data.qzo and data.qzp from the data directory\n"
    "  --data-dir DIR  the data directory, with data.qz and the scratch files\n"
    "                  (default: the directory of this program)\n"
    "  --time          a first line \"cpu N\" (or \"cpu unpinned\") and a line\n"
    "                  \"NAME_ms MILLISECONDS\" after each test: the call's wall time\n"
    "  --cpu N         run on processor N, one of those this process may use\n"
    "                  (default: the first of them)\n"
    "  --no-pin        leave the tests' processor to the system\n"
    "  --help          print this text\n"
    "A value may also follow its option after \"=\": --data-dir=DIR, --cpu=N.\n"
    "\n"
    "Each test called prints a line \"NAME RATE\" on the standard output. RATE\n"
    "counts per second: millions of instructions (the instruction tests), MiB\n"
    "copied (Mem...), thousands of elements sorted (the sorts) or of points\n"
    "(FFTBench, FFTBenchOpt), or KiB of sound (vorbisDecode, vorbisEncode,\n"
    "PPMDBench). More is faster; 0 or less means that the test gave no rate.\n"
    "Everything else goes to the standard error.\n"
    "\n"
    "Exit codes:\n"
    "  0  every test called gave a rate\n"
    "  1  a test gave no rate (named on the standard error, with the reason where\n"
    "     one is known)\n"
    "  2  a bad argument, or a processor that --cpu may not use; nothing is run\n"
    "  3  the data directory cannot be used, or another run holds its\n"
    "     korvane.lock; nothing is run\n"
    "  4  the standard output cannot be written; the run stops there\n";

// Names what is wrong with the arguments, then the usage, on the standard error.
int usage(const std::string& what)
{
    std::fprintf(stderr, "bench-run: %s\n%s", what.c_str(), kUsage);
    return benchrun::kExitUsage;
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
// the process was started with (start_mask.h).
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
        usage("processor " + std::to_string(cpu) + " is not in the allowed set of this process (" +
              cpuList(allowed) + ")");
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

// Gives the calling thread every processor the process was started with, for
// --no-pin, where the system places it among them all (start_mask.h: the OpenMP
// run time may have narrowed it). Where the start mask cannot be read the thread
// stays as it is.
void unpin()
{
    cpu_set_t start;
    CPU_ZERO(&start);
    if (korvane_start_mask(&start))
        (void)pthread_setaffinity_np(pthread_self(), sizeof start, &start);
}

// Says, before any test runs, what keeps the data tests from the data directory:
// a path longer than they take, none there, no directory, or one this user may not
// add files to (another user's, a read-only mount). False: nothing runs, for the
// data tests would give no rate there.
bool dataDirUsable(const std::string& dataDir)
{
    const char* dir = dataDir.c_str();
    if (dataDir.size() > kBenchMaxDataDirLength) {
        std::fprintf(stderr,
                     "bench-run: the data directory %s is %zu characters long, and the data "
                     "tests take at most %zu; nothing is run.\n",
                     dir, dataDir.size(), kBenchMaxDataDirLength);
        return false;
    }
    struct stat st {};
    if (::stat(dir, &st) != 0) {
        if (errno == ENOENT)
            std::fprintf(stderr,
                         "bench-run: the data directory %s does not exist; nothing is "
                         "run.\n",
                         dir);
        else
            std::fprintf(stderr,
                         "bench-run: the data directory %s cannot be used: %s; nothing is "
                         "run.\n",
                         dir, std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        std::fprintf(stderr,
                     "bench-run: the data directory %s is not a directory; nothing is "
                     "run.\n",
                     dir);
        return false;
    }
    // The user's own right to add files (the effective ids), as the data tests'
    // writes will have it.
    if (::faccessat(AT_FDCWD, dir, W_OK | X_OK, AT_EACCESS) != 0) {
        std::fprintf(stderr,
                     "bench-run: the data directory %s is not writable by this user (%s), and "
                     "the data tests write their files there; nothing is run.\n",
                     dir, std::strerror(errno));
        return false;
    }
    return true;
}

// Takes the data directory's run lock for the data tests into `lock`, or says why
// not: korvane.lock there, as the program's run takes it (FileLock), so that
// bench-run and the program keep each other out. It is taken without waiting and
// held until bench-run ends; the system drops it when the process ends, however it
// ends. False: bench-run must not run them, for another run may be using the
// directory. A directory that takes no new lock file takes no data file either:
// the data tests say what fails there.
bool lockDataDir(const std::string& dataDir, FileLock& lock)
{
    const std::string lockPath = dataDir + "/" + kBenchRunLockFile;
    switch (lock.TryLock(lockPath)) {
    case FileLock::Result::Acquired: return true;
    case FileLock::Result::NoFile: return true;
    case FileLock::Result::Busy:
        std::fprintf(stderr,
                     "bench-run: another run holds the data directory %s (its lock file %s is "
                     "locked); nothing is run. Run again when that one has finished.\n",
                     dataDir.c_str(), lockPath.c_str());
        return false;
    case FileLock::Result::Link:
        std::fprintf(stderr,
                     "bench-run: the lock file %s is a symbolic link, which bench-run does not "
                     "follow; remove it, and the next run makes a lock file of its own. Without "
                     "it another run could use the data directory %s at the same time, so "
                     "nothing is run.\n",
                     lockPath.c_str(), dataDir.c_str());
        return false;
    case FileLock::Result::Failed: break;
    }
    std::fprintf(stderr,
                 "bench-run: the lock file %s cannot be locked: %s. Without it another run "
                 "could use the data directory %s at the same time, so nothing is run.\n",
                 lockPath.c_str(), std::strerror(lock.Error()), dataDir.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dataDir = programDir();
    bool timeCalls = false;
    bool noPin = false;
    int wantedCpu = -1;
    bool all = false;
    bool list = false;
    bool help = false;
    std::vector<const Test*> chosen;

    // Every argument is read before anything runs, so that a bad one anywhere
    // stops the call whatever comes before it.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "--cpu=3" as "--cpu 3": the value of a long option may follow an "=".
        std::string option = arg;
        std::optional<std::string> attached;
        const std::size_t eq = arg.find('=');
        if (arg.starts_with("--") && eq != std::string::npos) {
            option = arg.substr(0, eq);
            attached = arg.substr(eq + 1);
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (attached)
                return attached;
            if (i + 1 >= argc)
                return std::nullopt;
            return std::string(argv[++i]);
        };
        if (option == "--data-dir") {
            const std::optional<std::string> dir = value();
            if (!dir)
                return usage("--data-dir needs a directory");
            if (dir->empty())
                return usage("--data-dir needs a directory, not an empty name");
            dataDir = *dir;
            continue;
        }
        if (option == "--cpu") {
            const std::optional<std::string> number = value();
            if (!number)
                return usage("--cpu needs a processor number");
            if (!parseCpu(number->c_str(), &wantedCpu))
                return usage("--cpu needs a processor number, not \"" + *number + "\"");
            continue;
        }
        bool* flag = option == "--help" || option == "-h" ? &help
                     : option == "--list"                 ? &list
                     : option == "--time"                 ? &timeCalls
                     : option == "--no-pin"               ? &noPin
                     : option == "--all"                  ? &all
                                                          : nullptr;
        if (flag && attached)
            return usage(option + " takes no value");
        if (flag) {
            *flag = true;
            continue;
        }
        if (arg.starts_with("-"))
            return usage("unknown option \"" + arg + "\"");
        const Test* t = findTest(arg.c_str());
        if (!t)
            return usage("unknown test \"" + arg + "\" (bench-run --list names them)");
        chosen.push_back(t);
    }
    if (help) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return benchrun::flushOutput(stdout, stderr);
    }
    if (list && !chosen.empty())
        return usage("--list names every test: name no test beside it");
    if (list) {
        for (const Test& t : kTests)
            std::printf("%s\n", t.name);
        return benchrun::flushOutput(stdout, stderr);
    }
    if (all && !chosen.empty())
        return usage("--all runs every test: name no test beside it");
    if (!all && chosen.empty())
        return usage("no test named");
    if (noPin && wantedCpu >= 0)
        return usage("--cpu and --no-pin exclude each other");
    const bool pin = !noPin;

    // Strip trailing separators: the tests append "/data.qz" and so on themselves.
    while (dataDir.size() > 1 && dataDir.back() == '/')
        dataDir.pop_back();

    // Bound before any test runs, so every thread a test starts inherits the mask.
    int cpu = -1;
    if (pin && (cpu = pinToCpu(wantedCpu)) < 0)
        return benchrun::kExitUsage;
    if (!pin)
        unpin();
    // The data tests write their files in the data directory and the run removes
    // them at its end: another run there at the same time would time them.
    bool dataTests = all;
    for (const Test* t : chosen)
        dataTests = dataTests || t->data != nullptr;
    FileLock runLock;
    if (dataTests && (!dataDirUsable(dataDir) || !lockDataDir(dataDir, runLock)))
        return benchrun::kExitDataDir;
    if (timeCalls) {
        if (pin)
            std::printf("cpu %d\n", cpu);
        else
            std::printf("cpu unpinned\n");
    }

    if (all)
        return benchrun::runAll(kTests, dataDir, timeCalls, stdout, stderr);
    return benchrun::runNamed(chosen, dataDir, timeCalls, stdout, stderr);
}
