/*
 * Checks the fixed byte layout of the parameter records. A pattern item is loaded into a record,
 * written to a buffer, compared byte by byte and read back, so a changed field position or byte
 * order shows up here. A tone then goes through its own record and back.
 */
#include "core/materials/materialParamRecord.h"

#include "core/materials/materialFixtures.h"
#include "core/materials/materialItem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morvane {
namespace {

ToneParams someTone() {
    ToneParams p;
    p.shape = 0;
    p.dpi = 300.0f;
    p.lines = 35;
    p.border = 10;
    p.density = 10.0f;
    p.angle = 45.0f;
    return p;
}

TEST(MaterialParamRecord, WireLayout) {
    Dib32 colour;
    colourImage(colour, 2, 2, [](std::int32_t, std::int32_t) { return 0xFF000000u; });
    PatternItem pat;
    ASSERT_TRUE(pat.assignImage(colour, false));
    pat.offsetX = -2;
    // Four different bytes, so that the byte order shows: the record holds 4, 3, 2, 1.
    pat.offsetY = 0x01020304;
    pat.zoom = 300;
    pat.serial = 0x0A0B0C0D;
    pat.setInverted(true);
    pat.replaceMode = 2;
    pat.anchor = 8;
    pat.anchorX = 3;
    pat.anchorY = -1;
    pat.replacementColour = 0x11223344;
    PatternRec rec;
    ASSERT_TRUE(rec.fromItem(pat));
    std::uint8_t bytes[PatternRec::kSize];
    rec.write(bytes);
    // Numbers are stored low byte first: offsetX -2 is FE FF FF FF, zoom 300 (0x012C) is 2C 01,
    // and the serial ends the head at bytes 14 to 17.
    const std::uint8_t head[] = {3, 0x13, 0xFE, 0xFF, 0xFF, 0xFF, 4,    3,    2,
                                 1, 0x2C, 0x01, 0,    0,    0x0D, 0x0C, 0x0B, 0x0A};
    EXPECT_EQ(0, std::memcmp(bytes, head, sizeof head));
    for (std::size_t i = 18; i < 26; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[26], 2);
    EXPECT_EQ(bytes[27], 8);
    EXPECT_EQ(bytes[30], 3);
    // The lowest byte of anchorY, where -1 is stored as four FF bytes.
    EXPECT_EQ(bytes[34], 0xFF);
    EXPECT_EQ(bytes[38], 0x44);
    for (std::size_t i = 42; i < PatternRec::kSize; ++i)
        EXPECT_EQ(bytes[i], 0) << i;

    PatternRec back;
    // A buffer one byte short of the record size is refused.
    EXPECT_FALSE(PatternRec::read(bytes, PatternRec::kSize - 1, back));
    ASSERT_TRUE(PatternRec::read(bytes, PatternRec::kSize, back));
    EXPECT_EQ(back.material.offsetY, 0x01020304);
    EXPECT_EQ(back.material.zoom, 300);
    EXPECT_EQ(back.replacementColour, 0x11223344u);
    EXPECT_EQ(back.anchorY, -1);

    ToneItem tone;
    ASSERT_TRUE(tone.setTone(someTone(), nullptr, false));
    MaterialRec mrec;
    ASSERT_TRUE(mrec.fromItem(tone));
    EXPECT_EQ(mrec.flags, MaterialRec::kHasImage); // tones travel without a map image
    ToneRec trec;
    trec.fromParams(tone.tone);
    EXPECT_TRUE(trec.toParams().equals(tone.tone));
    trec.setDefaults();
    EXPECT_EQ(trec.bytes[0], 255);
    EXPECT_EQ(trec.bytes[1], 3);
}

} // namespace
} // namespace morvane
