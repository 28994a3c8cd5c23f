// The definition and environment records' bodies: each encodes to the bytes recordings already
// hold, decodes back to itself, and refuses a body of another length.
#include "core/cmd/definitionBodies.h"
#include "core/cmd/environmentBodies_p.h"
#include "core/cmd/penBodies_p.h"

#include "bodyCodecTest.h"
#include "core/materials/materialItem.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace morvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The first bytes given, then zeros up to n.
Bytes padded(Bytes head, std::size_t n) {
    // The resize cuts as well as grows, so n must be at least the length of head: padded({2, 1},
    // 18) is 2, 1 and sixteen zeros.
    head.resize(n, 0);
    return head;
}

// Fields not named here keep the defaults of MaterialBody, zoom among them: the pattern row below,
// built from this helper, expects 0 at bytes 10 and 11, while MaterialBody::none() encodes a zoom
// of 100.
MaterialBody material(std::uint8_t kind, std::uint8_t flags, std::uint32_t serial = 0) {
    MaterialBody m;
    m.material.kind = kind;
    m.material.flags = flags;
    m.material.serial = serial;
    return m;
}

// The expected bytes are written out by hand, because a round trip alone would still pass if
// encode and decode moved a field together. Changing a row here means that recordings already made
// no longer read the same.
TEST(DefinitionBodies, EncodeToTheRecordedLayout) {
    MaterialBody texture = material(1, 0x31, 0x01020304);
    // Negative values show the two's complement form and the width of a field: -2 fills bytes 2 to
    // 5 as FE FF FF FF, while brightness -5 is the single byte FB at 12. The serial's four
    // different digits show its byte order, 4 3 2 1 from byte 14.
    texture.material.offsetX = -2;
    texture.material.offsetY = 3;
    texture.material.zoom = 150;
    texture.material.brightness = -5;
    texture.material.contrast = 7;
    PatternBody pattern;
    // The material takes the first 26 bytes of the pattern record, so replaceMode lands at 26 and
    // anchor at 27. Two zero bytes follow, then anchorX at 30, anchorY at 34 and the colour at 38.
    pattern.pattern.material = material(3, 0x11, 9).material;
    pattern.pattern.replaceMode = 1;
    pattern.pattern.anchor = 4;
    pattern.pattern.anchorX = -1;
    pattern.pattern.anchorY = 2;
    pattern.pattern.replacementColour = 0x00AABBCC;
    PenOptionBody options;
    // A flag's index is not its bit: option 0 is bit 0 but option 5 is bit 12, which makes the
    // word 0x1001, stored as 01 10. From option 6 on, each value set here has a byte of its own,
    // four places below its index.
    options.options[0] = 1;
    options.options[5] = 1;
    options.options[6] = 0x66;
    options.options[13] = 0x77;
    options.options[14] = 0x14;
    struct Case {
        const char *name;
        Bytes encoded;
        // Numbers are stored low byte first, so 2000 is D0 07. A tip size is split: 70000 is
        // 0x11170, whose low half 70 11 opens the record and whose high half 01 00 sits at byte 8,
        // after the other three fields.
        Bytes recorded;
    } cases[] = {
        {"version: four numbers, then the build at 8",
         bytesOf(VersionBody{{1, 2, 3, 4}, 0x0A0B0C0D}),
         padded({1, 0, 2, 0, 3, 0, 4, 0, 0x0D, 0x0C, 0x0B, 0x0A}, 16)},
        {"paper limits: width, height, brush size", bytesOf(PaperLimitsBody{0x1000, 0x0800, 2000}),
         padded({0, 0x10, 0, 0x08, 0xD0, 0x07}, 22)},
        {"layer state: combine mode, single colour", bytesOf(LayerStateBody{2, true}),
         padded({2, 1}, 18)},
        {"tool word", bytesOf(ToolWordBody{ToolWordBody::kAll}), {0x71, 0}},
        {"no object: a tone of zoom 100", bytesOf(MaterialBody::none()),
         padded({2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 100, 0}, 26)},
        {"texture: offsets, zoom, brightness, contrast, serial", bytesOf(texture),
         padded({1, 0x31, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 150, 0, 0xFB, 7, 4, 3, 2, 1}, 26)},
        {"pattern: the material, then the pattern block at 26", bytesOf(pattern),
         padded({3, 0x11, 0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    0,    0,
                 9, 0,    0,    0,    0,    0,    0, 0, 0, 0, 0,    0,    1,    4,
                 0, 0,    0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0xCC, 0xBB, 0xAA, 0},
                74)},
        {"text: its byte length", bytesOf(TextBody{8}), {8, 0, 0, 0, 0, 0}},
        {"colours at 2, 6 and 10",
         bytesOf(ColourBody{0x112233, 0x445566, 0xFFFFFF}),
         {0, 0, 0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0, 0xFF, 0xFF, 0xFF, 0}},
        {"gradient: settings, line, stop count",
         bytesOf(GradientBody{1, 1, 0, 4, {1, 2}, {-1, 0x10000}, 3}),
         {1, 1, 0, 0,    4,    0,    0,    0, 1, 0, 0, 0, 2,
          0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 3, 0}},
        {"density curve", bytesOf(DensityCurveBody{2, 300, 0xFFFF}),
         padded({2, 0, 0x2C, 0x01, 0xFF, 0xFF}, 14)},
        {"tip size: the size's high half at 8", bytesOf(TipSizeBody{70000, 500, 1000, 3599}),
         padded({0x70, 0x11, 0xF4, 0x01, 0xE8, 0x03, 0x0F, 0x0E, 0x01, 0x00}, 18)},
        {"pen shape: type, flags, zoom, serial at 6, image size",
         bytesOf(PenShapeBody{1, 3, 100, 0xAABBCCDD, 32, 16}),
         {1, 3, 100, 0, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA, 32, 0, 16, 0}},
        {"tip options: three flag bits, threshold, value",
         bytesOf(TipOptionBody{{true, false, true}, 5, 9}), padded({5, 0, 5, 9}, 14)},
        {"pen kind: the packed block", bytesOf(PenKindBody{{1, 2, 3, 4, 5, 6, 7, 8}}),
         padded({1, 2, 3, 4, 5, 6, 7, 8}, 14)},
        {"pen strengths", bytesOf(PenStrengthBody{{1, -1, 0x10000, INT32_MIN}}),
         padded({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0, 0, 0x80}, 18)},
        {"pen options: flags as bits 0 and 12, bytes 6 to 13 at 2, byte 14 at 10", bytesOf(options),
         padded({0x01, 0x10, 0x66, 0, 0, 0, 0, 0, 0, 0x77, 0x14}, 14)},
        {"stroke parameters", bytesOf(StrokeParamBody{0x103, 1, 2, 3, 4, 5, 6}),
         padded({3, 1, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}, 18)},
        {"time: eight u16",
         bytesOf(TimeStampBody{2026, 12, 3, 16, 10, 58, 3, 999}),
         {0xEA, 0x07, 12, 0, 3, 0, 16, 0, 10, 0, 58, 0, 3, 0, 0xE7, 0x03}},
        {"locale: two ids, two languages",
         bytesOf(LocaleBody{0x411, 0x411, 0x411, 0x409}),
         {0x11, 0x04, 0, 0, 0x11, 0x04, 0, 0, 0x11, 0x04, 0x09, 0x04}},
        {"file time: low half first",
         bytesOf(FileTimeBody{0x0102030405060708}),
         {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const Case &c : cases) {
        // All rows fail at the same source line, so the trace is what tells which record differs.
        SCOPED_TRACE(c.name);
        // Vectors compare by length too, so a missing or extra zero at the end of a record fails
        // here.
        EXPECT_EQ(c.encoded, c.recorded);
    }
}

// Many rows set a largest value beside a 0, so a field that is narrowed, or that spills into or
// changes places with its neighbour, does not come back equal.
TEST(DefinitionBodies, DecodeGivesBackWhatWasEncodedAtTheBounds) {
    expectRoundTrip(VersionBody{{UINT16_MAX, 0, 1, UINT16_MAX}, UINT32_MAX});
    expectRoundTrip(PaperLimitsBody{UINT16_MAX, 0, UINT16_MAX});
    expectRoundTrip(LayerStateBody{UINT8_MAX, true});
    expectRoundTrip(ToolWordBody{UINT16_MAX});
    MaterialBody m = material(3, 0xFF, UINT32_MAX);
    m.material.offsetX = INT32_MIN;
    m.material.offsetY = INT32_MAX;
    // These two are signed values in one byte each; read back as unsigned, -128 would become 128.
    m.material.brightness = INT8_MIN;
    m.material.contrast = INT8_MAX;
    expectRoundTrip(m);
    PatternBody p;
    p.pattern.material = m.material;
    p.pattern.anchorX = INT32_MIN;
    p.pattern.replacementColour = UINT32_MAX;
    expectRoundTrip(p);
    expectRoundTrip(TextBody{UINT16_MAX});
    expectRoundTrip(ColourBody{UINT32_MAX, 0, UINT32_MAX});
    expectRoundTrip(GradientBody{255, 255, 255, UINT16_MAX, {INT32_MIN, INT32_MAX}, {-1, 0}, 1});
    expectRoundTrip(DensityCurveBody{UINT8_MAX, 0, UINT16_MAX});
    expectRoundTrip(TipSizeBody{UINT32_MAX, UINT16_MAX, 0, UINT16_MAX});
    expectRoundTrip(PenShapeBody{UINT8_MAX, UINT8_MAX, UINT16_MAX, UINT32_MAX, 0, UINT16_MAX});
    expectRoundTrip(TipOptionBody{{true, true, true}, UINT8_MAX, 0});
    expectRoundTrip(PenKindBody{{255, 0, 255, 0, 255, 0, 255, 0}});
    expectRoundTrip(PenStrengthBody{{INT32_MIN, INT32_MAX, 0, -1}});
    PenOptionBody options;
    // Flags get 1 because a flag comes back only as 0 or 1. The other options get values that
    // differ by index, 0xF6 at index 6 for example, so two swapped bytes would show.
    for (std::size_t i = 0; i < options.options.size(); ++i)
        options.options[i] =
            i < PenOptionBody::kFlagCount ? 1 : static_cast<std::uint8_t>(0xF0 + i);
    expectRoundTrip(options);
    expectRoundTrip(StrokeParamBody{UINT16_MAX, 0, UINT16_MAX, 0, UINT16_MAX, 0, UINT16_MAX});
    expectRoundTrip(TimeStampBody{UINT16_MAX, 0, UINT16_MAX, 0, UINT16_MAX, 0, UINT16_MAX, 0});
    expectRoundTrip(LocaleBody{UINT32_MAX, 0, UINT16_MAX, 0});
    expectRoundTrip(FileTimeBody{UINT64_MAX});
}

TEST(DefinitionBodies, DecodeRefusesAnotherLength) {
    // The right length is accepted even when all zeros, which shows that the refusal of 15 bytes
    // comes from the length and not from the content.
    EXPECT_TRUE(VersionBody::decode(Bytes(16, 0)));
    EXPECT_FALSE(VersionBody::decode(Bytes(15, 0)));
    EXPECT_FALSE(PaperLimitsBody::decode(Bytes(23, 0)));
    EXPECT_FALSE(ToolWordBody::decode(Bytes{}));
    EXPECT_FALSE(MaterialBody::decode(Bytes(25, 0)));
    // The material body is the start of the pattern record, never the whole of it.
    EXPECT_FALSE(MaterialBody::decode(Bytes(74, 0)));
    // The reverse case: 26 bytes hold a whole material but stop where the pattern block starts.
    EXPECT_FALSE(PatternBody::decode(Bytes(26, 0)));
    EXPECT_FALSE(GradientBody::decode(Bytes(24, 0)));
    EXPECT_FALSE(PenShapeBody::decode(Bytes(26, 0)));
    // Tip size and pen options are each given the other's length here, 14 and 18 bytes, so neither
    // record can be taken for the other.
    EXPECT_FALSE(TipSizeBody::decode(Bytes(14, 0)));
    EXPECT_FALSE(PenOptionBody::decode(Bytes(18, 0)));
    // The same exchange for time and locale: a time takes 16 bytes and a locale 12.
    EXPECT_FALSE(TimeStampBody::decode(Bytes(12, 0)));
    EXPECT_FALSE(LocaleBody::decode(Bytes(16, 0)));
    EXPECT_FALSE(FileTimeBody::decode(Bytes(4, 0)));
}

TEST(DefinitionBodies, PenOptionFlagsTravelAsOneBit) {
    PenOptionBody options;
    // Any value but 0 sets the bit, so the 7 itself is lost and 1 comes back; this is why encoding
    // and decoding is exact only for flags of 0 or 1.
    options.options[2] = 7;
    const std::optional<PenOptionBody> back = PenOptionBody::decode(options.encode());
    // This must stop the test, since the next line dereferences the optional.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->options[2], 1);
}

// What follows a material definition depends on its kind and flags alone.
TEST(DefinitionBodies, MaterialRecordsTellWhatFollowsThem) {
    // The rows below fix how the two flags combine: a mapped texture or pattern needs its kind and
    // the map flag, and an image is sent when the map flag is set and the cached flag is not.
    const std::uint8_t inMap = MaterialRec::kImageInMap;
    const std::uint8_t cached = MaterialRec::kCached;
    const struct {
        const char *name;
        MaterialBody body;
        // The expected answers, in the order in which the loop checks them.
        bool tone, texture, pattern, sendsImage;
    } cases[] = {
        {"no object", MaterialBody::none(), true, false, false, false},
        {"tone", material(PatternParams::kTone, 0), true, false, false, false},
        {"texture sent", material(PatternParams::kTexture, inMap | 1), false, true, false, true},
        {"texture cached", material(PatternParams::kTexture, inMap | cached | 1), false, true,
         false, false},
        {"pattern sent", material(PatternParams::kPattern, inMap | 1), false, false, true, true},
        {"texture outside the map", material(PatternParams::kTexture, 1), false, false, false,
         false},
        {"tone that claims the map", material(PatternParams::kTone, inMap), false, false, false,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The kind alone does not make a tone: with the map flag set, the last row is neither a
        // tone nor a mapped texture or pattern.
        EXPECT_EQ(c.body.isTone(), c.tone);
        EXPECT_EQ(c.body.isMapped(PatternParams::kTexture), c.texture);
        EXPECT_EQ(c.body.isMapped(PatternParams::kPattern), c.pattern);
        // The kind plays no part in this answer, so the tone with the map flag still sends an
        // image.
        EXPECT_EQ(c.body.sendsImage(), c.sendsImage);
    }
}

} // namespace
} // namespace morvane
