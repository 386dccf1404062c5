#include "run_steps.h"

#include "FileSizeSignalHeld.h"

#include <bench/data_dir.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <map>

namespace benchrun {

namespace {

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec * 1e-6;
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

// The size of a regular file, or -1.
long long regularFileSize(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

// The file of the data directory whose bytes a data test's rate counts, and in
// what unit: the Vorbis tests count whole KiB. A test that fails leaves its own
// message; one that ends well on too few bytes gives 0 without a word.
struct Counted {
    const char* test;
    const char* file;
    long long unit;
};
constexpr Counted kCounted[] = {
    {"vorbisDecode", kBenchScratchPcm, 1024},  // the PCM it wrote, kept only after a whole decode
    {"vorbisEncode", kBenchScratchPcm, 1024},  // the PCM it read
    {"PPMDBench", kBenchScratchPcm, 1},
};

// Says why a data test gave no rate when its counted file is there but too short.
void explainNoRate(const Test& t, const std::string& dataDir, std::FILE* notes)
{
    for (const Counted& c : kCounted) {
        if (std::string(c.test) != t.name)
            continue;
        // A directory the engine's path buffers cannot hold was refused with a
        // message, and what stands there is not the test's.
        const std::string path = dataDir + "/" + c.file;
        if (path.size() >= kBenchPathBufferSize)
            return;
        const long long bytes = regularFileSize(path);
        if (bytes < 0 || bytes >= c.unit)
            return;
        std::string why;
        if (std::string(c.test) == "vorbisDecode") {
            const std::string sample = dataDir + "/" + kBenchSample;
            if (bytes > 0)
                why = sample + " decoded to only " + std::to_string(bytes) + " bytes of PCM (" +
                      path + "), and the rate counts whole KiB";
            else if (regularFileSize(sample) == 0)
                why = sample + " is empty: there is nothing to decode";
            else
                why = sample + " holds no Ogg Vorbis audio: it decoded to nothing";
        } else if (bytes > 0) {
            why = "its input " + path + " holds only " + std::to_string(bytes) +
                  " bytes, and the rate counts whole KiB";
        } else {
            why = "its input " + path + " is empty";
        }
        std::fprintf(notes, "bench-run: %s gave no rate: %s\n", t.name, why.c_str());
        return;
    }
}

// The scratch files of a run, as full paths, made before the first test: the signal
// handler may only remove them. An empty path is one too long to build.
char scratchPaths[std::size(kBenchScratchFiles)][PATH_MAX];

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
    for (std::size_t i = 0; i < std::size(kBenchScratchFiles); ++i) {
        int n = std::snprintf(scratchPaths[i], sizeof scratchPaths[i], "%s/%s", dataDir.c_str(),
                              kBenchScratchFiles[i]);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof scratchPaths[i])
            scratchPaths[i][0] = '\0';
    }
    struct sigaction action = {};
    action.sa_handler = removeScratchFilesAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    // SIGPIPE: the reader of the output went away (bench-run --all | head).
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        // A signal the caller ignores (nohup) stays ignored; an ignored SIGPIPE
        // makes the write fail instead, and the run ends as on any write error.
        struct sigaction old = {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &action, nullptr);
    }
}

}  // namespace

std::vector<const Test*> testsThisProcessorHas(std::span<const Test> tests, std::FILE* notes,
                                               HasFeature has)
{
    std::vector<const Test*> runs;
    std::map<bench::CpuFeature, std::string> leftOut;
    for (const Test& t : tests) {
        if (!t.needs || has(*t.needs))
            runs.push_back(&t);
        else
            leftOut[*t.needs] += std::string(" ") + t.name;
    }
    for (const auto& [feature, names] : leftOut)
        std::fprintf(notes, "bench-run: this processor lacks %s; left out:%s\n",
                     featureName(feature), names.c_str());
    return runs;
}

namespace {

// The first error writing `out` (an errno value), or 0. Nothing written is kept in
// the stream's buffer past a test: a closed or full output shows after the test
// that wrote into it. An output file past the file size limit fails with EFBIG
// here, as a full one with ENOSPC, instead of SIGXFSZ ending the run unsaid.
int writeError(std::FILE* out)
{
    const FileSizeSignalHeld held;
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out))
        return 0;
    return errno != 0 ? errno : EIO;
}

struct Outcome {
    std::vector<std::string> noRate;  // the tests that gave none, in their order
    int writeError = 0;               // the run stopped at this error writing the output
};

Outcome runTests(const std::vector<const Test*>& tests, const std::string& dataDir, bool timeCalls,
                 std::FILE* out, std::FILE* notes, HasFeature has)
{
    Outcome o;
    for (const Test* t : tests) {
        std::vector<char> dir(dataDir.begin(), dataDir.end());
        dir.push_back('\0');
        double t0 = nowMs();
        long rate = t->plain ? t->plain() : t->data(dir.data());
        double ms = nowMs() - t0;
        std::fprintf(out, "%s %ld\n", t->name, rate);
        if (timeCalls)
            std::fprintf(out, "%s_ms %.1f\n", t->name, ms);
        // The results that would follow are lost as well.
        if ((o.writeError = writeError(out)) != 0)
            break;
        if (rate > 0)
            continue;
        o.noRate.emplace_back(t->name);
        if (t->needs && !has(*t->needs))
            std::fprintf(notes, "bench-run: %s gave no rate: this processor lacks %s\n", t->name,
                         featureName(*t->needs));
        else if (t->data)
            explainNoRate(*t, dataDir, notes);
    }
    return o;
}

int reportWriteError(int err, std::FILE* notes)
{
    std::fprintf(notes, "bench-run: cannot write the results on the standard output: %s\n",
                 std::strerror(err));
    return kExitOutput;
}

int exitCode(const Outcome& o, std::FILE* notes)
{
    if (o.writeError != 0)
        return reportWriteError(o.writeError, notes);
    if (o.noRate.empty())
        return kExitDone;
    std::string names;
    for (const std::string& name : o.noRate)
        names += " " + name;
    std::fprintf(notes, "bench-run: no rate from:%s\n", names.c_str());
    return kExitNoRate;
}

}  // namespace

int flushOutput(std::FILE* out, std::FILE* notes)
{
    const int err = writeError(out);
    return err == 0 ? kExitDone : reportWriteError(err, notes);
}

int runNamed(const std::vector<const Test*>& tests, const std::string& dataDir, bool timeCalls,
             std::FILE* out, std::FILE* notes, HasFeature has)
{
    return exitCode(runTests(tests, dataDir, timeCalls, out, notes, has), notes);
}

int runAll(std::span<const Test> tests, const std::string& dataDir, bool timeCalls, std::FILE* out,
           std::FILE* notes, HasFeature has)
{
    const std::vector<const Test*> runs = testsThisProcessorHas(tests, notes, has);
    removeScratchFilesOnSignals(dataDir);
    const Outcome o = runTests(runs, dataDir, timeCalls, out, notes, has);
    removeScratchFiles();
    return exitCode(o, notes);
}

}  // namespace benchrun
