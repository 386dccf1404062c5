/*
 * Tests the results export: the exact CR LF layout that BuildResultsXml produces from a COptions
 * and a CResults, the date line, and the XmlLineWriter's escaping and filtering of text. Each text
 * is checked both as written bytes and as read back by pugixml. A parameterized suite then saves
 * through SaveResultsXml into a fresh TempDir for each target case: new, overwritten, unwritable,
 * cut short and long file names. For every case it checks the result flag, the error text and the
 * directory listing. The date is always a fixed std::tm, so expected documents are byte for byte
 * stable.
 */
#include "core/Options.h"
#include "core/Results.h"
#include "core/ReplaceFile.h"
#include "core/SaveResultsXml.h"
#include "core/xml/XmlLineWriter.h"

#include <gtest/gtest.h>

#include "../support/ChildProcess.h"
#include "../support/NamedRows.h"
#include "../support/SampleRecords.h"
#include "../support/TestFiles.h"
#include <pugixml.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testfiles::InChild;
using testfiles::LimitFileSize;
using testfiles::NameMax;
using testfiles::ReadBytes;
using testfiles::TempDir;
using testfiles::WriteBytes;
using testrows::PrintTo;

// A fixed std::tm so every expected date line is stable; tm_year counts from 1900 and tm_mon from
// 0, and tm_wday is set by hand because nothing here normalizes the struct.
std::tm FixedTime()
{
    std::tm t{};
    t.tm_year = 2003 - 1900;
    t.tm_mon = 2;  // March
    t.tm_mday = 4;
    t.tm_wday = 2;  // Tuesday
    t.tm_hour = 9;
    t.tm_min = 5;
    return t;
}

// Overwrites both whole objects with the shared sample records, so each parameterized case starts
// from the same known data before its edit.
void FillKnownRecords(COptions& o, CResults& r)
{
    o = sample::Machine();
    r = sample::Run();
}

std::string E(const char* name, const std::string& text)
{
    // Builds one element as a single string with no escaping, so the texts passed in must need
    // none; the export's own escaping is tested separately.
    return "<" + std::string(name) + ">" + text + "</" + name + ">";
}
std::string E(const char* name, const char* text)
{
    return E(name, std::string(text));
}
std::string E(const char* name, int value)
{
    return E(name, std::to_string(value));
}
// Flags appear as "1" or "0", matching the export's CPU feature elements.
std::string E(const char* name, bool flag)
{
    return E(name, std::string(flag ? "1" : "0"));
}

// Every element of the export in its order, each with the member it shows.
TEST(ResultsExport, EveryElementInItsPlaceWithItsMember)
{
    const COptions o = sample::Machine();
    const CResults r = sample::Run();
    // The expected document, line by line. Names such as MMX, SSE, Integer and FFT repeat across
    // sections, so only the order tells them apart. The memory figures are fixed texts with comma
    // grouping, while member values go through E.
    const std::vector<std::string> lines = {
        "<Korvane>",
        E("Date", "Tuesday, March 04, 2003 - 09:05"),
        "<Version>",
        E("FullName", "Korvane Beta Vesion 0.93"),
        E("Main", "0.9.3"),
        E("Core", "1.6.0"),
        E("HWPROBE", "1.1.4"),
        "</Version>",
        "<System_Spec>",
        E("CPU", o.m_strCPUName),
        E("Speed", "3066.12"),
        "<Signature>",
        E("Family", o.m_strFamilyID),
        E("Model", o.m_strModelID),
        E("Stepping", o.m_strStepping),
        "</Signature>",
        E("Motherboard", o.m_strMotherboard),
        E("BIOS", o.m_strBIOS),
        E("Model", o.m_strModelID),
        E("MMX", o.m_bMMX),
        E("SSE", o.m_bSSE),
        E("SSE2", o.m_bSSE2),
        E("AMD3DNow", o.m_b3DNow),
        E("HyperThreading", o.m_bHyperThreading),
        E("L1_Cache", o.m_strL1Cache),
        E("L2_Cach", o.m_strL2Cache),
        E("Total_RAM", "1,073,274,880"),
        E("Available_RAM", "536,330,240"),
        E("Total_Virtual_Mem", "2,147,352,576"),
        E("Available_Virtual_Mem", "2,118,123,520"),
        E("OS", o.m_strOS),
        "</System_Spec>",
        "<Results>",
        E("Total_mark", r.m_nScore),
        E("Speed_to_MHz", sample::kRatioText),
        E("Integer", r.m_nInt),
        E("Floating-point", r.m_nFloat),
        E("MMX", r.m_nMMX),
        E("SSE", r.m_nSSE),
        E("SSE2", r.m_nSSE2),
        E("_3DNow", r.m_n3DNow),
        "<Memory>",
        E("Cpy", r.m_nMemCpy),
        E("C", r.m_nMemC),
        E("RepMovsd", r.m_nMemRepMovsd),
        E("FPU", r.m_nMemFPU),
        E("Asm4B", r.m_nMemAsm4B),
        E("Asm8B", r.m_nMemAsm8B),
        E("MMX8B", r.m_nMemMMX8B),
        E("MMX16B", r.m_nMemMMX16B),
        E("SSE", r.m_nMemSSE),
        E("SSEmovntq8B", r.m_nMemSSEmovntq8B),
        E("SSEmovntq16B", r.m_nMemSSEmovntq16B),
        E("SSEmovntqPre16B", r.m_nMemSSEmovntqPre16B),
        E("SSEmovntps16B", r.m_nMemSSEmovntps16B),
        E("SSEmovntpsPre32B", r.m_nMemSSEmovntpsPre32B),
        E("SSE2movapd", r.m_nMemSSE2movapd),
        "</Memory>",
        "<Sort>",
        E("Insertion", r.m_nSortInsertion),
        E("Shell", r.m_nSortShell),
        E("Merge", r.m_nSortMerge),
        E("Heap", r.m_nSortHeap),
        E("QuickSort", r.m_nSortQuick),
        E("LargeObject", r.m_nSortLargeObject),
        "</Sort>",
        "<Misc>",
        E("FFT", r.m_nFFT),
        E("FFTOptimized", r.m_nFFTOpt),
        E("VorbisEncode", r.m_nVorbisEncode),
        E("VorbisDecode", r.m_nVorbisDecode),
        E("PPMD", r.m_nPPMD),
        "</Misc>",
        "<Multi-threaded>",
        E("Integer", r.m_nMTInt),
        E("Floating-point", r.m_nMTFloat),
        E("Sorts", r.m_nMTSort),
        E("FFT", r.m_nMTFFT),
        "</Multi-threaded>",
        "</Results>",
        "</Korvane>",
    };
    // One line each, CR LF, no declaration and no indentation.
    std::string expected;
    // Every line, the last one included, ends in CR LF.
    for (const std::string& line : lines)
        expected += line + "\r\n";

    EXPECT_EQ(BuildResultsXml(o, r, FixedTime()), expected);

    TempDir dir;
    const fs::path target = dir.Path() / "results.XML";
    // Saving must write exactly the bytes built in memory, with nothing added before or after
    // them.
    const FileWriteResult saved = SaveResultsXml(target.string(), o, r, FixedTime());
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(ReadBytes(target), expected);
}

TEST(ResultsExport, DateUsesEnglishNamesAndTwoDigitFields)
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_wday = 2;
    t.tm_hour = 23;
    t.tm_min = 59;
    EXPECT_EQ(FormatResultsDate(t), "Tuesday, December 31, 2024 - 23:59");
    t.tm_mon = 0;
    t.tm_mday = 1;
    t.tm_wday = 0;
    t.tm_hour = 0;
    t.tm_min = 0;
    EXPECT_EQ(FormatResultsDate(t), "Sunday, January 01, 2024 - 00:00");
}

// The layouts that the reference database file and the results mail build
// with the same writer: a root text followed by its first child on one line,
// an attribute, an element that ends up without children, escaping.
TEST(XmlLineWriter, WritesTheSharedLineLayout)
{
    // Open with a text puts that text and the first child on the root's line. Attribute adds to
    // the tag just opened before its line ends. An element with an empty text, and an Open closed
    // with no children, both become self-closing tags.
    XmlLineWriter w;
    w.Raw("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
    w.Open("Korvane_Result", "1");
    w.Element("Number", "3");
    w.Open("Data");
    w.Open("System");
    w.Attribute("ID", "a\"<&>'");
    w.Element("ShortDes", "P&III <fast> \"x\" 'y'");
    w.Element("LongDes", "");
    w.Open("Results");
    w.Element("Overall", "-5");
    w.Close();
    w.Close();
    w.Close();
    w.Open("Empty");
    w.Close();
    w.Close();
    // Balanced Open and Close calls bring the depth back to zero.
    EXPECT_EQ(w.Depth(), 0u);
    EXPECT_EQ(w.Text(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                        "<Korvane_Result>1<Number>3</Number>\r\n"
                        "<Data>\r\n"
                        "<System ID=\"a&quot;&lt;&amp;&gt;'\">\r\n"
                        "<ShortDes>P&amp;III &lt;fast&gt; \"x\" 'y'</ShortDes>\r\n"
                        "<LongDes/>\r\n"
                        "<Results>\r\n"
                        "<Overall>-5</Overall>\r\n"
                        "</Results>\r\n"
                        "</System>\r\n"
                        "</Data>\r\n"
                        "<Empty/>\r\n"
                        "</Korvane_Result>\r\n");

    // Parsing the text back shows that the escaping round-trips. Quotes become &quot; only in
    // attributes, while apostrophes stay literal in both places.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(w.Text().c_str()));
    pugi::xml_node sys = doc.child("Korvane_Result").child("Data").child("System");
    EXPECT_STREQ(sys.attribute("ID").value(), "a\"<&>'");
    EXPECT_STREQ(sys.child("ShortDes").text().get(), "P&III <fast> \"x\" 'y'");
}

// What a text turns into: CR as a reference (a reader would make a line end
// of it), TAB and LF as they are in a text and as references in an attribute,
// characters XML 1.0 cannot hold left out, bytes that are not UTF-8 as
// U+FFFD. What is written always parses, and reads back as written.
TEST(XmlLineWriter, EveryTextIsWrittenSoThatItParses)
{
    // One row per kind of input: the raw text, the expected element line, the attribute value as
    // escaped, and what a parser returns for both.
    const struct {
        const char* name;
        std::string text;
        std::string element;    // the element's line
        std::string attribute;  // the attribute value as written
        std::string readBack;
    } cases[] = {
        {"CR", "a\rb\r\nc", "<T>a&#13;b&#13;\nc</T>", "a&#13;b&#13;&#10;c", "a\rb\r\nc"},
        {"TAB and LF", "a\tb\nc", "<T>a\tb\nc</T>", "a&#9;b&#10;c", "a\tb\nc"},
        {"U+0001 and NUL",
         std::string("a\x01"
                     "b\0"
                     "c",
                     5),
         "<T>abc</T>", "abc", "abc"},
        {"U+001F and U+007F", "a\x1f\x7f", "<T>a\x7f</T>", "a\x7f", "a\x7f"},
        {"U+FFFE and U+FFFF", "a\uFFFE\uFFFFb\uFFFD", "<T>ab\uFFFD</T>", "ab\uFFFD", "ab\uFFFD"},
        {"bytes that are not UTF-8", "a\xAE\xC3", "<T>a\uFFFD\uFFFD</T>", "a\uFFFD\uFFFD",
         "a\uFFFD\uFFFD"},
        {"only a control character", "\x02", "<T/>", "", ""},
    };
    // The same text goes into an attribute and an element, because LF and TAB are escaped in one
    // and kept in the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlLineWriter w;
        w.Open("R");
        w.Attribute("A", c.text);
        w.Element("T", c.text);
        w.Close();
        EXPECT_EQ(w.Text(), "<R A=\"" + c.attribute + "\">\r\n" + c.element + "\r\n</R>\r\n");
        // The cast to unsigned char keeps bytes of 0x80 and above, which are negative where char
        // is signed, from failing the check.
        for (const char ch : w.Text())
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\n' ||
                        ch == '\r')
                << "a byte XML cannot hold: " << static_cast<int>(ch);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(w.Text().c_str()));
        EXPECT_EQ(doc.child("R").child("T").text().get(), c.readBack);
        EXPECT_EQ(doc.child("R").attribute("A").value(), c.readBack);
        // XmlHoldableText yields the filtered text before escaping, which is the same string a
        // parser reads back.
        EXPECT_EQ(XmlHoldableText(c.text), c.readBack);
    }
}

// Where the export goes, and what is there before.
enum class Target {
    // Nothing exists at the target beforehand.
    NewFile,
    ExistingFile,      // a longer old document is in the way
    UnderRegularFile,  // the "directory" is a regular file
    MissingDirectory,
    WriteFails,  // the file size limit stops the write half way
    // Names of 250 bytes, which the file system takes but leave no room for
    // the temporary file's ".name.NNNNNN.tmp" beside them.
    LongName,
    // Same 250-byte length, but a 100000-byte old file already sits under that name.
    LongNameOverOldFile,
    LongestName,  // as long as the file system takes
    NameTooLong,  // one byte more than the file system takes
};

// One row of the parameterized suite: an edit applied to the sample records, a target setup, and
// the checks made on a successful save.
struct ExportCase {
    const char* name;
    // Runs after FillKnownRecords, so it only needs to change the fields its case is about.
    std::function<void(COptions&, CResults&)> edit;
    Target target;
    std::vector<std::string> lines = {};                          // whole lines of the file
    std::vector<std::pair<const char*, std::string>> texts = {};  // read back by an XML parser
};

// For rows that test only where the file goes.
void NoEdit(COptions&, CResults&) {}

// Prepending LF lets the first line match. Requiring LF before and CR LF after means only a whole
// line counts, so "<A>" does not match inside "<AB>" or "x<A>".
bool HasLine(const std::string& doc, const std::string& line)
{
    return ("\n" + doc).find("\n" + line + "\r\n") != std::string::npos;
}

// Every successful row is also compared in full against BuildResultsXml, so rows with empty lines
// and texts still check the whole file.
const ExportCase kExportCases[] = {
    {.name = "before_any_run",
     .edit =
         [](COptions& o, CResults& r) {
             // Default-constructed records: expected zeros, "N/A" for memory and a self-closing
             // CPU element.
             o = COptions();
             r = CResults();
         },
     .target = Target::NewFile,
     .lines = {"<Total_mark>0</Total_mark>", "<Speed_to_MHz>0.00</Speed_to_MHz>", "<Cpy>0</Cpy>",
               "<Total_RAM>N/A</Total_RAM>", "<CPU/>", "<MMX>0</MMX>"},
     .texts = {{"/Korvane/Results/Multi-threaded/FFT", "0"},
               {"/Korvane/Results/Sort/LargeObject", "0"},
               {"/Korvane/System_Spec/Speed", "0.00"}}},
    {.name = "memory_of_2_GiB_and_more",
     .edit =
         [](COptions& o, CResults&) {
             // Values at and above 2^31 and 2^32 must keep all their digits and get a comma every
             // three, for example 4294967296 as 4,294,967,296.
             o.m_dwTotalPhys = 2147483648ull;
             o.m_dwAvailPhys = 4294967296ull;
             o.m_dwTotalVirtual = 140737488224256ull;
             o.m_dwAvailVirtual = 17179869184ull;
         },
     .target = Target::NewFile,
     .lines = {"<Total_RAM>2,147,483,648</Total_RAM>",
               "<Available_RAM>4,294,967,296</Available_RAM>",
               "<Total_Virtual_Mem>140,737,488,224,256</Total_Virtual_Mem>",
               "<Available_Virtual_Mem>17,179,869,184</Available_Virtual_Mem>"},
     .texts = {}},
    {.name = "texts_with_lt_amp_and_gt",
     .edit =
         [](COptions& o, CResults&) {
             // Each of &, < and > must be escaped in element text, while quotes and apostrophes
             // stay as they are.
             o.m_strCPUName = "AT&T <Hobbit> 92010";
             o.m_strBIOS = "\"Award\" 'Modular' >v6<";
             o.m_strOS = "A&&B";
         },
     .target = Target::NewFile,
     .lines = {"<CPU>AT&amp;T &lt;Hobbit&gt; 92010</CPU>",
               "<BIOS>\"Award\" 'Modular' &gt;v6&lt;</BIOS>", "<OS>A&amp;&amp;B</OS>"},
     .texts = {{"/Korvane/System_Spec/CPU", "AT&T <Hobbit> 92010"},
               {"/Korvane/System_Spec/BIOS", "\"Award\" 'Modular' >v6<"}}},
    {.name = "empty_SMBIOS_strings",
     .edit =
         [](COptions& o, CResults&) {
             // Empty strings give self-closing tags and read back as empty text.
             o.m_strBIOS.clear();
             o.m_strMotherboard.clear();
         },
     .target = Target::NewFile,
     .lines = {"<BIOS/>", "<Motherboard/>"},
     .texts = {{"/Korvane/System_Spec/BIOS", ""},
               {"/Korvane/System_Spec/OS", sample::Machine().m_strOS}}},
    {.name = "non_ASCII_processor_name",
     .edit = [](COptions& o,
                CResults&) { o.m_strCPUName = "Intel\u00AE Pentium\u00AE 4 CPU 2.80GHz"; },
     .target = Target::NewFile,
     .lines = {"<CPU>Intel\xC2\xAE Pentium\xC2\xAE 4 CPU 2.80GHz</CPU>"},
     .texts = {{"/Korvane/System_Spec/CPU", "Intel\u00AE Pentium\u00AE 4 CPU 2.80GHz"}}},
    {.name = "overwriting_an_existing_file",
     .edit = NoEdit,
     .target = Target::ExistingFile,
     .lines = {"<Total_mark>7101</Total_mark>"},
     .texts = {{"/Korvane/Date", "Tuesday, March 04, 2003 - 09:05"}}},
    {.name = "directory_that_is_a_regular_file",
     .edit = NoEdit,
     .target = Target::UnderRegularFile},
    {.name = "directory_that_does_not_exist", .edit = NoEdit, .target = Target::MissingDirectory},
    {.name = "write_cut_short", .edit = NoEdit, .target = Target::WriteFails},
    {.name = "name_of_250_bytes",
     .edit = NoEdit,
     .target = Target::LongName,
     .lines = {"<Total_mark>7101</Total_mark>"}},
    {.name = "name_of_250_bytes_over_an_old_file",
     .edit = NoEdit,
     .target = Target::LongNameOverOldFile,
     .lines = {"<Total_mark>7101</Total_mark>"}},
    {.name = "name_as_long_as_the_file_system_takes",
     .edit = NoEdit,
     .target = Target::LongestName,
     .lines = {"<Total_mark>7101</Total_mark>"}},
    {.name = "name_too_long_for_the_file_system", .edit = NoEdit, .target = Target::NameTooLong},
};

using ResultsExportCases = testing::TestWithParam<ExportCase>;

TEST_P(ResultsExportCases, WritesTheExportOrSaysWhyNot)
{
    const ExportCase& c = GetParam();
    // Much longer than any export, so leftover bytes from an old file would make the whole-file
    // comparison fail.
    const std::string oldDocument = std::string(100000, 'x');
    COptions o;
    CResults r;
    FillKnownRecords(o, r);
    c.edit(o, r);

    TempDir dir;
    fs::path target = dir.Path() / "export.XML";
    switch (c.target) {
    case Target::NewFile: break;
    case Target::ExistingFile:
    // WriteFails also starts from an old file, so the test can check that a failed save leaves it
    // intact.
    case Target::WriteFails: WriteBytes(target, oldDocument); break;
    case Target::UnderRegularFile:
        // A regular file named "plain" stands where the parent directory should be.
        WriteBytes(dir.Path() / "plain", "a file");
        target = dir.Path() / "plain" / "export.XML";
        break;
    case Target::MissingDirectory: target = dir.Path() / "missing" / "export.XML"; break;
    // 246 letters plus ".XML" gives 250 bytes.
    case Target::LongName: target = dir.Path() / (std::string(246, 'n') + ".XML"); break;
    case Target::LongNameOverOldFile:
        target = dir.Path() / (std::string(246, 'o') + ".XML");
        WriteBytes(target, oldDocument);
        break;
    case Target::LongestName:
        // NameMax minus 4, plus the 4 bytes of ".XML", equals exactly the file system's limit; the
        // NameTooLong case below uses minus 3 to reach one byte over it.
        target = dir.Path() / (std::string(NameMax(dir.Path()) - 4, 'l') + ".XML");
        break;
    case Target::NameTooLong:
        target = dir.Path() / (std::string(NameMax(dir.Path()) - 3, 'x') + ".XML");
        break;
    }
    // The listing before saving. Only cases that create a new name add it, since the other
    // successful cases already show their old file here.
    std::vector<std::string> expectedNames = dir.Names();
    if (c.target == Target::NewFile || c.target == Target::LongName ||
        c.target == Target::LongestName)
        expectedNames.push_back(target.filename().string());

    FileWriteResult saved;
    if (c.target == Target::WriteFails) {
        // The kernel refuses writes past the limit with EFBIG, and sends
        // SIGXFSZ, which must not end the program: a child process
        // under the limit saves, with the signal as the program has it.
        const std::string said = InChild([&] {
            // The limit is set only in the child, so the parent test process keeps writing
            // normally.
            LimitFileSize(1000);
            const FileWriteResult w = SaveResultsXml(target.string(), o, r, FixedTime());
            return w.ok ? std::string("ok") : w.error;
        });
        // The child reports back as a string, which is turned here into the same FileWriteResult
        // the other cases get.
        saved.ok = said == "ok";
        saved.error = saved.ok ? "" : said;
    } else {
        saved = SaveResultsXml(target.string(), o, r, FixedTime());
    }

    // These cases must fail; every other one must succeed.
    const bool shouldFail = c.target == Target::UnderRegularFile ||
                            c.target == Target::MissingDirectory ||
                            c.target == Target::WriteFails || c.target == Target::NameTooLong;
    // Whatever happened, no temporary file stays behind.
    EXPECT_EQ(dir.Names(), expectedNames);
    if (shouldFail) {
        EXPECT_FALSE(saved.ok);
        EXPECT_FALSE(saved.error.empty());
        if (c.target == Target::WriteFails) {
            // The message must name the full path and the system's EFBIG text.
            EXPECT_NE(saved.error.find(target.string()), std::string::npos) << saved.error;
            EXPECT_NE(saved.error.find(std::strerror(EFBIG)), std::string::npos) << saved.error;
            EXPECT_EQ(ReadBytes(target), oldDocument) << "the old file must survive";
        } else if (c.target == Target::NameTooLong) {
            // The name is at fault, not the directory.
            EXPECT_EQ(saved.error,
                      "Cannot write \"" + target.string() + "\": " + std::strerror(ENAMETOOLONG));
        } else {
            // For a bad or missing directory, the message must name that directory.
            EXPECT_NE(saved.error.find(target.parent_path().string()), std::string::npos)
                << saved.error;
            EXPECT_FALSE(fs::exists(target));
        }
        // Failing cases have no written document to inspect.
        return;
    }

    ASSERT_TRUE(saved.ok) << saved.error;
    const std::string written = ReadBytes(target);
    // The saved file must equal the in-memory build, which also shows an old longer file was fully
    // replaced.
    EXPECT_EQ(written, BuildResultsXml(o, r, FixedTime()));
    for (const std::string& line : c.lines)
        EXPECT_TRUE(HasLine(written, line)) << line;

    pugi::xml_document doc;
    // Parsing from disk rather than from memory checks the file as a reader would see it.
    const pugi::xml_parse_result parsed = doc.load_file(target.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    // Each XPath must select an element whose text equals the expected value.
    for (const auto& [xpath, text] : c.texts)
        EXPECT_EQ(doc.select_node(xpath).node().text().get(), text) << xpath;
}

// Each row of kExportCases becomes one test instance.
INSTANTIATE_TEST_SUITE_P(, ResultsExportCases, testing::ValuesIn(kExportCases), testrows::kRowName);

}  // namespace
