// The PPMd model, its coder and the compression test on small inputs.
#include <gtest/gtest.h>

#include <bench/bench.h>
#include <omp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../support/StartProcessors.h"
#include "ppmd/coder.h"
#include "ppmd/model.h"
#include "ppmd/model_check.h"
#include "ppmd/model_memory.h"
#include "ppmd/ppmd_job.h"
#include "ppmd_decoder.h"
#include "ppmd_inputs.h"

namespace fs = std::filesystem;
using namespace bench::ppmd;
using ppmdtest::Bytes;

namespace {

// The model memory for one test, released at its end.
class PpmdTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ppmdReserveHeap(8)); }
    void TearDown() override { ppmdReleaseHeap(); }
};

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "ppmd-test-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~TempDir()
    {
        if (!path_.empty()) {
            std::error_code ec;
            fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(path_, ec);
        }
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The header that the job writes before the body, for an input path.
Bytes headerFor(const std::string& inPath)
{
    Bytes h = {'P', 'P', 'M', 'D', '_', 'A', 8, 7};
    uint32_t n = static_cast<uint32_t>(inPath.size());
    for (int shift = 0; shift < 32; shift += 8)
        h.push_back(static_cast<uint8_t>(n >> shift));
    h.insert(h.end(), inPath.begin(), inPath.end());
    return h;
}

long runBench(const std::string& dir)
{
    std::vector<char> arg(dir.begin(), dir.end());
    arg.push_back('\0');
    return PPMDBench(arg.data());
}

// The bodies worked out by hand from the coder's first steps.
struct KnownBody {
    const char* name;
    Bytes input;
    Bytes body;
};

const KnownBody kKnownBodies[] = {
    // One escape from the order-0 context (256 of 257), then the flush.
    {"empty", {}, {0xFF, 0x00, 0xFF, 0x00, 0x00}},
    // 0x41 at [0x41, 0x42) of 257, then the end at [260, 261) of 261.
    {"one byte", {0x41}, {0x41, 0xBD, 0x47, 0x37, 0x00}},
};

TEST_F(PpmdTest, KnownBodies)
{
    for (const KnownBody& k : kKnownBodies)
        EXPECT_EQ(ppmdtest::encodeBody(k.input, 8), k.body) << k.name;
}

TEST_F(PpmdTest, FirstByteIsCodedInTheFreshOrderZeroContextWhateverCameBefore)
{
    ppmdtest::encodeBody(ppmdtest::text(20000), 8);
    EXPECT_EQ(ppmdtest::encodeBody({0x41}, 8), kKnownBodies[1].body);
}

TEST_F(PpmdTest, HeapInUseRightAfterStartIsTheOrderZeroContext)
{
    ppmdInitModel(8);
    // One context unit and its 128-unit state array: 1,548 bytes.
    EXPECT_EQ(ppmdHeapInUse(), 387u);
    EXPECT_EQ(unitsBase, 1048604u);
    EXPECT_EQ(heapBytes - unitsBase, 7340004u);
}

TEST_F(PpmdTest, ReservingTheSameSizeKeepsTheHeap)
{
    uint8_t* first = heapBase;
    heapBase[0] = 0x5A;
    EXPECT_TRUE(ppmdReserveHeap(8));
    EXPECT_EQ(heapBase, first);
    EXPECT_EQ(heapBase[0], 0x5A);
}

TEST(PpmdHeap, SizesThatOffsetsCannotAddressAreRefused)
{
    for (int mb : {0, -1, kMaxHeapMegabytes + 1}) {
        EXPECT_FALSE(ppmdReserveHeap(mb)) << mb;
        EXPECT_EQ(heapBytes, 0u) << mb;
    }
}

TEST_F(PpmdTest, SizeClasses)
{
    ppmdInitUnits();
    const int units[] = {1, 2, 3, 4, 5, 6, 7, 13, 15, 24, 25, 28, 29, 127, 128};
    const int classes[] = {0, 1, 2, 3, 4, 4, 5, 8, 8, 11, 12, 12, 13, 37, 37};
    for (size_t i = 0; i < std::size(units); ++i)
        EXPECT_EQ(unitsClass[units[i] - 1], classes[i]) << units[i] << " units";
    const int sizes[] = {1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24, 28, 32};
    for (size_t c = 0; c < std::size(sizes); ++c)
        EXPECT_EQ(classUnits[c], sizes[c]) << "class " << c;
    EXPECT_EQ(classUnits[37], 128);
}

// The units in each free list, by class.
std::vector<std::vector<uint32_t>> freeLists()
{
    std::vector<std::vector<uint32_t>> lists(kClassCount);
    for (int c = 0; c < kClassCount; ++c)
        for (uint32_t b = freeBlockLists[c]; b != 0; b = load32(b))
            lists[c].push_back(b);
    return lists;
}

struct SplitCase {
    int oldClass;
    int newClass;
    std::vector<std::pair<int, int>> filed;  // (class, offset in units) of each remainder
};

TEST_F(PpmdTest, SplittingFilesTheRemainder)
{
    const SplitCase cases[] = {
        {6, 1, {{5, 2}}},           // 2 units from 10 leave 8, a class of its own
        {7, 0, {{6, 1}, {0, 11}}},  // 1 unit from 12 leaves 11: 10 units and 1
        {37, 36, {{3, 124}}},       // 124 from 128 leave 4
    };
    for (const SplitCase& k : cases) {
        ppmdInitUnits();
        const uint32_t block = unitsBase;
        ppmdSplitBlock(block, k.oldClass, k.newClass);
        auto lists = freeLists();
        size_t filed = 0;
        for (auto [c, offset] : k.filed) {
            ASSERT_EQ(lists[c].size(), 1u) << k.oldClass << "->" << k.newClass << " class " << c;
            EXPECT_EQ(lists[c][0], unitsAfter(block, offset));
            ++filed;
        }
        size_t total = 0;
        for (auto& l : lists)
            total += l.size();
        EXPECT_EQ(total, filed) << k.oldClass << "->" << k.newClass;
    }
}

TEST_F(PpmdTest, MergingJoinsNeighboursAndRefilesThem)
{
    ppmdInitUnits();
    // 133 free units in four neighbouring blocks (128 + 3 + 1 + 1), then the gap.
    const uint32_t block = unitsBase;
    gapBottom = unitsAfter(block, 133);
    ppmdPushFree(0, unitsAfter(block, 132));
    ppmdPushFree(37, block);
    ppmdPushFree(2, unitsAfter(block, 128));
    ppmdPushFree(0, unitsAfter(block, 131));
    ppmdMergeFreeBlocks();
    auto lists = freeLists();
    // 128 units, then 5 = 4 + 1 (5 is no class).
    ASSERT_EQ(lists[37].size(), 1u);
    EXPECT_EQ(lists[37][0], block);
    ASSERT_EQ(lists[3].size(), 1u);
    EXPECT_EQ(lists[3][0], unitsAfter(block, 128));
    ASSERT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[0][0], unitsAfter(block, 132));
    EXPECT_EQ(lists[2].size(), 0u);
}

TEST_F(PpmdTest, StateArraysMoveOnlyWhenTheirClassChanges)
{
    ppmdInitUnits();
    // Growing an array of n units to n + 1: 1->2, 2->3, 3->4, 4->5 (6-unit class) move,
    // 5->6 stays in the 6-unit block.
    const std::pair<int, bool> steps[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, false}};
    uint32_t states = ppmdTakeUnits(1);
    for (auto [oldUnits, moves] : steps) {
        uint32_t grown = ppmdGrowStates(states, oldUnits);
        ASSERT_NE(grown, 0u);
        EXPECT_EQ(grown != states, moves) << oldUnits << " units";
        states = grown;
    }
}

TEST_F(PpmdTest, HalvingDropsStatesOfFrequencyZero)
{
    ppmdInitModel(8);
    const uint32_t ctx = ppmdTakeContextUnit();
    const uint32_t states = ppmdTakeUnits(2);
    storeState(stateAt(states, 0), PpmdState{'a', 125, 0});
    storeState(stateAt(states, 1), PpmdState{'b', 1, 0});
    storeState(stateAt(states, 2), PpmdState{'c', 1, 0});
    setContextSymbolCount(ctx, 3);
    setContextFrequencySum(ctx, 132);
    setContextStates(ctx, states);
    setContextSuffix(ctx, currentContext);
    foundState = states;
    fallbackDepth = 0;  // no rounding up: frequencies of 1 halve to 0
    ppmdHalveFrequencies(ctx);

    EXPECT_EQ(contextSymbolCount(ctx), 1);
    EXPECT_EQ(foundState, singleState(ctx));
    EXPECT_EQ(stateSymbol(foundState), 'a');
    // 129 halves to 64, then twice more while the escape share (7) halves down to 1.
    EXPECT_EQ(stateFrequency(foundState), 16);
    EXPECT_EQ(freeBlockLists[1], states);
}

// The search compares several states at once; it must find every symbol, the last
// one of an array that ends at the heap's end included, and read nothing past the
// memory the heap holds (the sanitizer build would say so).
TEST_F(PpmdTest, FindStateFindsEverySymbolUpToTheHeapsEnd)
{
    ppmdInitModel(8);
    // A context from the bottom of the units area: the arrays below take the top.
    const uint32_t ctx = ppmdTakeUnits(1);
    for (int n : {2, 7, 8, 9, 17, 256}) {
        const uint32_t states = heapBytes - static_cast<uint32_t>(n) * kStateSize;
        for (int i = 0; i < n; ++i)
            storeState(stateAt(states, i), PpmdState{static_cast<uint8_t>(255 - i), 1, 0});
        setContextSymbolCount(ctx, n);
        setContextStates(ctx, states);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(findState(ctx, 255 - i), stateAt(states, i)) << n << " states, index " << i;
    }
}

TEST_F(PpmdTest, BinaryEscapeTableIsTheSameWithOneThreadOrEight)
{
    ppmdInitModel(8);
    for (int threads : {1, 8}) {
        omp_set_num_threads(threads);
        for (auto& row : binaryEscapeTable)
            for (uint16_t& v : row)
                v = 0;
        RestartModelRare();
        for (int i = 0; i < 128; ++i)
            for (int col = 0; col < 64; ++col)
                ASSERT_EQ(binaryEscapeTable[i][col], 0x4000 - binaryEscapeSeeds[col % 8] / (i + 2))
                    << threads << " threads, row " << i << ", column " << col;
    }
    EXPECT_EQ(binaryEscapeTable[0][0], 0x4000 - 15581 / 2);
    EXPECT_EQ(binaryEscapeTable[127][63], 0x4000 - 24657 / 129);
}

std::vector<pid_t> threadIds()
{
    std::vector<pid_t> ids;
    for (const auto& entry : fs::directory_iterator("/proc/self/task"))
        ids.push_back(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
    return ids;
}

std::vector<int> processorsOf(const cpu_set_t& mask)
{
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &mask))
            cpus.push_back(cpu);
    return cpus;
}

// Threads inherit the mask of the thread that starts them, so a team started by a
// caller pinned to one processor would share that processor with it. The restart's
// team must run on the processors the process started with, less the caller's,
// one each when the caller is pinned; also when the OpenMP run time was told to
// bind its threads and has bound the main thread to one of them.
TEST_F(PpmdTest, RestartTeamRunsOnTheStartProcessorsLessThePinnedCallers)
{
    const std::vector<int> startCpus = testprocessors::StartProcessors();
    ASSERT_FALSE(startCpus.empty()) << "no processors to compare the team's with";
    cpu_set_t start;
    CPU_ZERO(&start);
    for (int cpu : startCpus)
        CPU_SET(cpu, &start);
    if (startCpus.size() < 2)
        GTEST_SKIP() << "the process has one processor";
    cpu_set_t lastOnly;
    CPU_ZERO(&lastOnly);
    CPU_SET(startCpus.back(), &lastOnly);
    std::vector<int> othersCpus = startCpus;
    othersCpus.pop_back();

    // A pinned caller's team takes the other processors one each; an unpinned
    // caller's team gets the whole start mask on every thread.
    const struct {
        const char* caller;
        cpu_set_t callerMask;
        bool oneEach;
        std::vector<int> teamCpus;
    } cases[] = {
        {"pinned to the last processor", lastOnly, true, othersCpus},
        {"not pinned", start, false, startCpus},
    };
    for (const auto& c : cases) {
        // A new thread is a new team's first thread: its team is started afresh.
        const std::vector<pid_t> before = threadIds();
        pid_t caller = 0;
        std::vector<int> callerCpusAfter;
        std::vector<std::vector<int>> teamCpus;
        std::thread([&] {
            caller = static_cast<pid_t>(gettid());
            if (pthread_setaffinity_np(pthread_self(), sizeof c.callerMask, &c.callerMask) != 0)
                return;
            omp_set_num_threads(static_cast<int>(startCpus.size()));
            RestartModelRare();
            cpu_set_t mask;
            if (pthread_getaffinity_np(pthread_self(), sizeof mask, &mask) == 0)
                callerCpusAfter = processorsOf(mask);
            for (pid_t id : threadIds()) {
                if (id == caller || std::find(before.begin(), before.end(), id) != before.end())
                    continue;
                if (sched_getaffinity(id, sizeof mask, &mask) == 0)
                    teamCpus.push_back(processorsOf(mask));
            }
        }).join();
        EXPECT_EQ(callerCpusAfter, processorsOf(c.callerMask)) << c.caller;
        ASSERT_EQ(teamCpus.size(), startCpus.size() - 1) << c.caller;
        if (c.oneEach) {
            std::vector<int> taken;
            for (const std::vector<int>& cpus : teamCpus) {
                ASSERT_EQ(cpus.size(), 1u) << c.caller;
                taken.push_back(cpus[0]);
            }
            std::sort(taken.begin(), taken.end());
            EXPECT_EQ(taken, c.teamCpus) << c.caller;
        } else {
            for (const std::vector<int>& cpus : teamCpus)
                EXPECT_EQ(cpus, c.teamCpus) << c.caller;
        }
    }
}

TEST_F(PpmdTest, EstimatorRowOfCount)
{
    ppmdInitModel(8);
    const std::pair<int, int> entries[] = {{0, 0}, {1, 1}, {2, 2},    {3, 3},    {4, 4},
                                           {5, 4}, {6, 5}, {233, 23}, {234, 24}, {255, 24}};
    for (auto [i, row] : entries)
        EXPECT_EQ(estimatorRowOfCount[i], row) << "entry " << i;
}

// Round trips through the test decoder over inputs that take different paths of the
// model: the order-0 start, every symbol, long runs, text.
TEST_F(PpmdTest, RoundTripsSmallInputs)
{
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0xC3}},
        {"every byte value", ppmdtest::everyByteValue()},
        {"zeros", Bytes(200000, 0)},
        {"text", ppmdtest::text(150000)},
        {"pcm", ppmdtest::pcm(20000)},
    };
    for (const auto& k : cases) {
        ppmdtest::RoundTrip r = ppmdtest::roundTrip(k.input);
        EXPECT_EQ(r.decoded, k.input) << k.name;
    }
}

TEST_F(PpmdTest, RepetitiveInputsShrink)
{
    EXPECT_LT(ppmdtest::encodeBody(Bytes(200000, 0), 8).size(), 200u);
    EXPECT_LT(ppmdtest::encodeBody(ppmdtest::text(150000), 8).size(), 150000u / 3);
}

// A model that is broken on purpose must fail the invariant walk.
TEST_F(PpmdTest, InvariantWalkFindsBrokenModels)
{
    const struct {
        const char* name;
        void (*breakIt)();
        const char* expected;
    } cases[] = {
        {"context on a free list", [] { ppmdPushFree(0, deepestContext); }, "overlaps"},
        {"symbol count 0", [] { setContextSymbolCount(deepestContext, 0); }, "symbol count"},
        {"symbol twice",
         [] {
             uint32_t root = deepestContext;
             while (contextSuffix(root) != 0)
                 root = contextSuffix(root);
             setStateSymbol(stateAt(contextStates(root), 1), stateSymbol(contextStates(root)));
         },
         "twice"},
    };
    for (const auto& k : cases) {
        ppmdtest::encodeBody(ppmdtest::text(5000), 8);
        ASSERT_EQ(ppmdCheckModel(), "") << k.name;
        k.breakIt();
        EXPECT_NE(ppmdCheckModel().find(k.expected), std::string::npos) << k.name;
    }
}

TEST(PpmdBench, WritesTheHeaderAndBody)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string in = dir.path() + "/data.qzw";
    for (const KnownBody& k : kKnownBodies) {
        writeFile(in, k.input);
        long rate = runBench(dir.path());
        Bytes expected = headerFor(in);
        EXPECT_EQ(expected.size(), 12 + in.size());
        expected.insert(expected.end(), k.body.begin(), k.body.end());
        EXPECT_EQ(readFile(dir.path() + "/data.qzp"), expected) << k.name;
        EXPECT_GE(rate, 0) << k.name;
        if (k.input.empty()) {
            EXPECT_EQ(rate, 0);
        }
    }
    EXPECT_EQ(heapBytes, 0u);
}

TEST(PpmdBench, FailuresPrintTheMessageAndGiveZero)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string in = dir.path() + "/data.qzw";

    // No input file: the test that makes it is named.
    testing::internal::CaptureStderr();
    EXPECT_EQ(runBench(dir.path()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Couldn't open file <" + in +
                  ">!\n(data.qzw is written by vorbisDecode on the same directory.)\n");
    EXPECT_FALSE(fs::exists(dir.path() + "/data.qzp"));

    // An output that cannot be created: a directory stands in its place.
    writeFile(in, {1, 2, 3});
    fs::create_directory(dir.path() + "/data.qzp");
    testing::internal::CaptureStderr();
    EXPECT_EQ(runBench(dir.path()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Couldn't open file <" + dir.path() + "/data.qzp>!\n");
    EXPECT_EQ(readFile(in), (Bytes{1, 2, 3}));
    EXPECT_EQ(heapBytes, 0u);
}

TEST(PpmdBench, DataDirectoryOfAtMost246Characters)
{
    TempDir base;
    ASSERT_FALSE(base.path().empty());
    // A directory of exactly 246 characters works; one more gives 0 and touches nothing.
    std::string longest = base.path() + "/";
    longest += std::string(246 - longest.size(), 'd');
    ASSERT_EQ(longest.size(), 246u);
    ASSERT_TRUE(fs::create_directory(longest));
    writeFile(longest + "/data.qzw", ppmdtest::text(1000));
    runBench(longest);
    EXPECT_TRUE(fs::exists(longest + "/data.qzp"));

    std::string tooLong = longest + "e";
    ASSERT_TRUE(fs::create_directory(tooLong));
    writeFile(tooLong + "/data.qzw", ppmdtest::text(1000));
    testing::internal::CaptureStderr();
    EXPECT_EQ(runBench(tooLong), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("longer than 246"), std::string::npos);
    EXPECT_FALSE(fs::exists(tooLong + "/data.qzp"));
    EXPECT_EQ(PPMDBench(nullptr), 0);
}

TEST(PpmdJob, ResultsAndDefaultOutputName)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string in = dir.path() + "/input.raw";
    const Bytes input = ppmdtest::text(30000);
    writeFile(in, input);
    PpmdJob job;
    job.inName = in.data();
    const int hint = escapeHint;
    EXPECT_EQ(job.compress(), 1);
    EXPECT_EQ(job.outName, in + ".ppm");
    const Bytes written = readFile(in + ".ppm");
    EXPECT_EQ(job.inputPosition, static_cast<int64_t>(input.size()));
    EXPECT_EQ(job.outputPosition, static_cast<int64_t>(written.size()));
    EXPECT_GT(job.usedMemory, 387);
    const Bytes header = headerFor(in);
    ASSERT_GT(written.size(), header.size());
    EXPECT_TRUE(std::equal(header.begin(), header.end(), written.begin()));
    const Bytes body(written.begin() + static_cast<long>(header.size()), written.end());
    ASSERT_TRUE(ppmdReserveHeap(8));
    EXPECT_EQ(ppmdtest::decodeBody(body, 8, hint), input);
    ppmdReleaseHeap();
}

TEST(PpmdJob, MemoryThatCannotBeReservedLeavesTheHeaderAlone)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::string in = dir.path() + "/data.qzw";
    writeFile(in, {1, 2, 3});
    PpmdJob job;
    job.inName = in.data();
    job.outName = dir.path() + "/data.qzp";
    job.memoryMB = 0;
    try {
        job.compress();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Memory allocation for PPMD failed!");
    }
    Bytes header = headerFor(in);
    header[7] = 0xFF;  // memoryMB - 1
    EXPECT_EQ(readFile(job.outName), header);
}

}  // namespace
