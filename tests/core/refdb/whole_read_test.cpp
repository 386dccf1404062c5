/*
 * Checks that database files which load as read whole are written back with the same XML tree, and
 * tests the function that names the first difference between a file and what the program writes.
 * The first test gathers fuzz fixtures, then appends the test's own file variants. Fixtures may
 * fail to read whole and are skipped, but every own variant must succeed. A parameterised suite
 * then feeds pairs of short documents to FirstDifferenceFromWritten and compares the message it
 * returns.
 */
#include "core/refdb/DatabaseDocument.h"
#include "core/refdb/GraphData.h"
#include "core/refdb/WholeReadCheck.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "DatabaseFiles.h"
#include "../../support/NamedRows.h"
#include "../../support/SameXmlTree.h"
#include "../../support/TestFiles.h"

#include <climits>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace refdbfiles;
using testrows::PrintTo;

// A file read whole is written back with the same elements, attributes and
// texts, as an XML reader sees them; the check goes around the reader's own.
// The fixtures and the fuzzer's seeds, and files of this test's that are
// read whole.
TEST(WholeRead, AFileReadWholeIsWrittenBackWithItsElementsAttributesAndTexts)
{
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    // Directory iteration order is unspecified, so fixtures come in no fixed order; SCOPED_TRACE
    // names each one in failures.
    for (const auto& e : fs::directory_iterator(KORVANE_FIXTURES_DIR "/fuzz/graph_data"))
        files.emplace_back(e.path().filename().string(), ReadBytes(e.path()));
    // Every entry from this index on is the test's own, and only those must read whole.
    const std::size_t fixtures = files.size();
    std::string lf = UsersFile();
    // Each search restarts at the string's start; this ends because every replacement removes one
    // CRLF.
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.replace(at, 2, "\n");
    std::string indented = UsersFile();
    // Indents each System and Results tag with two spaces; for a tag found at 10, the insert moves
    // it to 12 and the next search starts at 13, past it.
    for (const char* element : {"<System", "</System", "<Results", "</Results"}) {
        for (std::size_t at = indented.find(element); at != std::string::npos;
             at = indented.find(element, at + 3))
            indented.insert(at, "  ");
    }
    // Eleven texts, one per text slot of SystemLines; only slots 0, 2 and 4 are set, so the rest
    // stay empty elements.
    std::vector<std::string> texts(11, "");
    texts[0] = "a &lt; b &amp; c &gt; d";
    texts[2] = "<![CDATA[ <c> & ]]>&#x4E2D;&#20013;";
    texts[4] = "\x80 \xAE \x99";
    std::string system = Lines(SystemLines(1, texts, std::vector<int>(38, -7)));
    // 10 is the length of "<LongDes/>", so an empty element is written as an open and close pair.
    system.replace(system.find("<LongDes/>"), 10, "<LongDes></LongDes>");
    const std::string mixed =
        Header(2) + "<Data>\r\n" + system + "</Data>\r\n</Korvane_Result>\r\n";
    std::string utf8 = mixed;
    // Five bytes are replaced, matching the length of the three-byte, two-space literal, giving a
    // UTF-8 spelling of the same file.
    utf8.replace(utf8.find("\x80 \xAE \x99"), 5, "\u20AC \u00AE \u2122");
    // Drops the header's first line but keeps its CRLF, and puts a single-quoted UTF-8 declaration
    // in its place.
    const std::string declaredUtf8 =
        "<?xml version='1.0' encoding='UTF-8'?>" + utf8.substr(utf8.find("\r\n"));
    // The +2 also drops the CRLF, so the byte-order mark is directly followed by the second line.
    const std::string bom = "\xEF\xBB\xBF" + utf8.substr(utf8.find("\r\n") + 2);
    // XML's default encoding: no declaration, or one without an encoding.
    const std::string undeclared = utf8.substr(utf8.find("\r\n") + 2);
    const std::string noEncoding = "<?xml version=\"1.0\"?>" + utf8.substr(utf8.find("\r\n"));
    std::string windows1252 = mixed;
    // 10 is the length of "ISO-8859-1", the name this replacement expects mixed to declare.
    windows1252.replace(windows1252.find("ISO-8859-1"), 10, "windows-1252");
    // As many systems as there are slots for, and one fewer; values at the
    // ends of the int range and one inside them.
    auto systems = [](int count) {
        std::vector<std::vector<std::string>> all;
        for (int i = 1; i <= count; ++i)
            all.push_back(SystemLines(i, std::vector<std::string>(11, "s" + std::to_string(i)),
                                      std::vector<int>(38, i)));
        // System i holds "s<i>" in every text and i in every value; File is given one above the
        // system count.
        return File(count + 1, all);
    };
    std::vector<int> extremes(38, INT_MAX);
    // Even indices alternate between INT_MIN (k = 0, 4, …) and INT_MIN + 1 (k = 2, 6, …), and odd
    // ones stay INT_MAX.
    for (std::size_t k = 0; k < extremes.size(); k += 2)
        extremes[k] = k % 4 == 0 ? INT_MIN : INT_MIN + 1;
    extremes[1] = INT_MAX - 1;
    const std::vector<std::pair<std::string, std::string>> own = {
        {"49 systems, one in every slot", systems(49)},
        {"48 systems", systems(48)},
        {"values at the ends of the int range",
         File(2, {SystemLines(1, std::vector<std::string>(11, "x"), extremes)})},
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
    int whole = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [name, bytes] = files[i];
        SCOPED_TRACE(name);
        const auto db = Loaded(bytes);
        // The own variants must read whole, and ReadProblem explains any failure.
        if (i >= fixtures) {
            EXPECT_TRUE(db->ReadWhole()) << db->ReadProblem();
        }
        // A fixture that is not read whole is neither compared nor counted.
        if (!db->ReadWhole())
            continue;
        ++whole;
        // An empty result from Difference means the trees match.
        EXPECT_EQ(xmltree::Difference(bytes, db->BuildDatabaseXml()), "");
    }
    // The own variants alone account for own.size() successes, so a greater count requires at
    // least one fixture.
    EXPECT_GT(whole, static_cast<int>(own.size())) << "a fixture at least is read whole";
}

// The comparison alone, on two short documents: the file's and the one the
// program writes in its place.
struct DifferenceCase {
    const char* name;
    const char* file;
    const char* written;
    // Otherwise it holds the exact message FirstDifferenceFromWritten must return.
    const char* difference;  // empty: the file is read whole
};

// The empty-difference rows show what the comparison ignores: white space between elements, the
// declaration, and Systems the program writes beyond those in the file.
const DifferenceCase kDifferenceCases[] = {
    {.name = "the same",
     .file = "<Korvane_Result>1<Number>2</Number><Data/></Korvane_Result>",
     .written = "<Korvane_Result>1<Number>2</Number><Data/></Korvane_Result>",
     .difference = ""},
    {.name = "white space between elements",
     .file = "<Korvane_Result>1\r\n  <Number>2</Number>\n\t<Data/>\n</Korvane_Result>\n",
     .written = "<Korvane_Result>1<Number>2</Number><Data/></Korvane_Result>",
     .difference = ""},
    {.name = "another declaration at the start",
     .file = "<?xml version=\"1.0\"?><Korvane_Result>1<Number>2</Number></Korvane_Result>",
     .written = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"
                "<Korvane_Result>1<Number>2</Number></Korvane_Result>",
     .difference = ""},
    {.name = "systems of a count above those in the file",
     .file = "<Korvane_Result>1<Number>3</Number><Data/></Korvane_Result>",
     .written = "<Korvane_Result>1<Number>3</Number><Data><System/><System/></Data>"
                "</Korvane_Result>",
     .difference = ""},
    {.name = "a text written otherwise",
     .file = "<Korvane_Result>1<Number> 2</Number></Korvane_Result>",
     .written = "<Korvane_Result>1<Number>2</Number></Korvane_Result>",
     .difference = "its Number holds \" 2\", which the program writes as \"2\""},
    {.name = "an attribute the program does not write",
     .file = "<Korvane_Result v=\"2\">1<Number>2</Number></Korvane_Result>",
     .written = "<Korvane_Result>1<Number>2</Number></Korvane_Result>",
     .difference = "its Korvane_Result has an attribute v=\"2\", which the program does not keep"},
    {.name = "a comment",
     .file = "<Korvane_Result>1<!-- mine --><Number>2</Number></Korvane_Result>",
     .written = "<Korvane_Result>1<Number>2</Number></Korvane_Result>",
     .difference = "its Korvane_Result holds a comment, which the program does not keep"},
    {.name = "an element missing",
     .file = "<Korvane_Result>1<Number>2</Number></Korvane_Result>",
     .written = "<Korvane_Result>1<Number>2</Number><Data/></Korvane_Result>",
     .difference = "its Korvane_Result lacks Data"},
    {.name = "elements out of order",
     .file = "<Korvane_Result>1<Data/><Number>2</Number></Korvane_Result>",
     .written = "<Korvane_Result>1<Number>2</Number><Data/></Korvane_Result>",
     .difference = "its Data stands before Number, where the program does not look for it"},
};

class FirstDifference : public testing::TestWithParam<DifferenceCase> {};

TEST_P(FirstDifference, IsNamedForTheUser)
{
    const DifferenceCase& c = GetParam();
    // The literals are copied into strings for ParseDatabaseText.
    std::string fileText = c.file;
    std::string writtenText = c.written;
    pugi::xml_document file;
    pugi::xml_document written;
    // ASSERT ends the case if either text fails to parse, so the comparison runs only on parsed
    // documents.
    ASSERT_TRUE(ParseDatabaseText(file, fileText));
    ASSERT_TRUE(ParseDatabaseText(written, writtenText));
    EXPECT_EQ(FirstDifferenceFromWritten(file, written), c.difference);
}

// kRowName gives each row its test name, and the PrintTo brought in above prints rows in failures.
INSTANTIATE_TEST_SUITE_P(WholeRead, FirstDifference, testing::ValuesIn(kDifferenceCases), kRowName);

}  // namespace
