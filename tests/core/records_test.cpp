#include "core/Format.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>

namespace {

struct IntCase {
    std::int64_t value;
    const char* thousands;
};

TEST(Format, ThousandsGroupsFromTheRightAndShowsNAForNonPositive)
{
    const IntCase cases[] = {
        {0, "N/A"},
        {-5, "N/A"},
        {std::numeric_limits<int>::min(), "N/A"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {2147483647, "2,147,483,647"},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(FormatThousands(static_cast<int>(c.value)), c.thousands) << c.value;
        EXPECT_EQ(FormatThousands(c.value), c.thousands) << c.value;
    }
}

TEST(Format, ThousandsKeepsSixtyFourBitMemorySizes)
{
    // 16 GiB in bytes and in KB: far past the 32-bit range.
    EXPECT_EQ(FormatThousands(std::uint64_t{17179869184}), "17,179,869,184");
    EXPECT_EQ(FormatThousands(std::uint64_t{17179869184} / 1024), "16,777,216");
    EXPECT_EQ(FormatThousands(std::uint64_t{0}), "N/A");
    EXPECT_EQ(FormatThousands(std::numeric_limits<std::uint64_t>::max()),
              "18,446,744,073,709,551,615");
    EXPECT_EQ(FormatThousands(std::int64_t{5000000000}), "5,000,000,000");
    EXPECT_EQ(FormatThousands(4000000000u), "4,000,000,000");
}

TEST(Format, IntAndDouble)
{
    EXPECT_EQ(FormatInt(-3), "-3");
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(FormatInt(123456), "123456");

    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {2.5, "2.50"},
        {0.0, "0.00"},
        {1133.0, "1133.00"},
        {1.726390114739629, "1.73"},
        {-0.5, "-0.50"},
        {2.675, "2.67"},  // 2.67499999... in binary, as printf rounds it
        {0.125, "0.12"},  // an exact tie rounds to even
        {1e20, "100000000000000000000.00"},
    };
    for (const auto& d : doubles)
        EXPECT_EQ(FormatDouble(d.value), d.text) << d.value;
}

TEST(Format, IgnoresTheUserLocale)
{
    // A locale with "," as decimal point must not leak into the texts.
    // Skipped where no such locale is installed (LOCPATH may point to one).
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    bool set = false;
    for (const char* n : names)
        if ((set = std::setlocale(LC_ALL, n) != nullptr))
            break;
    if (!set)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    EXPECT_STREQ(probe, "1,50");  // the locale really is in force
    EXPECT_EQ(FormatDouble(1133.0), "1133.00");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatInt(-1234567), "-1234567");
    std::setlocale(LC_ALL, "C");
}

TEST(Records, StartEmpty)
{
    // Before the first run every result reads "N/A" and every text is empty.
    const CResults r;
    const int* first = &r.m_nVorbisDecode;
    const int* last = &r.m_nScore;
    for (const int* p = first; p <= last; ++p)
        EXPECT_EQ(FormatThousands(*p), "N/A");
    EXPECT_EQ(r.m_dRatio, 0.0);

    EXPECT_EQ(g_Options.m_nProcessors, 0u);
    EXPECT_EQ(g_Options.m_dwTotalPhys, 0u);
    EXPECT_EQ(g_Options.m_dCPUSpeed, 0.0);
    EXPECT_FALSE(g_Options.m_bSSE2);
    EXPECT_TRUE(g_Options.m_strCPUName.empty());
    EXPECT_TRUE(g_Options.m_strMotherboard.empty());
    EXPECT_EQ(g_Results.m_nScore, 0);
}

}  // namespace
