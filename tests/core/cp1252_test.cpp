#include "core/Cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252Xml(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\x99\xAE"), "\u20AC\u2122\u00AE");
    // Truncated, overlong and surrogate sequences count as U+FFFD.
    EXPECT_EQ(Utf8ToCp1252Xml("a\xE2\x82"), "a&#65533;&#65533;");
    EXPECT_EQ(Utf8ToCp1252Xml("\xC0\xAF"), "&#65533;&#65533;");
    EXPECT_EQ(SanitizeUtf8("\xED\xA0\x80x\uFFFD"), "\uFFFD\uFFFD\uFFFDx\uFFFD");
}

}  // namespace
