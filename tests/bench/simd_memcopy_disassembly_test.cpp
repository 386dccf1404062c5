// The built engine's own code, read back with objdump: each instruction, SIMD and
// memory-copy export holds, in its body, the loop it is named after, instruction by
// instruction, whatever the compiler did around it, and where the loop's count is
// set up before it, that count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Instruction {
    unsigned long address;
    std::string text;  // mnemonic and operands, single spaces
};

using Disassembly = std::map<std::string, std::vector<Instruction>>;

// The bytes of the library's read-only data, by address.
std::map<unsigned long, uint8_t> readOnlyData(const std::string& library)
{
    std::map<unsigned long, uint8_t> bytes;
    std::string cmd = "objdump -s -j .rodata '" + library + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return bytes;
    static const std::regex line(R"(^ ([0-9a-f]+) ((?:[0-9a-f]{2,8} ){1,4}))");
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string s(buf);
        std::smatch m;
        if (!std::regex_search(s, m, line))
            continue;
        unsigned long address = std::stoul(m[1], nullptr, 16);
        std::istringstream groups(m[2]);
        for (std::string group; groups >> group;)
            for (size_t i = 0; i + 1 < group.size(); i += 2)
                bytes[address++] =
                    static_cast<uint8_t>(std::stoul(group.substr(i, 2), nullptr, 16));
    }
    pclose(p);
    return bytes;
}

// A double loaded from read-only data ("movsd 0x...(%rip),%xmm2 # 16290 <...>") gets
// its value appended (" = 150000000"), so that a loop's limit can be read off.
std::string withConstant(const std::string& text, const std::map<unsigned long, uint8_t>& data)
{
    static const std::regex load(R"(^movsd \S+\(%rip\),\S+ # ([0-9a-f]+) )");
    std::smatch m;
    if (!std::regex_search(text, m, load))
        return text;
    const unsigned long address = std::stoul(m[1], nullptr, 16);
    uint8_t raw[8];
    for (unsigned long i = 0; i < 8; ++i) {
        auto it = data.find(address + i);
        if (it == data.end())
            return text;
        raw[i] = it->second;
    }
    double value;
    std::memcpy(&value, raw, sizeof value);
    std::ostringstream out;
    out.precision(17);
    out << text << " = " << value;
    return out.str();
}

Disassembly disassemble(const std::string& library)
{
    const std::map<unsigned long, uint8_t> data = readOnlyData(library);
    Disassembly functions;
    std::string cmd = "objdump -d --no-show-raw-insn '" + library + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return functions;
    static const std::regex header(R"(^[0-9a-f]+ <([^>]+)>:$)");
    static const std::regex line(R"(^ *([0-9a-f]+):\t(.*)$)");
    std::vector<Instruction>* current = nullptr;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string s(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
            s.pop_back();
        std::smatch m;
        if (std::regex_match(s, m, header)) {
            current = &functions[m[1]];
        } else if (current && std::regex_match(s, m, line)) {
            static const std::regex spaces(R"(\s+)");
            std::string text = std::regex_replace(std::string(m[2]), spaces, " ");
            current->push_back({std::stoul(m[1], nullptr, 16), withConstant(text, data)});
        }
    }
    pclose(p);
    return functions;
}

// A pointer register, an MMX register, an XMM register.
const std::string P = R"(%r\w+)";
const std::string MM = R"(%mm\d)";
const std::string XMM = R"(%xmm\d+)";
const std::string R32 = R"(%(e\w\w|r\d+d))";

struct Expectation {
    const char* mangled;
    // Regexes of consecutive instructions. One that begins with "?" may be absent:
    // the undefined-behaviour sanitizer's test of a divisor before the division.
    std::vector<std::string> loop;
    // Regexes of instructions that set the loop's count up, each matching its own
    // instruction anywhere before the loop.
    std::vector<std::string> setup = {};
};

std::vector<Expectation> expectations()
{
    const std::string dec = R"(dec %\w+)", jne = "jne ", emms = "emms";
    auto ld = [](const std::string& mnemonic, const std::string& off, const std::string& reg) {
        return mnemonic + " " + off + R"(\()" + P + R"(\),)" + reg;
    };
    auto st = [](const std::string& mnemonic, const std::string& reg, const std::string& off) {
        return mnemonic + " " + reg + "," + off + R"(\()" + P + R"(\))";
    };
    auto lea = [](const std::string& n) { return "lea " + n + R"(\()" + P + R"(\),)" + P; };
    auto add = [](const std::string& n) { return "add \\$" + n + "," + P; };
    const std::vector<std::string> counting = {"inc " + R32, R"(cmp \$0x8f0d180,)" + R32};
    auto countingLoop = [&](const char* branch) {
        std::vector<std::string> v = counting;
        v.push_back(branch);
        v.push_back(emms);
        return v;
    };
    const std::string frame = "(-?0x[0-9a-f]+)?";  // an operand in the test's frame
    auto now3d = [&](const char* op) {
        std::vector<std::string> v = {ld("movq", frame, MM), ld("movq", frame, MM)};
        for (int i = 0; i < 8; ++i)
            v.push_back(std::string(op) + " %mm[01],%mm[01]");
        for (const std::string& s : {st("movq", MM, frame), st("movq", MM, frame), dec, jne, emms})
            v.push_back(s);
        return v;
    };
    // The integer loops: counter, bound and accumulator live in the frame, and every
    // step loads them, stores the accumulator and the counter and loads both for the
    // comparison. Before the loop the bound is stored as 300,000,000 (0x11e1a300),
    // the accumulator as its start and the counter as 1.
    const std::string slot = frame + R"(\()" + P + R"(\))";
    auto integerLoop = [&](std::vector<std::string> op) {
        std::vector<std::string> v = {ld("mov", frame, R32), ld("mov", frame, R32)};
        v.insert(v.end(), op.begin(), op.end());
        for (const std::string& x :
             {st("mov", R32, frame), ld("mov", frame, R32), "add \\$0x1," + R32,
              st("mov", R32, frame), ld("mov", frame, R32), ld("mov", frame, R32),
              "cmp " + R32 + "," + R32, std::string("jb ")})
            v.push_back(x);
        return v;
    };
    auto integerSetup = [&](const char* accumulator) {
        return std::vector<std::string>{"movl \\$0x11e1a300," + slot,
                                        "movl \\$" + std::string(accumulator) + "," + slot,
                                        "movl \\$0x1," + slot};
    };
    // The floating-point loop: one register stepped by 1.0 while below 150,000,000.0,
    // both doubles loaded before the loop.
    const std::vector<std::string> floatLoop = {"addsd " + XMM + "," + XMM,
                                                "comisd " + XMM + "," + XMM, "ja "};
    const std::vector<std::string> floatSetup = {R"(movsd \S+\(%rip\),%xmm\d+ .* = 1$)",
                                                 R"(movsd \S+\(%rip\),%xmm\d+ .* = 150000000$)"};
    return {
        {"_Z6IntAddv", integerLoop({"add " + R32 + "," + R32}), integerSetup("0x0")},
        {"_Z6IntSubv", integerLoop({"sub " + R32 + "," + R32}), integerSetup("0x0")},
        {"_Z6IntMulv", integerLoop({"imul " + R32 + "," + R32}), integerSetup("0x0")},
        {"_Z6IntDivv",
         integerLoop({"?test " + R32 + "," + R32, "?je ", "xor %edx,%edx", "div " + R32}),
         integerSetup("0x11e1a300")},
        {"_Z8FloatAddv", floatLoop, floatSetup},
        {"_Z8FloatSubv", floatLoop, floatSetup},
        {"_Z8FloatMulv", floatLoop, floatSetup},
        {"_Z8FloatDivv", floatLoop, floatSetup},
        {"_Z6MMXAddv", countingLoop("jl ")},
        {"_Z6MMXSubv", countingLoop("jb ")},
        {"_Z6MMXMulv", countingLoop("jb ")},
        {"_Z6SSEAddv", countingLoop("jb ")},
        {"_Z6SSESubv", countingLoop("jb ")},
        {"_Z6SSEMulv", countingLoop("jb ")},
        {"_Z6SSEDivv", countingLoop("jb ")},
        {"_Z7SSE2Addv", countingLoop("jb ")},
        {"_Z7SSE2Subv", countingLoop("jb ")},
        {"_Z7SSE2Mulv", countingLoop("jb ")},
        {"_Z7SSE2Divv", countingLoop("jb ")},
        {"_Z9_3DNowAddv", now3d("pfadd")},
        {"_Z9_3DNowSubv", now3d("pfsub")},
        {"_Z9_3DNowMulv", now3d("pfmul")},
        {"_Z9_3DNowDivv",
         {ld("movq", frame, "%mm1"), "pfrcp %mm1,%mm0", "pfrcpit1 %mm0,%mm1", "pfrcpit2 %mm0,%mm1",
          st("movq", "%mm1", frame), dec, jne, emms}},
        {"_Z6MemCpyv", {R"(call .*memcpy)"}},
        {"_Z11MemRepMovsdv", {R"(shr \$0x2,%rcx)", R"(rep movsl %ds:\(%rsi\),%es:\(%rdi\))"}},
        {"_Z6MemFPUv",
         {"fldl \\(" + P + "\\)", lea("0x8"), "fstpl \\(" + P + "\\)", lea("0x8"), dec, jne}},
        {"_Z8MemAsm4Bv",
         {ld("mov", "", R32), add("0x4"), st("mov", R32, ""), add("0x4"), dec, jne}},
        {"_Z8MemAsm8Bv",
         {ld("mov", "", R32), ld("mov", "0x4", R32), add("0x8"), st("mov", R32, ""),
          st("mov", R32, "0x4"), add("0x8"), dec, jne}},
        {"_Z8MemMMX8Bv",
         {ld("movq", "", MM), add("0x8"), st("movq", MM, ""), add("0x8"), dec, jne}},
        {"_Z9MemMMX16Bv",
         {ld("movq", "", MM), ld("movq", "0x8", MM), lea("0x10"), st("movq", MM, ""),
          st("movq", MM, "0x8"), lea("0x10"), dec, jne}},
        {"_Z6MemSSEv",
         {ld("movaps", "", XMM), lea("0x10"), st("movaps", XMM, ""), lea("0x10"), dec, jne}},
        {"_Z14MemSSEmovntq8Bv",
         {ld("movq", "", MM), lea("0x8"), st("movntq", MM, ""), lea("0x8"), dec, jne}},
        {"_Z15MemSSEmovntq16Bv",
         {ld("movq", "", MM), ld("movq", "0x8", MM), lea("0x10"), st("movntq", MM, ""),
          st("movntq", MM, "0x8"), lea("0x10"), dec, jne}},
        {"_Z18MemSSEmovntqPre16Bv",
         {ld("movq", "", MM), ld("movq", "0x8", MM), lea("0x10"), st("movntq", MM, ""),
          "prefetcht0 0x300\\(" + P + "\\)", st("movntq", MM, "0x8"), lea("0x10"), dec, jne}},
        {"_Z16MemSSEmovntps16Bv",
         {ld("movaps", "", XMM), lea("0x10"), st("movntps", XMM, ""), lea("0x10"), dec, jne}},
        {"_Z19MemSSEmovntpsPre32Bv",
         {ld("movaps", "", XMM), ld("movaps", "0x10", XMM), lea("0x20"), st("movntps", XMM, ""),
          "prefetcht0 0x400\\(" + P + "\\)", st("movntps", XMM, "0x10"), lea("0x20"), dec, jne}},
        {"_Z13MemSSE2movapdv",
         {ld("movapd", "", XMM), lea("0x10"), st("movapd", XMM, ""), lea("0x10"), dec, jne}},
    };
}

// Where the sequence starts in the body, or -1. Every conditional jump in it must
// go back to the sequence's first instruction: the sequence is the whole loop. An
// optional instruction is taken when it is there, and its jump may go elsewhere.
long findLoop(const std::vector<Instruction>& body, const std::vector<std::string>& loop)
{
    struct Step {
        std::regex re;
        bool optional;
    };
    std::vector<Step> steps;
    for (const std::string& s : loop) {
        const bool optional = !s.empty() && s[0] == '?';
        steps.push_back({std::regex("^" + s.substr(optional ? 1 : 0)), optional});
    }
    static const std::regex jump(R"(^j\w+ ([0-9a-f]+) )");
    for (size_t i = 0; i < body.size(); ++i) {
        bool ok = true;
        size_t at = i;
        for (size_t k = 0; k < steps.size() && ok; ++k) {
            if (at >= body.size()) {
                ok = steps[k].optional;
                continue;
            }
            const Instruction& ins = body[at];
            std::smatch m;
            const bool matches = std::regex_search(ins.text, steps[k].re);
            if (steps[k].optional) {
                at += matches ? 1 : 0;
                continue;
            }
            ok = matches && (!std::regex_search(ins.text, m, jump) ||
                             std::stoul(m[1], nullptr, 16) == body[i].address);
            ++at;
        }
        if (ok)
            return static_cast<long>(i);
    }
    return -1;
}

// The setup instructions that no instruction before the loop matches, each taking
// its own instruction.
std::string missingSetup(const std::vector<Instruction>& body, long loopStart,
                         const std::vector<std::string>& setup)
{
    std::vector<bool> used(static_cast<size_t>(loopStart), false);
    std::string missing;
    for (const std::string& s : setup) {
        const std::regex re("^" + s);
        bool found = false;
        for (size_t i = 0; i < used.size() && !found; ++i) {
            if (!used[i] && std::regex_search(body[i].text, re))
                used[i] = found = true;
        }
        if (!found)
            missing += "  " + s + "\n";
    }
    return missing;
}

std::string listing(const std::vector<Instruction>& body)
{
    std::string s;
    for (const Instruction& ins : body)
        s += "  " + ins.text + "\n";
    return s;
}

// The body that runs for a function: the compiler folds identical exports into
// one, and the others become a single jump to it.
const std::vector<Instruction>* bodyOf(const Disassembly& code, const std::string& name)
{
    static const std::regex tailJump(R"(^jmp [0-9a-f]+ <([^>+]+)>$)");
    auto it = code.find(name);
    if (it == code.end())
        return nullptr;
    std::smatch m;
    if (!it->second.empty() && std::regex_match(it->second[0].text, m, tailJump) && m[1] != name)
        return bodyOf(code, m[1]);
    return &it->second;
}

// The engine's listing, taken once for the tests below.
const Disassembly& engineCode()
{
    static const Disassembly code = disassemble(std::string(KORVANE_BIN_DIR) + "/libbench.so");
    return code;
}

TEST(Disassembly, EachExportHoldsItsLoop)
{
    const Disassembly& code = engineCode();
    ASSERT_FALSE(code.empty()) << "objdump gave nothing";
    for (const Expectation& e : expectations()) {
        const std::vector<Instruction>* body = bodyOf(code, e.mangled);
        ASSERT_NE(body, nullptr) << e.mangled << " not in the library";
        const long start = findLoop(*body, e.loop);
        EXPECT_GE(start, 0) << e.mangled << " lacks its loop; its body is:\n" << listing(*body);
        if (start >= 0) {
            EXPECT_EQ(missingSetup(*body, start, e.setup), "")
                << e.mangled << " does not set its loop's count up; its body is:\n"
                << listing(*body);
        }
    }
}

// The twelve hand-written copy loops start on a 64-byte line, so that their figures
// do not move with the code placed before them.
TEST(Disassembly, HandWrittenCopyLoopsStartOnALine)
{
    const Disassembly& code = engineCode();
    int loops = 0;
    for (const Expectation& e : expectations()) {
        const std::string name = e.mangled;
        if (name.find("Mem") == std::string::npos || name == "_Z6MemCpyv" ||
            name == "_Z11MemRepMovsdv")
            continue;
        ++loops;
        const std::vector<Instruction>* body = bodyOf(code, e.mangled);
        ASSERT_NE(body, nullptr) << e.mangled << " not in the library";
        const long start = findLoop(*body, e.loop);
        ASSERT_GE(start, 0) << e.mangled << " lacks its loop";
        EXPECT_EQ((*body)[static_cast<size_t>(start)].address % 64, 0u)
            << e.mangled << "'s loop starts at " << std::hex << (*body)[start].address;
    }
    EXPECT_EQ(loops, 12);
}

// The indexes of the two clock readings (t0, t1) in a copy export's body; empty
// when there are not exactly two.
std::vector<size_t> clockReadings(const std::vector<Instruction>& body)
{
    static const std::regex clock(R"(^call [0-9a-f]+ <_ZN5bench11monotonicMsEv)");
    std::vector<size_t> at;
    for (size_t i = 0; i < body.size(); ++i)
        if (std::regex_search(body[i].text, clock))
            at.push_back(i);
    return at.size() == 2 ? at : std::vector<size_t>{};
}

// The first instruction at or after `from` that matches, or body.size().
size_t firstMatch(const std::vector<Instruction>& body, size_t from, const std::regex& re)
{
    while (from < body.size() && !std::regex_search(body[from].text, re))
        ++from;
    return from;
}

// Around the passes of every copy test: the nine that use MMX, SSE or SSE2
// registers clear the MMX state (emms) before the fills and after t1, and nowhere
// else; the other six never; no test fences its stores; and between the clock
// readings nothing is called but MemCpy's memcpy.
TEST(Disassembly, CopyFramesRunOnlyThePassesBetweenTheClockReadings)
{
    const Disassembly& code = engineCode();
    static const std::regex emms("^emms$"), fence("^[sm]fence"), call("^call "),
        fillCall(R"(^call .*<memset)"), freeCall(R"(^call .*<free)"),
        memcpyCall(R"(^call .*<memcpy)");
    // The fifteen copy exports are the library's functions named Mem...; those that
    // use MMX, SSE or SSE2 registers carry MMX or SSE in their names.
    static const std::regex copyExport(R"(^_Z\d+Mem\w*v$)"), mmxState("MMX|SSE");
    int exports = 0;
    for (const auto& function : code) {
        const std::string& name = function.first;
        if (!std::regex_match(name, copyExport))
            continue;
        ++exports;
        const bool clearsMmx = std::regex_search(name, mmxState);
        const std::vector<Instruction>* body = bodyOf(code, name);
        ASSERT_NE(body, nullptr) << name << " not in the library";
        const std::vector<size_t> t = clockReadings(*body);
        ASSERT_EQ(t.size(), 2u) << name << " does not read the clock twice:\n" << listing(*body);
        std::vector<size_t> emmsAt;
        for (size_t i = 0; i < body->size(); ++i) {
            const std::string& text = (*body)[i].text;
            if (std::regex_search(text, emms))
                emmsAt.push_back(i);
            EXPECT_FALSE(std::regex_search(text, fence)) << name << ": " << text;
            if (i > t[0] && i < t[1] && std::regex_search(text, call)) {
                EXPECT_TRUE(name == "_Z6MemCpyv" && std::regex_search(text, memcpyCall))
                    << name << " calls between its clock readings: " << text;
            }
        }
        if (!clearsMmx) {
            EXPECT_TRUE(emmsAt.empty()) << name << " clears the MMX state:\n" << listing(*body);
            continue;
        }
        const size_t fill = firstMatch(*body, 0, fillCall);
        const size_t release = firstMatch(*body, t[1], freeCall);
        EXPECT_EQ(emmsAt.size(), 2u) << name << ":\n" << listing(*body);
        if (emmsAt.size() != 2)
            continue;
        EXPECT_LT(emmsAt[0], fill) << name << ": emms is not before the fills";
        EXPECT_GT(emmsAt[1], t[1]) << name << ": emms is not after t1";
        EXPECT_LT(emmsAt[1], release) << name << ": emms is not before the buffers are freed";
    }
    EXPECT_EQ(exports, 15);
}

// MemC's loop is the compiler's, but one 32-bit word a step: between the clock
// readings no call (of memcpy, memmove or memset, or anything else), no loop with a
// vector register or a string instruction, and each innermost loop moves exactly
// one 32-bit word from memory to a register and back. The address sanitizer's
// shadow-byte loads are not the copy's.
TEST(Disassembly, MemCCopiesOneWordAStep)
{
    const std::vector<Instruction>* body = bodyOf(engineCode(), "_Z4MemCv");
    ASSERT_NE(body, nullptr);
    const std::vector<size_t> t = clockReadings(*body);
    ASSERT_EQ(t.size(), 2u) << listing(*body);
    const std::string mem = R"((-?0x[0-9a-f]+)?\(%\w+(,%\w+)?(,[1248])?\))";
    static const std::regex call("^call "), vector(R"(%[xyz]?mm\d|^rep)"),
        backJump(R"(^j\w+ ([0-9a-f]+) )"), shadow(R"(0x7fff8000\()");
    const std::regex load("^mov " + mem + "," + R32 + "$"), store("^mov " + R32 + "," + mem + "$"),
        memoryMove("^mov\\w* .*" + mem);
    struct Loop {
        size_t first, last;
    };
    std::vector<Loop> loops;
    for (size_t i = t[0] + 1; i < t[1]; ++i) {
        const Instruction& ins = (*body)[i];
        EXPECT_FALSE(std::regex_search(ins.text, call)) << ins.text << "\n" << listing(*body);
        std::smatch m;
        if (!std::regex_search(ins.text, m, backJump))
            continue;
        const unsigned long target = std::stoul(m[1], nullptr, 16);
        if (target > ins.address || target <= (*body)[t[0]].address)
            continue;
        size_t first = i;
        while ((*body)[first].address > target)
            --first;
        loops.push_back({first, i});
    }
    ASSERT_FALSE(loops.empty()) << "no loop between the clock readings:\n" << listing(*body);
    size_t innermost = 0;
    for (const Loop& loop : loops) {
        bool inner = true;
        for (const Loop& other : loops)
            inner = inner && !(other.last < loop.last && other.first >= loop.first);
        int loads = 0, stores = 0, otherMoves = 0;
        for (size_t i = loop.first; i <= loop.last; ++i) {
            const std::string& text = (*body)[i].text;
            EXPECT_FALSE(std::regex_search(text, vector)) << text << "\n" << listing(*body);
            if (std::regex_search(text, load))
                ++loads;
            else if (std::regex_search(text, store))
                ++stores;
            else if (std::regex_search(text, memoryMove) && !std::regex_search(text, shadow))
                ++otherMoves;
        }
        if (!inner)
            continue;
        ++innermost;
        EXPECT_EQ(loads, 1) << listing(*body);
        EXPECT_EQ(stores, 1) << listing(*body);
        EXPECT_EQ(otherMoves, 0) << listing(*body);
    }
    EXPECT_GE(innermost, 1u);
}

}  // namespace
