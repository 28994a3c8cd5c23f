/*
 * Pins the exact rounding of the small pixel helpers with hand-worked values. They cover
 * arithmetic on four channels packed in one 32-bit word, single-byte steps, conversion between
 * 8-bit and 16-bit pixels, curve lookups and the routines that combine stamp rows. Because the
 * expected values are exact, a change from flooring to rounding in a helper shows up here.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/blend/blendPixelRoutines.h"

namespace morvane {
namespace {

TEST(BlendPixelRoutines, PackedChannelArithmetic) {
    // multiplyColor: 200·(255 − 128 + 100·128/255)/255 = 200·177/255 = 138.8
    std::uint32_t px = 0x7FC8C8C8;
    // Only the three colour channels are multiplied; the top byte 0x7F has to come through
    // unchanged.
    multiplyColor(&px, 0x00646464, 128);
    EXPECT_EQ(px, 0x7F8A8A8Au);
    EXPECT_EQ(multiplyPixel4(0xFF80FF00, 0x80808080), 0x80408000u);
    EXPECT_EQ(screenPixel4(0x00C80000, 0x00640000), 0x00DE0000u);
    EXPECT_EQ(mixPixel4(0x000000FF, 0xFF0000FF, 0xFF0000FF), 0xFF0000FFu);
    // Each channel has its own weight: 0 keeps the first pixel's byte, 0xFF takes the second's,
    // and 0x80 on 0x30 and 0x70 gives (127·48 + 128·112)/255 = 80, or 0x50.
    EXPECT_EQ(mixPixel4(0x10203040, 0x50607080, 0x00FF8000), 0x10605040u);
    // Toward the source: 0 toward 1 by weight 1 gets there; 2 toward 1 rounds down to 1.
    EXPECT_EQ(mixTowardSource4(0x00000200, 0x00000101, 0x00000101), 0x00000101u);
}

TEST(BlendPixelRoutines, ScalePixelReducesTheFractionToAWeight) {
    // 0x10000 stands for the whole, so the second pixel replaces the first completely.
    EXPECT_EQ(scalePixel(0x11223344, 0xAABBCCDD, 0x10000), 0xAABBCCDDu);
    EXPECT_EQ(scalePixel(0x11223344, 0xAABBCCDD, 0), 0x11223344u);
    // 0x8000 gives weight 127: (128·0 + 127·255)/255 = 127 in every channel, alpha included.
    EXPECT_EQ(scalePixel(0x00000000, 0xFFFFFFFF, 0x8000), 0x7F7F7F7Fu);
}

TEST(BlendPixelRoutines, SingleByteForms) {
    const struct {
        // The helpers share one signature so that a table can drive them. Stepping floors the
        // distance, 190·128/255 = 95, so 10 to 200 and 200 to 10 both land on 105. reduceByte may
        // floor its step to 0 and leave 1 standing; reduceByteAtLeastOne takes off at least one,
        // except at weight 0.
        void (*fn)(std::uint8_t *, std::uint32_t, std::uint32_t);
        std::uint8_t d;
        std::uint32_t s, m;
        std::uint8_t expected;
    } cases[] = {
        {maxScaledByte, 50, 200, 128, 100},  {maxScaledByte, 150, 200, 128, 150},
        {stepTowardByte, 10, 200, 128, 105}, {stepTowardByte, 200, 10, 128, 105},
        {reduceByte, 200, 0, 128, 100},      {reduceByte, 1, 0, 1, 1},
        {reduceByteAtLeastOne, 1, 0, 1, 0},  {reduceByteAtLeastOne, 9, 0, 0, 9},
    };
    for (const auto &c : cases) {
        std::uint8_t d = c.d;
        c.fn(&d, c.s, c.m);
        EXPECT_EQ(d, c.expected) << int(c.d) << "," << c.s << "," << c.m;
    }
}

TEST(BlendPixelRoutines, SixteenBitPixelsRoundTripAndSplit) {
    const std::vector<std::uint32_t> in = {0x00000000, 0xFFFFFFFF, 0x80112233, 0x01FE7F80};
    std::vector<std::uint16_t> wide(16);
    expandPixels8to16(wide.data(), in.data(), 4);
    // R, G, B, A order, x·257.
    EXPECT_EQ(wide[8], 0x1111);
    EXPECT_EQ(wide[9], 0x2222);
    EXPECT_EQ(wide[10], 0x3333);
    EXPECT_EQ(wide[11], 0x8080);
    std::vector<std::uint32_t> back(4);
    packPixels16to8(back.data(), wide.data(), 4);
    EXPECT_EQ(back, in);
    std::uint8_t r[4], g[4], b[4];
    // Alpha has no plane here, so the fourth pixel's 0x01 is dropped.
    splitPixels16ToPlanes(wide.data(), r, g, b, 4);
    EXPECT_EQ(r[3], 0xFE);
    EXPECT_EQ(g[3], 0x7F);
    EXPECT_EQ(b[3], 0x80);
}

TEST(BlendPixelRoutines, CurveLookupsIndexBySignedDifferenceAndSum) {
    // Table of 5 entries; values chosen so that ·65535 >> 16 is visible.
    const std::uint32_t table[5] = {0, 0x10000, 0x20000, 0x30000, 0x40000};
    // Interleaved source (step 4 bytes: every other value is skipped).
    const std::uint16_t source[6] = {65535, 1, 32768, 1, 40000, 1};
    const std::uint16_t sub[3] = {0, 16384, 40000};
    std::uint16_t out[3];
    // The source step is in bytes, so 4 passes over one 16-bit value and reads 65535, 32768 and
    // 40000. The result keeps the low 16 bits: 0x40000·65535 >> 16 is 0x3FFFC, stored as 0xFFFC.
    curveLookupDiff16(table, 5, out, source, 4, sub, 3);
    // j = 4·65535/65535 = 4; 4·16384/65535 = 1; 0.
    EXPECT_EQ(std::vector<std::uint16_t>(out, out + 3),
              (std::vector<std::uint16_t>{0xFFFC, 0xFFFF, 0}));
    const std::uint16_t add[3] = {0, 0, 10000};
    curveLookupSum16(table, 5, out, source, 4, add, 3);
    // j = 4; 4·32768/65535 = 2; 4·50000/65535 = 3.
    EXPECT_EQ(std::vector<std::uint16_t>(out, out + 3),
              (std::vector<std::uint16_t>{0xFFFC, 0xFFFE, 0xFFFD}));
}

TEST(BlendPixelRoutines, StampCombineRoutines) {
    const StampCombineTable &t = stampCombineTable(3);
    // Tables 2 and 3 share their first routine, the plain copy used further down.
    EXPECT_EQ(t.routine[0], stampCombineTable(2).routine[0]);
    std::uint8_t a[4] = {0, 100, 200, 255}, b255[4] = {255, 255, 255, 255}, b0[4] = {};
    std::uint8_t out[4];
    t.routine[1](out, a, b255, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(a, a + 4));
    t.routine[1](out, a, b0, 4); // max(0, 2a − 255)
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{0, 0, 145, 255}));
    const std::uint8_t half[4] = {128, 128, 128, 128};
    // Scales by the second row: 200·128/255 = 100.4 gives 100.
    t.routine[2](out, a, half, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4),
              (std::vector<std::uint8_t>{0, 50, 100, 128}));
    // The copy does not use the second row, so null is accepted for it.
    t.routine[0](out, a, nullptr, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(a, a + 4));
    t.routine[0](a, a, nullptr, 4); // the same row: nothing to copy
    EXPECT_EQ(a[2], 200);
}

} // namespace
} // namespace morvane
