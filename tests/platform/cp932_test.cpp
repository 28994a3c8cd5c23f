#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

struct RoundTripCase {
    const char *utf8;
    const char *cp932;
};

TEST(Cp932, ConvertsBothWays) {
    const RoundTripCase cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"レイヤ", "\x83\x8C\x83\x43\x83\x84"},
        {"ｴﾗｰ", "\xB4\xD7\xB0"}, // half-width katakana are single bytes
        {"表", "\x95\x5C"},      // trail byte 0x5C, the backslash trap
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    }
}

TEST(Cp932, UnmappableCharacterBecomesQuestionMark) {
    EXPECT_EQ(utf8ToCp932("a\xF0\x9F\x98\x80"
                          "b"),
              "a?b");                        // an emoji has no CP932 form
    EXPECT_EQ(utf8ToCp932("x\xFFy"), "x?y"); // invalid UTF-8
}

TEST(Cp932, InvalidBytesDecodeAsReplacementCharacter) {
    EXPECT_EQ(cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD"); // lead byte cut off at the end
    // A lead byte followed by a byte that cannot be a trail byte loses only itself.
    EXPECT_EQ(cp932ToUtf8("\x81 a\x81\nb"), "\xEF\xBF\xBD a\xEF\xBF\xBD\nb");
}

TEST(Cp932, LongTextWithDamageInsideKeepsEverythingAroundIt) {
    // Long enough that the output outgrows any first guess, with bad characters between.
    std::string utf8, cp932, expectedUtf8, expectedCp932;
    for (int i = 0; i < 3000; ++i) {
        utf8 += "ｴﾗｰ表";
        cp932 += "\xB4\xD7\xB0\x95\x5C";
        if (i % 700 == 0) {
            utf8 += "\xF0\x9F\x98\x80"; // no CP932 form
            cp932 += "\x81 ";           // a lead byte without its trail byte
            expectedUtf8 += "ｴﾗｰ表\xEF\xBF\xBD ";
            expectedCp932 += "\xB4\xD7\xB0\x95\x5C?";
        } else {
            expectedUtf8 += "ｴﾗｰ表";
            expectedCp932 += "\xB4\xD7\xB0\x95\x5C";
        }
    }
    EXPECT_EQ(utf8ToCp932(utf8), expectedCp932);
    EXPECT_EQ(cp932ToUtf8(cp932), expectedUtf8);
}

TEST(Cp932, LimitCutsOnCharacterBoundary) {
    const std::string name = utf8ToCp932("aレイヤ"); // 1 + 2 + 2 + 2 bytes
    EXPECT_EQ(cp932FitLength(name, 7), 7u);
    EXPECT_EQ(cp932FitLength(name, 6), 5u);
    EXPECT_EQ(cp932FitLength(name, 2), 1u);
    EXPECT_EQ(cp932FitLength(name, 0), 0u);
    EXPECT_EQ(utf8ToCp932Limited("aレイヤ", 4), "a\x83\x8C");
}

} // namespace
} // namespace morvane
