#include "core/refdb/GraphData.h"
#include "core/refdb/GraphMetrics.h"

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "../../support/NamedRows.h"
#include "../../support/TestFiles.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace refdbfiles;
using testrows::PrintTo;

TEST(Reader, MissingOrUnusableFilesLeaveTheDatabaseAsItWas)
{
    TempDir dir;
    WriteBytes(dir / "noroot.xml",
               "<?xml version=\"1.0\"?>\r\n<Other><Number>7</Number></Other>\r\n");
    WriteBytes(dir / "nonumber.xml", "<Korvane_Result>1<Data></Data></Korvane_Result>");
    WriteBytes(dir / "empty.xml", "");
    WriteBytes(dir / "binary.xml", std::string("\x00\xFF\xFE<\x01", 5));
    fs::create_directory(dir / "adir.xml");
    // A valid start, then more than any database the program writes: not
    // read at all.
    WriteBytes(dir / "huge.xml", "<Korvane_Result>1<Number>9</Number>");
    fs::resize_file(dir / "huge.xml", CGraphData::kMaxFileBytes + 1);
    for (const char* name : {"missing.xml", "noroot.xml", "nonumber.xml", "empty.xml", "binary.xml",
                             "adir.xml", "huge.xml"}) {
        CGraphData db;
        db.LoadDatabase((dir / name).string());
        EXPECT_EQ(db.m_nNumber, 2) << name;
        EXPECT_EQ(db.m_strShortDes[1], "Pentium III-M - 1.13 GHz  512MB SDRAM") << name;
        EXPECT_EQ(db.m_nValue[0][1], 1956) << name;
    }
}

// The count as "%d" scans it, kept within the slots.
struct CountCase {
    const char* name;
    const char* text;  // Number's text
    int number;        // the count held
};

const CountCase kCountCases[] = {
    {.name = "three", .text = "3", .number = 3},
    {.name = "white_space_and_words_after", .text = " 7 systems", .number = 7},
    {.name = "a_plus_sign", .text = "+4", .number = 4},
    {.name = "no_number", .text = "abc", .number = 1},
    {.name = "empty", .text = "", .number = 1},
    {.name = "zero", .text = "0", .number = 1},
    {.name = "negative", .text = "-5", .number = 1},
    {.name = "one_below_every_slot", .text = "49", .number = 49},
    {.name = "every_slot", .text = "50", .number = 50},
    {.name = "one_above_the_slots", .text = "51", .number = 50},
    {.name = "beyond_the_int_range", .text = "99999999999999999999", .number = 50},
};

class Count : public testing::TestWithParam<CountCase> {};

TEST_P(Count, IsReadAsScannedAndKeptWithinTheSlots)
{
    const CountCase& c = GetParam();
    const auto db =
        Loaded("<Korvane_Result>1<Number>" + std::string(c.text) + "</Number></Korvane_Result>");
    EXPECT_EQ(db->m_nNumber, c.number) << '"' << c.text << '"';
    EXPECT_EQ(db->m_nValue[0][1], 1956) << "no Data: the systems stay";
}

INSTANTIATE_TEST_SUITE_P(Reader, Count, testing::ValuesIn(kCountCases), kRowName);

TEST(Reader, LoadFollowsTheSearchRules)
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
    const auto db = Loaded(file);
    EXPECT_EQ(db->m_nNumber, 6);

    EXPECT_EQ(db->m_strShortDes[1], "Pentium III-M - 1.13 GHz  512MB SDRAM");
    EXPECT_EQ(db->m_strLongDes[1], "long one");
    EXPECT_EQ(db->m_strCPU[1], "Intel\u00AE Pentium\u00AE III-M 1.13GHz (Tualatin core)");
    EXPECT_EQ(db->m_nValue[0][1], 100);
    EXPECT_EQ(db->m_nValue[1][1], 200);
    EXPECT_EQ(db->m_nValue[2][1], 300) << "Float moves down into Int's place";
    EXPECT_EQ(db->m_nValue[3][1], 400);
    EXPECT_EQ(db->m_nValue[4][1], 3471) << "metrics above the last one filled stay";
    EXPECT_EQ(db->m_nValue[37][1], 4650);

    // CPU stands before ShortDes: ShortDes is found, CPU is searched after it
    // and not found; L1 after ShortDes is found.
    EXPECT_EQ(db->m_strShortDes[2], "short two");
    EXPECT_EQ(db->m_strCPU[2], "");
    EXPECT_EQ(db->m_strL1[2], "l1 two");
    // Overall is found after MMX, so MMX is not found any more; the values
    // found (Overall, Int, SSE) fill metrics 0, 1, 2 in the order found.
    EXPECT_EQ(db->m_nValue[0][2], 6);
    EXPECT_EQ(db->m_nValue[1][2], 0) << "a text that is no number reads as 0";
    EXPECT_EQ(db->m_nValue[2][2], -17);
    EXPECT_EQ(db->m_nValue[3][2], 0);

    for (int slot : {0, 3, 4, 5}) {
        EXPECT_EQ(db->m_strShortDes[slot], "") << slot;
        EXPECT_EQ(db->m_nValue[0][slot], 0) << slot;
    }
}

TEST(Reader, DataBeforeNumberIsNotFound)
{
    const auto db =
        Loaded(Lines({"<Korvane_Result>", "<Data><System><ShortDes>x</ShortDes></System></Data>",
                      "<Number>4</Number>", "</Korvane_Result>"}));
    EXPECT_EQ(db->m_nNumber, 4);
    EXPECT_EQ(db->m_strShortDes[1], "Pentium III-M - 1.13 GHz  512MB SDRAM");
}

TEST(Reader, LineEndsAndWhiteSpaceDoNotMatter)
{
    CGraphData written;
    written.m_strMisc[1] = "misc text";
    const std::string crlf = written.BuildDatabaseXml();
    auto replaced = [&](const std::string& with) {
        std::string s;
        for (std::size_t i = 0; i < crlf.size(); ++i) {
            if (crlf.compare(i, 2, "\r\n") == 0) {
                s += with;
                ++i;
            } else {
                s += crlf[i];
            }
        }
        return s;
    };
    for (const std::string& variant :
         {crlf, replaced("\r\r\n"), replaced("\n"), replaced("\n  \t "), replaced("")}) {
        const auto db = Loaded(variant);
        EXPECT_TRUE(db->ReadWhole()) << db->ReadProblem();
        EXPECT_EQ(db->m_nNumber, 2);
        EXPECT_EQ(db->m_strMisc[1], "misc text");
        EXPECT_EQ(db->m_strOS[1], written.m_strOS[1]);
        for (int k = 0; k < kGraphMetrics; ++k)
            EXPECT_EQ(db->m_nValue[k][1], kBuiltIn[static_cast<std::size_t>(k)]) << k;
    }
}

// The file's bytes are read in the encoding they are in: as declared, as
// UTF-8 after its byte-order mark, and as UTF-8 where no encoding is declared
// and the bytes are UTF-8. A file read otherwise than it is written counts as
// not read whole, with the reason; one read whole keeps its texts through an
// Add.
// A system as the program writes it, so that only the encoding decides
// whether the file is read whole: ShortDes in UTF-8, CPU in references, L1
// with a byte that is not UTF-8 (bad) or with U+00FF in UTF-8 (good).
constexpr const char* kBadL1 = "bad \xFF byte";
constexpr const char* kGoodL1 = "good \xC3\xBF byte";
constexpr const char* kLatinDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n";
constexpr const char* kShortDesAsCp1252 = "caf\u00C3\u00A9 \u00E2\u201E\u00A2";
constexpr const char* kShortDesAsUtf8 = "caf\u00E9 \u2122";

std::string EncodedBody(const char* l1)
{
    std::vector<std::string> texts(11, "t");
    texts[0] = "caf\xC3\xA9 \xE2\x84\xA2";
    texts[2] = "&#8364;&#x4E2D;";
    texts[5] = l1;
    const std::string file = File(2, {SystemLines(1, texts, std::vector<int>(38, 1))});
    return file.substr(file.find("\r\n") + 2);  // after the declaration
}

struct EncodingCase {
    const char* name;
    std::string prefix;    // what stands before the root element
    const char* l1;        // L1 as the file holds it
    const char* shortDes;  // ShortDes and L1 as read
    const char* l1Read;
    const char* problem;  // the reason it is not read whole; nullptr: read whole
};

std::vector<EncodingCase> EncodingCases()
{
    const std::string latin = kLatinDeclaration;
    return {
        {.name = "declared ISO-8859-1",
         .prefix = latin,
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = nullptr},
        {.name = "declared windows-1252",
         .prefix = "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = nullptr},
        {.name = "declared UTF-8",
         .prefix = "<?xml version='1.0' encoding='utf-8'?>\r\n",
         .l1 = kGoodL1,
         .shortDes = kShortDesAsUtf8,
         .l1Read = "good \u00FF byte",
         .problem = nullptr},
        // Every other name the program takes for its two encodings, as files
        // write them: either case, either quote, white space around "=".
        {.name = "declared UTF8",
         .prefix = "<?xml version=\"1.0\" encoding=\"UTF8\"?>\r\n",
         .l1 = kGoodL1,
         .shortDes = kShortDesAsUtf8,
         .l1Read = "good \u00FF byte",
         .problem = nullptr},
        {.name = "declared iso_8859-1",
         .prefix = "<?xml version=\"1.0\" encoding=\"iso_8859-1\"?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = nullptr},
        {.name = "declared ISO8859-1",
         .prefix = "<?xml version='1.0' encoding='ISO8859-1'?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = nullptr},
        {.name = "declared latin1",
         .prefix = "<?xml version=\"1.0\" encoding=\"latin1\"?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = nullptr},
        {.name = "declared Latin-1",
         .prefix = "<?xml version=\"1.0\" encoding=\"Latin-1\"?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = nullptr},
        {.name = "declared CP1252 with white space around the equals sign",
         .prefix = "<?xml version=\"1.0\" encoding = 'CP1252' ?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = nullptr},
        {.name = "white space before the declaration",
         .prefix = "\r\n  <?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = nullptr},
        {.name = "declared in a name that is no encoding the program reads",
         .prefix = "<?xml version=\"1.0\" encoding=\"latin\"?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = "it is declared \"latin\", but the program reads it as code page 1252"},
        {.name = "declared UTF-8, a byte that is not UTF-8",
         .prefix = "<?xml version='1.0' encoding='utf-8'?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsUtf8,
         .l1Read = "bad \uFFFD byte",
         .problem = "it is declared UTF-8, but line 10 holds a byte that is not UTF-8, read as "
                    "U+FFFD"},
        {.name = "the byte-order mark, a byte that is not UTF-8",
         .prefix = "\xEF\xBB\xBF",
         .l1 = kBadL1,
         .shortDes = kShortDesAsUtf8,
         .l1Read = "bad \uFFFD byte",
         .problem = "it begins with a UTF-8 byte-order mark, but line 9 holds a byte that is not "
                    "UTF-8, read as U+FFFD"},
        // XML's default encoding, as tools write it without a declaration.
        {.name = "no declaration",
         .prefix = "",
         .l1 = kGoodL1,
         .shortDes = kShortDesAsUtf8,
         .l1Read = "good \u00FF byte",
         .problem = nullptr},
        {.name = "a declaration without an encoding",
         .prefix = "<?xml version=\"1.0\"?>\r\n",
         .l1 = kGoodL1,
         .shortDes = kShortDesAsUtf8,
         .l1Read = "good \u00FF byte",
         .problem = nullptr},
        // U+FFFD itself is UTF-8 like any other character.
        {.name = "no declaration, a U+FFFD",
         .prefix = "",
         .l1 = "real \xEF\xBF\xBD byte",
         .shortDes = kShortDesAsUtf8,
         .l1Read = "real \uFFFD byte",
         .problem = nullptr},
        {.name = "an empty encoding's name",
         .prefix = "<?xml version=\"1.0\" encoding=\"\"?>\r\n",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = "it is declared \"\", but the program reads it as code page 1252"},
        {.name = "no declaration, a byte that is not UTF-8",
         .prefix = "",
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = "it declares no encoding, which makes it UTF-8, but the program reads it as "
                    "code page 1252 (line 9 holds a byte above 127)"},
        // A byte-order mark contradicts a declaration of another encoding;
        // the bytes decide how the file is read.
        {.name = "the byte-order mark under an ISO-8859-1 declaration",
         .prefix = "\xEF\xBB\xBF" + latin,
         .l1 = kGoodL1,
         .shortDes = kShortDesAsUtf8,
         .l1Read = "good \u00FF byte",
         .problem = "it begins with a UTF-8 byte-order mark but is declared \"ISO-8859-1\"; the "
                    "program reads it as UTF-8"},
        {.name = "the byte-order mark under an ISO-8859-1 declaration, a byte that is not UTF-8",
         .prefix = "\xEF\xBB\xBF" + latin,
         .l1 = kBadL1,
         .shortDes = kShortDesAsCp1252,
         .l1Read = "bad \u00FF byte",
         .problem = "it begins with a UTF-8 byte-order mark but is declared \"ISO-8859-1\"; the "
                    "program reads it as code page 1252"},
    };
}

class Encoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(Encoding, FollowsTheDeclaration)
{
    const EncodingCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "results.xml";
    WriteBytes(file, c.prefix + EncodedBody(c.l1));
    CGraphData db;
    db.LoadDatabase(file.string());
    EXPECT_EQ(db.m_strShortDes[1], c.shortDes);
    EXPECT_EQ(db.m_strCPU[1], "\u20AC\u4E2D");
    EXPECT_EQ(db.m_strL1[1], c.l1Read);
    if (c.problem) {
        EXPECT_FALSE(db.ReadWhole());
        EXPECT_EQ(db.ReadProblem(), c.problem);
        return;
    }
    EXPECT_TRUE(db.ReadWhole()) << db.ReadProblem();
    // An Add writes the file in the program's encoding, with the texts as
    // read, and keeps no copy: nothing was lost.
    ASSERT_TRUE(AddAndSave(db, file, "added").ok);
    EXPECT_FALSE(fs::exists(dir / "results.xml.bak"));
    const std::string latin = kLatinDeclaration;
    EXPECT_EQ(ReadBytes(file).substr(0, latin.size()), latin);
    CGraphData back;
    back.LoadDatabase(file.string());
    EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
    EXPECT_EQ(back.m_strShortDes[1], c.shortDes);
    EXPECT_EQ(back.m_strL1[1], c.l1Read);
    EXPECT_EQ(back.m_strShortDes[2], "added");
}

INSTANTIATE_TEST_SUITE_P(Reader, Encoding, testing::ValuesIn(EncodingCases()), kRowName);

TEST(Reader, DamagedAndOversizedFilesStayWithinTheSlots)
{
    // Cut off in the middle of the second system: what was parsed is kept.
    const std::string whole =
        File(3, {SystemLines(1, std::vector<std::string>(11, "one"), std::vector<int>(38, 11)),
                 SystemLines(2, std::vector<std::string>(11, "two"), std::vector<int>(38, 22))});
    const auto cut = Loaded(whole.substr(0, whole.find("<Sort.Merge>22")));
    EXPECT_EQ(cut->m_nNumber, 3);
    EXPECT_EQ(cut->m_strMisc[1], "one");
    EXPECT_EQ(cut->m_nValue[37][1], 11);
    EXPECT_EQ(cut->m_strMisc[2], "two");
    EXPECT_EQ(cut->m_nValue[24][2], 22);

    // 60 systems: slots 1 to 49 are filled, the rest is ignored.
    std::vector<std::vector<std::string>> many;
    for (int i = 1; i <= 60; ++i)
        many.push_back(SystemLines(i, std::vector<std::string>(11, "s" + std::to_string(i)),
                                   std::vector<int>(38, i)));
    const auto big = Loaded(File(60, many));
    EXPECT_EQ(big->m_nNumber, 50);
    EXPECT_EQ(big->m_strShortDes[49], "s49");
    EXPECT_EQ(big->m_nValue[10][49], 49);
    EXPECT_EQ(big->m_strShortDes[0], "") << "slot 0 is never filled from the file";
    EXPECT_EQ(big->m_nValue[10][0], 0);
}

// A text is all of its text and CDATA, in order, white space included; a
// file of such texts is read whole, and a save keeps them.
// An element's text is all its text and CDATA, references decoded.
struct TextCase {
    const char* name;
    const char* content;  // CPU's content in the file
    const char* text;     // CPU as read
};

const TextCase kTextCases[] = {
    {.name = "text_cdata_and_text",
     .content = "a &amp; b<![CDATA[ <c> ]]>d",
     .text = "a & b <c> d"},
    {.name = "white_space_around_cdata", .content = " <![CDATA[x]]> ", .text = " x "},
    {.name = "two_cdata_sections_and_a_line_end",
     .content = "<![CDATA[a]]>\r\n<![CDATA[&amp;]]>",
     .text = "a\n&amp;"},
    {.name = "character_and_entity_references",
     .content = "&#x4E2D;&#20013;&lt;&gt;&quot;&apos;",
     .text = "\u4E2D\u4E2D<>\"'"},
};

class Text : public testing::TestWithParam<TextCase> {};

TEST_P(Text, IsAllItsTextAndCdata)
{
    const TextCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir / "results.xml";
    std::vector<std::string> texts(11, "t");
    texts[2] = c.content;
    WriteBytes(file, File(2, {SystemLines(1, texts, std::vector<int>(38, 1))}));
    CGraphData db;
    db.LoadDatabase(file.string());
    EXPECT_TRUE(db.ReadWhole()) << db.ReadProblem();
    EXPECT_EQ(db.m_strCPU[1], c.text);
    ASSERT_TRUE(AddAndSave(db, file, "added").ok);
    EXPECT_FALSE(fs::exists(dir / "results.xml.bak"));
    CGraphData back;
    back.LoadDatabase(file.string());
    EXPECT_EQ(back.m_strCPU[1], c.text);
}

INSTANTIATE_TEST_SUITE_P(Reader, Text, testing::ValuesIn(kTextCases), kRowName);

}  // namespace
