// The Vorbis decode and encode tests on small fixtures: the PCM conversion, bad,
// special and short data files (also those of the PPMd test), files that cannot be
// written whole (a full disk, the file size limit), chained and damaged streams,
// clipping, input lengths and the serial.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "vorbis/decode.h"
#include "vorbis/encode.h"
#include "../support/ChildProcess.h"
#include "../support/NamedRows.h"
#include "../support/PrivateTmpfs.h"
#include "vorbis_test_support.h"

using namespace vorbistest;
namespace fs = std::filesystem;

namespace {

using testrows::kRowName;
using testrows::PrintTo;

struct ConvertCase {
    const char* name;
    float in;
    int16_t out;
    bool clips;
};

const ConvertCase kConvertCases[] = {
    {.name = "zero", .in = 0.0f, .out = 0, .clips = false},
    // 16383.5 truncates, does not round
    {.name = "half_truncates", .in = 0.5f, .out = 16383, .clips = false},
    // toward zero, not down
    {.name = "minus_half_toward_zero", .in = -0.5f, .out = -16383, .clips = false},
    {.name = "one", .in = 1.0f, .out = 32767, .clips = false},
    {.name = "minus_one", .in = -1.0f, .out = -32767, .clips = false},
    // 32767.66: truncates to the top, no clip
    {.name = "just_above_one_truncates_to_the_top", .in = 1.00002f, .out = 32767, .clips = false},
    // 32770.3
    {.name = "above_one_clips", .in = 1.0001f, .out = 32767, .clips = true},
    // -32767.98
    {.name = "just_below_minus_one", .in = -1.00003f, .out = -32767, .clips = false},
    // -32768.003: truncates onto the bottom
    {.name = "truncates_onto_the_bottom", .in = -1.0000306f, .out = -32768, .clips = false},
    {.name = "below_minus_one_clips", .in = -1.0001f, .out = -32768, .clips = true},
    {.name = "far_above_clips", .in = 40.0f, .out = 32767, .clips = true},
    {.name = "far_below_clips", .in = -40.0f, .out = -32768, .clips = true},
};

using VorbisConvert = testing::TestWithParam<ConvertCase>;

TEST_P(VorbisConvert, TruncatesSaturatesAndInterleaves)
{
    const ConvertCase& c = GetParam();
    // The value in the middle frame of the right channel; the left channel
    // holds a plain value throughout, so a wrong stride shows.
    float left[3] = {0.25f, 0.25f, 0.25f};
    float right[3] = {0, c.in, 0};
    const float* pcm[2] = {left, right};
    int16_t out[6] = {1, 1, 1, 1, 1, 1};
    bool clipped = bench::vorbis::convertChunk(pcm, 2, 3, out);
    const int16_t expected[6] = {8191, 0, 8191, c.out, 8191, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]) << c.in << " at " << i;
    EXPECT_EQ(clipped, c.clips) << c.in;
}

INSTANTIATE_TEST_SUITE_P(, VorbisConvert, testing::ValuesIn(kConvertCases), kRowName);

std::string at(const std::string& dir, const char* name)
{
    return dir + "/" + name;
}

std::string withDir(std::string text, const std::string& dir)
{
    for (std::size_t p; (p = text.find("{dir}")) != std::string::npos;)
        text.replace(p, 5, dir);
    return text;
}

// The data files of the cases below, made once.
struct Inputs {
    Bytes sample;  // a sound of one second as data.qz
    Bytes pcm;     // decoded music as data.qzw
    Bytes garbage;
    Bytes notVorbis;
    Bytes damagedHeaders;
    Bytes headersCut;
    Bytes cut;                    // the sample cut to 65 %
    Bytes garbageTail;            // the last third overwritten: the end-of-stream page never comes
    Bytes chain;                  // two streams, one after the other
    std::size_t firstStream = 0;  // the bytes of the chain's first stream
};

const Inputs& inputs()
{
    static const Inputs made = [] {
        Inputs in;
        in.sample = musicOgg(44100);
        const std::vector<int16_t> music = musicPcm(50000);
        const auto* musicBytes = reinterpret_cast<const unsigned char*>(music.data());
        in.pcm.assign(musicBytes, musicBytes + music.size() * 2);
        in.garbage.resize(8192);
        for (std::size_t i = 0; i < in.garbage.size(); ++i)
            in.garbage[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
        in.notVorbis =
            oggFromPackets({Bytes{'K', 'o', 'r', 'v', 'a', 'n', 'e', '!'}, Bytes(200, 0x55)});
        in.damagedHeaders = oggFromPackets(
            {vorbisIdHeader(), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'h', 'e', 'a', 'd', 'e', 'r'},
             Bytes(300, 0xaa), Bytes(100, 0x11)});
        in.headersCut.assign(in.sample.begin(), in.sample.begin() + 2000);
        in.cut.assign(in.sample.begin(),
                      in.sample.begin() + static_cast<long>(in.sample.size() * 65 / 100));
        in.garbageTail = in.sample;
        for (std::size_t i = in.garbageTail.size() * 2 / 3; i < in.garbageTail.size(); ++i)
            in.garbageTail[i] = in.garbage[i % in.garbage.size()];
        in.chain = musicOgg(30000, 2, 44100, 11);
        in.firstStream = in.chain.size();
        const Bytes second = musicOgg(20000, 2, 44100, 12);
        in.chain.insert(in.chain.end(), second.begin(), second.end());
        return in;
    }();
    return made;
}

// Fills the data directory of a bad-file case.
using Prepare = void (*)(const std::string& dir, const Bytes& data);

void writeQz(const std::string& d, const Bytes& b)
{
    writeFile(at(d, "data.qz"), b);
}
void writeQzw(const std::string& d, const Bytes& b)
{
    writeFile(at(d, "data.qzw"), b);
}
void qzFifo(const std::string& d, const Bytes&)
{
    ASSERT_EQ(mkfifo(at(d, "data.qz").c_str(), 0600), 0);
}
void qzDirectory(const std::string& d, const Bytes&)
{
    ASSERT_EQ(mkdir(at(d, "data.qz").c_str(), 0700), 0);
}
void qzwFifo(const std::string& d, const Bytes&)
{
    ASSERT_EQ(mkfifo(at(d, "data.qzw").c_str(), 0600), 0);
}
void qzwDirectory(const std::string& d, const Bytes&)
{
    ASSERT_EQ(mkdir(at(d, "data.qzw").c_str(), 0700), 0);
    writeFile(at(d, "data.qzw/inside"), Bytes(10000, 7));
}
void qzwToZero(const std::string& d, const Bytes&)
{
    ASSERT_EQ(symlink("/dev/zero", at(d, "data.qzw").c_str()), 0);
}

// The decode, timed by a clock that cuts data.qz back to its first stream as the
// stopwatch starts, once both files are open: the reads of data.qz then end before
// the size the file had at the open, right after a whole stream.
std::string g_sampleToCut;
std::size_t g_cutTo = 0;
int g_cutClockReadings = 0;
double clockThatCutsTheSample()
{
    // Two readings at the stopwatch's construction, then the start.
    if (++g_cutClockReadings == 3 && ::truncate(g_sampleToCut.c_str(), g_cutTo) != 0)
        std::perror("truncate");
    return bench::monotonicMs();
}
long decodeWhileTheSampleIsCut(char* dataDir)
{
    g_sampleToCut = std::string(dataDir) + "/data.qz";
    g_cutTo = inputs().firstStream;
    g_cutClockReadings = 0;
    return bench::vorbis::decodeSample(dataDir, clockThatCutsTheSample);
}

struct BadFile {
    const char* name;
    BenchDataTestFn test;
    Prepare prepare = nullptr;  // nullptr leaves the data directory empty
    const Bytes Inputs::*data = nullptr;
    const char* message;     // {dir} stands for the data directory
    bool fullTmpfs = false;  // the data directory is a small tmpfs, filled up
    // Not 0: the test runs in a child process whose file size limit (ulimit -f) is
    // this many bytes, with SIGXFSZ as the user left it.
    rlim_t fileSizeLimit = 0;
};

constexpr const char* kNotRegularQz = "Cannot open {dir}/data.qz for reading: not a regular file\n";
constexpr const char* kNotRegularQzw =
    "Cannot open {dir}/data.qzw for reading: not a regular file\n";
constexpr const char* kPpmdNoInput = "Couldn't open file <{dir}/data.qzw>!\n";
constexpr const char* kPpmdNoOutput = "Couldn't write file <{dir}/data.qzp>!\n";
constexpr const char* kCutShort = "data.qz ended before the end of its stream\n";
// The file size limit's error, as the system words it.
const std::string kTooLarge = std::strerror(EFBIG);
const std::string kQzwTooLarge = "Error writing {dir}/data.qzw: " + kTooLarge + "\n";
const std::string kQzoTooLarge = "Error writing {dir}/data.qzo: " + kTooLarge + "\n";

const BadFile kBadFiles[] = {
    {.name = "missing_data_qz", .test = vorbisDecode, .message = "Cannot open {dir}/data.qz "},
    {.name = "garbage",
     .test = vorbisDecode,
     .prepare = writeQz,
     .data = &Inputs::garbage,
     .message = "Input does not appear to be an Ogg bitstream.\n"},
    {.name = "cut_inside_the_headers",
     .test = vorbisDecode,
     .prepare = writeQz,
     .data = &Inputs::headersCut,
     .message = "End of file before finding all Vorbis headers!\n"},
    {.name = "ogg_but_not_vorbis",
     .test = vorbisDecode,
     .prepare = writeQz,
     .data = &Inputs::notVorbis,
     .message = "This Ogg bitstream does not contain Vorbis audio data.\n"},
    {.name = "damaged_secondary_headers",
     .test = vorbisDecode,
     .prepare = writeQz,
     .data = &Inputs::damagedHeaders,
     .message = "Corrupt secondary header.  Exiting.\n"},
    {.name = "cut_to_65_percent",
     .test = vorbisDecode,
     .prepare = writeQz,
     .data = &Inputs::cut,
     .message = kCutShort},
    {.name = "garbage_tail",
     .test = vorbisDecode,
     .prepare = writeQz,
     .data = &Inputs::garbageTail,
     .message = kCutShort},
    {.name = "data_qz_a_fifo", .test = vorbisDecode, .prepare = qzFifo, .message = kNotRegularQz},
    {.name = "data_qz_a_directory",
     .test = vorbisDecode,
     .prepare = qzDirectory,
     .message = kNotRegularQz},
    {.name = "data_qz_shorter_while_read",
     .test = decodeWhileTheSampleIsCut,
     .prepare = writeQz,
     .data = &Inputs::chain,
     .message = "Error reading {dir}/data.qz: the file got shorter while it was read\n"},
    {.name = "data_qzw_on_a_full_disk",
     .test = vorbisDecode,
     .prepare = writeQz,
     .data = &Inputs::sample,
     .message = "Error writing {dir}/data.qzw: ",
     .fullTmpfs = true},
    // The sample's PCM takes 176,400 bytes.
    {.name = "data_qzw_past_the_file_size_limit",
     .test = vorbisDecode,
     .prepare = writeQz,
     .data = &Inputs::sample,
     .message = kQzwTooLarge.c_str(),
     .fileSizeLimit = 64 * 1024},
    {.name = "missing_data_qzw", .test = vorbisEncode, .message = "data.qzw for reading"},
    // The encoded music, and its compression below, take many times 4 KiB.
    {.name = "data_qzo_past_the_file_size_limit",
     .test = vorbisEncode,
     .prepare = writeQzw,
     .data = &Inputs::pcm,
     .message = kQzoTooLarge.c_str(),
     .fileSizeLimit = 4096},
    {.name = "data_qzw_a_fifo",
     .test = vorbisEncode,
     .prepare = qzwFifo,
     .message = kNotRegularQzw},
    {.name = "data_qzw_a_directory",
     .test = vorbisEncode,
     .prepare = qzwDirectory,
     .message = kNotRegularQzw},
    {.name = "data_qzw_linked_to_dev_zero",
     .test = vorbisEncode,
     .prepare = qzwToZero,
     .message = kNotRegularQzw},
    {.name = "ppmd_data_qzw_a_fifo",
     .test = PPMDBench,
     .prepare = qzwFifo,
     .message = kPpmdNoInput},
    {.name = "ppmd_data_qzw_a_directory",
     .test = PPMDBench,
     .prepare = qzwDirectory,
     .message = kPpmdNoInput},
    {.name = "ppmd_data_qzw_linked_to_dev_zero",
     .test = PPMDBench,
     .prepare = qzwToZero,
     .message = kPpmdNoInput},
    {.name = "ppmd_data_qzp_on_a_full_disk",
     .test = PPMDBench,
     .prepare = writeQzw,
     .data = &Inputs::pcm,
     .message = kPpmdNoOutput,
     .fullTmpfs = true},
    {.name = "ppmd_data_qzp_past_the_file_size_limit",
     .test = PPMDBench,
     .prepare = writeQzw,
     .data = &Inputs::pcm,
     .message = kPpmdNoOutput,
     .fileSizeLimit = 4096},
};

// What of SIGXFSZ a test must leave as it found it: its disposition, and which of
// the process's threads block it (each thread's mask, from /proc), the threads that
// the test started included.
std::string fileSizeSignalState()
{
    struct sigaction action {};
    sigaction(SIGXFSZ, nullptr, &action);
    std::string state = action.sa_handler == SIG_DFL   ? "default action"
                        : action.sa_handler == SIG_IGN ? "ignored"
                                                       : "caught";
    int blocking = 0;
    int threads = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigBlk:", 0) != 0)
                continue;
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            blocking += (mask >> (SIGXFSZ - 1)) & 1;
            ++threads;
        }
    }
    return state + (blocking == 0         ? ", blocked by no thread"
                    : blocking == threads ? ", blocked by every thread"
                                          : ", blocked by " + std::to_string(blocking) + " of " +
                                                std::to_string(threads) + " threads");
}

// Calls the test in a child process under the given file size limit, which ends a
// test that has not returned within 20 seconds. A child that lived gives the rate,
// whether SIGXFSZ is as it was before the call, then the messages; one that a
// signal ended gives "killed by" and the signal.
Call callUnderFileSizeLimit(BenchDataTestFn test, const std::string& dir, rlim_t bytes)
{
    const std::string said = testfiles::InChild([&] {
        ::alarm(20);
        const std::string before = fileSizeSignalState();
        testfiles::LimitFileSize(bytes);
        const Call call = callCaptured(test, dir);
        const std::string after = fileSizeSignalState();
        return std::to_string(call.rate) + "\n" +
               (after == before
                    ? std::string("SIGXFSZ as before")
                    : "SIGXFSZ " + before + " before the test, " + after + " after it") +
               "\n" + call.err;
    });
    const std::size_t rateEnd = said.find('\n');
    const std::size_t stateEnd = said.find('\n', rateEnd + 1);
    if (rateEnd == std::string::npos || stateEnd == std::string::npos)
        return {-1, said};
    EXPECT_EQ(said.substr(rateEnd + 1, stateEnd - rateEnd - 1), "SIGXFSZ as before");
    return {std::stol(said.substr(0, rateEnd)), said.substr(stateEnd + 1)};
}

using DataFiles = testing::TestWithParam<BadFile>;

// Each bad, special or short data file, and each that cannot be written whole,
// gives a rate of 0 and its message on the standard error stream, within a few
// seconds, closes what it opened, and leaves the process running; a write past the
// file size limit leaves SIGXFSZ as it found it. A decode that fails leaves no
// data.qzw behind, so the tests that read it report that instead of timing a
// partial file.
TEST_P(DataFiles, EachBadFileGivesZeroWithItsMessage)
{
    const BadFile& c = GetParam();
    TempDir temp;
    std::string dir = temp.path();
    // A 1 MiB tmpfs filled up to a few KiB, so that what the test writes
    // there runs out of room part way.
    std::optional<testfiles::SmallTmpfs> tmpfs;
    if (c.fullTmpfs) {
        dir = temp.file("fs");
        tmpfs.emplace(dir, "1m");
        if (!tmpfs->Mounted())
            GTEST_SKIP() << tmpfs->SkipReason();
    }
    if (c.prepare)
        c.prepare(dir, c.data ? inputs().*c.data : Bytes());
    if (c.fullTmpfs) {
        ASSERT_TRUE(tmpfs->FillLeaving(16 * 1024));
    }
    int files = openFileCount();
    Call call = c.fileSizeLimit != 0 ? callUnderFileSizeLimit(c.test, dir, c.fileSizeLimit)
                                     : callCapturedWithin(c.test, dir, 10);
    EXPECT_EQ(call.rate, 0);
    EXPECT_NE(call.err.find(withDir(c.message, dir)), std::string::npos) << call.err;
    EXPECT_EQ(call.err.find("Done."), std::string::npos) << call.err;
    EXPECT_EQ(openFileCount(), files);
    if (c.test != vorbisDecode && c.test != decodeWhileTheSampleIsCut)
        return;
    EXPECT_FALSE(fs::exists(fs::symlink_status(at(dir, "data.qzw"))));
    call = callCapturedWithin(vorbisEncode, dir, 10);
    EXPECT_EQ(call.rate, 0);
    EXPECT_NE(call.err.find(withDir("Cannot open {dir}/data.qzw for reading: No such file", dir)),
              std::string::npos)
        << call.err;
    // The hint says that the decode gave no rate; one that ran in a child of its
    // own (under the file size limit) leaves this process none to go by.
    const std::string hint =
        c.fileSizeLimit != 0
            ? "(data.qzw is written by vorbisDecode on the same directory.)\n"
            : "(vorbisDecode gave no rate on the same directory, so there is no data.qzw.)\n";
    EXPECT_NE(call.err.find(hint), std::string::npos) << call.err;
    call = callCapturedWithin(PPMDBench, dir, 10);
    EXPECT_EQ(call.rate, 0);
    EXPECT_EQ(call.err, withDir(kPpmdNoInput, dir) + hint);
    // On another directory, where no decode ran, it names the test that makes it.
    TempDir other;
    call = callCapturedWithin(PPMDBench, other.path(), 10);
    EXPECT_EQ(call.err, withDir(kPpmdNoInput, other.path()) +
                            "(data.qzw is written by vorbisDecode on the same directory.)\n");
}

INSTANTIATE_TEST_SUITE_P(, DataFiles, testing::ValuesIn(kBadFiles), kRowName);

// A file a test writes, and what it reads to write it.
struct Output {
    const char* name;
    const char* file;
    BenchDataTestFn test;
    const char* input;
    const Bytes Inputs::*data;
    const char* openFailure;  // {dir} stands for the data directory
    bool saysDone;
};

const Output kOutputs[] = {
    {.name = "decode_data_qzw",
     .file = "data.qzw",
     .test = vorbisDecode,
     .input = "data.qz",
     .data = &Inputs::sample,
     .openFailure = "Cannot open {dir}/data.qzw for writing: Is a directory\n",
     .saysDone = true},
    {.name = "encode_data_qzo",
     .file = "data.qzo",
     .test = vorbisEncode,
     .input = "data.qzw",
     .data = &Inputs::pcm,
     .openFailure = "Cannot open {dir}/data.qzo for writing: Is a directory\n",
     .saysDone = true},
    {.name = "ppmd_data_qzp",
     .file = "data.qzp",
     .test = PPMDBench,
     .input = "data.qzw",
     .data = &Inputs::pcm,
     .openFailure = "Couldn't open file <{dir}/data.qzp>!\n",
     .saysDone = false},
};

// What stands under an output's name before the test runs.
enum class Kind { LinkToFile, LinkToDevice, HardLink, Dangling, Fifo, Directory };
struct Standing {
    const char* name;
    Kind kind;
};

const Standing kStandings[] = {
    {.name = "symlink_to_a_file_outside", .kind = Kind::LinkToFile},
    {.name = "symlink_to_dev_full", .kind = Kind::LinkToDevice},
    {.name = "hard_link_to_a_file_outside", .kind = Kind::HardLink},
    {.name = "dangling_symlink", .kind = Kind::Dangling},
    {.name = "fifo", .kind = Kind::Fifo},
    {.name = "directory", .kind = Kind::Directory},
};

using WrittenDataFiles = testing::TestWithParam<std::tuple<Output, Standing>>;

// The files the tests write are their own scratch files: whatever stands under the
// name is replaced by a new file, never written through. A link to a file outside
// the data directory (symbolic or hard) leaves that file's bytes alone, a link to a
// device leaves the device alone, a dangling link creates nothing where it points, a
// FIFO does not stop the test; each test gives its rate. A name that cannot be
// removed (a directory) gives the test's open-failure message and 0.
TEST_P(WrittenDataFiles, AreMadeAfreshWhateverStandsUnderTheirName)
{
    const auto& [o, standing] = GetParam();
    const Kind kind = standing.kind;
    const Bytes outsideBytes(5000, 0x5a);
    TempDir data;
    TempDir elsewhere;
    const std::string dir = data.path();
    const std::string name = at(dir, o.file);
    const std::string outside = elsewhere.file("kept");
    writeFile(at(dir, o.input), inputs().*o.data);
    if (kind == Kind::LinkToFile || kind == Kind::HardLink)
        writeFile(outside, outsideBytes);
    switch (kind) {
    case Kind::LinkToFile:
    case Kind::Dangling: ASSERT_EQ(symlink(outside.c_str(), name.c_str()), 0); break;
    case Kind::LinkToDevice: ASSERT_EQ(symlink("/dev/full", name.c_str()), 0); break;
    case Kind::HardLink: ASSERT_EQ(link(outside.c_str(), name.c_str()), 0); break;
    case Kind::Fifo: ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); break;
    case Kind::Directory:
        ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
        writeFile(at(dir, (std::string(o.file) + "/inside").c_str()), outsideBytes);
        break;
    }
    const int files = openFileCount();
    const Call call = callCapturedWithin(o.test, dir, 20);
    EXPECT_EQ(openFileCount(), files);
    struct stat st {};
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    if (kind == Kind::Directory) {
        EXPECT_EQ(call.rate, 0);
        EXPECT_NE(call.err.find(withDir(o.openFailure, dir)), std::string::npos) << call.err;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(readFile(at(dir, (std::string(o.file) + "/inside").c_str())), outsideBytes);
        return;
    }
    EXPECT_GT(call.rate, 0) << call.err;
    EXPECT_EQ(call.err.find("Cannot open"), std::string::npos) << call.err;
    EXPECT_EQ(call.err.find("Done.") != std::string::npos, o.saysDone) << call.err;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the name holds a file of the test's own";
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_GT(st.st_size, 0);
    if (kind == Kind::LinkToFile || kind == Kind::HardLink) {
        EXPECT_EQ(readFile(outside), outsideBytes) << "the file outside keeps its bytes";
    }
    if (kind == Kind::Dangling) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
    }
    if (kind == Kind::LinkToDevice) {
        ASSERT_EQ(stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

// Named after the output and what stands under its name.
std::string writtenCaseName(const testing::TestParamInfo<WrittenDataFiles::ParamType>& info)
{
    const auto& [output, standing] = info.param;
    return std::string(output.name) + "_is_" + standing.name;
}

INSTANTIATE_TEST_SUITE_P(, WrittenDataFiles,
                         testing::Combine(testing::ValuesIn(kOutputs),
                                          testing::ValuesIn(kStandings)),
                         writtenCaseName);

struct DataDirTest {
    const char* name;
    BenchDataTestFn test;
};

const DataDirTest kDataDirTests[] = {
    {.name = "decode", .test = vorbisDecode},
    {.name = "encode", .test = vorbisEncode},
};

using VorbisBadInput = testing::TestWithParam<DataDirTest>;

TEST_P(VorbisBadInput, DataDirectoriesThatCannotBeUsed)
{
    const BenchDataTestFn test = GetParam().test;
    // Directories the path buffers cannot hold, or none at all.
    const std::string tooLong(247, 'd');
    Call call = callCaptured(test, "/" + tooLong);
    EXPECT_EQ(call.rate, 0);
    EXPECT_NE(call.err.find("Data directory is too long"), std::string::npos) << call.err;
    call = callCaptured(test, static_cast<char*>(nullptr));
    EXPECT_EQ(call.rate, 0);
    EXPECT_NE(call.err.find("No data directory"), std::string::npos) << call.err;
    call = callCaptured(test, std::string("/nonexistent-korvane-dir"));
    EXPECT_EQ(call.rate, 0);
    EXPECT_NE(call.err.find("Cannot open /nonexistent-korvane-dir/"), std::string::npos)
        << call.err;
}

INSTANTIATE_TEST_SUITE_P(, VorbisBadInput, testing::ValuesIn(kDataDirTests), kRowName);

TEST(VorbisDecode, EmptySampleGivesEmptyPcm)
{
    TempDir dir;
    writeFile(dir.file("data.qz"), Bytes());
    Call call = callCaptured(vorbisDecode, dir.path());
    EXPECT_EQ(call.rate, 0);
    EXPECT_EQ(call.err, "Done.\n");
    EXPECT_TRUE(readFile(dir.file("data.qzw")).empty());
}

// A clock that reads 0 twice (the stopwatch's overhead), then 1000 at the start and
// 1250 at the stop: a decode timed by it takes 250 ms.
std::size_t g_clockReadings = 0;
double quarterSecondClock()
{
    static const double readings[] = {0, 0, 1000, 1250};
    return readings[std::min<std::size_t>(g_clockReadings++, 3)];
}

struct RateCase {
    const char* name;
    Bytes (*sample)();
    std::size_t pcmBytes;  // frames x channels x 2
    long rate;             // whole KiB / 0.25 s
};

const RateCase kRateCases[] = {
    {.name = "stereo",
     .sample = [] { return musicOgg(44100); },
     .pcmBytes = 44100 * 2 * 2,
     .rate = 172 * 4},
    {.name = "a_stereo_and_a_mono_stream",
     .sample =
         [] {
             Bytes chain = musicOgg(30000, 2, 44100, 11);
             const Bytes mono = musicOgg(20000, 1, 22050, 12);
             chain.insert(chain.end(), mono.begin(), mono.end());
             return chain;
         },
     .pcmBytes = 30000 * 2 * 2 + 20000 * 2,
     .rate = 156 * 4},
};

using VorbisDecodeRate = testing::TestWithParam<RateCase>;

// The rate counts the PCM written (whole KiB of data.qzw per second), all streams of
// a chain together, not the compressed sample read.
TEST_P(VorbisDecodeRate, CountsThePcmWritten)
{
    const RateCase& c = GetParam();
    const Bytes sample = c.sample();
    TempDir dir;
    writeFile(dir.file("data.qz"), sample);
    std::vector<char> path(dir.path().begin(), dir.path().end());
    path.push_back('\0');
    g_clockReadings = 0;
    testing::internal::CaptureStderr();
    const long rate = bench::vorbis::decodeSample(path.data(), quarterSecondClock);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(dir.file("data.qzw")).size(), c.pcmBytes) << err;
    EXPECT_EQ(rate, c.rate) << "the sample holds " << sample.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(, VorbisDecodeRate, testing::ValuesIn(kRateCases), kRowName);

// A chain of a stereo and a mono stream: each announces itself, and the PCM of the
// two follows one another, each in its own channel count.
TEST(VorbisDecode, ChainedStreamsFollowOneAnother)
{
    TempDir dir;
    Bytes first = musicOgg(30000, 2, 44100, 11);
    Bytes second = musicOgg(20000, 1, 22050, 12);
    writeFile(dir.file("a.ogg"), first);
    writeFile(dir.file("b.ogg"), second);
    Bytes chain = first;
    chain.insert(chain.end(), second.begin(), second.end());
    writeFile(dir.file("data.qz"), chain);

    Call call = callCaptured(vorbisDecode, dir.path());
    EXPECT_NE(call.err.find("Bitstream is 2 channel, 44100Hz\n"), std::string::npos) << call.err;
    EXPECT_NE(call.err.find("Bitstream is 1 channel, 22050Hz\n"), std::string::npos) << call.err;
    EXPECT_EQ(bench::vorbis::decodeFramesPerChunk, 4096);

    std::vector<int16_t> expected = decodeWithVorbisfile(dir.file("a.ogg")).pcm;
    std::vector<int16_t> tail = decodeWithVorbisfile(dir.file("b.ogg")).pcm;
    ASSERT_EQ(expected.size(), 30000u * 2);
    ASSERT_EQ(tail.size(), 20000u);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_TRUE(readPcm(dir.file("data.qzw")) == expected);
}

// Damage between pages is reported and passed over: the decode goes on to the end
// of the stream and succeeds with the PCM of the pages it could read.
TEST(VorbisDecode, DamageInTheMiddleIsReportedAndPassedOver)
{
    TempDir dir;
    const Bytes whole = musicOgg(44100);
    writeFile(dir.file("whole.ogg"), whole);
    Bytes damaged = whole;
    for (std::size_t i = 0; i < 200; ++i)
        damaged[whole.size() / 2 + i] ^= 0x5a;
    writeFile(dir.file("data.qz"), damaged);

    Call call = callCapturedWithin(vorbisDecode, dir.path(), 10);
    EXPECT_NE(call.err.find("Corrupt or missing data in bitstream; continuing...\n"),
              std::string::npos)
        << call.err;
    EXPECT_EQ(call.err.substr(call.err.size() - 6), "Done.\n");
    EXPECT_GT(call.rate, 0);
    const std::size_t got = readPcm(dir.file("data.qzw")).size();
    const std::size_t all = decodeWithVorbisfile(dir.file("whole.ogg")).pcm.size();
    EXPECT_GT(got, all / 2);
    EXPECT_LT(got, all);
}

// A full-scale square wave overshoots after decoding: the samples are saturated
// and each chunk that held any is reported.
TEST(VorbisDecode, OvershootIsSaturatedAndReported)
{
    TempDir dir;
    std::vector<int16_t> square(2 * 22050);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 2) % 100 < 50 ? 32767 : -32768;
    writeFile(dir.file("data.qz"), encodeOgg(square, 2, 44100));

    Call call = callCaptured(vorbisDecode, dir.path());
    EXPECT_NE(call.err.find("Clipping in frame "), std::string::npos);
    std::vector<int16_t> got = readPcm(dir.file("data.qzw"));
    EXPECT_TRUE(got == decodeWithVorbisfile(dir.file("data.qz")).pcm);
    EXPECT_NE(std::find(got.begin(), got.end(), int16_t{32767}), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), int16_t{-32768}), got.end());
}

struct FramesCase {
    const char* name;
    std::size_t length;  // bytes of data.qzw
};

const FramesCase kFramesCases[] = {
    {.name = "no_bytes", .length = 0},
    {.name = "1000_frames_and_3_bytes", .length = 4003},
    {.name = "2048_frames_and_2_bytes", .length = 8194},
    {.name = "3000_frames", .length = 12000},
};

using VorbisEncodeFrames = testing::TestWithParam<FramesCase>;

// The input is read as whole stereo frames; the bytes of an incomplete last frame
// are dropped. The output always declares 2 channels at 44,100 Hz, and the nominal
// bit rate of quality 0.4 at that rate in stereo, 128 kbit/s.
TEST_P(VorbisEncodeFrames, AreTheWholeFramesOfTheInput)
{
    const std::size_t length = GetParam().length;
    const std::vector<int16_t> music = musicPcm(3000);
    const auto* bytes = reinterpret_cast<const unsigned char*>(music.data());
    TempDir dir;
    writeFile(dir.file("data.qzw"), Bytes(bytes, bytes + length));
    Call call = callCaptured(vorbisEncode, dir.path());
    EXPECT_EQ(call.err, "Done.\n");
    Decoded d = decodeWithVorbisfile(dir.file("data.qzo"));
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(d.channels, std::vector<int>{2});
    EXPECT_EQ(d.rates, std::vector<long>{44100});
    EXPECT_EQ(d.nominalBitrate, 128000);
    EXPECT_EQ(d.frames, static_cast<long long>(length / 4));
    EXPECT_EQ(d.pcm.size(), length / 4 * 2);
}

INSTANTIATE_TEST_SUITE_P(, VorbisEncodeFrames, testing::ValuesIn(kFramesCases), kRowName);

TEST(VorbisEncode, SerialFollowsTheClockAndLeavesRandAlone)
{
    // First draws of the classic generator after seeding with 0, 1 and 2.
    EXPECT_EQ(bench::vorbis::streamSerial(0), 38);
    EXPECT_EQ(bench::vorbis::streamSerial(1), 41);
    EXPECT_EQ(bench::vorbis::streamSerial(2), 45);

    TempDir dir;
    writeFile(dir.file("data.qzw"), musicPcm(2000));
    std::srand(1234);
    const int expectedDraw = std::rand();
    std::srand(1234);
    std::time_t before = std::time(nullptr);
    Call call = callCaptured(vorbisEncode, dir.path());
    std::time_t after = std::time(nullptr);
    EXPECT_EQ(std::rand(), expectedDraw);

    int serial = decodeWithVorbisfile(dir.file("data.qzo")).serial;
    EXPECT_TRUE(serial == bench::vorbis::streamSerial(before) ||
                serial == bench::vorbis::streamSerial(after))
        << serial;
}

}  // namespace
