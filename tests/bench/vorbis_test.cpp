// The Vorbis decode and encode tests on small fixtures: the PCM conversion, bad,
// special and short data files (also those of the PPMd test), chained and damaged
// streams, clipping, input lengths and the serial.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vorbis/decode.h"
#include "vorbis/encode.h"
#include "../support/PrivateTmpfs.h"
#include "vorbis_test_support.h"

using namespace vorbistest;
namespace fs = std::filesystem;

namespace {

TEST(VorbisConvert, TruncatesSaturatesAndInterleaves)
{
    struct Case {
        float in;
        int16_t out;
        bool clips;
    };
    const Case cases[] = {
        {0.0f, 0, false},
        {0.5f, 16383, false},    // 16383.5 truncates, does not round
        {-0.5f, -16383, false},  // toward zero, not down
        {1.0f, 32767, false},
        {-1.0f, -32767, false},
        {1.00002f, 32767, false},      // 32767.66: truncates to the top, no clip
        {1.0001f, 32767, true},        // 32770.3
        {-1.00003f, -32767, false},    // -32767.98
        {-1.0000306f, -32768, false},  // -32768.003: truncates onto the bottom
        {-1.0001f, -32768, true},
        {40.0f, 32767, true},
        {-40.0f, -32768, true},
    };
    for (const Case& c : cases) {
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
}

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

// Each bad, special or short data file gives a rate of 0 and its message on the
// standard error stream, within a few seconds, closes what it opened, and leaves
// the process running. A decode that fails leaves no data.qzw behind, so the tests
// that read it report that instead of timing a partial file.
TEST(DataFiles, EachBadFileGivesZeroWithItsMessage)
{
    const Bytes sample = musicOgg(44100);
    Bytes garbage(8192);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
    const Bytes notVorbis =
        oggFromPackets({Bytes{'K', 'o', 'r', 'v', 'a', 'n', 'e', '!'}, Bytes(200, 0x55)});
    const Bytes damagedHeaders = oggFromPackets(
        {vorbisIdHeader(), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'h', 'e', 'a', 'd', 'e', 'r'},
         Bytes(300, 0xaa), Bytes(100, 0x11)});
    const Bytes headersCut(sample.begin(), sample.begin() + 2000);
    const Bytes cut(sample.begin(), sample.begin() + static_cast<long>(sample.size() * 65 / 100));
    // The last third overwritten: the end-of-stream page never comes.
    Bytes garbageTail = sample;
    for (std::size_t i = garbageTail.size() * 2 / 3; i < garbageTail.size(); ++i)
        garbageTail[i] = garbage[i % garbage.size()];
    const std::vector<int16_t> music = musicPcm(50000);
    const auto* musicBytes = reinterpret_cast<const unsigned char*>(music.data());
    const Bytes pcm(musicBytes, musicBytes + music.size() * 2);

    using Prepare = void (*)(const std::string& dir, const Bytes& data);
    struct Case {
        const char* name;
        BenchDataTestFn test;
        Prepare prepare;  // fills the data directory; nullptr leaves it empty
        const Bytes* data;
        const char* message;     // {dir} stands for the data directory
        bool fullTmpfs = false;  // the data directory is a small tmpfs, filled up
    };
    Prepare qz = [](const std::string& d, const Bytes& b) { writeFile(at(d, "data.qz"), b); };
    Prepare qzw = [](const std::string& d, const Bytes& b) { writeFile(at(d, "data.qzw"), b); };
    Prepare qzFifo = [](const std::string& d, const Bytes&) {
        ASSERT_EQ(mkfifo(at(d, "data.qz").c_str(), 0600), 0);
    };
    Prepare qzDirectory = [](const std::string& d, const Bytes&) {
        ASSERT_EQ(mkdir(at(d, "data.qz").c_str(), 0700), 0);
    };
    Prepare qzwFifo = [](const std::string& d, const Bytes&) {
        ASSERT_EQ(mkfifo(at(d, "data.qzw").c_str(), 0600), 0);
    };
    Prepare qzwDirectory = [](const std::string& d, const Bytes&) {
        ASSERT_EQ(mkdir(at(d, "data.qzw").c_str(), 0700), 0);
        writeFile(at(d, "data.qzw/inside"), Bytes(10000, 7));
    };
    Prepare qzwToZero = [](const std::string& d, const Bytes&) {
        ASSERT_EQ(symlink("/dev/zero", at(d, "data.qzw").c_str()), 0);
    };
    const char* notRegularQz = "Cannot open {dir}/data.qz for reading: not a regular file\n";
    const char* notRegularQzw = "Cannot open {dir}/data.qzw for reading: not a regular file\n";
    const char* ppmdNoInput = "Couldn't open file <{dir}/data.qzw>!\n";
    const char* ppmdNoOutput = "Couldn't write file <{dir}/data.qzp>!\n";
    const char* cutShort = "data.qz ended before the end of its stream\n";
    const Case cases[] = {
        {"missing data.qz", vorbisDecode, nullptr, nullptr, "Cannot open {dir}/data.qz "},
        {"garbage", vorbisDecode, qz, &garbage, "Input does not appear to be an Ogg bitstream.\n"},
        {"cut inside the headers", vorbisDecode, qz, &headersCut,
         "End of file before finding all Vorbis headers!\n"},
        {"Ogg but not Vorbis", vorbisDecode, qz, &notVorbis,
         "This Ogg bitstream does not contain Vorbis audio data.\n"},
        {"damaged secondary headers", vorbisDecode, qz, &damagedHeaders,
         "Corrupt secondary header.  Exiting.\n"},
        {"cut to 65 %", vorbisDecode, qz, &cut, cutShort},
        {"garbage tail", vorbisDecode, qz, &garbageTail, cutShort},
        {"data.qz a FIFO", vorbisDecode, qzFifo, nullptr, notRegularQz},
        {"data.qz a directory", vorbisDecode, qzDirectory, nullptr, notRegularQz},
        {"data.qzw on a full disk", vorbisDecode, qz, &sample,
         "Error writing {dir}/data.qzw: ", true},
        {"missing data.qzw", vorbisEncode, nullptr, nullptr, "data.qzw for reading"},
        {"data.qzw a FIFO", vorbisEncode, qzwFifo, nullptr, notRegularQzw},
        {"data.qzw a directory", vorbisEncode, qzwDirectory, nullptr, notRegularQzw},
        {"data.qzw linked to /dev/zero", vorbisEncode, qzwToZero, nullptr, notRegularQzw},
        {"PPMd: data.qzw a FIFO", PPMDBench, qzwFifo, nullptr, ppmdNoInput},
        {"PPMd: data.qzw a directory", PPMDBench, qzwDirectory, nullptr, ppmdNoInput},
        {"PPMd: data.qzw linked to /dev/zero", PPMDBench, qzwToZero, nullptr, ppmdNoInput},
        {"PPMd: data.qzp on a full disk", PPMDBench, qzw, &pcm, ppmdNoOutput, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        std::string dir = temp.path();
        // A 1 MiB tmpfs filled up to a few KiB, so that what the test writes
        // there runs out of room part way.
        std::optional<testfiles::SmallTmpfs> tmpfs;
        if (c.fullTmpfs) {
            dir = temp.file("fs");
            tmpfs.emplace(dir, "1m");
            if (!tmpfs->Mounted()) {
                std::printf("[ SKIPPED  ] %s: %s\n", c.name, tmpfs->SkipReason().c_str());
                continue;
            }
        }
        if (c.prepare)
            c.prepare(dir, c.data ? *c.data : Bytes());
        if (c.fullTmpfs) {
            ASSERT_TRUE(tmpfs->FillLeaving(16 * 1024));
        }
        int files = openFileCount();
        Call call = callCapturedWithin(c.test, dir, 10);
        EXPECT_EQ(call.rate, 0);
        EXPECT_NE(call.err.find(withDir(c.message, dir)), std::string::npos) << call.err;
        EXPECT_EQ(call.err.find("Done."), std::string::npos) << call.err;
        EXPECT_EQ(openFileCount(), files);
        if (c.test != vorbisDecode)
            continue;
        EXPECT_FALSE(fs::exists(fs::symlink_status(at(dir, "data.qzw"))));
        call = callCapturedWithin(vorbisEncode, dir, 10);
        EXPECT_EQ(call.rate, 0);
        EXPECT_NE(
            call.err.find(withDir("Cannot open {dir}/data.qzw for reading: No such file", dir)),
            std::string::npos)
            << call.err;
        call = callCapturedWithin(PPMDBench, dir, 10);
        EXPECT_EQ(call.rate, 0);
        EXPECT_EQ(call.err, withDir(ppmdNoInput, dir));
    }
}

// The files the tests write are their own scratch files: whatever stands under the
// name is replaced by a new file, never written through. A link to a file outside
// the data directory (symbolic or hard) leaves that file's bytes alone, a link to a
// device leaves the device alone, a dangling link creates nothing where it points, a
// FIFO does not stop the test; each test gives its rate. A name that cannot be
// removed (a directory) gives the test's open-failure message and 0.
TEST(DataFiles, WrittenFilesAreMadeAfreshWhateverStandsUnderTheirName)
{
    const Bytes sample = musicOgg(44100);
    const std::vector<int16_t> music = musicPcm(50000);
    const auto* musicBytes = reinterpret_cast<const unsigned char*>(music.data());
    const Bytes pcm(musicBytes, musicBytes + music.size() * 2);
    const Bytes outsideBytes(5000, 0x5a);

    enum class Kind { LinkToFile, LinkToDevice, HardLink, Dangling, Fifo, Directory };
    struct Output {
        const char* name;
        BenchDataTestFn test;
        const char* input;  // what the test reads
        const Bytes* data;
        const char* openFailure;  // {dir} stands for the data directory
        bool saysDone;
    };
    const Output outputs[] = {
        {"data.qzw", vorbisDecode, "data.qz", &sample,
         "Cannot open {dir}/data.qzw for writing: Is a directory\n", true},
        {"data.qzo", vorbisEncode, "data.qzw", &pcm,
         "Cannot open {dir}/data.qzo for writing: Is a directory\n", true},
        {"data.qzp", PPMDBench, "data.qzw", &pcm, "Couldn't open file <{dir}/data.qzp>!\n", false},
    };
    const struct {
        Kind kind;
        const char* what;
    } kinds[] = {
        {Kind::LinkToFile, "a symbolic link to a file outside"},
        {Kind::LinkToDevice, "a symbolic link to /dev/full"},
        {Kind::HardLink, "a hard link to a file outside"},
        {Kind::Dangling, "a dangling symbolic link"},
        {Kind::Fifo, "a FIFO"},
        {Kind::Directory, "a directory"},
    };
    for (const Output& o : outputs) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(o.name) + " is " + k.what);
            TempDir data;
            TempDir elsewhere;
            const std::string dir = data.path();
            const std::string name = at(dir, o.name);
            const std::string outside = elsewhere.file("kept");
            writeFile(at(dir, o.input), *o.data);
            if (k.kind == Kind::LinkToFile || k.kind == Kind::HardLink)
                writeFile(outside, outsideBytes);
            switch (k.kind) {
            case Kind::LinkToFile:
            case Kind::Dangling: ASSERT_EQ(symlink(outside.c_str(), name.c_str()), 0); break;
            case Kind::LinkToDevice: ASSERT_EQ(symlink("/dev/full", name.c_str()), 0); break;
            case Kind::HardLink: ASSERT_EQ(link(outside.c_str(), name.c_str()), 0); break;
            case Kind::Fifo: ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); break;
            case Kind::Directory:
                ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
                writeFile(at(dir, (std::string(o.name) + "/inside").c_str()), outsideBytes);
                break;
            }
            const int files = openFileCount();
            const Call call = callCapturedWithin(o.test, dir, 20);
            EXPECT_EQ(openFileCount(), files);
            struct stat st {};
            ASSERT_EQ(lstat(name.c_str(), &st), 0);
            if (k.kind == Kind::Directory) {
                EXPECT_EQ(call.rate, 0);
                EXPECT_NE(call.err.find(withDir(o.openFailure, dir)), std::string::npos)
                    << call.err;
                EXPECT_TRUE(S_ISDIR(st.st_mode));
                EXPECT_EQ(readFile(at(dir, (std::string(o.name) + "/inside").c_str())),
                          outsideBytes);
                continue;
            }
            EXPECT_GT(call.rate, 0) << call.err;
            EXPECT_EQ(call.err.find("Cannot open"), std::string::npos) << call.err;
            EXPECT_EQ(call.err.find("Done.") != std::string::npos, o.saysDone) << call.err;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "the name holds a file of the test's own";
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_GT(st.st_size, 0);
            if (k.kind == Kind::LinkToFile || k.kind == Kind::HardLink) {
                EXPECT_EQ(readFile(outside), outsideBytes) << "the file outside keeps its bytes";
            }
            if (k.kind == Kind::Dangling) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
            }
            if (k.kind == Kind::LinkToDevice) {
                ASSERT_EQ(stat("/dev/full", &st), 0);
                EXPECT_TRUE(S_ISCHR(st.st_mode));
            }
        }
    }
}

TEST(VorbisBadInput, DataDirectoriesThatCannotBeUsed)
{
    // Directories the path buffers cannot hold, or none at all.
    const std::string tooLong(247, 'd');
    for (BenchDataTestFn test : {vorbisDecode, vorbisEncode}) {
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
}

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

// The rate counts the PCM written (whole KiB of data.qzw per second), all streams of
// a chain together, not the compressed sample read.
TEST(VorbisDecode, RateCountsThePcmWritten)
{
    Bytes chain = musicOgg(30000, 2, 44100, 11);
    const Bytes mono = musicOgg(20000, 1, 22050, 12);
    chain.insert(chain.end(), mono.begin(), mono.end());
    const struct {
        const char* name;
        Bytes sample;
        std::size_t pcmBytes;  // frames x channels x 2
        long rate;             // whole KiB / 0.25 s
    } cases[] = {
        {"stereo", musicOgg(44100), 44100 * 2 * 2, 172 * 4},
        {"a stereo and a mono stream", chain, 30000 * 2 * 2 + 20000 * 2, 156 * 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.file("data.qz"), c.sample);
        std::vector<char> path(dir.path().begin(), dir.path().end());
        path.push_back('\0');
        g_clockReadings = 0;
        testing::internal::CaptureStderr();
        const long rate = bench::vorbis::decodeSample(path.data(), quarterSecondClock);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(readFile(dir.file("data.qzw")).size(), c.pcmBytes) << err;
        EXPECT_EQ(rate, c.rate) << "the sample holds " << c.sample.size() << " bytes";
    }
}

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

// The input is read as whole stereo frames; the bytes of an incomplete last frame
// are dropped. The output always declares 2 channels at 44,100 Hz, and the nominal
// bit rate of quality 0.4 at that rate in stereo, 128 kbit/s.
TEST(VorbisEncode, FramesAreTheWholeFramesOfTheInput)
{
    const std::vector<int16_t> music = musicPcm(3000);
    const auto* bytes = reinterpret_cast<const unsigned char*>(music.data());
    for (std::size_t length :
         {std::size_t{0}, std::size_t{4003}, std::size_t{8194}, std::size_t{12000}}) {
        SCOPED_TRACE(length);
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
}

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
