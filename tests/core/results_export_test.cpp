#include "core/Options.h"
#include "core/RegularFile.h"
#include "core/Results.h"
#include "core/ReplaceFile.h"
#include "core/SaveResultsXml.h"
#include "core/xml/XmlLineWriter.h"

#include <gtest/gtest.h>

#include "../support/ChildProcess.h"
#include "../support/PrivateTmpfs.h"
#include "../support/SampleRecords.h"
#include "../support/TestFiles.h"
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// The test's own fsync, which the file replace in the (static) core library
// binds to: it notes the inode and the path of each file flushed, lets the
// test act at that moment (g_onSync: look at the files, change them, end the
// process), and passes the call on to the kernel. A test can so tell whether
// the new content was flushed, and under which temporary name.
std::vector<ino_t> g_syncedInodes;
std::vector<std::string> g_syncedPaths;
std::function<void(const std::string& path)> g_onSync;

extern "C" int fsync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        g_syncedInodes.push_back(st.st_ino);
    char path[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path);
    if (n > 0) {
        g_syncedPaths.emplace_back(path, static_cast<std::size_t>(n));
        if (g_onSync)
            g_onSync(g_syncedPaths.back());
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

using testfiles::AsUser;
using testfiles::InChild;
using testfiles::ReadBytes;
using testfiles::SmallTmpfs;
using testfiles::TempDir;
using testfiles::WriteBytes;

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

void FillKnownRecords(COptions& o, CResults& r)
{
    o = sample::Machine();
    r = sample::Run();
}

std::string E(const char* name, const std::string& text)
{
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
std::string E(const char* name, bool flag)
{
    return E(name, std::string(flag ? "1" : "0"));
}

// Every element of the export in its order, each with the member it shows.
TEST(ResultsExport, EveryElementInItsPlaceWithItsMember)
{
    const COptions o = sample::Machine();
    const CResults r = sample::Run();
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
    for (const std::string& line : lines)
        expected += line + "\r\n";

    EXPECT_EQ(BuildResultsXml(o, r, FixedTime()), expected);

    TempDir dir;
    const fs::path target = dir.Path() / "results.XML";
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmlLineWriter w;
        w.Open("R");
        w.Attribute("A", c.text);
        w.Element("T", c.text);
        w.Close();
        EXPECT_EQ(w.Text(), "<R A=\"" + c.attribute + "\">\r\n" + c.element + "\r\n</R>\r\n");
        for (const char ch : w.Text())
            EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\n' ||
                        ch == '\r')
                << "a byte XML cannot hold: " << static_cast<int>(ch);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(w.Text().c_str()));
        EXPECT_EQ(doc.child("R").child("T").text().get(), c.readBack);
        EXPECT_EQ(doc.child("R").attribute("A").value(), c.readBack);
        EXPECT_EQ(XmlHoldableText(c.text), c.readBack);
    }
}

// Where the export goes, and what is there before.
enum class Target {
    NewFile,
    ExistingFile,      // a longer old document is in the way
    UnderRegularFile,  // the "directory" is a regular file
    MissingDirectory,
    WriteFails,  // the file size limit stops the write half way
    // Names of 250 bytes, which the file system takes but leave no room for
    // the temporary file's ".name.NNNNNN.tmp" beside them.
    LongName,
    LongNameOverOldFile,
    LongestName,  // as long as the file system takes
    NameTooLong,  // one byte more than the file system takes
};

struct ExportCase {
    const char* name;
    std::function<void(COptions&, CResults&)> edit;
    Target target;
    std::vector<std::string> lines;                          // whole lines of the file
    std::vector<std::pair<const char*, std::string>> texts;  // read back by an XML parser
};

// The longest file name the directory takes.
std::size_t NameMax(const fs::path& dir)
{
    const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

bool HasLine(const std::string& doc, const std::string& line)
{
    return ("\n" + doc).find("\n" + line + "\r\n") != std::string::npos;
}

TEST(ResultsExport, Cases)
{
    const std::string oldDocument = std::string(100000, 'x');
    auto none = [](COptions&, CResults&) {};
    const ExportCase cases[] = {
        {"before any run",
         [](COptions& o, CResults& r) {
             o = COptions();
             r = CResults();
         },
         Target::NewFile,
         {"<Total_mark>0</Total_mark>", "<Speed_to_MHz>0.00</Speed_to_MHz>", "<Cpy>0</Cpy>",
          "<Total_RAM>N/A</Total_RAM>", "<CPU/>", "<MMX>0</MMX>"},
         {{"/Korvane/Results/Multi-threaded/FFT", "0"},
          {"/Korvane/Results/Sort/LargeObject", "0"},
          {"/Korvane/System_Spec/Speed", "0.00"}}},
        {"memory of 2 GiB and more",
         [](COptions& o, CResults&) {
             o.m_dwTotalPhys = 2147483648ull;
             o.m_dwAvailPhys = 4294967296ull;
             o.m_dwTotalVirtual = 140737488224256ull;
             o.m_dwAvailVirtual = 17179869184ull;
         },
         Target::NewFile,
         {"<Total_RAM>2,147,483,648</Total_RAM>", "<Available_RAM>4,294,967,296</Available_RAM>",
          "<Total_Virtual_Mem>140,737,488,224,256</Total_Virtual_Mem>",
          "<Available_Virtual_Mem>17,179,869,184</Available_Virtual_Mem>"},
         {}},
        {"texts with <, & and >",
         [](COptions& o, CResults&) {
             o.m_strCPUName = "AT&T <Hobbit> 92010";
             o.m_strBIOS = "\"Award\" 'Modular' >v6<";
             o.m_strOS = "A&&B";
         },
         Target::NewFile,
         {"<CPU>AT&amp;T &lt;Hobbit&gt; 92010</CPU>", "<BIOS>\"Award\" 'Modular' &gt;v6&lt;</BIOS>",
          "<OS>A&amp;&amp;B</OS>"},
         {{"/Korvane/System_Spec/CPU", "AT&T <Hobbit> 92010"},
          {"/Korvane/System_Spec/BIOS", "\"Award\" 'Modular' >v6<"}}},
        {"empty SMBIOS strings",
         [](COptions& o, CResults&) {
             o.m_strBIOS.clear();
             o.m_strMotherboard.clear();
         },
         Target::NewFile,
         {"<BIOS/>", "<Motherboard/>"},
         {{"/Korvane/System_Spec/BIOS", ""},
          {"/Korvane/System_Spec/OS", sample::Machine().m_strOS}}},
        {"non-ASCII processor name",
         [](COptions& o, CResults&) { o.m_strCPUName = "Intel\u00AE Pentium\u00AE 4 CPU 2.80GHz"; },
         Target::NewFile,
         {"<CPU>Intel\xC2\xAE Pentium\xC2\xAE 4 CPU 2.80GHz</CPU>"},
         {{"/Korvane/System_Spec/CPU", "Intel\u00AE Pentium\u00AE 4 CPU 2.80GHz"}}},
        {"overwriting an existing file",
         none,
         Target::ExistingFile,
         {"<Total_mark>7101</Total_mark>"},
         {{"/Korvane/Date", "Tuesday, March 04, 2003 - 09:05"}}},
        {"directory that is a regular file", none, Target::UnderRegularFile, {}, {}},
        {"directory that does not exist", none, Target::MissingDirectory, {}, {}},
        {"write cut short", none, Target::WriteFails, {}, {}},
        {"a name of 250 bytes", none, Target::LongName, {"<Total_mark>7101</Total_mark>"}, {}},
        {"a name of 250 bytes over an old file",
         none,
         Target::LongNameOverOldFile,
         {"<Total_mark>7101</Total_mark>"},
         {}},
        {"a name as long as the file system takes",
         none,
         Target::LongestName,
         {"<Total_mark>7101</Total_mark>"},
         {}},
        {"a name too long for the file system", none, Target::NameTooLong, {}, {}},
    };

    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        COptions o;
        CResults r;
        FillKnownRecords(o, r);
        c.edit(o, r);

        TempDir dir;
        fs::path target = dir.Path() / "export.XML";
        switch (c.target) {
        case Target::NewFile: break;
        case Target::ExistingFile:
        case Target::WriteFails: WriteBytes(target, oldDocument); break;
        case Target::UnderRegularFile:
            WriteBytes(dir.Path() / "plain", "a file");
            target = dir.Path() / "plain" / "export.XML";
            break;
        case Target::MissingDirectory: target = dir.Path() / "missing" / "export.XML"; break;
        case Target::LongName: target = dir.Path() / (std::string(246, 'n') + ".XML"); break;
        case Target::LongNameOverOldFile:
            target = dir.Path() / (std::string(246, 'o') + ".XML");
            WriteBytes(target, oldDocument);
            break;
        case Target::LongestName:
            target = dir.Path() / (std::string(NameMax(dir.Path()) - 4, 'l') + ".XML");
            break;
        case Target::NameTooLong:
            target = dir.Path() / (std::string(NameMax(dir.Path()) - 3, 'x') + ".XML");
            break;
        }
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
                rlimit small{};
                getrlimit(RLIMIT_FSIZE, &small);
                small.rlim_cur = 1000;
                setrlimit(RLIMIT_FSIZE, &small);
                const FileWriteResult w = SaveResultsXml(target.string(), o, r, FixedTime());
                return w.ok ? std::string("ok") : w.error;
            });
            saved.ok = said == "ok";
            saved.error = saved.ok ? "" : said;
        } else {
            saved = SaveResultsXml(target.string(), o, r, FixedTime());
        }

        const bool shouldFail = c.target == Target::UnderRegularFile ||
                                c.target == Target::MissingDirectory ||
                                c.target == Target::WriteFails || c.target == Target::NameTooLong;
        // Whatever happened, no temporary file stays behind.
        EXPECT_EQ(dir.Names(), expectedNames);
        if (shouldFail) {
            EXPECT_FALSE(saved.ok);
            EXPECT_FALSE(saved.error.empty());
            if (c.target == Target::WriteFails) {
                EXPECT_NE(saved.error.find(target.string()), std::string::npos) << saved.error;
                EXPECT_NE(saved.error.find(std::strerror(EFBIG)), std::string::npos) << saved.error;
                EXPECT_EQ(ReadBytes(target), oldDocument) << "the old file must survive";
            } else if (c.target == Target::NameTooLong) {
                // The name is at fault, not the directory.
                EXPECT_EQ(saved.error, "Cannot write \"" + target.string() +
                                           "\": " + std::strerror(ENAMETOOLONG));
            } else {
                EXPECT_NE(saved.error.find(target.parent_path().string()), std::string::npos)
                    << saved.error;
                EXPECT_FALSE(fs::exists(target));
            }
            continue;
        }

        ASSERT_TRUE(saved.ok) << saved.error;
        const std::string written = ReadBytes(target);
        EXPECT_EQ(written, BuildResultsXml(o, r, FixedTime()));
        for (const std::string& line : c.lines)
            EXPECT_TRUE(HasLine(written, line)) << line;

        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_file(target.c_str());
        ASSERT_TRUE(parsed) << parsed.description();
        for (const auto& [xpath, text] : c.texts)
            EXPECT_EQ(doc.select_node(xpath).node().text().get(), text) << xpath;
    }
}

TEST(ReplaceFile, KeepsTheFileModeAndRefusesWhatIsNoWritableRegularFile)
{
    // A new file would get 0644: a replaced file of another mode shows
    // whether the replace gave it back its own.
    const mode_t oldMask = ::umask(022);
    struct RestoreMask {
        mode_t mask;
        ~RestoreMask() { ::umask(mask); }
    } restoreMask{oldMask};
    enum class Node {
        Fifo,
        Device,
        ReadOnly,
        LinkToReadOnly,
        LinkToWritable,
        Private,
        DanglingLink
    };
    const struct {
        const char* name;
        Node node;
        const char* reason;  // part of the error; empty: the write goes through
    } cases[] = {
        {"a FIFO", Node::Fifo, "not a regular file"},
        {"a device", Node::Device, "not a regular file"},
        {"a file of mode 0444", Node::ReadOnly, "write-protected"},
        {"a link to a file of mode 0444", Node::LinkToReadOnly, "write-protected"},
        {"a link to a writable file", Node::LinkToWritable, ""},
        {"a file of mode 0600", Node::Private, ""},
        {"a link to a file that does not exist", Node::DanglingLink,
         "is a symbolic link to \"real.xml\", which does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.Path() / "target.xml";
        const fs::path real = dir.Path() / "real.xml";
        switch (c.node) {
        case Node::Fifo: ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0); break;
        case Node::Device:
            // The node of /dev/full, made in the test's own directory.
            if (::geteuid() != 0 || ::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
                std::cout << "[ SKIPPED  ] row \"" << c.name << "\": needs root for mknod\n";
                continue;
            }
            break;
        case Node::ReadOnly:
            WriteBytes(target, "protected");
            fs::permissions(target,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            break;
        case Node::LinkToReadOnly:
        case Node::LinkToWritable:
            WriteBytes(real, "old");
            if (c.node == Node::LinkToReadOnly)
                fs::permissions(real, fs::perms::owner_read);
            fs::create_symlink(real, target);
            break;
        case Node::Private:
            WriteBytes(target, "private");
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
            break;
        case Node::DanglingLink: fs::create_symlink("real.xml", target); break;
        }
        // The file that a write that goes through replaces.
        const fs::path replaced = c.node == Node::LinkToWritable ? real : target;
        struct stat replacedBefore {};
        ::stat(replaced.c_str(), &replacedBefore);
        g_syncedInodes.clear();
        struct stat before {};
        ASSERT_EQ(::lstat(target.c_str(), &before), 0);
        const std::vector<std::string> names = dir.Names();

        const FileWriteResult r = ReplaceFileContents(target.string(), "new content");
        struct stat after {};
        ASSERT_EQ(::lstat(target.c_str(), &after), 0);
        EXPECT_EQ(dir.Names(), names) << "no temporary file stays";
        EXPECT_EQ(after.st_mode, before.st_mode) << "the node keeps its kind and mode";
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        if (*c.reason == '\0') {
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(ReadBytes(replaced), "new content") << "the file behind a link is replaced";
            struct stat replacedAfter {};
            ASSERT_EQ(::stat(replaced.c_str(), &replacedAfter), 0);
            EXPECT_EQ(replacedAfter.st_mode, replacedBefore.st_mode) << "the mode is kept";
            EXPECT_NE(std::find(g_syncedInodes.begin(), g_syncedInodes.end(), replacedAfter.st_ino),
                      g_syncedInodes.end())
                << "the new content is flushed to the disk before it replaces the old";
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(target.string()), std::string::npos) << r.error;
        EXPECT_EQ(after.st_ino, before.st_ino) << "the target is the same node as before";
        if (c.node == Node::ReadOnly) {
            EXPECT_EQ(ReadBytes(target), "protected");
        }
        if (c.node == Node::LinkToReadOnly) {
            EXPECT_EQ(ReadBytes(real), "old");
        }
        if (c.node == Node::DanglingLink) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(real))) << "nothing is made where it leads";
        }
    }
}

// Every extended attribute of the file that this process may read, by name.
std::map<std::string, std::string> Attributes(const fs::path& file)
{
    std::map<std::string, std::string> values;
    char names[4096];
    const ssize_t n = ::listxattr(file.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t size = ::getxattr(file.c_str(), names + at, value, sizeof value);
        values[names + at] = size < 0 ? "(unreadable)" : std::string(value, std::size_t(size));
    }
    return values;
}

// An access control list as the kernel stores it: a version, then entries
// of tag, permissions and id, in the order of their tags.
std::string AccessControlList(std::initializer_list<std::array<std::uint32_t, 3>> entries)
{
    std::string blob;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            blob += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const auto& [tag, perm, id] : entries) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return blob;
}

// A replaced file stays the same file to its users: its owner, group,
// permission bits and extended attributes stay, and so do all its names;
// attributes the directory would give a new file are not given. Where a new
// file renamed over it cannot keep them (another user's file written by
// someone other than root, a file of two names) it is written in place,
// after its old bytes were kept in a copy beside it; the copy goes once the
// write is complete. A write in place that fails (the file size limit, a full
// disk) puts the old bytes and length back and removes the copy. Each row
// checks which of the two ways the file was written.
TEST(ReplaceFile, TheReplacedFileKeepsItsOwnerAttributesAndNames)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to be other users and to give files to them";
    enum class Writer { Root, GroupMember };
    enum class Way { Renamed, InPlace };
    enum class Fault { None, FileSizeLimit, FullDisk };
    const struct {
        const char* name;
        Writer writer;
        Way way;
        bool attributes = false;  // a user attribute and an access control list
        bool hardLink = false;    // a second name in the same directory
        bool shorter = false;     // the new content is shorter than the old
        // The directory is set-group-ID, of the file's group, so that a new
        // file gets the group by itself; else its group is root's.
        bool setGroupDirectory = true;
        bool defaultAcl = false;  // the directory gives new files an access control list
        Fault fault = Fault::None;
    } cases[] = {
        {"another user's file in a group-shared directory, saved by a member of the group",
         Writer::GroupMember, Way::InPlace},
        {"another user's file in a group-shared directory, saved shorter by a member of the group",
         Writer::GroupMember, Way::InPlace, false, false, true},
        {"another user's file, saved by root", Writer::Root, Way::Renamed},
        {"another user's file outside a set-group-ID directory, saved by root", Writer::Root,
         Way::Renamed, false, false, false, false},
        {"a user attribute and an access control list", Writer::Root, Way::Renamed, true},
        {"a directory whose default access control list grants another user", Writer::Root,
         Way::Renamed, false, false, false, true, true},
        {"a file of two names", Writer::Root, Way::InPlace, false, true},
        {"a file of two names, saved shorter", Writer::Root, Way::InPlace, false, true, true},
        {"a file of two names, the write past the file size limit", Writer::Root, Way::InPlace,
         false, true, false, true, false, Fault::FileSizeLimit},
        {"a file of two names, the disk full part-way", Writer::Root, Way::InPlace, false, true,
         false, true, false, Fault::FullDisk},
    };
    constexpr uid_t kOwner = 1234;   // the file's owner
    constexpr uid_t kMember = 1235;  // another member of the group
    constexpr gid_t kShared = 2000;  // the group that shares the directory
    const std::string oldBytes(1000, 'o');
    const std::string longer = "<Korvane>" + std::string(5000, 'n') + "</Korvane>";
    const std::string shorter = "<Korvane>short</Korvane>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& newBytes = c.shorter ? shorter : longer;
        TempDir top;
        fs::permissions(top.Path(), fs::perms::owner_all | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        const fs::path dir = top.Path() / "shared";
        fs::create_directory(dir);
        std::optional<SmallTmpfs> disk;
        if (c.fault == Fault::FullDisk) {
            disk.emplace(dir, "64k");
            if (!disk->Mounted()) {
                std::cout << "[ SKIPPED  ] row \"" << c.name << "\": " << disk->SkipReason()
                          << "\n";
                continue;
            }
        }
        ASSERT_EQ(::chown(dir.c_str(), 0, c.setGroupDirectory ? kShared : 0), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.setGroupDirectory ? 02775 : 0755), 0);
        if (c.defaultAcl) {
            // New files in the directory would let kMember read and write them.
            const std::string acl = AccessControlList({{0x01, 6, ~0u},
                                                       {0x02, 6, kMember},
                                                       {0x04, 4, ~0u},
                                                       {0x10, 6, ~0u},
                                                       {0x20, 4, ~0u}});
            if (::setxattr(dir.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) !=
                0) {
                std::cout << "[ SKIPPED  ] row \"" << c.name
                          << "\": the file system keeps no access control lists: "
                          << std::strerror(errno) << "\n";
                continue;
            }
        }
        const fs::path target = dir / "results.xml";
        const fs::path other = dir / "results-link.xml";
        WriteBytes(target, oldBytes);
        ASSERT_EQ(::chown(target.c_str(), kOwner, kShared), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
        if (c.defaultAcl) {
            // The file got the directory's list when it was made; the user
            // took it away again.
            ASSERT_EQ(::removexattr(target.c_str(), "system.posix_acl_access"), 0);
            ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
        }
        if (c.attributes) {
            const std::string acl = AccessControlList({{0x01, 6, ~0u},
                                                       {0x02, 6, kMember},
                                                       {0x04, 4, ~0u},
                                                       {0x10, 6, ~0u},
                                                       {0x20, 0, ~0u}});
            if (::setxattr(target.c_str(), "user.origin", "lab 3", 5, 0) != 0 ||
                ::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) !=
                    0) {
                std::cout << "[ SKIPPED  ] row \"" << c.name
                          << "\": the file system keeps no such attributes: "
                          << std::strerror(errno) << "\n";
                continue;
            }
        }
        if (c.hardLink)
            fs::create_hard_link(target, other);
        if (c.fault == Fault::FullDisk) {
            // Room for the copy of the old bytes (one page), none for the new
            // ones beyond the file's own page: the write stops part-way.
            ASSERT_TRUE(disk->FillLeaving(4096));
        }
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        const std::map<std::string, std::string> attributesBefore = Attributes(target);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());

        FileWriteResult r;
        auto said = [](const FileWriteResult& w) { return w.ok ? std::string("ok") : w.error; };
        std::string text;
        if (c.writer == Writer::GroupMember) {
            text = AsUser({kMember, kMember, {kShared}},
                          [&] { return said(ReplaceFileContents(target.string(), newBytes)); });
        } else if (c.fault == Fault::FileSizeLimit) {
            // Room for the copy, not for the new bytes; SIGXFSZ as the
            // program has it.
            text = InChild([&] {
                rlimit small{};
                getrlimit(RLIMIT_FSIZE, &small);
                small.rlim_cur = 3000;
                setrlimit(RLIMIT_FSIZE, &small);
                return said(ReplaceFileContents(target.string(), newBytes));
            });
        } else {
            text = said(ReplaceFileContents(target.string(), newBytes));
        }
        r.ok = text == "ok";
        r.error = r.ok ? "" : text;

        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, before.st_uid) << "the owner stays";
        EXPECT_EQ(after.st_gid, before.st_gid) << "the group stays";
        EXPECT_EQ(after.st_mode, before.st_mode) << "the permission bits stay";
        EXPECT_EQ(after.st_nlink, before.st_nlink) << "the file keeps all its names";
        EXPECT_EQ(Attributes(target), attributesBefore) << "the extended attributes stay";
        if (c.way == Way::InPlace) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
        } else {
            EXPECT_NE(after.st_ino, before.st_ino) << "a new file renamed over the old";
        }
        std::vector<std::string> namesAfter;
        for (const auto& e : fs::directory_iterator(dir))
            namesAfter.push_back(e.path().filename().string());
        EXPECT_EQ(namesAfter, names) << "no temporary file and no copy stays";
        if (c.fault != Fault::None) {
            // The old content is back, to its last byte, and the error says
            // what failed.
            ASSERT_FALSE(r.ok);
            EXPECT_EQ(after.st_size, static_cast<off_t>(oldBytes.size()));
            EXPECT_TRUE(ReadBytes(target) == oldBytes) << "the old bytes are back";
            EXPECT_NE(r.error.find(target.string()), std::string::npos) << r.error;
            EXPECT_NE(r.error.find(std::strerror(c.fault == Fault::FullDisk ? ENOSPC : EFBIG)),
                      std::string::npos)
                << r.error;
            EXPECT_NE(r.error.find("it holds its old content again"), std::string::npos) << r.error;
            std::cout << "[ SAID     ] " << r.error << "\n";
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(ReadBytes(target) == newBytes) << "the new content is written, and no more";
        if (c.hardLink) {
            EXPECT_TRUE(ReadBytes(other) == newBytes) << "the other name shows the new content";
        }
        // The owner, who is not in the group, reads the file as before.
        EXPECT_EQ(AsUser({kOwner, kOwner, {}},
                         [&] {
                             const RegularFileRead read = ReadRegularFile(target, 1 << 20);
                             if (!read.ok())
                                 return read.Reason();
                             return std::string(read.bytes == newBytes ? "the new content"
                                                                       : "other content");
                         }),
                  "the new content");
    }
}

// A write that was ended between writing its temporary file and renaming it
// leaves the file behind; the next write of the same target removes it, but
// never one that a living write holds, one just made, another target's,
// another user's, a name of another form (other digits, another ending: the
// user's own files), or the copy that a write in place keeps. A target whose
// name leaves no room for ".name.NNNNNN.tmp" gets temporaries of a short
// name, which are found the same way.
TEST(ReplaceFile, TemporariesLeftBehindByEndedWritesAreRemoved)
{
    for (const std::string& base : {std::string("target.xml"), std::string(250, 't')}) {
        SCOPED_TRACE(base.size());
        TempDir dir;
        const fs::path target = dir.Path() / base;
        // The name this target's temporaries begin with, as a write made one.
        g_syncedPaths.clear();
        ASSERT_TRUE(ReplaceFileContents(target.string(), "first").ok);
        ASSERT_FALSE(g_syncedPaths.empty());
        const std::string made = fs::path(g_syncedPaths.front()).filename().string();
        EXPECT_LE(made.size(), NameMax(dir.Path())) << made;
        ASSERT_GT(made.size(), 11u);
        const std::string stem = made.substr(0, made.size() - 11);
        if (base.size() < 200) {
            EXPECT_EQ(stem, "." + base) << "a short name keeps its temporaries' old names";
        }

        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
        const struct {
            std::string name;
            bool removed;
            bool fresh;   // modified just now
            bool held;    // a living write holds it
            bool others;  // another user's
        } cases[] = {
            {stem + ".123456.tmp", true, false, false, false},
            {stem + ".1.tmp", false, false, false, false},
            {stem + ".00000000000000000000.tmp", false, false, false, false},
            {stem + ".2024.tmp", false, false, false, false},
            {stem + ".2003.bak", false, false, false, false},
            {stem + ".200301.bak", false, false, false, false},
            {stem + ".123456.old", false, false, false, false},
            {stem + ".345678.tmp", false, false, false, true},
            {stem + ".654321.tmp", false, false, true, false},
            {stem + ".222222.tmp", false, true, false, false},
            {stem + ".12345a.tmp", false, false, false, false},
            {".other.xml.123456.tmp", false, false, false, false},
            {stem.substr(1) + ".123456.tmp", false, false, false, false},
        };
        std::vector<int> holders;
        for (const auto& c : cases) {
            const fs::path p = dir.Path() / c.name;
            WriteBytes(p, "half a document");
            if (c.others && ::chown(p.c_str(), 1235, 1235) != 0) {
                std::cout << "[ SKIPPED  ] row \"" << c.name << "\": needs root for chown\n";
                fs::remove(p);
                continue;
            }
            if (!c.fresh)
                fs::last_write_time(p, old);
            if (c.held) {
                const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::flock(fd, LOCK_EX), 0);
                holders.push_back(fd);
            }
        }
        ASSERT_TRUE(ReplaceFileContents(target.string(), "whole").ok);
        for (const int fd : holders)
            ::close(fd);
        EXPECT_EQ(ReadBytes(target), "whole");
        for (const auto& c : cases) {
            if (c.others && ::geteuid() != 0)
                continue;
            EXPECT_EQ(fs::exists(dir.Path() / c.name), !c.removed) << c.name;
        }
    }
}

// A rename that fails (here the target became a directory between the look at
// it and the rename) is reported, and the temporary file goes.
TEST(ReplaceFile, AFailedRenameIsReportedAndTheTemporaryRemoved)
{
    TempDir dir;
    const fs::path target = dir.Path() / "target.xml";
    WriteBytes(target, "old");
    g_onSync = [&](const std::string& path) {
        if (path.ends_with(".tmp")) {
            fs::remove(target);
            fs::create_directory(target);
        }
    };
    const FileWriteResult r = ReplaceFileContents(target.string(), "new content");
    g_onSync = nullptr;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Cannot write \"" + target.string() + "\": " + std::strerror(EISDIR));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"target.xml"}) << "no temporary file stays";
    EXPECT_TRUE(fs::is_empty(target));
}

// A living write holds a lock on the file it makes beside the target while it
// writes: on the temporary file that it renames, and on the copy of the old
// content where it writes in place. Another write so leaves the one alone and
// does not take the other for one an ended write left.
TEST(ReplaceFile, ALivingWriteHoldsTheFilesItMakes)
{
    const struct {
        const char* name;
        bool hardLink;
        const char* held;  // the ending of the file held while it is flushed
    } cases[] = {
        {"a new file renamed over the old", false, ".tmp"},
        {"a file of two names, written in place", true, ".old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.Path() / "target.xml";
        WriteBytes(target, "old");
        if (c.hardLink)
            fs::create_hard_link(target, dir.Path() / "second.xml");
        std::map<std::string, std::string> seen;  // file made beside the target: held or free
        g_onSync = [&](const std::string& path) {
            if (!path.ends_with(".tmp") && !path.ends_with(".old"))
                return;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const bool held = fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) != 0;
            if (fd >= 0)
                ::close(fd);
            seen[path.substr(path.size() - 4)] = held ? "held" : "free";
        };
        const FileWriteResult r = ReplaceFileContents(target.string(), "new content");
        g_onSync = nullptr;
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(seen, (std::map<std::string, std::string>{{c.held, "held"}}));
    }
}

// A write in place that is ended (the process killed after the copy of the
// old content was made, or while the new bytes go over the old) leaves the
// copy. It is never removed or overwritten: LeftOverCopies finds it, and each
// later write of the file names it. A copy that a living write holds is not
// one of them.
TEST(ReplaceFile, ACopyThatAnEndedWriteLeftIsNamedAndKept)
{
    const struct {
        const char* name;
        const char* killedAt;  // the ending of the file being flushed
    } cases[] = {
        {"killed after the copy was made", ".old"},
        {"killed while the new bytes were written", "target.xml"},
    };
    const std::string oldBytes = "<Korvane>" + std::string(3000, 'o') + "</Korvane>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path target = dir.Path() / "target.xml";
        WriteBytes(target, oldBytes);
        fs::create_hard_link(target, dir.Path() / "second.xml");
        const std::string said = InChild([&] {
            g_onSync = [&](const std::string& path) {
                if (path.ends_with(c.killedAt))
                    ::raise(SIGKILL);
            };
            const FileWriteResult w =
                ReplaceFileContents(target.string(), "<Korvane>new</Korvane>");
            return w.ok ? std::string("ok") : w.error;
        });
        ASSERT_EQ(said, "killed by SIGKILL");
        std::vector<std::string> copies;
        for (const std::string& name : dir.Names())
            if (name.ends_with(".old"))
                copies.push_back((dir.Path() / name).string());
        ASSERT_EQ(copies.size(), 1u);
        const std::string copy = copies[0];
        EXPECT_TRUE(ReadBytes(copy) == oldBytes) << "the copy holds the old content";
        // A living write's copy beside it.
        const fs::path living = dir.Path() / ".target.xml.222222.old";
        WriteBytes(living, "being written");
        const int holder = ::open(living.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);

        EXPECT_EQ(LeftOverCopies(target.string()), std::vector<std::string>{copy});
        const std::string words = "an earlier write of \"" + target.string() +
                                  "\" was ended before it was complete and left the file's "
                                  "content of before it in \"" +
                                  copy + "\", which is left as it is";
        // The next write goes through, and names the copy.
        const FileWriteResult next =
            ReplaceFileContents(target.string(), "<Korvane>next</Korvane>");
        ASSERT_TRUE(next.ok) << next.error;
        EXPECT_EQ(ReadBytes(target), "<Korvane>next</Korvane>");
        EXPECT_NE(next.note.find("A" + words.substr(1)), std::string::npos) << next.note;
        // One that fails names it in its error.
        const std::string failed = InChild([&] {
            rlimit small{};
            getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 10;
            setrlimit(RLIMIT_FSIZE, &small);
            const FileWriteResult w = ReplaceFileContents(target.string(), oldBytes);
            return w.ok ? std::string("ok") : w.error;
        });
        EXPECT_NE(failed.find("; " + words), std::string::npos) << failed;
        ::close(holder);
        EXPECT_TRUE(ReadBytes(copy) == oldBytes) << "the copy is never touched";
        EXPECT_EQ(ReadBytes(living), "being written");
    }
}

}  // namespace
