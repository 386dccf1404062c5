// The compressor's coding checked by an independent decoder: 7-Zip's PPMd (the same
// model, variant H) decodes what the engine coded.
//
// 7-Zip's PPMd codes its intervals with a range coder that carries, where the engine's
// coder is carry-less, so the engine's body cannot go into a .7z archive byte for
// byte. The check is made in two halves that together cover the body:
// - the model: every interval the engine's coder was handed (recorded by the checked
//   build of the coder) is coded again with a carrying range coder, wrapped in a .7z
//   archive with one PPMd coder, and `7z x` must give back the input;
// - the range coder: the engine's body, read with a carry-less decoder that knows
//   only those intervals (not the model), must point into each of them in turn.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ppmd/coder.h"
#include "ppmd/model_check.h"
#include "ppmd/model_memory.h"
#include "ppmd_decoder.h"
#include "ppmd_inputs.h"

namespace fs = std::filesystem;
using namespace bench::ppmd;
using ppmdtest::Bytes;

namespace {

constexpr int kOrder = 8;
constexpr uint32_t kMemoryBytes = 8u << 20;

uint32_t crc32(const Bytes& bytes)
{
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putLittle(Bytes& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 7z NUMBER: the count of leading one bits of the first byte is the count of
// little-endian bytes that follow; the first byte's remaining bits are the top.
void putNumber(Bytes& out, uint64_t v)
{
    for (int n = 0; n < 8; ++n) {
        if (v < (uint64_t{1} << (7 * (n + 1)))) {
            const auto ones = static_cast<uint8_t>(0xFF00u >> n);
            out.push_back(static_cast<uint8_t>(ones | (v >> (8 * n))));
            putLittle(out, v, n);
            return;
        }
    }
    out.push_back(0xFF);
    putLittle(out, v, 8);
}

// A .7z archive of one file whose packed stream is coded by one PPMd coder
// (method 03 04 01, properties: the order byte and the memory size).
Bytes sevenZipArchive(const Bytes& packed, const Bytes& original)
{
    Bytes h;
    h.push_back(0x01);  // Header
    h.push_back(0x04);  // MainStreamsInfo
    h.push_back(0x06);  // PackInfo: position 0, one stream of packed.size() bytes
    putNumber(h, 0);
    putNumber(h, 1);
    h.push_back(0x09);
    putNumber(h, packed.size());
    h.push_back(0x00);
    h.push_back(0x07);  // UnpackInfo: one folder, stored here
    h.push_back(0x0B);
    putNumber(h, 1);
    h.push_back(0x00);
    putNumber(h, 1);    // one coder
    h.push_back(0x23);  // a 3-byte method id, simple, with properties
    h.insert(h.end(), {0x03, 0x04, 0x01});
    putNumber(h, 5);
    h.push_back(kOrder);
    putLittle(h, kMemoryBytes, 4);
    h.push_back(0x0C);  // the folder's unpacked size
    putNumber(h, original.size());
    h.push_back(0x0A);  // its CRC, defined
    h.push_back(0x01);
    putLittle(h, crc32(original), 4);
    h.push_back(0x00);  // end of UnpackInfo
    h.push_back(0x00);  // end of MainStreamsInfo
    h.push_back(0x05);  // FilesInfo: one file named "data"
    putNumber(h, 1);
    Bytes name;
    for (char ch : std::string("data"))
        putLittle(name, static_cast<uint8_t>(ch), 2);
    putLittle(name, 0, 2);
    h.push_back(0x11);
    putNumber(h, name.size() + 1);
    h.push_back(0x00);  // names stored here
    h.insert(h.end(), name.begin(), name.end());
    h.push_back(0x00);  // end of FilesInfo
    h.push_back(0x00);  // end of Header

    Bytes start;
    putLittle(start, packed.size(), 8);  // the header follows the packed stream
    putLittle(start, h.size(), 8);
    putLittle(start, crc32(h), 4);
    Bytes archive = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    putLittle(archive, crc32(start), 4);
    archive.insert(archive.end(), start.begin(), start.end());
    archive.insert(archive.end(), packed.begin(), packed.end());
    archive.insert(archive.end(), h.begin(), h.end());
    return archive;
}

// A range coder with a 64-bit low end that propagates carries into the bytes it
// holds back (the first byte it writes is always 0), as 7-Zip's PPMd reads it.
class CarryingRangeEncoder {
public:
    void code(uint32_t low, uint32_t high, uint32_t total)
    {
        range_ /= total;
        low_ += uint64_t{low} * range_;
        range_ *= high - low;
        normalize();
    }
    // A one-state context: the symbol (0) takes the first size0 of 2^14, the escape
    // (1) the rest of the width.
    void codeBinary(uint32_t size0, int bit)
    {
        const uint32_t bound = (range_ >> kBinaryScaleBits) * size0;
        if (bit == 0) {
            range_ = bound;
        } else {
            low_ += bound;
            range_ -= bound;
        }
        normalize();
    }
    Bytes finish()
    {
        for (int i = 0; i < 5; ++i)
            shiftLow();
        return out_;
    }

private:
    void normalize()
    {
        while (range_ < kTopValue) {
            range_ <<= 8;
            shiftLow();
        }
    }
    void shiftLow()
    {
        if (low_ < 0xFF000000u || low_ >= (uint64_t{1} << 32)) {
            const auto carry = static_cast<uint8_t>(low_ >> 32);
            uint8_t held = cache_;
            do {
                out_.push_back(static_cast<uint8_t>(held + carry));
                held = 0xFF;
            } while (--pending_ != 0);
            cache_ = static_cast<uint8_t>(low_ >> 24);
        }
        ++pending_;
        low_ = (low_ & 0x00FFFFFFu) << 8;
    }

    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    uint8_t cache_ = 0;
    uint64_t pending_ = 1;
    Bytes out_;
};

// The intervals of the input's bytes coded again by the carrying coder. The end of
// the input is left out: the archive gives the size.
Bytes recode(const std::vector<PpmdCodedStep>& steps)
{
    CarryingRangeEncoder rc;
    for (const PpmdCodedStep& s : steps) {
        if (s.symbol < 0)
            break;
        if (s.binary)
            rc.codeBinary(s.low == 0 ? s.high : s.low, s.low == 0 ? 0 : 1);
        else
            rc.code(s.low, s.high, s.total);
    }
    return rc.finish();
}

// Where the engine's body stops pointing into the recorded intervals, or "" when it
// points into every one of them. The coder normalizes after every step.
std::string bodyFollowsSteps(const Bytes& body, const std::vector<PpmdCodedStep>& steps)
{
    ppmdtest::RangeDecoder rc(body);
    for (size_t i = 0; i < steps.size(); ++i) {
        const PpmdCodedStep& s = steps[i];
        const uint32_t count = s.binary ? rc.countOfBinary() : rc.countOf(s.total);
        if (count < s.low || count >= s.high)
            return "step " + std::to_string(i) + ": count " + std::to_string(count) + " outside [" +
                   std::to_string(s.low) + ", " + std::to_string(s.high) + ")";
        rc.take(s.low, s.high);
        rc.normalize();
    }
    return "";
}

struct Decoded {
    bool ran = false;
    int status = -1;
    std::string log;
    Bytes bytes;
};

Decoded extractWith7z(const fs::path& dir, const Bytes& archive)
{
    Decoded d;
    const fs::path file = dir / "engine.7z";
    {
        std::ofstream f(file, std::ios::binary);
        f.write(reinterpret_cast<const char*>(archive.data()),
                static_cast<std::streamsize>(archive.size()));
    }
    const fs::path out = dir / "out";
    fs::remove_all(out);
    const std::string cmd = "7z x -y -bd '-o" + out.string() + "' '" + file.string() + "' > '" +
                            (dir / "log").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    d.ran = rc != -1;
    d.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream log(dir / "log");
    d.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    std::ifstream f(out / "data", std::ios::binary);
    d.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return d;
}

bool haveSevenZip()
{
    return std::system("command -v 7z > /dev/null 2>&1") == 0;
}

class PpmdSevenZip : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveSevenZip())
            GTEST_SKIP() << "7z (p7zip-full) is not installed: the PPMd stream is not checked "
                            "against 7-Zip";
        char pattern[] = "/tmp/ppmd-7zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(ppmdReserveHeap(8));
        ppmdCheckInterval = uint64_t{1} << 40;  // no invariant walks: only the steps
        ppmdResetCheckCounters();
    }
    void TearDown() override
    {
        ppmdRecordedSteps = nullptr;
        ppmdReleaseHeap();
        if (!dir_.empty())
            fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(PpmdSevenZip, SevenZipDecodesWhatTheEngineCoded)
{
    const struct {
        const char* name;
        Bytes input;
        uint64_t restarts;  // at least this many restarts of the model on the way
    } cases[] = {
        {"text", ppmdtest::text(300 << 10), 0},
        {"pcm", ppmdtest::pcm(75 << 10), 0},  // 300 KiB
        {"every byte value", ppmdtest::everyByteValue(64), 0},
        // 1.8 MB of sound fills the model's memory twice over: the model restarts
        // (the checked build counts each restart), and 7-Zip's model, which restarts
        // at the same byte only when ours does, must still decode it.
        {"pcm through restarts", ppmdtest::pcm(450 << 10), 2},
    };
    for (const auto& k : cases) {
        std::vector<PpmdCodedStep> steps;
        ppmdResetCheckCounters();
        ppmdRecordedSteps = &steps;
        const Bytes body = ppmdtest::encodeBody(k.input, kOrder);
        ppmdRecordedSteps = nullptr;
        ASSERT_FALSE(steps.empty()) << k.name << ": the checked coder recorded nothing";
        EXPECT_GE(ppmdRestarts, k.restarts) << k.name;

        EXPECT_EQ(bodyFollowsSteps(body, steps), "") << k.name;

        const Decoded d = extractWith7z(dir_, sevenZipArchive(recode(steps), k.input));
        ASSERT_TRUE(d.ran) << k.name;
        EXPECT_EQ(d.status, 0) << k.name << ":\n" << d.log;
        EXPECT_EQ(d.bytes.size(), k.input.size()) << k.name;
        EXPECT_TRUE(d.bytes == k.input) << k.name << ": 7-Zip decoded other bytes";
    }
}

}  // namespace
