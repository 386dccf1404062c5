/*
 * Tests CGraphData, which holds systems in numbered slots, each with 11 texts and 38 integer
 * metrics, and loads and saves them as an XML results file. The helpers at the top build files
 * byte for byte as the program writes them: CRLF line ends, a code page 1252 declaration, and
 * System elements in a fixed order. Because of that, a save can be compared with an expected
 * string. The tests cover round trips and the loader's lenient search and number rules, the choice
 * of encoding, and the ReadWhole/ReadProblem diagnosis. They also cover the save path's guards: a
 * results.xml.bak copy when the file was not read whole, a lock file beside the file, merging of
 * systems that another instance wrote, and refusals that leave the file as it was. The last group
 * checks StoreResults, the metric units and the code page 1252 conversions.
 */
#include "core/Cp1252.h"
#include "core/FileLock.h"
#include "core/refdb/GraphData.h"
#include "core/Options.h"
#include "core/Results.h"
#include "core/SaveResultsXml.h"
#include "core/xml/XmlLineWriter.h"

#include <gtest/gtest.h>

#include "../support/AsUser.h"
#include "../support/ChildProcess.h"
#include "../support/MetricOrder.h"
#include "../support/SameXmlTree.h"
#include "../support/SampleRecords.h"
#include "../support/TestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testfiles::ReadBytes;
using testfiles::TempDir;
using testfiles::WriteBytes;

// Every line, the last included, ends in CR LF, the line end the program writes. No lines give an
// empty string.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

// One System element as the file holds it: the 11 texts (empty ones as
// empty elements) and the 38 values under their element names.
std::vector<std::string> SystemLines(int id, const std::vector<std::string>& texts,
                                     const std::vector<int>& values)
{
    // Element names of the 11 texts in the order the program writes them; texts[t] goes under
    // names[t]. Neither vector's size is checked, so texts must hold at least 11 entries and
    // values at least 38.
    static const char* const names[] = {"ShortDes",   "LongDes", "CPU", "Motherboard",
                                        "Chipset",    "L1",      "L2",  "MemorySize",
                                        "MemoryType", "OS",      "Misc"};
    // Element names of the metrics in file order: values[k] is written under metrics[k], and the
    // loader fills m_nValue[k] in this same order.
    static const char* const metrics[] = {"Overall",
                                          "fCPUToMHz",
                                          "Int",
                                          "Float",
                                          "MMX",
                                          "SSE",
                                          "SSE2",
                                          "_3DNow",
                                          "Mem.memCpy",
                                          "Mem.memC",
                                          "Mem.memRepMovsd",
                                          "Mem.memFPU",
                                          "Mem.memAsm4B",
                                          "Mem.memAsm8B",
                                          "Mem.memMMX8B",
                                          "Mem.memMMX16B",
                                          "Mem.memSSE",
                                          "Mem.memSSEmovntq8B",
                                          "Mem.memSSEmovntq16B",
                                          "Mem.memSSEmovntqPre16B",
                                          "Mem.memSSEmovntps16B",
                                          "Mem.memSSEmovntpsPre32B",
                                          "Mem.memSSE2movapd",
                                          "Sort.Insertion",
                                          "Sort.Shell",
                                          "Sort.Merge",
                                          "Sort.Heap",
                                          "Sort.Quick",
                                          "Sort.LargeObject",
                                          "BenchFFT",
                                          "BenchFFTOpt",
                                          "Vorbis.Encode",
                                          "Vorbis.Decode",
                                          "BenchPPMD",
                                          "MT.Int",
                                          "MT.FP",
                                          "MT.Sort",
                                          "MT.FFT"};
    // The ID attribute is written as the caller's number; the program itself writes each system's
    // place (1, 2, ...), as the ID test further down expects.
    std::vector<std::string> out{"<System ID=\"" + std::to_string(id) + "\">"};
    for (int t = 0; t < 11; ++t) {
        const std::string& text = texts[static_cast<std::size_t>(t)];
        // An empty text is written as a self-closing element, the form the program writes, so
        // exact comparisons with a save hold.
        out.push_back(text.empty()
                          ? "<" + std::string(names[t]) + "/>"
                          : "<" + std::string(names[t]) + ">" + text + "</" + names[t] + ">");
    }
    // The metrics stand inside a Results child, after all 11 texts.
    out.push_back("<Results>");
    for (int k = 0; k < 38; ++k)
        out.push_back("<" + std::string(metrics[k]) + ">" +
                      std::to_string(values[static_cast<std::size_t>(k)]) + "</" + metrics[k] +
                      ">");
    out.push_back("</Results>");
    out.push_back("</System>");
    return out;
}

// The built-in reference system's 38 values in metric order. A freshly constructed CGraphData
// holds them in slot 1; entry 0, for example, is the Overall that several tests read back as
// m_nValue[0][1].
const std::vector<int> kBuiltIn = {1956, 172,  586,  370, 3471, 4444, 0,   0,    226, 181,
                                   226,  188,  180,  180, 186,  188,  187, 336,  345, 359,
                                   344,  361,  0,    17,  557,  926,  659, 2570, 675, 2425,
                                   4677, 1061, 9547, 363, 300,  372,  755, 4650};

// The built-in reference system in the file's code page 1252.
const std::vector<std::string> kBuiltInTexts = {
    "Pentium III-M - 1.13 GHz  512MB SDRAM",
    "",
    "Intel\xAE Pentium\xAE III-M 1.13GHz (Tualatin core)",
    "",
    "Intel\xAE i830MP Chipset",
    "32KB",
    "512KB",
    "512MB",
    "Kingston SDRAM PC133",
    "Microsoft\xAE Windows\x99 XP Professional 32-Bit",
    ""};

// The declaration line and the root's opening line, whose text "1" and Number element match what
// the program writes. Number is the slot count m_nNumber: one more than the number of systems
// written, since slot 0 is never written.
std::string Header(int number)
{
    return Lines({"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>",
                  "<Korvane_Result>1<Number>" + std::to_string(number) + "</Number>"});
}

// A database with no systems gets the self-closing Data form, as the program writes it for
// m_nNumber 1.
std::string File(int number, const std::vector<std::vector<std::string>>& systems)
{
    std::string s = Header(number);
    if (systems.empty())
        return s + Lines({"<Data/>", "</Korvane_Result>"});
    s += Lines({"<Data>"});
    for (const auto& sys : systems)
        s += Lines(sys);
    return s + Lines({"</Data>", "</Korvane_Result>"});
}

// Loads from bytes in memory, so a test needs no file on disk; the pointer hands the loaded object
// to the caller.
std::unique_ptr<CGraphData> Loaded(const std::string& bytes)
{
    auto db = std::make_unique<CGraphData>();
    db->LoadDatabaseFromBytes(bytes);
    return db;
}

// Every byte of a written file is one that XML 1.0 can hold: no control
// character but TAB, LF and CR.
void ExpectOnlyBytesXmlHolds(const std::string& written)
{
    // The cast to unsigned char lets bytes above 127 pass, since code page 1252 and UTF-8 bytes
    // are legal; only bytes below 0x20 other than TAB, LF and CR fail.
    for (const char c : written)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            << "a byte XML cannot hold: " << static_cast<int>(c);
}

TEST(GraphData, SaveAfterConstructionWritesTheBuiltInSystemAndANewSlot)
{
    TempDir dir;
    CGraphData db;
    // A fresh database counts 2: the built-in system in slot 1 and slot 2 as the slot a save adds.
    EXPECT_EQ(db.m_nNumber, 2);

    // SaveDatabase first takes the new slot when there is room, raising m_nNumber, and then writes
    // slots 1 to m_nNumber - 1.
    const FileWriteResult r = db.SaveDatabase((dir / "results.xml").string());
    ASSERT_TRUE(r.ok) << r.error;
    // 2 became 3, so systems 1 and 2 are written under Number 3.
    EXPECT_EQ(db.m_nNumber, 3);
    // The new slot holds 11 empty texts and 38 zeros, so it is written as empty elements and zero
    // values.
    const std::vector<std::string> empty(11);
    EXPECT_EQ(ReadBytes(dir / "results.xml"),
              File(3, {SystemLines(1, kBuiltInTexts, kBuiltIn),
                       SystemLines(2, empty, std::vector<int>(38, 0))}));
    // The lock file of the saves stays beside the file.
    std::vector<std::string> names = dir.Names();
    // The directory listing has no set order, so it is sorted before the compare.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"results.xml", "results.xml.lock"}))
        << "no temporary file is left behind";
}

TEST(GraphData, AnEmptyDatabaseWritesAnEmptyDataElement)
{
    CGraphData db;
    // A count of 1 means no slot is in use; BuildDatabaseXml builds without taking a new slot, so
    // nothing but the empty Data is written.
    db.m_nNumber = 1;
    EXPECT_EQ(db.BuildDatabaseXml(), File(1, {}));
}

TEST(GraphData, SaveAndLoadRoundTripKeepsTextsAndValues)
{
    TempDir dir;
    CGraphData db;
    // Slots 1 to 4 are in use before the save; the save takes slot 5 and writes Number 6.
    db.m_nNumber = 5;
    // Texts that test escaping of markup characters and quotes, characters inside and outside code
    // page 1252, pure spaces, a tab, and the three kinds of line end. The members hold UTF-8.
    const char* const texts[] = {"a < b & c > d",
                                 "\"quoted\" 'single'",
                                 "\u20AC \u2122 \u00E9",
                                 "\u4E2D\u6587 \U0001F600",
                                 "  ",
                                 "tab\there",
                                 "cr\rlf\ncrlf\r\n"};
    // Starting i at the slot number shifts which text each member gets per slot. In slot 4, for
    // example, L1 (the sixth member) gets texts[(4 + 5) % 7], that is texts[2], the text whose
    // code page 1252 bytes the check further down looks for.
    for (int slot = 2; slot < 5; ++slot) {
        int i = slot;
        for (std::string* member :
             {db.m_strShortDes, db.m_strLongDes, db.m_strCPU, db.m_strMotherboard, db.m_strChipset,
              db.m_strL1, db.m_strL2, db.m_strMemorySize, db.m_strMemoryType, db.m_strOS,
              db.m_strMisc})
            member[slot] = texts[i++ % std::size(texts)];
        // Every third metric is negative, and each value carries its slot, so mixed-up slots or
        // metrics show. Slot 3, metric 3 gets -(3000 + 3) = -3003.
        for (int k = 0; k < kGraphMetrics; ++k)
            db.m_nValue[k][slot] = (k % 3 == 0 ? -1 : 1) * (k * 1000 + slot);
    }
    // The two ends of the int range must survive the decimal text and the reader's number parsing.
    db.m_nValue[0][4] = INT_MIN;
    db.m_nValue[37][4] = INT_MAX;
    // Slot 5 is the slot the save takes; setting a text there checks that the new slot is written
    // with its content.
    db.m_strMisc[5] = "the new slot";
    ASSERT_TRUE(db.SaveDatabase((dir / "results.xml").string()).ok);
    // Every byte is one XML 1.0 can hold; CR is a reference.
    const std::string written = ReadBytes(dir / "results.xml");
    // A raw CR would be turned into LF by an XML reader's line-end handling, so CR is written as
    // the reference &#13; while LF stays a raw byte.
    EXPECT_NE(written.find("cr&#13;lf\ncrlf&#13;\n</"), std::string::npos);
    ExpectOnlyBytesXmlHolds(written);

    CGraphData back;
    back.LoadDatabase((dir / "results.xml").string());
    // Five slots in use plus the one the save took.
    EXPECT_EQ(back.m_nNumber, 6);
    // Slot 1, the built-in system, is compared too, so its code page 1252 texts must also
    // round-trip.
    for (int slot = 1; slot < 6; ++slot) {
        EXPECT_EQ(back.m_strShortDes[slot], db.m_strShortDes[slot]) << slot;
        EXPECT_EQ(back.m_strLongDes[slot], db.m_strLongDes[slot]) << slot;
        EXPECT_EQ(back.m_strCPU[slot], db.m_strCPU[slot]) << slot;
        EXPECT_EQ(back.m_strMotherboard[slot], db.m_strMotherboard[slot]) << slot;
        EXPECT_EQ(back.m_strChipset[slot], db.m_strChipset[slot]) << slot;
        EXPECT_EQ(back.m_strL1[slot], db.m_strL1[slot]) << slot;
        EXPECT_EQ(back.m_strL2[slot], db.m_strL2[slot]) << slot;
        EXPECT_EQ(back.m_strMemorySize[slot], db.m_strMemorySize[slot]) << slot;
        EXPECT_EQ(back.m_strMemoryType[slot], db.m_strMemoryType[slot]) << slot;
        EXPECT_EQ(back.m_strOS[slot], db.m_strOS[slot]) << slot;
        EXPECT_EQ(back.m_strMisc[slot], db.m_strMisc[slot]) << slot;
        for (int k = 0; k < kGraphMetrics; ++k)
            EXPECT_EQ(back.m_nValue[k][slot], db.m_nValue[k][slot]) << slot << " " << k;
    }

    // The file holds code page 1252 where the code page has the character,
    // a character reference where it has none.
    const std::string file = ReadBytes(dir / "results.xml");
    // The euro sign, the trade mark sign and e acute all exist in code page 1252, so each is
    // written as its single byte.
    EXPECT_NE(file.find("<L1>\x80 \x99 \xE9</L1>"), std::string::npos);
    // Characters that code page 1252 lacks become decimal references. U+4E2D is 20013 and U+6587
    // is 25991, and the emoji above U+FFFF is one reference, 128512, not a surrogate pair.
    EXPECT_NE(file.find("&#20013;&#25991; &#128512;"), std::string::npos);
    EXPECT_NE(file.find(">a &lt; b &amp; c &gt; d</"), std::string::npos);
    // INT_MIN, put in slot 4 metric 0, is written as plain decimal.
    EXPECT_NE(file.find("<Overall>-2147483648</Overall>"), std::string::npos);
}

// A control character that XML cannot hold is left out of the file, which
// stays well formed; the rest of the text survives.
TEST(GraphData, ControlCharactersAreLeftOutAndTheFileParses)
{
    TempDir dir;
    CGraphData db;
    // The literal is split so that the hex escape \x01 does not take the following "e" as another
    // hex digit.
    db.m_strShortDes[2] = "start\x01"
                          "end";
    // ESC is left out; the "[1m" after it is printable and stays.
    db.m_strCPU[2] = "\x1b[1mbold";
    ASSERT_TRUE(db.SaveDatabase((dir / "results.xml").string()).ok);
    const std::string written = ReadBytes(dir / "results.xml");
    ExpectOnlyBytesXmlHolds(written);
    CGraphData back;
    back.LoadDatabase((dir / "results.xml").string());
    // Leaving the control bytes out does not count as damage: the file is read whole.
    EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
    EXPECT_EQ(back.m_strShortDes[2], "startend");
    EXPECT_EQ(back.m_strCPU[2], "[1mbold");
}

TEST(GraphData, MissingOrUnusableFilesLeaveTheDatabaseAsItWas)
{
    TempDir dir;
    // A file that parses but whose root is not Korvane_Result.
    WriteBytes(dir / "noroot.xml",
               "<?xml version=\"1.0\"?>\r\n<Other><Number>7</Number></Other>\r\n");
    // The right root but no Number, so the file gives no count.
    WriteBytes(dir / "nonumber.xml", "<Korvane_Result>1<Data></Data></Korvane_Result>");
    WriteBytes(dir / "empty.xml", "");
    // Five bytes given with their length, since the NUL would end a C string.
    WriteBytes(dir / "binary.xml", std::string("\x00\xFF\xFE<\x01", 5));
    // A directory under the file's name cannot be read as a file.
    fs::create_directory(dir / "adir.xml");
    // A valid start, then more than any database the program writes: not
    // read at all.
    WriteBytes(dir / "huge.xml", "<Korvane_Result>1<Number>9</Number>");
    // resize_file pads with zero bytes up to one byte over kMaxFileBytes, so only the size, not
    // the valid start, decides.
    fs::resize_file(dir / "huge.xml", CGraphData::kMaxFileBytes + 1);
    // A name with no file is among them: a missing file also leaves the defaults.
    for (const char* name : {"missing.xml", "noroot.xml", "nonumber.xml", "empty.xml", "binary.xml",
                             "adir.xml", "huge.xml"}) {
        CGraphData db;
        db.LoadDatabase((dir / name).string());
        // Each file leaves the database as constructed: count 2 and the built-in system in slot 1.
        EXPECT_EQ(db.m_nNumber, 2) << name;
        EXPECT_EQ(db.m_strShortDes[1], "Pentium III-M - 1.13 GHz  512MB SDRAM") << name;
        EXPECT_EQ(db.m_nValue[0][1], 1956) << name;
    }
}

TEST(GraphData, CountIsReadAsScannedAndKeptWithinTheSlots)
{
    // Number is scanned like a leading integer: leading space and a sign are taken, and reading
    // stops at the first non-digit. A count below 1 (none, zero, negative) becomes 1, and one
    // above 50 becomes 50, an overflowing number included. So " 7 systems" gives 7 and "51" gives
    // 50.
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"3", 3}, {" 7 systems", 7}, {"+4", 4},  {"abc", 1}, {"", 1},
        {"0", 1}, {"-5", 1},         {"50", 50}, {"51", 50}, {"99999999999999999999", 50},
    };
    for (const auto& c : cases) {
        // The file has no Data, so only the count changes.
        const auto db = Loaded("<Korvane_Result>1<Number>" + std::string(c.text) +
                               "</Number></Korvane_Result>");
        EXPECT_EQ(db->m_nNumber, c.number) << '"' << c.text << '"';
        EXPECT_EQ(db->m_nValue[0][1], 1956) << "no Data: the systems stay";
    }
}

TEST(GraphData, LoadFollowsTheSearchRules)
{
    // A file whose count is above its systems, a first system without
    // ShortDes, a Results without Int, and children out of order.
    std::string file = Header(6) + Lines({"<Data>",
                                          "<System ID=\"9\">",
                                          "<LongDes>long one</LongDes>",
                                          "<Results>",
                                          "<Overall>100</Overall>",
                                          "<fCPUToMHz>200</fCPUToMHz>",
                                          "<Float>300</Float>",
                                          "<MMX>400</MMX>",
                                          "</Results>",
                                          "</System>",
                                          "<System>",
                                          "<CPU>cpu two</CPU>",
                                          "<ShortDes>short two</ShortDes>",
                                          "<L1>l1 two</L1>",
                                          "<Results>",
                                          "<MMX>5</MMX>",
                                          "<Overall>6</Overall>",
                                          "<Int>not a number</Int>",
                                          "<SSE>-17kB</SSE>",
                                          "</Results>",
                                          "</System>",
                                          "</Data>",
                                          "</Korvane_Result>"});
    // The loader goes through the expected elements in order, each searched only after the last
    // one found; a name not found is skipped, and the search position stays where it was.
    const auto db = Loaded(file);
    EXPECT_EQ(db->m_nNumber, 6);

    // System 1 has no ShortDes, so slot 1 keeps the built-in one; its ID of 9 has no effect on
    // where it goes.
    EXPECT_EQ(db->m_strShortDes[1], "Pentium III-M - 1.13 GHz  512MB SDRAM");
    EXPECT_EQ(db->m_strLongDes[1], "long one");
    EXPECT_EQ(db->m_strCPU[1], "Intel\u00AE Pentium\u00AE III-M 1.13GHz (Tualatin core)");
    // Each metric found fills the next index, whatever its name: Overall, fCPUToMHz, then Float
    // and MMX in indexes 2 and 3 because Int is missing.
    EXPECT_EQ(db->m_nValue[0][1], 100);
    EXPECT_EQ(db->m_nValue[1][1], 200);
    EXPECT_EQ(db->m_nValue[2][1], 300) << "Float moves down into Int's place";
    EXPECT_EQ(db->m_nValue[3][1], 400);
    // Indexes from 4 up got no value and keep the built-in figures; kBuiltIn[4] is 3471 and
    // kBuiltIn[37] is 4650.
    EXPECT_EQ(db->m_nValue[4][1], 3471) << "metrics above the last one filled stay";
    EXPECT_EQ(db->m_nValue[37][1], 4650);

    // CPU stands before ShortDes: ShortDes is found, CPU is searched after it
    // and not found; L1 after ShortDes is found.
    EXPECT_EQ(db->m_strShortDes[2], "short two");
    // Slot 2 was the empty new slot, so a text not found stays empty.
    EXPECT_EQ(db->m_strCPU[2], "");
    EXPECT_EQ(db->m_strL1[2], "l1 two");
    // Overall is found after MMX, so MMX is not found any more; the values
    // found (Overall, Int, SSE) fill metrics 0, 1, 2 in the order found.
    EXPECT_EQ(db->m_nValue[0][2], 6);
    // A text with no leading number scans as 0, like the count's rule without the floor of 1.
    EXPECT_EQ(db->m_nValue[1][2], 0) << "a text that is no number reads as 0";
    // "-17kB" scans to -17, with the letters after the digits ignored.
    EXPECT_EQ(db->m_nValue[2][2], -17);
    EXPECT_EQ(db->m_nValue[3][2], 0);

    // Number 6 gives slots up to 5, but the file has only two systems: slots 3 to 5 stay empty and
    // zero, and slot 0 is never filled.
    for (int slot : {0, 3, 4, 5}) {
        EXPECT_EQ(db->m_strShortDes[slot], "") << slot;
        EXPECT_EQ(db->m_nValue[0][slot], 0) << slot;
    }
}

TEST(GraphData, DataBeforeNumberIsNotFound)
{
    // Data stands before Number inside the root.
    const auto db =
        Loaded(Lines({"<Korvane_Result>", "<Data><System><ShortDes>x</ShortDes></System></Data>",
                      "<Number>4</Number>", "</Korvane_Result>"}));
    // Number is still found, but Data is searched only after Number, so the system in front is not
    // read.
    EXPECT_EQ(db->m_nNumber, 4);
    EXPECT_EQ(db->m_strShortDes[1], "Pentium III-M - 1.13 GHz  512MB SDRAM");
}

TEST(GraphData, LineEndsAndWhiteSpaceDoNotMatter)
{
    CGraphData written;
    written.m_strMisc[1] = "misc text";
    // A fresh database's build has Number 2 and the built-in system with Misc set.
    const std::string crlf = written.BuildDatabaseXml();
    // Returns the build with every CR LF pair replaced by the given string.
    auto replaced = [&](const std::string& with) {
        std::string s;
        for (std::size_t i = 0; i < crlf.size(); ++i) {
            // compare() takes a shorter tail at the last byte and just does not match there, so
            // the index never runs past the end.
            if (crlf.compare(i, 2, "\r\n") == 0) {
                s += with;
                // Skips the LF of the pair just replaced.
                ++i;
            } else {
                s += crlf[i];
            }
        }
        return s;
    };
    // The variants are a CR CR LF end, bare LF, LF followed by indentation, and no line ends at
    // all. White space between elements is not content, so each must read whole.
    for (const std::string& variant :
         {crlf, replaced("\r\r\n"), replaced("\n"), replaced("\n  \t "), replaced("")}) {
        const auto db = Loaded(variant);
        EXPECT_TRUE(db->ReadWhole()) << db->ReadProblem();
        EXPECT_EQ(db->m_nNumber, 2);
        EXPECT_EQ(db->m_strMisc[1], "misc text");
        // OS holds a code page 1252 character; comparing with the written object's member avoids
        // spelling it out here.
        EXPECT_EQ(db->m_strOS[1], written.m_strOS[1]);
        for (int k = 0; k < kGraphMetrics; ++k)
            EXPECT_EQ(db->m_nValue[k][1], kBuiltIn[static_cast<std::size_t>(k)]) << k;
    }
}

// Adds one system as the Add-system dialog does, when there is room, and
// saves.
FileWriteResult AddAndSave(CGraphData& db, const fs::path& file, const std::string& name)
{
    // When the database is full, CanAddSystem is false and the save writes what is held, with no
    // new system.
    if (db.CanAddSystem()) {
        // The free slot is the one at index m_nNumber. The save then counts it in and writes it.
        const int slot = db.m_nNumber;
        db.m_strShortDes[slot] = name;
        // 777 in metric 0 (Overall) marks the added system.
        db.m_nValue[0][slot] = 777;
    }
    return db.SaveDatabase(file.string());
}

// The file's bytes are read in the encoding they are in: as declared, as
// UTF-8 after its byte-order mark, and as UTF-8 where no encoding is declared
// and the bytes are UTF-8. A file read otherwise than it is written counts as
// not read whole, with the reason; one read whole keeps its texts through an
// Add.
TEST(GraphData, EncodingFollowsTheDeclaration)
{
    // A system as the program writes it, so that only the encoding decides
    // whether the file is read whole: ShortDes in UTF-8, CPU in references,
    // L1 with a byte that is not UTF-8 (bad) or with U+00FF in UTF-8 (good).
    const char* const bad = "bad \xFF byte";
    // C3 BF is the UTF-8 form of U+00FF, the character that FF stands for in code page 1252. So
    // good and bad read the same when each is read in the encoding it is written in.
    const char* const good = "good \xC3\xBF byte";
    auto body = [](const char* l1) {
        std::vector<std::string> texts(11, "t");
        // ShortDes as UTF-8 bytes: read as code page 1252 it becomes asCp1252, read as UTF-8 it
        // becomes asUtf8.
        texts[0] = "caf\xC3\xA9 \xE2\x84\xA2";
        // CPU holds only ASCII references, so it reads the same in every encoding; the loop checks
        // it as the euro sign followed by U+4E2D.
        texts[2] = "&#8364;&#x4E2D;";
        texts[5] = l1;
        const std::string file = File(2, {SystemLines(1, texts, std::vector<int>(38, 1))});
        return file.substr(file.find("\r\n") + 2);  // after the declaration
    };
    // The program's own declaration, which every save writes first.
    const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";
    // The UTF-8 bytes of ShortDes read one byte per character through code page 1252.
    const char* const asCp1252 = "caf\u00C3\u00A9 \u00E2\u201E\u00A2";
    const char* const asUtf8 = "caf\u00E9 \u2122";
    const struct {
        const char* name;
        std::string prefix;    // what stands before the root element
        const char* l1;        // L1 as the file holds it
        const char* shortDes;  // ShortDes and L1 as read
        const char* l1Read;
        const char* problem;  // the reason it is not read whole; nullptr: read whole
    } cases[] = {
        {"declared ISO-8859-1", latin, bad, asCp1252, "bad \u00FF byte", nullptr},
        {"declared windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n", bad,
         asCp1252, "bad \u00FF byte", nullptr},
        {"declared UTF-8", "<?xml version='1.0' encoding='utf-8'?>\r\n", good, asUtf8,
         "good \u00FF byte", nullptr},
        {"declared UTF-8, a byte that is not UTF-8", "<?xml version='1.0' encoding='utf-8'?>\r\n",
         bad, asUtf8, "bad \uFFFD byte",
         "it is declared UTF-8, but line 10 holds a byte that is not UTF-8, read as U+FFFD"},
        {"the byte-order mark, a byte that is not UTF-8", "\xEF\xBB\xBF", bad, asUtf8,
         "bad \uFFFD byte",
         "it begins with a UTF-8 byte-order mark, but line 9 holds a byte that is not UTF-8, "
         "read as U+FFFD"},
        // XML's default encoding, as tools write it without a declaration.
        {"no declaration", "", good, asUtf8, "good \u00FF byte", nullptr},
        {"a declaration without an encoding", "<?xml version=\"1.0\"?>\r\n", good, asUtf8,
         "good \u00FF byte", nullptr},
        {"no declaration, a byte that is not UTF-8", "", bad, asCp1252, "bad \u00FF byte",
         "it declares no encoding, which makes it UTF-8, but the program reads it as code page "
         "1252 (line 9 holds a byte above 127)"},
        // A byte-order mark contradicts a declaration of another encoding;
        // the bytes decide how the file is read.
        {"the byte-order mark under an ISO-8859-1 declaration", "\xEF\xBB\xBF" + latin, good,
         asUtf8, "good \u00FF byte",
         "it begins with a UTF-8 byte-order mark but is declared ISO-8859-1; the program reads "
         "it as UTF-8"},
        {"the byte-order mark under an ISO-8859-1 declaration, a byte that is not UTF-8",
         "\xEF\xBB\xBF" + latin, bad, asCp1252, "bad \u00FF byte",
         "it begins with a UTF-8 byte-order mark but is declared ISO-8859-1; the program reads "
         "it as code page 1252"},
    };
    // The trace names the failing case, because every case runs the same checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "results.xml";
        WriteBytes(file, c.prefix + body(c.l1));
        CGraphData db;
        db.LoadDatabase(file.string());
        EXPECT_EQ(db.m_strShortDes[1], c.shortDes);
        EXPECT_EQ(db.m_strCPU[1], "\u20AC\u4E2D");
        EXPECT_EQ(db.m_strL1[1], c.l1Read);
        // A file not read whole must give exactly the reason given; the Add path is tested for
        // such files in the next test.
        if (c.problem) {
            EXPECT_FALSE(db.ReadWhole());
            EXPECT_EQ(db.ReadProblem(), c.problem);
            continue;
        }
        EXPECT_TRUE(db.ReadWhole()) << db.ReadProblem();
        // An Add writes the file in the program's encoding, with the texts
        // as read, and keeps no copy: nothing was lost.
        ASSERT_TRUE(AddAndSave(db, file, "added").ok);
        // No .bak copy is made, since a file read whole loses nothing when it is rewritten.
        EXPECT_FALSE(fs::exists(dir / "results.xml.bak"));
        // Whatever declaration or byte-order mark the file had, the save writes the program's own
        // declaration.
        EXPECT_EQ(ReadBytes(file).substr(0, latin.size()), latin);
        CGraphData back;
        back.LoadDatabase(file.string());
        EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
        EXPECT_EQ(back.m_strShortDes[1], c.shortDes);
        EXPECT_EQ(back.m_strL1[1], c.l1Read);
        EXPECT_EQ(back.m_strShortDes[2], "added");
    }
}

TEST(GraphData, DamagedAndOversizedFilesStayWithinTheSlots)
{
    // Cut off in the middle of the second system: what was parsed is kept.
    const std::string whole =
        File(3, {SystemLines(1, std::vector<std::string>(11, "one"), std::vector<int>(38, 11)),
                 SystemLines(2, std::vector<std::string>(11, "two"), std::vector<int>(38, 22))});
    // The cut falls inside system 2's Results, just before its Sort.Merge value.
    const auto cut = Loaded(whole.substr(0, whole.find("<Sort.Merge>22")));
    // Number was read before the cut, so the count is 3.
    EXPECT_EQ(cut->m_nNumber, 3);
    EXPECT_EQ(cut->m_strMisc[1], "one");
    EXPECT_EQ(cut->m_nValue[37][1], 11);
    // System 2's texts and the metrics before the cut are kept: index 24 is Sort.Shell, just
    // before Sort.Merge.
    EXPECT_EQ(cut->m_strMisc[2], "two");
    EXPECT_EQ(cut->m_nValue[24][2], 22);

    // 60 systems: slots 1 to 49 are filled, the rest is ignored.
    std::vector<std::vector<std::string>> many;
    for (int i = 1; i <= 60; ++i)
        many.push_back(SystemLines(i, std::vector<std::string>(11, "s" + std::to_string(i)),
                                   std::vector<int>(38, i)));
    // Number 60 is clamped to 50, and slots 1 to 49 are the only system slots, so systems 50 to 60
    // have nowhere to go.
    const auto big = Loaded(File(60, many));
    EXPECT_EQ(big->m_nNumber, 50);
    EXPECT_EQ(big->m_strShortDes[49], "s49");
    EXPECT_EQ(big->m_nValue[10][49], 49);
    EXPECT_EQ(big->m_strShortDes[0], "") << "slot 0 is never filled from the file";
    EXPECT_EQ(big->m_nValue[10][0], 0);
}

// Three systems of the user's in a file as the program writes it.
std::string UsersFile()
{
    // Number 4 for three systems, each with every text set to its own word and every metric set to
    // its number.
    return File(4,
                {SystemLines(1, std::vector<std::string>(11, "first"), std::vector<int>(38, 1)),
                 SystemLines(2, std::vector<std::string>(11, "second"), std::vector<int>(38, 2)),
                 SystemLines(3, std::vector<std::string>(11, "third"), std::vector<int>(38, 3))});
}

// A UTF-16 little-endian byte-order mark followed by each ASCII byte and a zero byte; it serves
// only ASCII input.
std::string Utf16Le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// A text is all of its text and CDATA, in order, white space included; a
// file of such texts is read whole, and a save keeps them.
TEST(GraphData, ATextIsAllItsTextAndCdata)
{
    const struct {
        const char* content;
        const char* text;
    } cases[] = {
        {"a &amp; b<![CDATA[ <c> ]]>d", "a & b <c> d"},
        {" <![CDATA[x]]> ", " x "},
        {"<![CDATA[a]]>\r\n<![CDATA[&amp;]]>", "a\n&amp;"},
        {"&#x4E2D;&#20013;&lt;&gt;&quot;&apos;", "\u4E2D\u4E2D<>\"'"},
    };
    // Each case puts its content into CPU in a file otherwise as the program writes it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir dir;
        const fs::path file = dir / "results.xml";
        std::vector<std::string> texts(11, "t");
        texts[2] = c.content;
        WriteBytes(file, File(2, {SystemLines(1, texts, std::vector<int>(38, 1))}));
        CGraphData db;
        db.LoadDatabase(file.string());
        // References and CDATA are plain text content, so they are not reasons to call the file
        // not read whole.
        EXPECT_TRUE(db.ReadWhole()) << db.ReadProblem();
        EXPECT_EQ(db.m_strCPU[1], c.text);
        // The rewritten CPU must load back as the same text; any CDATA is gone from the file, but
        // the characters are kept.
        ASSERT_TRUE(AddAndSave(db, file, "added").ok);
        EXPECT_FALSE(fs::exists(dir / "results.xml.bak"));
        CGraphData back;
        back.LoadDatabase(file.string());
        EXPECT_EQ(back.m_strCPU[1], c.text);
    }
}

// A file read whole is written back with the same elements, attributes and
// texts, as an XML reader sees them; the check goes around the reader's own.
// The fixtures and the fuzzer's seeds, and files of this test's that are
// read whole.
TEST(GraphData, AFileReadWholeIsWrittenBackWithItsElementsAttributesAndTexts)
{
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    // Every file in the fixtures directory is one case, whatever its name.
    for (const auto& e : fs::directory_iterator(KORVANE_FIXTURES_DIR "/fuzz/graph_data"))
        files.emplace_back(e.path().filename().string(), ReadBytes(e.path()));
    // Cases from this index on are the test's own, which must read whole; those before it are
    // compared only when they read whole.
    const std::size_t fixtures = files.size();
    std::string lf = UsersFile();
    // Replaces every CR LF with LF; the search restarts from the start each time, which is enough
    // since no CR LF is left behind it.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.replace(at, 2, "\n");
    std::string indented = UsersFile();
    for (const char* element : {"<System", "</System", "<Results", "</Results"}) {
        // Each found tag gets two spaces in front. The next search starts at at + 3, past the two
        // spaces and the tag's "<", so the same tag is not found again.
        for (std::size_t at = indented.find(element); at != std::string::npos;
             at = indented.find(element, at + 3))
            indented.insert(at, "  ");
    }
    std::vector<std::string> texts(11, "");
    texts[0] = "a &lt; b &amp; c &gt; d";
    texts[2] = "<![CDATA[ <c> & ]]>&#x4E2D;&#20013;";
    texts[4] = "\x80 \xAE \x99";
    std::string system = Lines(SystemLines(1, texts, std::vector<int>(38, -7)));
    // "<LongDes/>" is 10 bytes; the start and end tag pair gives the same tree with a different
    // spelling.
    system.replace(system.find("<LongDes/>"), 10, "<LongDes></LongDes>");
    const std::string mixed =
        Header(2) + "<Data>\r\n" + system + "</Data>\r\n</Korvane_Result>\r\n";
    std::string utf8 = mixed;
    // Replaces the 5 code page 1252 bytes in Chipset with the UTF-8 form of the same three
    // characters.
    utf8.replace(utf8.find("\x80 \xAE \x99"), 5, "\u20AC \u00AE \u2122");
    // Keeps from the first CR LF on, so only the declaration is swapped and the line ends stay.
    const std::string declaredUtf8 =
        "<?xml version='1.0' encoding='UTF-8'?>" + utf8.substr(utf8.find("\r\n"));
    // The + 2 drops the CR LF too, so the byte-order mark stands right before the root.
    const std::string bom = "\xEF\xBB\xBF" + utf8.substr(utf8.find("\r\n") + 2);
    // XML's default encoding: no declaration, or one without an encoding.
    const std::string undeclared = utf8.substr(utf8.find("\r\n") + 2);
    const std::string noEncoding = "<?xml version=\"1.0\"?>" + utf8.substr(utf8.find("\r\n"));
    std::string windows1252 = mixed;
    // "ISO-8859-1" is 10 characters; this is the same file under the windows-1252 name.
    windows1252.replace(windows1252.find("ISO-8859-1"), 10, "windows-1252");
    const std::vector<std::pair<std::string, std::string>> own = {
        {"the users' file", UsersFile()},
        {"LF line ends", lf},
        {"indented", indented},
        {"Number above the systems", File(6, {SystemLines(1, texts, std::vector<int>(38, 1))})},
        {"no systems", File(1, {})},
        {"texts with references, CDATA and empty elements", mixed},
        {"declared windows-1252", windows1252},
        {"declared UTF-8", declaredUtf8},
        {"UTF-8 with its byte-order mark", bom},
        {"UTF-8 without a declaration", undeclared},
        {"UTF-8 under a declaration without an encoding", noEncoding},
    };
    files.insert(files.end(), own.begin(), own.end());
    // Counts files compared, to show that the fixtures' loop reached at least one fixture.
    int whole = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [name, bytes] = files[i];
        SCOPED_TRACE(name);
        const auto db = Loaded(bytes);
        // The test's own files are built to read whole, so a failure here is an error.
        if (i >= fixtures) {
            EXPECT_TRUE(db->ReadWhole()) << db->ReadProblem();
        }
        // A fixture not read whole cannot be written back unchanged; it is skipped.
        if (!db->ReadWhole())
            continue;
        ++whole;
        // Difference compares the XML trees and returns an empty string when they match, so
        // byte-level changes such as line ends, indentation or CDATA do not count.
        EXPECT_EQ(xmltree::Difference(bytes, db->BuildDatabaseXml()), "");
    }
    // More files read whole than the test's own means at least one fixture was read whole.
    EXPECT_GT(whole, static_cast<int>(own.size())) << "a fixture at least is read whole";
}

TEST(GraphData, AFileNotReadWholeIsReportedAndSavingNeverDestroysIt)
{
    // Bytes writes the case's bytes; OverCap pads them past the size cap; Unreadable removes all
    // permissions; Fifo puts a named pipe in place of the file.
    enum class Kind { Bytes, OverCap, Unreadable, Fifo };
    // KeptInBackup: the save succeeds and the old bytes go to results.xml.bak. Refused: the save
    // fails and the file stays as it was.
    enum class Expect { KeptInBackup, Refused };
    const std::string users = UsersFile();
    // Where system 2 starts, so searches for its elements skip system 1's.
    const std::size_t second = users.find("<System ID=\"2\">");
    // The users' file with one element of the second system holding
    // something else than "second" (or 2), under another declaration.
    auto secondHolds = [&](const std::string& element, const std::string& content,
                           const std::string& declaration =
                               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>") {
        // Changes one element of system 2's content and then its declaration line.
        std::string s = users;
        // Overall holds 2 in system 2, and every text element holds "second".
        const bool value = element == "Overall";
        const std::string old =
            "<" + element + ">" + (value ? "2" : "second") + "</" + element + ">";
        s.replace(s.find(old, second), old.size(),
                  "<" + element + ">" + content + "</" + element + ">");
        // Replaces the first line but not its CR LF. An empty declaration leaves a blank first
        // line, so later line numbers stay those of the users' file.
        return s.replace(0, s.find("\r\n"), declaration);
    };
    std::vector<std::vector<std::string>> sixty;
    for (int i = 1; i <= 60; ++i)
        sixty.push_back(SystemLines(i, std::vector<std::string>(11, "s" + std::to_string(i)),
                                    std::vector<int>(38, i)));
    // The users' file with its first `from` at or after `at` replaced.
    auto usersWith = [&](const std::string& from, const std::string& to, std::size_t at = 0) {
        // The replacement is made at the first match at or after at.
        std::string s = users;
        return s.replace(s.find(from, at), from.size(), to);
    };
    const std::size_t dataAt = users.find("<Data>");
    // + 9 is the length of "</Data>\r\n", so dataEnd is just past the Data element's last line.
    const std::size_t dataEnd = users.find("</Data>\r\n") + 9;
    const struct {
        const char* name;
        Kind kind;
        std::string bytes;
        const char* problem;  // part of ReadProblem()
        Expect expect;
        std::string oldBackup;  // a results.xml.bak that is already there
        // "a FIFO", "a directory": results.xml.bak is that; "a hard link",
        // "a symbolic link": it is results.xml itself, under that name.
        const char* backupIs = nullptr;
        // When given: the second system's CPU and Overall as read.
        const char* cpu = nullptr;
        // 2 is system 2's Overall in the users' file.
        int overall = 2;
        // When given: what the Add writes in the file, and what of the old
        // file it no longer holds.
        const char* writes = nullptr;
        // A text found in the old file that the rewrite must no longer hold.
        const char* dropped = nullptr;
    } cases[] = {
        {"stray << between two systems", Kind::Bytes,
         users.substr(0, second) + "<<\r\n" + users.substr(second), "damaged from line",
         Expect::KeptInBackup, ""},
        {"cut short", Kind::Bytes, users.substr(0, users.size() - 200), "damaged",
         Expect::KeptInBackup, ""},
        {"UTF-16", Kind::Bytes, Utf16Le(users), "UTF-16", Expect::KeptInBackup, ""},
        {"Number below the systems", Kind::Bytes, File(2, {sixty[0], sixty[1], sixty[2]}),
         "below the 3 systems", Expect::KeptInBackup, ""},
        {"more systems than slots", Kind::Bytes, File(50, sixty), "60 systems",
         Expect::KeptInBackup, ""},
        {"no root element", Kind::Bytes, "<Other>my notes</Other>", "no Korvane_Result",
         Expect::KeptInBackup, ""},
        {"a backup of the same bytes is there", Kind::Bytes, "<<" + users, "damaged",
         Expect::KeptInBackup, "<<" + users},
        {"a backup of other bytes is there", Kind::Bytes, "<<" + users, "damaged", Expect::Refused,
         "an older copy"},
        {"a FIFO of the backup's name is there", Kind::Bytes, "<<" + users, "damaged",
         Expect::Refused, "", "a FIFO"},
        {"a directory of the backup's name is there", Kind::Bytes, "<<" + users, "damaged",
         Expect::Refused, "", "a directory"},
        {"the backup's name is a second name of the file", Kind::Bytes, "<<" + users, "damaged",
         Expect::Refused, "", "a hard link"},
        {"the backup's name is a symbolic link to the file", Kind::Bytes, "<<" + users, "damaged",
         Expect::Refused, "", "a symbolic link"},
        {"over the size cap", Kind::OverCap, users, "larger than", Expect::Refused, ""},
        {"unreadable", Kind::Unreadable, users, "could not be opened", Expect::Refused, ""},
        {"a FIFO", Kind::Fifo, "", "not a regular file", Expect::Refused, ""},
        // Texts as the file holds them: all of their text, and what else they
        // hold counts as not read whole.
        {"a comment in a text", Kind::Bytes, secondHolds("CPU", "Dell XPS<!-- 2003 --> 1.13 GHz"),
         "system 2's CPU holds a comment", Expect::KeptInBackup, "", nullptr, "Dell XPS 1.13 GHz"},
        {"a processing instruction in a text", Kind::Bytes,
         secondHolds("CPU", "Pentium<?pi x?> III"), "system 2's CPU holds a processing instruction",
         Expect::KeptInBackup, "", nullptr, "Pentium III"},
        {"an element in a text", Kind::Bytes, secondHolds("CPU", "Intel<b>x</b> P4"),
         "system 2's CPU holds an element <b>", Expect::KeptInBackup, "", nullptr, "Intel P4"},
        {"an entity of the file's DOCTYPE", Kind::Bytes,
         secondHolds("CPU", "&lab; chipset",
                     "<?xml version=\"1.0\"?><!DOCTYPE Korvane_Result [<!ENTITY lab \"i830\">]>"),
         "document type declaration", Expect::KeptInBackup, "", nullptr, "&lab; chipset"},
        {"an entity without a DOCTYPE", Kind::Bytes, secondHolds("CPU", "&lab; chipset"),
         "system 2's CPU holds \"&lab;\", a reference that the program does not expand",
         Expect::KeptInBackup, "", nullptr, "&lab; chipset"},
        {"an \"&\" that begins no reference", Kind::Bytes, secondHolds("CPU", "R&D &; dept"),
         "system 2's CPU holds an \"&\" that begins no reference", Expect::KeptInBackup, "",
         nullptr, "R&D &; dept"},
        {"a number split by a comment", Kind::Bytes, secondHolds("Overall", "19<!--x-->56"),
         "system 2's Overall holds a comment", Expect::KeptInBackup, "", nullptr, "second", 1956},
        {"a byte that is not UTF-8", Kind::Bytes,
         secondHolds("CPU", "bad \xFF byte", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
         "declared UTF-8, but line 60 holds a byte that is not UTF-8", Expect::KeptInBackup, "",
         nullptr, "bad \uFFFD byte"},
        {"a reference to U+0001", Kind::Bytes, secondHolds("CPU", "x&#1;y"),
         "system 2's CPU holds the character U+0001", Expect::KeptInBackup, "", nullptr, "x\x01y"},
        {"a reference to NUL", Kind::Bytes, secondHolds("CPU", "x&#0;y"),
         "\"&#0;\", a reference to a character", Expect::KeptInBackup, "", nullptr, "xy"},
        {"a reference to a surrogate", Kind::Bytes, secondHolds("CPU", "x&#xD800;y"),
         "\"&#xD800;\", a reference to a character", Expect::KeptInBackup, "", nullptr, "x\uFFFDy"},
        // What the file holds besides its texts, and what the program writes
        // otherwise than the file holds it: the document written from what
        // was read is not the file's.
        {"Data before Number", Kind::Bytes,
         users.substr(0, users.find("<Number>")) + "\r\n" + users.substr(dataAt, dataEnd - dataAt) +
             "<Number>4</Number>\r\n</Korvane_Result>\r\n",
         "its Data stands before Number, where the program does not look for it",
         Expect::KeptInBackup, "", nullptr, nullptr, 2,
         "<ShortDes>Pentium III-M - 1.13 GHz  512MB SDRAM</ShortDes>", "<ShortDes>first"},
        {"a metric missing", Kind::Bytes, usersWith("<Int>1</Int>\r\n", ""),
         "system 1's Results lacks Int", Expect::KeptInBackup, "", nullptr, nullptr, 2,
         "<MT.FFT>4650</MT.FFT>"},
        {"a text missing in the first system", Kind::Bytes,
         usersWith("<Chipset>first</Chipset>\r\n", ""), "system 1 lacks Chipset",
         Expect::KeptInBackup, "", nullptr, nullptr, 2,
         "<Chipset>Intel\xAE i830MP Chipset</Chipset>"},
        {"an element the program does not know", Kind::Bytes,
         usersWith("<Results>", "<Price>999 EUR</Price>\r\n<Results>", second),
         "system 2 holds an element <Price>, which the program does not keep", Expect::KeptInBackup,
         "", nullptr, nullptr, 2, nullptr, "<Price>"},
        {"an attribute", Kind::Bytes, usersWith("<Results>", "<Results unit=\"MB/s\">", second),
         "system 2's Results has an attribute unit=\"MB/s\", which the program does not keep",
         Expect::KeptInBackup, "", nullptr, nullptr, 2, nullptr, "unit="},
        {"a System's ID other than its place", Kind::Bytes,
         usersWith("<System ID=\"2\">", "<System ID=\"7\">"),
         "system 2 has ID=\"7\", which the program writes as \"2\"", Expect::KeptInBackup, "",
         nullptr, nullptr, 2, "<System ID=\"2\">", "<System ID=\"7\">"},
        {"LongDes before ShortDes", Kind::Bytes,
         usersWith("<ShortDes>second</ShortDes>\r\n<LongDes>second</LongDes>",
                   "<LongDes>long second</LongDes>\r\n<ShortDes>second</ShortDes>"),
         "system 2's LongDes stands before ShortDes, where the program does not look for it",
         Expect::KeptInBackup, "", nullptr, nullptr, 2, nullptr, "long second"},
        {"a second CPU", Kind::Bytes,
         usersWith("<CPU>second</CPU>", "<CPU>second</CPU>\r\n<CPU>other cpu</CPU>"),
         "system 2 holds a second CPU, which the program does not keep", Expect::KeptInBackup, "",
         nullptr, nullptr, 2, nullptr, "other cpu"},
        {"a second Data", Kind::Bytes,
         usersWith(
             "</Korvane_Result>",
             "<Data><System><ShortDes>fourth</ShortDes></System></Data>\r\n</Korvane_Result>"),
         "its Korvane_Result holds a second Data, which the program does not keep",
         Expect::KeptInBackup, "", nullptr, nullptr, 2, nullptr, "fourth"},
        {"a second root element", Kind::Bytes,
         users + "<Korvane_Result>1<Number>9</Number><Data/></Korvane_Result>\r\n",
         "it holds a second Korvane_Result, which the program does not keep", Expect::KeptInBackup,
         "", nullptr, nullptr, 2, nullptr, "<Number>9</Number>"},
        {"text after the root element", Kind::Bytes, users + "my notes\r\n",
         "it holds the text \"my notes\", which the program does not keep", Expect::KeptInBackup,
         "", nullptr, nullptr, 2, nullptr, "my notes"},
        {"a comment between elements", Kind::Bytes,
         usersWith("<System ID=\"2\">", "<!-- bought 2003 -->\r\n<System ID=\"2\">"),
         "its Data holds a comment, which the program does not keep", Expect::KeptInBackup, "",
         nullptr, nullptr, 2, nullptr, "bought 2003"},
        {"a processing instruction between elements", Kind::Bytes,
         usersWith("<Results>", "<?editor line=3?>\r\n<Results>", second),
         "system 2 holds a processing instruction, which the program does not keep",
         Expect::KeptInBackup, "", nullptr, nullptr, 2, nullptr, "editor"},
        {"the root's text", Kind::Bytes,
         usersWith("<Korvane_Result>1", "<Korvane_Result>version 7"),
         "its Korvane_Result holds the text \"version 7\", which the program writes as \"1\"",
         Expect::KeptInBackup, "", nullptr, nullptr, 2, "<Korvane_Result>1<Number>5</Number>",
         "version 7"},
        {"a number with a fraction and a note", Kind::Bytes, secondHolds("Overall", "12.5 (est.)"),
         "system 2's Overall holds \"12.5 (est.)\", which the program writes as \"12\"",
         Expect::KeptInBackup, "", nullptr, "second", 12, "<Overall>12</Overall>", "(est.)"},
        {"a number beyond the int range", Kind::Bytes, secondHolds("Overall", "99999999999"),
         "system 2's Overall holds \"99999999999\", which the program writes as \"2147483647\"",
         Expect::KeptInBackup, "", nullptr, "second", INT_MAX, "<Overall>2147483647</Overall>",
         "99999999999"},
        {"a hexadecimal number", Kind::Bytes, secondHolds("Overall", "0x1F"),
         "system 2's Overall holds \"0x1F\", which the program writes as \"0\"",
         Expect::KeptInBackup, "", nullptr, "second", 0, "<Overall>0</Overall>", "0x1F"},
        {"a Number above the slots", Kind::Bytes, usersWith("<Number>4<", "<Number>60<"),
         "its Number holds \"60\", which the program writes as \"50\"", Expect::KeptInBackup, "",
         nullptr, nullptr, 2, "<Number>50</Number>", "<Number>60</Number>"},
        {"declared in another encoding", Kind::Bytes,
         secondHolds("CPU", "\xF0\xD2\xCF\xC3\xC5\xD3\xD3\xCF\xD2",
                     "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>"),
         "it is declared KOI8-R, but the program reads it as code page 1252", Expect::KeptInBackup,
         "", nullptr, "\u00F0\u00D2\u00CF\u00C3\u00C5\u00D3\u00D3\u00CF\u00D2", 2,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>", "KOI8-R"},
        {"no declaration, a byte that is not UTF-8", Kind::Bytes, secondHolds("CPU", "Caf\xE9", ""),
         "it declares no encoding, which makes it UTF-8, but the program reads it as code page "
         "1252 (line 60 holds a byte above 127)",
         Expect::KeptInBackup, "", nullptr, "Caf\u00E9", 2,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"},
        // Every byte is ASCII, so only the encoding's names decide.
        {"a byte-order mark under an ISO-8859-1 declaration", Kind::Bytes, "\xEF\xBB\xBF" + users,
         "it begins with a UTF-8 byte-order mark but is declared ISO-8859-1", Expect::KeptInBackup,
         "", nullptr, "second", 2, nullptr, "\xEF\xBB\xBF"},
        // The last elements of a system, of its Results and of the root
        // missing: the program writes them from what it holds (the built-in
        // system's figures, zeros, a Data of slots never filled).
        {"system 1 without Results, its last element", Kind::Bytes,
         users.substr(0, users.find("<Results>")) + users.substr(users.find("</Results>\r\n") + 12),
         "system 1 lacks Results", Expect::KeptInBackup, "", nullptr, "second", 2,
         "<Overall>1956</Overall>"},
        {"the last system's Results without its last value", Kind::Bytes,
         usersWith("<MT.FFT>3</MT.FFT>\r\n", ""), "system 3's Results lacks MT.FFT",
         Expect::KeptInBackup, "", nullptr, "second", 2, "<MT.FFT>0</MT.FFT>"},
        {"the root without Data, its last element", Kind::Bytes,
         users.substr(0, dataAt) + users.substr(dataEnd), "its Korvane_Result lacks Data",
         Expect::KeptInBackup, "", nullptr, nullptr, 2,
         "<ShortDes>Pentium III-M - 1.13 GHz  512MB SDRAM</ShortDes>"},
    };
    // Each case gets its own directory, so the backups and lock files of one case do not affect
    // another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "results.xml";
        const fs::path backup = dir / "results.xml.bak";
        // A FIFO made in place of the file tests that the loader and the save do not treat it as a
        // regular file.
        if (c.kind == Kind::Fifo) {
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        } else {
            WriteBytes(file, c.bytes);
            // The padding puts the file over the cap without changing its start.
            if (c.kind == Kind::OverCap)
                fs::resize_file(file, CGraphData::kMaxFileBytes + 1);
            // Removing every permission makes the open fail for anyone but root.
            if (c.kind == Kind::Unreadable)
                fs::permissions(file, fs::perms::none);
        }
        // An existing copy of the backup's name, to test that a save never replaces it.
        if (!c.oldBackup.empty())
            WriteBytes(backup, c.oldBackup);
        const std::string backupIs = c.backupIs ? c.backupIs : "";
        // In these two cases the backup's name points at the file itself, so a copy there would
        // overwrite the file.
        const bool backupIsFile = backupIs == "a hard link" || backupIs == "a symbolic link";
        if (backupIs == "a FIFO")
            ASSERT_EQ(::mkfifo(backup.c_str(), 0644), 0);
        else if (backupIs == "a directory")
            fs::create_directory(backup);
        else if (backupIs == "a hard link")
            fs::create_hard_link(file, backup);
        else if (backupIs == "a symbolic link")
            fs::create_symlink("results.xml", backup);
        // The bytes the file must still hold after a refusal, or that the backup must hold after a
        // kept save.
        const std::string original = c.kind == Kind::Bytes ? c.bytes : "";
        // The inode from before the save shows after a refusal that the file was not replaced.
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);

        // Root can read a file without read permission, so this case runs under another user.
        if (c.kind == Kind::Unreadable && ::geteuid() == 0) {
            // Root reads any file: another user, who may write the directory
            // but not read the file, loads and saves it.
            constexpr uid_t kUser = 1234;
            // The other user gets the directory, so the lock file and any backup can be written
            // but the file cannot be read.
            ASSERT_EQ(::chown(dir.Path().c_str(), kUser, kUser), 0);
            const std::string said = testfiles::AsUser(kUser, kUser, {}, [&] {
                CGraphData db;
                db.LoadDatabase(file.string());
                std::string text = std::string(db.FileExisted() ? "exists" : "missing") + ", " +
                                   (db.ReadWhole() ? "read whole" : db.ReadProblem());
                const FileWriteResult saved = AddAndSave(db, file, "added here");
                return text + "; " + (saved.ok ? "saved" : "refused: " + saved.error);
            });
            // The load gives the file as existing but unreadable, and the save gives the same
            // cause in its error.
            EXPECT_EQ(said,
                      "exists, it could not be opened: " + std::string(std::strerror(EACCES)) +
                          "; refused: \"" + file.string() +
                          "\" is left as it is: it could not be opened: " + std::strerror(EACCES));
            EXPECT_EQ(ReadBytes(file), users) << "the user's file stays as it was";
            std::vector<std::string> names = dir.Names();
            std::sort(names.begin(), names.end());
            // Only the lock file is new: the save took the lock, found it could not read the file,
            // and wrote nothing else.
            EXPECT_EQ(names, std::vector<std::string>({"results.xml", "results.xml.lock"}))
                << "nothing else is written";
            continue;
        }

        CGraphData db;
        db.LoadDatabase(file.string());
        EXPECT_TRUE(db.FileExisted());
        EXPECT_FALSE(db.ReadWhole());
        EXPECT_NE(db.ReadProblem().find(c.problem), std::string::npos) << db.ReadProblem();
        // The systems held after the load, before the Add.
        const int systemsRead = db.m_nNumber - 1;
        // In cases that give a CPU, the loader must still hold what it could read of system 2
        // despite the problem.
        if (c.cpu) {
            EXPECT_EQ(db.m_strCPU[2], c.cpu);
            EXPECT_EQ(db.m_nValue[0][2], c.overall);
        }

        // The Add that must either keep the old bytes in the backup and write, or be refused.
        const FileWriteResult saved = AddAndSave(db, file, "added here");
        if (c.expect == Expect::Refused) {
            EXPECT_FALSE(saved.ok);
            EXPECT_FALSE(saved.error.empty());
            // The pipe must still be a pipe, with nothing else made in its place.
            if (c.kind == Kind::Fifo) {
                EXPECT_TRUE(fs::is_fifo(file));
            } else if (c.kind == Kind::Bytes) {
                EXPECT_EQ(ReadBytes(file), original) << "the user's file stays as it was";
            } else {
                EXPECT_EQ(fs::file_size(file),
                          c.kind == Kind::OverCap ? CGraphData::kMaxFileBytes + 1 : users.size());
            }
            if (!c.oldBackup.empty()) {
                EXPECT_EQ(ReadBytes(backup), c.oldBackup) << "an existing copy is never replaced";
            }
            // A refused save of a regular file leaves the same inode, so the file was not
            // replaced.
            if (c.kind == Kind::Bytes) {
                struct stat after {};
                ASSERT_EQ(::stat(file.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
            }
            // A hard link or symbolic link under the backup's name would make the copy the file
            // itself, so the save is refused with a message that names both paths.
            if (backupIsFile) {
                // The copy would be the file: nothing is kept, nothing written.
                EXPECT_NE(saved.error.find("\"" + backup.string() + "\" is the same file as \"" +
                                           file.string() + "\""),
                          std::string::npos)
                    << saved.error;
                EXPECT_NE(saved.error.find("nothing was written"), std::string::npos)
                    << saved.error;
                // The link stays: a symbolic link stays a link, and a hard link leaves two names
                // for the file.
                EXPECT_TRUE(backupIs == "a symbolic link" ? fs::is_symlink(backup)
                                                          : fs::hard_link_count(file) == 2);
                std::cout << "[ SAID     ] " << saved.error << "\n";
            } else if (c.backupIs) {
                EXPECT_NE(saved.error.find(std::string("results.xml.bak\" already exists and is ") +
                                           c.backupIs),
                          std::string::npos)
                    << saved.error;
                EXPECT_TRUE(c.backupIs == std::string("a FIFO") ? fs::is_fifo(backup)
                                                                : fs::is_directory(backup));
            }
            continue;
        }
        // A kept save succeeds, and the old bytes are the backup's whole content.
        ASSERT_TRUE(saved.ok) << saved.error;
        // The backup holds the file as it stood before the save, byte for byte.
        EXPECT_EQ(ReadBytes(backup), original) << "the user's bytes are kept beside the file";
        EXPECT_NE(saved.note.find("was kept in \"" + backup.string() + "\""), std::string::npos)
            << saved.note;
        const std::string now = ReadBytes(file);
        // writes: a text the rewrite must hold, written from what the program held.
        if (c.writes) {
            EXPECT_NE(now.find(c.writes), std::string::npos) << "the Add writes " << c.writes;
        }
        // dropped must be in the old file and no longer in the new one, so the check fails if it
        // was never in the file.
        if (c.dropped) {
            EXPECT_NE(original.find(c.dropped), std::string::npos);
            EXPECT_EQ(now.find(c.dropped), std::string::npos) << "the Add drops " << c.dropped;
        }
        // The new file holds what could be read and the added system.
        CGraphData back;
        back.LoadDatabase(file.string());
        EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
        if (c.cpu) {
            // The rewritten CPU is the text as read, after XmlHoldableText; for "x\x01y" that is
            // the text without the control byte.
            EXPECT_EQ(back.m_strCPU[2], XmlHoldableText(c.cpu)) << "the text as read, as written";
            EXPECT_EQ(back.m_nValue[0][2], c.overall);
        }
        // When there was room, the Add took one more slot. With 49 systems read, as in the
        // 60-system case, the database was full and stays at kGraphSlots.
        if (systemsRead < kGraphSlots - 1) {
            EXPECT_EQ(back.m_nNumber - 1, systemsRead + 1);
            EXPECT_EQ(back.m_strShortDes[back.m_nNumber - 1], "added here");
        } else {
            EXPECT_EQ(back.m_nNumber, kGraphSlots) << "a full database takes no more";
        }
    }
}

// A write of the file that was ended part-way (killed, the machine stopped)
// left a copy of the file's old content beside it. The next load names it,
// and so does the next save, which goes through as it would without it and
// leaves the copy as it is.
TEST(GraphData, ACopyThatAnEndedWriteLeftIsNamedAtTheNextLoadAndSave)
{
    // A copy under the name pattern .results.xml.<number>.old lies beside the file, as an ended
    // write would leave it.
    const std::string users = UsersFile();
    const struct {
        const char* name;
        std::string bytes;  // results.xml as the ended write left it
        bool whole;
    } cases[] = {
        {"the file whole", users, true},
        {"the file cut where the write ended", users.substr(0, 2000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "results.xml";
        // The number in the name is only made up; the test relies on the pattern.
        const fs::path copy = dir / ".results.xml.123456.old";
        WriteBytes(file, c.bytes);
        WriteBytes(copy, users);

        CGraphData db;
        db.LoadDatabase(file.string());
        EXPECT_EQ(db.ReadWhole(), c.whole) << db.ReadProblem();
        // LeftOverCopies finds the copy at load, whether the file reads whole or not.
        EXPECT_EQ(db.LeftOverCopies(), std::vector<std::string>{copy.string()});

        const FileWriteResult saved = AddAndSave(db, file, "added here");
        ASSERT_TRUE(saved.ok) << saved.error;
        // The save's note names the copy and says it stays.
        EXPECT_NE(saved.note.find("left the file's content of before it in \"" + copy.string() +
                                  "\", which is left as it is"),
                  std::string::npos)
            << saved.note;
        // When the file was cut, the save also keeps the old bytes in the .bak copy, as for any
        // file not read whole.
        if (!c.whole) {
            EXPECT_NE(saved.note.find("was kept in \"" + (dir / "results.xml.bak").string() + "\""),
                      std::string::npos)
                << saved.note;
        }
        EXPECT_EQ(ReadBytes(copy), users) << "the copy is left as it is";
        CGraphData back;
        back.LoadDatabase(file.string());
        EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
        EXPECT_EQ(back.m_strShortDes[back.m_nNumber - 1], "added here");
        // The copy is still there after the save, so a second load finds it too.
        EXPECT_EQ(back.LeftOverCopies(), std::vector<std::string>{copy.string()});
    }
}

TEST(GraphData, ASaveKeepsTheSystemsAnotherInstanceAddedSinceTheLoad)
{
    TempDir dir;
    const fs::path file = dir / "results.xml";
    WriteBytes(file, UsersFile());
    // Two instances load the same three systems, with Number 4.
    CGraphData a;
    CGraphData b;
    a.LoadDatabase(file.string());
    b.LoadDatabase(file.string());
    ASSERT_TRUE(a.ReadWhole());
    // A writes 4 systems; the file B loaded no longer matches what B holds.
    ASSERT_TRUE(AddAndSave(a, file, "from A").ok);
    // The same size and second as A's write would not hide it: the file is
    // another one by now.
    const FileWriteResult saved = AddAndSave(b, file, "from B");
    // B merges: the three users' systems, then A's as the file holds it, then B's own.
    ASSERT_TRUE(saved.ok) << saved.error;

    CGraphData back;
    back.LoadDatabase(file.string());
    // Number 6 is 5 systems plus slot 0.
    ASSERT_EQ(back.m_nNumber, 6);
    EXPECT_EQ(back.m_strShortDes[3], "third");
    EXPECT_EQ(back.m_strShortDes[4], "from A");
    EXPECT_EQ(back.m_strShortDes[5], "from B");
    // After the save B holds the merged file, so its next Add goes after B's own system.
    EXPECT_EQ(b.m_nNumber, 6) << "B now holds the file as written";
    EXPECT_EQ(b.m_strShortDes[4], "from A");
    // Systems another instance added are merged, not a loss, so no backup is kept.
    EXPECT_FALSE(fs::exists(dir / "results.xml.bak")) << "nothing was lost, nothing to keep";

    // A second save of B's finds the file as B wrote it and adds one system.
    ASSERT_TRUE(AddAndSave(b, file, "again B").ok);
    // B's second save finds the file as it wrote it and only adds slot 6.
    back.LoadDatabase(file.string());
    EXPECT_EQ(back.m_nNumber, 7);
    EXPECT_EQ(back.m_strShortDes[6], "again B");

    // When the systems of both no longer fit, the write is refused and the
    // file stays.
    CGraphData full;
    // 49 in a full.m_nNumber means the save takes slot 49, the last system slot, and writes 49
    // systems.
    full.m_nNumber = kGraphSlots - 1;
    ASSERT_TRUE(full.SaveDatabase((dir / "full.xml").string()).ok);  // 49 systems
    CGraphData late;
    // Loading a missing file leaves the built-in defaults: count 2, new slot 2.
    late.LoadDatabase((dir / "missing.xml").string());
    // The file appears after the load, already holding 49 systems.
    fs::copy_file(dir / "full.xml", dir / "missing.xml");
    const std::string before = ReadBytes(dir / "missing.xml");
    // Merging 49 systems with late's added one would need a 50th system slot, which does not
    // exist.
    const FileWriteResult refused = AddAndSave(late, dir / "missing.xml", "no room");
    EXPECT_FALSE(refused.ok);
    // The error gives the count of systems the file holds.
    EXPECT_NE(refused.error.find("49"), std::string::npos) << refused.error;
    EXPECT_EQ(ReadBytes(dir / "missing.xml"), before);
}

// results.xml changed under a running program, then "&Add...": every system
// the program held is on disk afterwards. Bytes that are not a database as
// large as the one loaded are kept in results.xml.bak first; a larger
// database of another Korvane is merged, its systems first. The save's note
// says which.
TEST(GraphData, AFileChangedUnderTheProgramLosesNoneOfItsSystems)
{
    const std::string users = UsersFile();
    // The first three systems are those of the users' file; two more follow, as another instance
    // would have added them.
    std::vector<std::vector<std::string>> larger;
    for (int i = 1; i <= 5; ++i) {
        const char* names[] = {"first", "second", "third", "other 1", "other 2"};
        larger.push_back(
            SystemLines(i, std::vector<std::string>(11, names[i - 1]), std::vector<int>(38, i)));
    }
    // Every field is zero; it only supplies the date argument so the export can be built.
    std::tm date{};
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> after;  // the systems' short descriptions on disk
        bool keptInBackup;
        const char* note;
    } cases[] = {
        {"replaced by the XML export",
         BuildResultsXml(COptions(), CResults(), date),
         {"first", "second", "third", "added here"},
         true,
         "no Korvane_Result"},
        {"cut",
         users.substr(0, users.size() / 2),
         {"first", "second", "third", "added here"},
         true,
         "damaged"},
        {"emptied", "", {"first", "second", "third", "added here"}, true, "holds fewer systems"},
        {"replaced by another instance's larger database",
         File(6, larger),
         {"first", "second", "third", "other 1", "other 2", "added here"},
         false,
         "Its 5 systems were kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "results.xml";
        WriteBytes(file, users);
        CGraphData db;
        db.LoadDatabase(file.string());
        ASSERT_TRUE(db.ReadWhole());
        // Three systems plus slot 0.
        ASSERT_EQ(db.m_nNumber, 4);
        // Changes the file between the load and the save.
        WriteBytes(file, c.bytes);

        // The save compares the file now on disk with what was loaded and gives the note its
        // outcome.
        const FileWriteResult saved = AddAndSave(db, file, "added here");
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_NE(saved.note.find(c.note), std::string::npos) << saved.note;
        CGraphData back;
        back.LoadDatabase(file.string());
        EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
        ASSERT_EQ(back.m_nNumber - 1, static_cast<int>(c.after.size()));
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(back.m_strShortDes[i + 1], c.after[i]) << i;
        // The program's count matches the file as written, so its next Add goes to the right slot.
        EXPECT_EQ(db.m_nNumber, back.m_nNumber) << "the program holds the file as written";
        // Bytes that were not a database at least as large as the one loaded are kept in the
        // backup. The larger database is merged, so nothing is copied.
        if (c.keptInBackup)
            EXPECT_EQ(ReadBytes(dir / "results.xml.bak"), c.bytes);
        else
            EXPECT_FALSE(fs::exists(dir / "results.xml.bak"));
    }
}

// Two programs saving the same file at the same moment take turns: the
// second sees what the first wrote and keeps it. Each round starts from the
// same three systems; both saves start together.
TEST(GraphData, TwoSavesAtOnceLoseNoSystem)
{
    TempDir dir;
    const fs::path file = dir / "results.xml";
    // Many rounds make it likely that the two saves overlap at least once.
    constexpr int kRounds = 50;
    int kept = 0;
    for (int round = 0; round < kRounds; ++round) {
        WriteBytes(file, UsersFile());
        CGraphData a;
        CGraphData b;
        a.LoadDatabase(file.string());
        b.LoadDatabase(file.string());
        // Both threads wait at the barrier, so their saves start together.
        std::barrier start(2);
        FileWriteResult savedA;
        FileWriteResult savedB;
        // B's save runs on the other thread, while A's runs on this one.
        std::thread other([&] {
            start.arrive_and_wait();
            savedB = AddAndSave(b, file, "from B");
        });
        // The main thread is the barrier's second arrival, which starts both saves.
        start.arrive_and_wait();
        savedA = AddAndSave(a, file, "from A");
        other.join();
        ASSERT_TRUE(savedA.ok) << savedA.error;
        ASSERT_TRUE(savedB.ok) << savedB.error;
        CGraphData back;
        back.LoadDatabase(file.string());
        // The added systems are in slots 4 up to m_nNumber - 1. Which came first depends on which
        // save got the lock, so they are sorted.
        std::vector<std::string> added(back.m_strShortDes + 4, back.m_strShortDes + back.m_nNumber);
        std::sort(added.begin(), added.end());
        // Sums the systems found across all rounds, for the count printed at the end.
        kept += static_cast<int>(added.size());
        EXPECT_EQ(added, (std::vector<std::string>{"from A", "from B"})) << "round " << round;
        // A save that sees the other's file merges it and does not back it up.
        EXPECT_FALSE(fs::exists(dir / "results.xml.bak"));
    }
    // Prints both counts, so a run shows how many systems were added and how many are on disk.
    std::cout << "[ COUNTS   ] systems added in " << kRounds
              << " rounds of two saves at once: " << 2 * kRounds << ", on disk afterwards: " << kept
              << "\n";
}

// A save waits a few seconds for the lock of another, then is refused with
// the reason; the file stays as it was.
TEST(GraphData, ASaveThatCannotHaveTheLockIsRefused)
{
    TempDir dir;
    const fs::path file = dir / "results.xml";
    WriteBytes(file, UsersFile());
    CGraphData db;
    db.LoadDatabase(file.string());
    FileLock other;
    // The test holds the lock that the saves use, standing in for another program's save.
    ASSERT_EQ(other.TryLock((dir / "results.xml.lock").string()), FileLock::Result::Acquired);
    // The save waits for the lock and then gives up with the reason.
    const FileWriteResult refused = AddAndSave(db, file, "waited");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("is being saved by another program"), std::string::npos)
        << refused.error;
    // A refused save writes nothing.
    EXPECT_EQ(ReadBytes(file), UsersFile());
    other.Release();
    // With the lock released, the same database saves.
    ASSERT_TRUE(AddAndSave(db, file, "now").ok);
}

// The lock file of the saves holds no data: every user who may write the
// file can take it, whatever the umask of the one who made it (made 0644, it
// opens for reading, and flock needs no more). A symbolic link in its place is
// never followed: the save is refused with words that say so, the file stays
// as it was, and nothing is made where the link leads.
TEST(GraphData, TheLockFileOfTheSavesIsOpenToEveryUserWhoMayWriteTheFileAndNeverALink)
{
    constexpr uid_t kMaker = 1235;  // the member who saves first, under umask 077
    constexpr uid_t kOther = 1236;  // another member of the group
    constexpr gid_t kShared = 2000;
    enum class Setup { MadeByAnotherMember, DanglingLink, LinkToFile };
    const struct {
        const char* name;
        Setup setup;
        bool saved;
    } cases[] = {
        {"made by another member under umask 077", Setup::MadeByAnotherMember, true},
        {"a link to a file that could be made", Setup::DanglingLink, false},
        {"a link to another lock file", Setup::LinkToFile, false},
    };
    // Only root can run code as other users, so the case made by another member needs root; the
    // link cases also run without root.
    const bool root = ::geteuid() == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root the first case is reported as skipped, and the other cases still run.
        if (!root && c.setup == Setup::MadeByAnotherMember) {
            std::cout << "[ SKIPPED  ] row \"" << c.name << "\": needs root, to be other users\n";
            continue;
        }
        // A group-shared directory and file, as a lab's machines share them.
        TempDir dir;
        TempDir elsewhere;
        const fs::path file = dir / "results.xml";
        const fs::path lock = dir / "results.xml.lock";
        const fs::path target = elsewhere / "results.xml.lock";
        WriteBytes(file, UsersFile());
        // The shared group is set as owner of the directory and the file, so the group's members
        // may write them.
        if (root) {
            ASSERT_EQ(::chown(dir.Path().c_str(), 0, kShared), 0);
            ASSERT_EQ(::chown(file.c_str(), 0, kShared), 0);
        }
        // 03775 adds the setgid bit, so new files in the directory take its group, plus the sticky
        // bit, to the group-writable directory.
        fs::permissions(dir.Path(), static_cast<fs::perms>(03775));
        // A place anyone may write to, where a link could make a lock file.
        fs::permissions(elsewhere.Path(), static_cast<fs::perms>(01777));
        // The file may be written by the group but read by all.
        fs::permissions(file, static_cast<fs::perms>(0664));
        auto save = [&](const char* name) {
            CGraphData db;
            db.LoadDatabase(file.string());
            const FileWriteResult r = AddAndSave(db, file, name);
            return r.ok ? std::string("ok") : r.error;
        };
        auto saveAs = [&](uid_t uid, const char* name) {
            // As root, each save runs as the given user in the shared group, under umask 077.
            // Without root it runs as the current user.
            return root ? testusers::AsUser({uid, uid, {kShared}, 077}, [&] { return save(name); })
                        : save(name);
        };
        switch (c.setup) {
        case Setup::MadeByAnotherMember: {
            ASSERT_EQ(saveAs(kMaker, "from the maker"), "ok");
            struct stat st {};
            ASSERT_EQ(::stat(lock.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kMaker);
            EXPECT_EQ(st.st_gid, kShared);
            // The lock file's mode is 0644 even under umask 077, so another member can open it for
            // reading and lock it.
            EXPECT_EQ(st.st_mode & 07777, 0644u) << "whatever the umask";
            break;
        }
        // The link points at a file that does not exist yet, so following it would make one in
        // elsewhere.
        case Setup::DanglingLink: fs::create_symlink(target, lock); break;
        case Setup::LinkToFile:
            // The target exists and anyone may write it, so only the link rule refuses the save.
            WriteBytes(target, "");
            fs::permissions(target, static_cast<fs::perms>(0666));
            fs::create_symlink(target, lock);
            break;
        }
        const std::string before = ReadBytes(file);
        // The second save runs as another member of the group.
        const std::string said = saveAs(kOther, "from the other");
        if (c.saved) {
            EXPECT_EQ(said, "ok");
            CGraphData back;
            back.LoadDatabase(file.string());
            EXPECT_EQ(back.m_nNumber, 6);
            EXPECT_EQ(back.m_strShortDes[4], "from the maker");
            EXPECT_EQ(back.m_strShortDes[5], "from the other");
            continue;
        }
        // A lock file that is a symbolic link makes the save refuse, and the error says why and
        // how to clear it.
        EXPECT_EQ(said, "\"" + file.string() + "\" is left as it is: its lock file \"" +
                            lock.string() +
                            "\" is a symbolic link, which the program does not follow; remove it, "
                            "and the next save makes a lock file of its own");
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_TRUE(fs::is_symlink(lock));
        if (c.setup == Setup::DanglingLink) {
            // The dangling link's target was never made.
            EXPECT_TRUE(fs::is_empty(elsewhere.Path())) << "nothing is made where the link leads";
        }
    }
}

TEST(GraphData, TheLargestDatabaseTheProgramWritesLoadsWhole)
{
    // Every text as long as an edit field takes, in every one of 49 systems.
    TempDir dir;
    CGraphData db;
    // 32767 characters, the longest text an edit field takes.
    const std::string longest(32767, 'x');
    for (int slot = 1; slot < kGraphSlots; ++slot) {
        for (std::string* member :
             {db.m_strShortDes, db.m_strLongDes, db.m_strCPU, db.m_strMotherboard, db.m_strChipset,
              db.m_strL1, db.m_strL2, db.m_strMemorySize, db.m_strMemoryType, db.m_strOS,
              db.m_strMisc})
            member[slot] = longest;
    }
    // With 49, the save takes slot 49, so the file holds 49 systems and Number 50.
    db.m_nNumber = kGraphSlots - 1;
    // The last slot's text differs by one character, to show that the end of the file is read too.
    db.m_strMisc[kGraphSlots - 1] = longest + "!";
    ASSERT_TRUE(db.SaveDatabase((dir / "results.xml").string()).ok);
    // The texts alone come to 49 × 11 × 32767 = 17,661,413 bytes, above 16 MiB, so kMaxFileBytes
    // must be above that.
    EXPECT_GT(fs::file_size(dir / "results.xml"), 16u * 1024 * 1024);

    CGraphData back;
    back.LoadDatabase((dir / "results.xml").string());
    EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
    // Number 50 after the load: 49 systems plus slot 0.
    EXPECT_EQ(back.m_nNumber, kGraphSlots);
    EXPECT_EQ(back.m_strMisc[kGraphSlots - 1], longest + "!");
    EXPECT_EQ(back.m_strShortDes[1], longest);
}

TEST(GraphData, AFullDatabaseIsSavedWithoutAFiftyFirstSlot)
{
    CGraphData db;
    // Every slot is in use, so no slot is left to add.
    db.m_nNumber = kGraphSlots;
    EXPECT_FALSE(db.CanAddSystem());
    TempDir dir;
    // A full database still saves, without taking a slot.
    ASSERT_TRUE(db.SaveDatabase((dir / "results.xml").string()).ok);
    // The count does not grow past kGraphSlots.
    EXPECT_EQ(db.m_nNumber, kGraphSlots);
    const std::string file = ReadBytes(dir / "results.xml");
    EXPECT_NE(file.find("<Number>50</Number>"), std::string::npos);
    EXPECT_NE(file.find("<System ID=\"49\">"), std::string::npos);
    // Slot 50 does not exist, so System 49 is the last one written.
    EXPECT_EQ(file.find("<System ID=\"50\">"), std::string::npos);
}

TEST(GraphData, AFailedWriteIsReportedAndTheDatabaseKeepsTheNewSlot)
{
    TempDir dir;
    CGraphData db;
    db.m_strShortDes[2] = "new";
    // The directory does not exist, so the write fails.
    const FileWriteResult r = db.SaveDatabase((dir / "no-such-dir" / "results.xml").string());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    // The slot taken before the write stays taken even though the write failed, and its text
    // stays.
    EXPECT_EQ(db.m_nNumber, 3);
    EXPECT_EQ(db.m_strShortDes[2], "new");
}

// The 38 metrics in their order: element name, unit and the member each is
// stored from.
TEST(GraphData, EveryMetricHasItsNameUnitAndMember)
{
    // A run with known results; metric k must take the value of the member that kMetricOrder gives
    // for k.
    const CResults r = sample::Run();
    CGraphData db;
    db.m_strShortDes[3] = "kept";
    // StoreResults writes only slot 3's metrics; its texts and other slots stay.
    db.StoreResults(3, r);
    for (int k = 0; k < kGraphMetrics; ++k) {
        const expected::Metric& m = expected::kMetricOrder[k];
        SCOPED_TRACE(m.element);
        EXPECT_STREQ(kGraphMetricTable[k].xmlName, m.element);
        EXPECT_STREQ(GraphMetricUnit(k), m.unit);
        // A metric with no member stores the ratio in hundredths; the next test has the rule.
        EXPECT_EQ(db.m_nValue[k][3], m.member ? r.*m.member : sample::kRatioHundredths);
    }
    EXPECT_EQ(db.m_strShortDes[3], "kept");
    EXPECT_EQ(db.m_nValue[0][1], 1956) << "other slots stay";

    // Out-of-range slots are ignored rather than written past the arrays.
    db.StoreResults(-1, r);
    db.StoreResults(kGraphSlots, r);
}

TEST(GraphData, RatioIsStoredInHundredthsTruncatedTowardZero)
{
    // Metric 1 stores the ratio times 100, truncated toward zero. So 1.7349 gives 173 and -1.239
    // gives -123; a value beyond the int range is clamped to its end, and NaN or infinity gives 0.
    const struct {
        double ratio;
        int stored;
    } cases[] = {
        {1.7349, 173},    {1.72, 172},       {0.0099, 0}, {-1.239, -123},
        {1e300, INT_MAX}, {-1e300, INT_MIN}, {NAN, 0},    {INFINITY, 0},
    };
    for (const auto& c : cases) {
        CResults r;
        r.m_dRatio = c.ratio;
        CGraphData db;
        // Slot 0 is in range for StoreResults, although a load never fills it.
        db.StoreResults(0, r);
        // Index 1 is where the ratio goes.
        EXPECT_EQ(db.m_nValue[1][0], c.stored) << c.ratio;
    }
}

TEST(GraphData, AnIndexOutsideTheOrderHasASpaceForUnit)
{
    // One space stands as the unit for any index outside the table, both below and above it.
    EXPECT_STREQ(GraphMetricUnit(-1), " ");
    EXPECT_STREQ(GraphMetricUnit(kGraphMetrics), " ");
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    // Every byte but NUL, the control bytes included.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // Every byte maps to UTF-8 and back to the same byte, so no code page 1252 byte is lost on
    // load and save.
    EXPECT_EQ(Utf8ToCp1252Xml(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\x99\xAE"), "\u20AC\u2122\u00AE");
    // Truncated, overlong and surrogate sequences count as U+FFFD.
    EXPECT_EQ(Utf8ToCp1252Xml("a\xE2\x82"), "a&#65533;&#65533;");
    // C0 AF is an overlong form, so each of its two bytes counts as U+FFFD.
    EXPECT_EQ(Utf8ToCp1252Xml("\xC0\xAF"), "&#65533;&#65533;");
    // ED A0 80 would encode a surrogate, so each of its three bytes becomes U+FFFD, while the
    // valid U+FFFD at the end stays as it is.
    EXPECT_EQ(SanitizeUtf8("\xED\xA0\x80x\uFFFD"), "\uFFFD\uFFFD\uFFFDx\uFFFD");
}

}  // namespace
