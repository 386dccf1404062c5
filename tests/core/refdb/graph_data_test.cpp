/*
 * Tests that CGraphData saves and loads through real files in a temporary directory, comparing
 * what is written with the bytes that File and SystemLines from DatabaseFiles.h build. A save
 * writes the filled slots plus one empty new slot, raises m_nNumber by one, and leaves only the
 * file and its lock file behind. Texts and values are expected to survive a save and a load. That
 * covers XML escaping, code page 1252 with character references for other characters, dropped
 * control characters, the largest database and a full one.
 */
#include "core/ReplaceFile.h"
#include "core/refdb/GraphData.h"
#include "core/refdb/GraphMetrics.h"

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "../../support/TestFiles.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace refdbfiles;

TEST(GraphData, SaveAfterConstructionWritesTheBuiltInSystemAndANewSlot)
{
    TempDir dir;
    CGraphData db;
    EXPECT_EQ(db.m_nNumber, 2);

    // The save writes one more system in slot m_nNumber (here slot 2, with empty texts and 38
    // zeros) and raises the count from 2 to 3, matching the expected File(3, ...).
    const FileWriteResult r = db.SaveDatabase((dir / "results.xml").string());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(db.m_nNumber, 3);
    const std::vector<std::string> empty(11);
    EXPECT_EQ(ReadBytes(dir / "results.xml"),
              File(3, {SystemLines(1, kBuiltInTexts, kBuiltIn),
                       SystemLines(2, empty, std::vector<int>(38, 0))}));
    // The lock file of the saves stays beside the file.
    std::vector<std::string> names = dir.Names();
    // Sorted so that the comparison does not depend on the order in which Names lists the entries.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"results.xml", "results.xml.lock"}))
        << "no temporary file is left behind";
}

TEST(GraphData, AnEmptyDatabaseWritesAnEmptyDataElement)
{
    CGraphData db;
    // A count of 1 leaves no slot to write, so Data is the empty element.
    db.m_nNumber = 1;
    EXPECT_EQ(db.BuildDatabaseXml(), File(1, {}));
}

TEST(GraphData, SaveAndLoadRoundTripKeepsTextsAndValues)
{
    TempDir dir;
    CGraphData db;
    // Slots 1 to 4 count as filled; the save adds slot 5 and raises the count to 6, which the load
    // then checks.
    db.m_nNumber = 5;
    const char* const texts[] = {"a < b & c > d",
                                 "\"quoted\" 'single'",
                                 "\u20AC \u2122 \u00E9",
                                 "\u4E2D\u6587 \U0001F600",
                                 "  ",
                                 "tab\there",
                                 "cr\rlf\ncrlf\r\n"};
    for (int slot = 2; slot < 5; ++slot) {
        int i = slot;
        // i starts at slot, so each slot's texts begin at a different place in the list, wrapping
        // modulo 7: slot 2's ShortDes is texts[2] and its L1 is texts[0].
        for (std::string* member :
             {db.m_strShortDes, db.m_strLongDes, db.m_strCPU, db.m_strMotherboard, db.m_strChipset,
              db.m_strL1, db.m_strL2, db.m_strMemorySize, db.m_strMemoryType, db.m_strOS,
              db.m_strMisc})
            member[slot] = texts[i++ % std::size(texts)];
        for (int k = 0; k < kGraphMetrics; ++k)
            db.m_nValue[k][slot] = (k % 3 == 0 ? -1 : 1) * (k * 1000 + slot);
    }
    // The extremes of int are expected to round-trip too; metric 0 is Overall, which is checked in
    // the file below.
    db.m_nValue[0][4] = INT_MIN;
    db.m_nValue[37][4] = INT_MAX;
    db.m_strMisc[5] = "the new slot";
    ASSERT_TRUE(db.SaveDatabase((dir / "results.xml").string()).ok);
    // Every byte is one XML 1.0 can hold; CR is a reference.
    const std::string written = ReadBytes(dir / "results.xml");
    // CR is written as the reference &#13;, while LF stays a literal byte.
    EXPECT_NE(written.find("cr&#13;lf\ncrlf&#13;\n</"), std::string::npos);
    ExpectOnlyBytesXmlHolds(written);

    CGraphData back;
    back.LoadDatabase((dir / "results.xml").string());
    EXPECT_EQ(back.m_nNumber, 6);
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
    // Slot 4's L1 is texts[9 % 7 = 2], the euro, trade mark and e-acute text, written as its
    // single code page 1252 bytes.
    EXPECT_NE(file.find("<L1>\x80 \x99 \xE9</L1>"), std::string::npos);
    EXPECT_NE(file.find("&#20013;&#25991; &#128512;"), std::string::npos);
    EXPECT_NE(file.find(">a &lt; b &amp; c &gt; d</"), std::string::npos);
    EXPECT_NE(file.find("<Overall>-2147483648</Overall>"), std::string::npos);
}

// A control character that XML cannot hold is left out of the file, which
// stays well formed; the rest of the text survives.
TEST(GraphData, ControlCharactersAreLeftOutAndTheFileParses)
{
    TempDir dir;
    CGraphData db;
    // Split into two literals so that the hex escape does not also take the 'e', which is a hex
    // digit.
    db.m_strShortDes[2] = "start\x01"
                          "end";
    // The ESC byte is dropped, and the "[1m" after it is kept as plain text.
    db.m_strCPU[2] = "\x1b[1mbold";
    ASSERT_TRUE(db.SaveDatabase((dir / "results.xml").string()).ok);
    const std::string written = ReadBytes(dir / "results.xml");
    ExpectOnlyBytesXmlHolds(written);
    CGraphData back;
    back.LoadDatabase((dir / "results.xml").string());
    EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
    EXPECT_EQ(back.m_strShortDes[2], "startend");
    EXPECT_EQ(back.m_strCPU[2], "[1mbold");
}

TEST(GraphData, TheLargestDatabaseTheProgramWritesLoadsWhole)
{
    // Every text as long as an edit field takes, in every one of 49 systems.
    TempDir dir;
    CGraphData db;
    const std::string longest(32767, 'x');
    // 49 slots of 11 texts of 32767 bytes come to 17,661,413 bytes of text alone, above the 16 MiB
    // checked below.
    for (int slot = 1; slot < kGraphSlots; ++slot) {
        for (std::string* member :
             {db.m_strShortDes, db.m_strLongDes, db.m_strCPU, db.m_strMotherboard, db.m_strChipset,
              db.m_strL1, db.m_strL2, db.m_strMemorySize, db.m_strMemoryType, db.m_strOS,
              db.m_strMisc})
            member[slot] = longest;
    }
    // With count 49 the save fills slot 49 as the new slot, so the count read back is 50; its Misc
    // carries one extra byte so that slot can be told apart.
    db.m_nNumber = kGraphSlots - 1;
    db.m_strMisc[kGraphSlots - 1] = longest + "!";
    ASSERT_TRUE(db.SaveDatabase((dir / "results.xml").string()).ok);
    EXPECT_GT(fs::file_size(dir / "results.xml"), 16u * 1024 * 1024);

    CGraphData back;
    back.LoadDatabase((dir / "results.xml").string());
    EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
    EXPECT_EQ(back.m_nNumber, kGraphSlots);
    EXPECT_EQ(back.m_strMisc[kGraphSlots - 1], longest + "!");
    EXPECT_EQ(back.m_strShortDes[1], longest);
}

TEST(GraphData, AFullDatabaseIsSavedWithoutAFiftyFirstSlot)
{
    CGraphData db;
    // With every slot counted there is no room for a new one, so the save neither adds a system
    // nor raises the count, and the file ends at System 49 under Number 50.
    db.m_nNumber = kGraphSlots;
    EXPECT_FALSE(db.CanAddSystem());
    TempDir dir;
    ASSERT_TRUE(db.SaveDatabase((dir / "results.xml").string()).ok);
    EXPECT_EQ(db.m_nNumber, kGraphSlots);
    const std::string file = ReadBytes(dir / "results.xml");
    EXPECT_NE(file.find("<Number>50</Number>"), std::string::npos);
    EXPECT_NE(file.find("<System ID=\"49\">"), std::string::npos);
    EXPECT_EQ(file.find("<System ID=\"50\">"), std::string::npos);
}

}  // namespace
