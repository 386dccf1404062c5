// bench-run: calls engine tests by their names and prints "NAME RATE" per test.
//
//   bench-run --list                         names every test
//   bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] NAME...
//
// The data directory defaults to the directory of this program, where the build
// puts data.qz. --time adds a "NAME_ms MILLISECONDS" line with the call's wall time.
//
// The tests run on one processor: the first of the process's allowed set, or the
// one --cpu names (it must be in that set). The processors of a machine need not
// run at the same speed, and a test that moves between them gives figures that do
// not repeat. --no-pin leaves the placement to the system. With --time the first
// line says which: "cpu N", or "cpu unpinned".
//
// Threads that a test starts itself (the OpenMP team of the PPMd model reset)
// inherit the main thread's mask, so they share its one processor. The team is
// released at the end of each reset, so no idle worker waits there beside the coder
// between two restarts; each restart starts a fresh team.
#include <bench/bench.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Test {
    const char* name;
    BenchTestFn plain;
    BenchDataTestFn data;
};

const Test kTests[] = {
    {"IntAdd", IntAdd, nullptr},
    {"IntSub", IntSub, nullptr},
    {"IntMul", IntMul, nullptr},
    {"IntDiv", IntDiv, nullptr},
    {"FloatAdd", FloatAdd, nullptr},
    {"FloatSub", FloatSub, nullptr},
    {"FloatMul", FloatMul, nullptr},
    {"FloatDiv", FloatDiv, nullptr},
    // SIMD
    {"MMXAdd", MMXAdd, nullptr},
    {"MMXSub", MMXSub, nullptr},
    {"MMXMul", MMXMul, nullptr},
    {"SSEAdd", SSEAdd, nullptr},
    {"SSESub", SSESub, nullptr},
    {"SSEMul", SSEMul, nullptr},
    {"SSEDiv", SSEDiv, nullptr},
    {"SSE2Add", SSE2Add, nullptr},
    {"SSE2Sub", SSE2Sub, nullptr},
    {"SSE2Mul", SSE2Mul, nullptr},
    {"SSE2Div", SSE2Div, nullptr},
    {"_3DNowAdd", _3DNowAdd, nullptr},
    {"_3DNowSub", _3DNowSub, nullptr},
    {"_3DNowMul", _3DNowMul, nullptr},
    {"_3DNowDiv", _3DNowDiv, nullptr},

    // memory copies
    {"MemCpy", MemCpy, nullptr},
    {"MemC", MemC, nullptr},
    {"MemRepMovsd", MemRepMovsd, nullptr},
    {"MemFPU", MemFPU, nullptr},
    {"MemAsm4B", MemAsm4B, nullptr},
    {"MemAsm8B", MemAsm8B, nullptr},
    {"MemMMX8B", MemMMX8B, nullptr},
    {"MemMMX16B", MemMMX16B, nullptr},
    {"MemSSE", MemSSE, nullptr},
    {"MemSSEmovntq8B", MemSSEmovntq8B, nullptr},
    {"MemSSEmovntq16B", MemSSEmovntq16B, nullptr},
    {"MemSSEmovntqPre16B", MemSSEmovntqPre16B, nullptr},
    {"MemSSEmovntps16B", MemSSEmovntps16B, nullptr},
    {"MemSSEmovntpsPre32B", MemSSEmovntpsPre32B, nullptr},
    {"MemSSE2movapd", MemSSE2movapd, nullptr},

    // sorts
    {"insertionSort", insertionSort, nullptr},
    {"shellSort", shellSort, nullptr},
    {"mergeSort", mergeSort, nullptr},
    {"heapSort", heapSort, nullptr},
    {"quickSort", quickSort, nullptr},
    {"largeObjectSort", largeObjectSort, nullptr},

    // FFT
    {"FFTBench", FFTBench, nullptr},
    {"FFTBenchOpt", FFTBenchOpt, nullptr},

    // PPMd
    {"PPMDBench", nullptr, PPMDBench},

    // Vorbis
    {"vorbisDecode", nullptr, vorbisDecode},
    {"vorbisEncode", nullptr, vorbisEncode},
};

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
    std::fprintf(stderr,
                 "usage: bench-run --list\n"
                 "       bench-run [--data-dir DIR] [--time] [--cpu N | --no-pin] NAME...\n");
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
// message when it is not allowed or the binding fails.
int pinToCpu(int wanted)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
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

}  // namespace

int main(int argc, char** argv)
{
    std::string dataDir = programDir();
    bool timeCalls = false;
    bool pin = true;
    int wantedCpu = -1;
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
    if (chosen.empty())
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
    }
    return 0;
}
