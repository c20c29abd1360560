/*
 * Tests the byte-to-WCHAR conversions: widening takes each byte as its unsigned code and narrowing
 * keeps each WCHAR's low eight bits, so any byte string, UTF-8 included, returns unchanged.
 */
#include "support/files/text.h"

#include <gtest/gtest.h>

TEST(TextConversion, WidensBytesAsUnsignedCharacterCodes) {
    WCHAR wide[4];
    widenText("\xE9" "a", wide);
    EXPECT_EQ(wide[0], u'\u00E9');
    EXPECT_EQ(wide[1], u'a');
    EXPECT_EQ(wide[2], 0);
}

TEST(TextConversion, NarrowsToTheLowEightBits) {
    // Only the low byte of 0x0401 survives, giving 0x01.
    const WCHAR wide[] = {u'\u0401', u'\u00E9', u'z', 0};
    char narrow[4];
    narrowText(wide, narrow);
    EXPECT_EQ(static_cast<unsigned char>(narrow[0]), 0x01);
    EXPECT_EQ(static_cast<unsigned char>(narrow[1]), 0xE9);
    EXPECT_EQ(narrow[2], 'z');
    EXPECT_EQ(narrow[3], 0);
}

TEST(TextConversion, Utf8NamesSurviveARoundTrip) {
    const char* name = "Spi\xC3\xA9l/\xE6\x97\xA5.tga";
    WCHAR wide[32];
    char back[32];
    widenText(name, wide);
    narrowText(wide, back);
    EXPECT_STREQ(back, name);
}
