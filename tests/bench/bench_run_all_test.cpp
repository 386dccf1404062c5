// bench-run's runs: --all's steps called on lists of the test's own (its exit code,
// the clean-up, also under a file size limit, the processor-feature filter), then bench-run itself on small data
// directories: the reasons it gives for a data test without rate, and the run lock
// it shares with the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <bench/data_dir.h>

#include "../support/ChildProcess.h"
#include "bench_run_support.h"
#include "core/run/RunLock.h"
#include "run_order.h"
#include "run_steps.h"
#include "vorbis_test_support.h"

namespace {

namespace fs = std::filesystem;
// benchrun::Test; inside a TEST body, "Test" names gtest's own class.
using Entry = benchrun::Test;
using benchruntest::benchRun;
using benchruntest::RunResult;
using vorbistest::Bytes;
using vorbistest::TempDir;
using F = bench::CpuFeature;

// What a stream written by a step holds.
class Captured {
public:
    Captured()
        : f_(std::tmpfile())
    {}
    ~Captured() { std::fclose(f_); }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    std::FILE* get() const { return f_; }
    std::string text() const
    {
        std::fflush(f_);
        std::rewind(f_);
        std::string s;
        for (int c; (c = std::fgetc(f_)) != EOF;)
            s += static_cast<char>(c);
        return s;
    }

private:
    std::FILE* f_;
};

// An output that takes `room` bytes, whole writes only, and then fails as a full
// disk does.
class FillingOutput {
public:
    explicit FillingOutput(std::size_t room)
        : room_(room)
    {
        cookie_io_functions_t io{};
        io.write = &FillingOutput::write;
        f_ = fopencookie(this, "w", io);
    }
    ~FillingOutput()
    {
        if (f_)
            std::fclose(f_);
    }
    FillingOutput(const FillingOutput&) = delete;
    FillingOutput& operator=(const FillingOutput&) = delete;
    std::FILE* get() const { return f_; }
    const std::string& text() const { return taken_; }

private:
    static ssize_t write(void* self, const char* bytes, std::size_t size)
    {
        auto* o = static_cast<FillingOutput*>(self);
        if (o->taken_.size() + size > o->room_) {
            errno = ENOSPC;
            return 0;
        }
        o->taken_.append(bytes, size);
        return static_cast<ssize_t>(size);
    }

    std::size_t room_;
    std::string taken_;
    std::FILE* f_;
};

std::set<std::string> filesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

long gives5()
{
    return 5;
}
long givesNothing()
{
    return 0;
}
long givesLess()
{
    return -3;
}
// A data test that writes the three scratch files in its directory, as the engine's
// three do between them.
long writesScratchFiles(char* dataDir)
{
    for (const char* name : {"data.qzw", "data.qzo", "data.qzp"})
        vorbistest::writeFile(std::string(dataDir) + "/" + name, Bytes(10, 1));
    return 7;
}

// A test that gave 0 or less counts as a failure: exit 1 and its name on the
// standard error. After the run, the scratch files the tests wrote are gone, and
// the sample stays.
TEST(BenchRunAll, ATestWithoutRateFailsTheRunAndTheScratchFilesGo)
{
    const Entry good[] = {benchrun::plain("Five", gives5),
                          benchrun::data("Scratch", writesScratchFiles)};
    const Entry zero[] = {benchrun::plain("Five", gives5), benchrun::plain("Nothing", givesNothing),
                          benchrun::data("Scratch", writesScratchFiles)};
    const Entry negative[] = {benchrun::data("Scratch", writesScratchFiles),
                              benchrun::plain("Less", givesLess),
                              benchrun::plain("Nothing", givesNothing)};
    const struct {
        const char* name;
        std::span<const Entry> tests;
        int exitCode;
        std::string out;
        std::string notes;
    } cases[] = {
        {"every test gave a rate", good, 0, "Five 5\nScratch 7\n", ""},
        {"one gave 0", zero, 1, "Five 5\nNothing 0\nScratch 7\n",
         "bench-run: no rate from: Nothing\n"},
        {"one gave less than 0", negative, 1, "Scratch 7\nLess -3\nNothing 0\n",
         "bench-run: no rate from: Less Nothing\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        vorbistest::writeFile(dir.file("data.qz"), Bytes(100, 2));
        Captured out;
        Captured notes;
        EXPECT_EQ(benchrun::runAll(c.tests, dir.path(), false, out.get(), notes.get()), c.exitCode);
        EXPECT_EQ(out.text(), c.out);
        EXPECT_EQ(notes.text(), c.notes);
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"data.qz"});
    }
}

// Under a file size limit (ulimit -f) below what the engine's data tests write,
// each of them gives 0 with the write's error instead of the signal ending the
// process: the run goes on to its end, names them, and removes the scratch files,
// those written part way included. The run is a child process of its own, with
// SIGXFSZ as the user left it.
TEST(BenchRunAll, UnderAFileSizeLimitTheRunGoesOnAndTheScratchFilesGo)
{
    const Entry decodeFirst[] = {
        benchrun::data("vorbisDecode", vorbisDecode), benchrun::data("vorbisEncode", vorbisEncode),
        benchrun::data("PPMDBench", PPMDBench), benchrun::plain("Five", gives5)};
    const Entry fromThePcm[] = {benchrun::data("vorbisEncode", vorbisEncode),
                                benchrun::data("PPMDBench", PPMDBench),
                                benchrun::plain("Five", gives5)};
    const std::string tooLarge = std::strerror(EFBIG);
    const struct {
        const char* name;
        std::span<const Entry> tests;
        bool pcmGiven;  // data.qzw is there before the run
        rlim_t limit;   // bytes
        std::string out;
        std::string noRate;
        std::vector<std::string> errors;  // {dir} stands for the data directory
    } cases[] = {
        {"the decode's PCM (176,400 bytes) past the limit",
         decodeFirst,
         false,
         64 * 1024,
         "vorbisDecode 0\nvorbisEncode 0\nPPMDBench 0\nFive 5\n",
         "bench-run: no rate from: vorbisDecode vorbisEncode PPMDBench\n",
         {"Error writing {dir}/data.qzw: " + tooLarge + "\n"}},
        {"the encoded and the compressed sound past the limit",
         fromThePcm,
         true,
         4096,
         "vorbisEncode 0\nPPMDBench 0\nFive 5\n",
         "bench-run: no rate from: vorbisEncode PPMDBench\n",
         {"Error writing {dir}/data.qzo: " + tooLarge + "\n",
          "Couldn't write file <{dir}/data.qzp>!\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        vorbistest::writeFile(dir.file("data.qz"), vorbistest::musicOgg(44100));
        if (c.pcmGiven)
            vorbistest::writeFile(dir.file("data.qzw"), vorbistest::musicPcm(50000));
        const std::string said = testfiles::InChild([&] {
            ::alarm(60);
            testfiles::LimitFileSize(c.limit);
            Captured out;
            Captured notes;
            testing::internal::CaptureStderr();
            const int exitCode =
                benchrun::runAll(c.tests, dir.path(), false, out.get(), notes.get());
            std::string err = testing::internal::GetCapturedStderr();
            std::string said = "exit " + std::to_string(exitCode) + "\n" + out.text();
            const std::string n = notes.text();
            if (!n.ends_with(c.noRate))
                said += "notes: " + n;
            for (std::string e : c.errors) {
                for (std::size_t p; (p = e.find("{dir}")) != std::string::npos;)
                    e.replace(p, 5, dir.path());
                if (err.find(e) == std::string::npos)
                    said += "no \"" + e + "\" in: " + err;
            }
            return said;
        });
        EXPECT_EQ(said, "exit 1\n" + c.out);
        EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"data.qz"});
    }
}

// A processor that lacks the features of `g_lacking`.
std::set<F> g_lacking;
bool hasAllButLacking(F feature)
{
    return g_lacking.count(feature) == 0;
}

std::vector<std::string> names(const std::vector<const Entry*>& tests)
{
    std::vector<std::string> out;
    for (const Entry* t : tests)
        out.emplace_back(t->name);
    return out;
}

// --all leaves out the tests whose feature the processor lacks, and only those,
// each named under its feature. Also under qemu-x86_64 with a processor that has
// 3DNow! (registered as a second test), where the engine's check keeps them.
TEST(BenchRunAll, FeatureFilterLeavesOutWhatTheProcessorLacks)
{
    const std::string mmx = "MMXAdd MMXSub MMXMul MemMMX8B MemMMX16B";
    const std::string now3d = "_3DNowAdd _3DNowSub _3DNowMul _3DNowDiv";
    const std::string sse = "SSEAdd SSESub SSEMul SSEDiv MemSSE MemSSEmovntq8B MemSSEmovntq16B "
                            "MemSSEmovntqPre16B MemSSEmovntps16B MemSSEmovntpsPre32B";
    const std::string sse2 = "SSE2Add SSE2Sub SSE2Mul SSE2Div MemSSE2movapd";
    const auto line = [](const char* feature, const std::string& tests) {
        return "bench-run: this processor lacks " + std::string(feature) + "; left out: " + tests +
               "\n";
    };
    const struct {
        const char* name;
        std::set<F> lacking;
        std::string leftOut;  // in the list's order
        std::string notes;
    } cases[] = {
        {"every feature", {}, "", ""},
        {"no MMX", {F::MMX}, mmx, line("MMX", mmx)},
        {"no 3DNow!", {F::Now3D}, now3d, line("3DNow!", now3d)},
        {"no SSE", {F::SSE}, sse, line("SSE", sse)},
        {"no SSE2", {F::SSE2}, sse2, line("SSE2", sse2)},
        {"none of them",
         {F::MMX, F::SSE, F::SSE2, F::Now3D},
         mmx + " " + now3d + " " + sse + " " + sse2,
         line("MMX", mmx) + line("SSE", sse) + line("SSE2", sse2) + line("3DNow!", now3d)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_lacking = c.lacking;
        Captured notes;
        const std::vector<std::string> runs =
            names(benchrun::testsThisProcessorHas(benchrun::kTests, notes.get(), hasAllButLacking));
        // The list without the tests left out, in its order.
        std::set<std::string> leftOut;
        std::istringstream words(c.leftOut);
        for (std::string w; words >> w;)
            leftOut.insert(w);
        std::vector<std::string> expected;
        for (const Entry& t : benchrun::kTests)
            if (leftOut.count(t.name) == 0)
                expected.emplace_back(t.name);
        EXPECT_EQ(runs, expected);
        EXPECT_EQ(runs.size() + leftOut.size(), std::size(benchrun::kTests));
        EXPECT_EQ(notes.text(), c.notes);
    }

    // On this processor, by the engine's check: the features the compiler reads.
    __builtin_cpu_init();
    const struct {
        const char* feature;
        bool has;
        const std::string& tests;
    } features[] = {
        {"MMX", __builtin_cpu_supports("mmx") != 0, mmx},
        {"3DNow!", __builtin_cpu_supports("3dnow") != 0, now3d},
        {"SSE", __builtin_cpu_supports("sse") != 0, sse},
        {"SSE2", __builtin_cpu_supports("sse2") != 0, sse2},
    };
    Captured notes;
    const std::vector<std::string> runs =
        names(benchrun::testsThisProcessorHas(benchrun::kTests, notes.get()));
    const std::set<std::string> run(runs.begin(), runs.end());
    for (const auto& f : features) {
        SCOPED_TRACE(f.feature);
        std::istringstream words(f.tests);
        for (std::string w; words >> w;)
            EXPECT_EQ(run.count(w), f.has ? 1u : 0u) << w;
        EXPECT_EQ(notes.text().find(line(f.feature, f.tests)) != std::string::npos, !f.has)
            << notes.text();
    }
    EXPECT_EQ(run.count("IntAdd"), 1u);
    EXPECT_EQ(run.count("PPMDBench"), 1u);
}

// Tests named one by one fail as --all does: a test without rate makes the exit 1,
// with the processor's missing feature named where that is why; their scratch
// files stay for the next call. An output that cannot be written stops the run
// at the line it could not take and gives 4, also after a test without rate.
TEST(BenchRunAll, NamedTestsFailAsAllDoesAndKeepTheirFiles)
{
    const Entry good[] = {benchrun::plain("Five", gives5),
                          benchrun::data("Scratch", writesScratchFiles)};
    const Entry zero[] = {benchrun::plain("Nothing", givesNothing),
                          benchrun::data("Scratch", writesScratchFiles)};
    const Entry lacking[] = {benchrun::plain("Lacks", givesNothing, F::Now3D),
                             benchrun::plain("Five", gives5)};
    const std::set<std::string> sampleOnly{"data.qz"};
    const std::set<std::string> withScratch{"data.qz", "data.qzw", "data.qzo", "data.qzp"};
    const std::string outputFull =
        "bench-run: cannot write the results on the standard output: No space left on device\n";
    constexpr std::size_t kRoomy = 4096;
    const struct {
        const char* name;
        std::span<const Entry> tests;
        std::size_t room;  // bytes the output takes
        int exitCode;
        std::string out;
        std::string notes;
        std::set<std::string> files;
    } cases[] = {
        {"every test gave a rate", good, kRoomy, 0, "Five 5\nScratch 7\n", "", withScratch},
        {"one gave 0", zero, kRoomy, 1, "Nothing 0\nScratch 7\n",
         "bench-run: no rate from: Nothing\n", withScratch},
        {"one needs a feature the processor lacks", lacking, kRoomy, 1, "Lacks 0\nFive 5\n",
         "bench-run: Lacks gave no rate: this processor lacks 3DNow!\n"
         "bench-run: no rate from: Lacks\n",
         sampleOnly},
        {"an output full from the start", good, 0, 4, "", outputFull, sampleOnly},
        {"one gave 0, then the output is full", zero, std::strlen("Nothing 0\n"), 4, "Nothing 0\n",
         outputFull, withScratch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_lacking = {F::Now3D};
        TempDir dir;
        vorbistest::writeFile(dir.file("data.qz"), Bytes(100, 2));
        FillingOutput out(c.room);
        ASSERT_NE(out.get(), nullptr);
        Captured notes;
        std::vector<const Entry*> tests;
        for (const Entry& t : c.tests)
            tests.push_back(&t);
        EXPECT_EQ(
            benchrun::runNamed(tests, dir.path(), false, out.get(), notes.get(), hasAllButLacking),
            c.exitCode);
        EXPECT_EQ(out.text(), c.out);
        EXPECT_EQ(notes.text(), c.notes);
        EXPECT_EQ(filesIn(dir.path()), c.files);
    }
}

// A data test that gave no rate on a sample too small for one says why, after the
// engine's own lines; a damaged sample keeps the engine's message alone.
TEST(BenchRunAll, ADataTestWithoutRateSaysWhy)
{
    Bytes garbage(8192);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    const std::string noRate = "bench-run: no rate from: vorbisDecode vorbisEncode PPMDBench\n";
    const std::string tail = "Done.\n"
                             "bench-run: vorbisEncode gave no rate: its input {dir}/data.qzw is "
                             "empty\n"
                             "bench-run: PPMDBench gave no rate: its input {dir}/data.qzw is "
                             "empty\n" +
                             noRate;
    const struct {
        const char* name;
        Bytes sample;
        std::string err;  // {dir} stands for the data directory
    } cases[] = {
        {"an empty data.qz", Bytes(),
         "Done.\n"
         "bench-run: vorbisDecode gave no rate: {dir}/data.qz is empty: there is nothing to "
         "decode\n" +
             tail},
        {"a short data.qz without an Ogg page", Bytes(garbage.begin(), garbage.begin() + 100),
         "Done.\n"
         "bench-run: vorbisDecode gave no rate: {dir}/data.qz holds no Ogg Vorbis audio: it "
         "decoded to nothing\n" +
             tail},
        {"a damaged data.qz", garbage,
         "Input does not appear to be an Ogg bitstream.\n"
         "Cannot open {dir}/data.qzw for reading: No such file or directory\n"
         "(vorbisDecode gave no rate on the same directory, so there is no data.qzw.)\n"
         "Couldn't open file <{dir}/data.qzw>!\n"
         "(vorbisDecode gave no rate on the same directory, so there is no data.qzw.)\n" +
             noRate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        vorbistest::writeFile(dir.file("data.qz"), c.sample);
        const RunResult r =
            benchRun("--data-dir '" + dir.path() + "' vorbisDecode vorbisEncode PPMDBench");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "vorbisDecode 0\nvorbisEncode 0\nPPMDBench 0\n");
        std::string err = c.err;
        for (std::size_t p; (p = err.find("{dir}")) != std::string::npos;)
            err.replace(p, 5, dir.path());
        EXPECT_EQ(r.err, err);
    }
}

// bench-run says what happened, and its exit code with it: an output that cannot be
// written, a named data test without its file, a data directory that cannot be
// used (said before any test: MMXAdd, named first, does not run), bad arguments in
// any order, a test named beside --list or --all, a directory after "=". The
// directory another user's, as root may write every one.
TEST(BenchRunAll, SaysWhatHappenedWithItsExitCode)
{
    const std::string& usage = benchruntest::kUsage;
    const std::string fullOutput =
        "bench-run: cannot write the results on the standard output: No space left on device\n";
    const std::string limit = std::to_string(kBenchMaxDataDirLength);
    constexpr std::size_t kOutputLimit = 1024;  // bytes, the file size limit of one row
    enum class Dir { Empty, Missing, RegularFile, AnotherUsers, OneTooLong, OutputPastTheLimit };
    const struct {
        const char* name;
        Dir dir;
        std::string args;  // {dir} stands for the data directory, in all three texts
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {"a named test into a full device", Dir::Empty, "MMXAdd >/dev/full", 4, "", fullOutput},
        {"the list into a full device", Dir::Empty, "--list >/dev/full", 4, "", fullOutput},
        {"the list into a file past the file size limit", Dir::OutputPastTheLimit,
         "--list >>'{dir}/results'", 4, "",
         "bench-run: cannot write the results on the standard output: File too large\n"},
        {"a named data test without its file", Dir::Empty, "PPMDBench", 1, "PPMDBench 0\n",
         "Couldn't open file <{dir}/data.qzw>!\n"
         "(data.qzw is written by vorbisDecode on the same directory.)\n"
         "bench-run: no rate from: PPMDBench\n"},
        {"a missing data directory", Dir::Missing, "MMXAdd vorbisDecode", 3, "",
         "bench-run: the data directory {dir} does not exist; nothing is run.\n"},
        {"a regular file for the data directory", Dir::RegularFile, "--all", 3, "",
         "bench-run: the data directory {dir} is not a directory; nothing is run.\n"},
        {"another user's data directory", Dir::AnotherUsers, "MMXAdd PPMDBench", 3, "",
         "bench-run: the data directory {dir} is not writable by this user (Permission denied), "
         "and the data tests write their files there; nothing is run.\n"},
        {"a data directory one character too long", Dir::OneTooLong, "MMXAdd vorbisEncode", 3, "",
         "bench-run: the data directory {dir} is " + std::to_string(kBenchMaxDataDirLength + 1) +
             " characters long, and the data tests take at most " + limit + "; nothing is run.\n"},
        {"a bad argument before --list", Dir::Empty, "--bogus --list", 2, "",
         "bench-run: unknown option \"--bogus\"\n" + usage},
        {"a bad argument after --list", Dir::Empty, "--list --bogus", 2, "",
         "bench-run: unknown option \"--bogus\"\n" + usage},
        {"a name beside --list", Dir::Empty, "IntAdd --list", 2, "",
         "bench-run: --list names every test: name no test beside it\n" + usage},
        {"a name beside --all", Dir::Empty, "--all IntAdd", 2, "",
         "bench-run: --all runs every test: name no test beside it\n" + usage},
        {"a data directory after \"=\"", Dir::Empty, "--data-dir='{dir}/missing' PPMDBench", 3, "",
         "bench-run: the data directory {dir}/missing does not exist; nothing is run.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir base;
        std::string dataDir = base.path();
        switch (c.dir) {
        case Dir::Empty: break;
        case Dir::Missing: dataDir += "/missing"; break;
        case Dir::RegularFile:
            dataDir += "/file";
            vorbistest::writeFile(dataDir, Bytes(10, 1));
            break;
        case Dir::AnotherUsers:
            // Root's own, which others may read and enter; as the test's own user,
            // one without write permission.
            fs::permissions(dataDir, static_cast<fs::perms>(geteuid() == 0 ? 0755 : 0555));
            break;
        case Dir::OneTooLong:
            dataDir += "/" + std::string(kBenchMaxDataDirLength - dataDir.size(), 'd');
            ASSERT_EQ(dataDir.size(), kBenchMaxDataDirLength + 1);
            ASSERT_TRUE(fs::create_directory(dataDir));
            break;
        case Dir::OutputPastTheLimit:
            // Already longer than the limit the run gets below, so that its first
            // write there fails while its standard error still has room.
            vorbistest::writeFile(dataDir + "/results", Bytes(kOutputLimit * 2, 1));
            break;
        }
        const auto fill = [&](std::string text) {
            for (std::size_t p; (p = text.find("{dir}")) != std::string::npos;)
                text.replace(p, 5, dataDir);
            return text;
        };
        const std::string args = "--data-dir '" + dataDir + "' " + fill(c.args);
        std::string said;
        if (c.dir == Dir::AnotherUsers && geteuid() == 0) {
            constexpr uid_t kOther = 1237;
            said = testfiles::AsUser({kOther, kOther, {}}, [&] {
                const RunResult r = benchRun(args);
                return std::to_string(r.exitCode) + "\n" + r.out + "--\n" + r.err;
            });
        } else if (c.dir == Dir::OutputPastTheLimit) {
            said = testfiles::InChild([&] {
                if (!testfiles::LimitFileSize(kOutputLimit))
                    return std::string("no file size limit: ") + std::strerror(errno);
                const RunResult r = benchRun(args);
                return std::to_string(r.exitCode) + "\n" + r.out + "--\n" + r.err;
            });
        } else {
            const RunResult r = benchRun(args);
            said = std::to_string(r.exitCode) + "\n" + r.out + "--\n" + r.err;
        }
        EXPECT_EQ(said, std::to_string(c.exitCode) + "\n" + fill(c.out) + "--\n" + fill(c.err));
        if (c.dir == Dir::AnotherUsers)
            fs::permissions(dataDir, static_cast<fs::perms>(0700));
    }
}

// --help prints the usage and then what each option does, what a line of output is
// and every exit code, on the standard output, whatever else is given.
TEST(BenchRunAll, HelpSaysEachOptionTheOutputAndTheExitCodes)
{
    const RunResult r = benchRun("--time --help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind(benchruntest::kUsage, 0), 0u) << r.out;
    // Each option at the start of a line of its own, with what it does after it.
    for (const char* option : {"--list", "NAME...", "--all", "--data-dir DIR", "--time", "--cpu N",
                               "--no-pin", "--help"}) {
        SCOPED_TRACE(option);
        const std::string line = "\n  " + std::string(option) + " ";
        const std::size_t at = r.out.find(line);
        ASSERT_NE(at, std::string::npos) << r.out;
        EXPECT_NE(r.out[r.out.find_first_not_of(' ', at + line.size())], '\n');
    }
    for (const char* output : {"\"NAME RATE\"", "\"NAME_ms MILLISECONDS\"", "\"cpu N\"",
                               "\"cpu unpinned\"", "--data-dir=DIR", "--cpu=N"})
        EXPECT_NE(r.out.find(output), std::string::npos) << output << " in:\n" << r.out;
    for (int code = 0; code <= 4; ++code)
        EXPECT_NE(r.out.find("\n  " + std::to_string(code) + "  "), std::string::npos)
            << "exit code " << code << " in:\n"
            << r.out;
}

// The data tests refuse a directory longer than the one limit they take together,
// and each says that limit, whichever file's path was too long: also where the
// sample's shorter name would still fit.
TEST(BenchRunAll, TheDataTestsSayOneLengthLimit)
{
    const std::string limit = std::to_string(kBenchMaxDataDirLength);
    TempDir base;
    for (const std::size_t length : {kBenchMaxDataDirLength + 1, kBenchMaxDataDirLength + 4}) {
        const std::string dir =
            base.path() + "/" + std::string(length - base.path().size() - 1, 'a' + length % 26);
        ASSERT_EQ(dir.size(), length);
        ASSERT_TRUE(fs::create_directory(dir));
        const std::string vorbis = "Data directory is too long (" + std::to_string(length) +
                                   " characters, at most " + limit + ").\n";
        const struct {
            const char* test;
            std::string err;
        } cases[] = {
            {"vorbisDecode", vorbis},
            {"vorbisEncode", vorbis},
            {"PPMDBench",
             "PPMDBench: the data directory is longer than " + limit + " characters\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.test) + " in a directory of " + std::to_string(length) +
                         " characters");
            const Entry* t = nullptr;
            for (const Entry& e : benchrun::kTests)
                if (std::string(e.name) == c.test)
                    t = &e;
            ASSERT_NE(t, nullptr);
            const vorbistest::Call call = vorbistest::callCaptured(t->data, dir);
            EXPECT_EQ(call.rate, 0);
            EXPECT_EQ(call.err, c.err);
        }
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

// While the program's run lock is held on the data directory (here by this
// process, through the program's own lock), bench-run runs no data test: it says
// so, exits with 3 and leaves nothing in the directory but the lock file. A run
// without data tests goes on. Once the lock is free, the runs go ahead, and
// bench-run's own run keeps the program out until it ends.
TEST(BenchRunAll, TheRunLockKeepsBenchRunAndTheProgramApart)
{
    TempDir dir;
    vorbistest::writeFile(dir.file("data.qz"), vorbistest::musicOgg(44100));
    const std::string dataDir = "--data-dir '" + dir.path() + "' ";
    const std::string refusal = "bench-run: another run holds the data directory " + dir.path() +
                                " (its lock file " + dir.file("korvane.lock") +
                                " is locked); nothing is run. Run again when that one has "
                                "finished.\n";
    const std::set<std::string> sampleAndLock{"data.qz", "korvane.lock"};
    {
        RunLock program;
        ASSERT_EQ(program.Acquire(dir.path()), RunLock::Result::Acquired);
        for (const char* args : {"--all", "vorbisDecode", "--time MMXAdd PPMDBench"}) {
            SCOPED_TRACE(args);
            const RunResult r = benchRun(dataDir + args);
            EXPECT_EQ(r.exitCode, 3);
            EXPECT_EQ(r.err, refusal);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(filesIn(dir.path()), sampleAndLock);
        }
        const RunResult plain = benchRun(dataDir + "MMXAdd");
        EXPECT_EQ(plain.exitCode, 0) << plain.err;
        EXPECT_EQ(plain.out.rfind("MMXAdd ", 0), 0u) << plain.out;
    }

    const RunResult decode = benchRun(dataDir + "vorbisDecode");
    EXPECT_EQ(decode.exitCode, 0) << decode.err;
    EXPECT_EQ(decode.out.rfind("vorbisDecode ", 0), 0u) << decode.out;
    EXPECT_NE(decode.out, "vorbisDecode 0\n");
    EXPECT_TRUE(fs::exists(dir.file("data.qzw")));

    benchruntest::StartedRun all({"--data-dir", dir.path(), "--all"});
    ASSERT_TRUE(all.started());
    EXPECT_EQ(all.readLine().rfind("IntAdd ", 0), 0u);
    RunLock program;
    EXPECT_EQ(program.Acquire(dir.path()), RunLock::Result::Busy);
    all.end(SIGTERM);
    EXPECT_EQ(program.Acquire(dir.path()), RunLock::Result::Acquired);
    EXPECT_EQ(filesIn(dir.path()), sampleAndLock);
}

// korvane.lock is made and taken as the program's run does: it holds no data, and
// every user who may add files to the data directory can take it, whatever the
// umask of the one who made it (made 0644, it opens for reading, and flock needs
// no more); another user's lock file that this user may not write is locked
// read-only. A symbolic link in its place is never followed: bench-run refuses
// with exit code 3, runs nothing and makes nothing where the link leads. The runs
// are by other users, for root opens every file for writing.
TEST(BenchRunAll, TheRunLockFileIsOpenToEveryUserWhoMayWriteTheDirectoryAndNeverALink)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to be other users";
    constexpr uid_t kMaker = 1235;  // the member who runs first, under umask 077
    constexpr uid_t kOther = 1236;  // another member of the group
    constexpr gid_t kShared = 2000;
    enum class Setup { MadeByAnotherMember, AnotherUsersReadOnlyFile, DanglingLink };
    const struct {
        const char* name;
        Setup setup;
        bool runs;
    } cases[] = {
        {"made by another member under umask 077", Setup::MadeByAnotherMember, true},
        {"another user's file that may only be read", Setup::AnotherUsersReadOnlyFile, true},
        {"a link to a file that could be made", Setup::DanglingLink, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A group-shared data directory.
        TempDir dir;
        TempDir elsewhere;
        const std::string lock = dir.file("korvane.lock");
        const std::string target = elsewhere.file("korvane.lock");
        vorbistest::writeFile(dir.file("data.qz"), Bytes());
        ASSERT_EQ(chown(dir.path().c_str(), 0, kShared), 0);
        fs::permissions(dir.path(), static_cast<fs::perms>(03775));
        fs::permissions(dir.file("data.qz"), static_cast<fs::perms>(0644));
        fs::permissions(elsewhere.path(), static_cast<fs::perms>(01777));
        // The exit code, then the standard output.
        auto runAs = [&](uid_t uid) {
            return testfiles::AsUser({uid, uid, {kShared}, 077}, [&] {
                const RunResult r = benchRun("--data-dir '" + dir.path() + "' vorbisDecode");
                return std::to_string(r.exitCode) + "\n" + r.out + r.err;
            });
        };
        switch (c.setup) {
        case Setup::MadeByAnotherMember: {
            EXPECT_EQ(runAs(kMaker).rfind("1\nvorbisDecode 0\n", 0), 0u);
            struct stat st {};
            ASSERT_EQ(stat(lock.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kMaker);
            EXPECT_EQ(st.st_gid, kShared);
            EXPECT_EQ(st.st_mode & 07777, 0644u) << "whatever the umask";
            break;
        }
        case Setup::AnotherUsersReadOnlyFile:
            vorbistest::writeFile(lock, Bytes());
            fs::permissions(lock, static_cast<fs::perms>(0444));
            break;
        case Setup::DanglingLink: fs::create_symlink(target, lock); break;
        }
        const std::string said = runAs(kOther);
        if (c.runs) {
            EXPECT_EQ(said.rfind("1\nvorbisDecode 0\n", 0), 0u) << said;
            continue;
        }
        EXPECT_EQ(said, "3\nbench-run: the lock file " + lock +
                            " is a symbolic link, which bench-run does not follow; remove it, and "
                            "the next run makes a lock file of its own. Without it another run "
                            "could use the data directory " +
                            dir.path() + " at the same time, so nothing is run.\n");
        EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing is made where the link leads";
        EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"data.qz", "korvane.lock"}));
    }
}

}  // namespace
