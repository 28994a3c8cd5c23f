/*
 * Drives a BrushGhost through update, which builds a coverage mask and a colour image from a pen
 * tip and a zoom, and draw, which paints the result into a 32-bit buffer and reports the box it
 * covered. The checks cover the ghost's size, the solid, density and outline modes, the centre
 * cross and the cases with nothing to draw. One static tip serves the tests here, so they set the
 * radius they need through roundTip before calling update.
 */
#include "core/app/brushGhost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvane {
namespace {

// A round generated tip at full density over its whole radius.
const PenShapeObj &roundTip(std::int32_t radiusHundredths) {
    // The tip is one static object, so a reference from an earlier call sees the radius of the
    // latest one. Setting the same radius again must still count as the same tip: the density test
    // does so and expects update to return 0.
    static PenShapeObj tip;
    PenShapeDesc desc = tip.params;
    desc.shape.radius = radiusHundredths;
    desc.curve = {2, 1000, 0};
    tip.setParams(desc);
    return tip;
}

TEST(BrushGhost, SizeFollowsRadiusZoomAndTicks) {
    struct Case {
        const char *name;
        std::int32_t radius, zoom, crossMax;
        Size size;
    };
    // In the names, 18 and 28 are the diameter plus 8: a radius of 10 px gives 2 x 10 + 8 = 28,
    // the ticks add 8 for 36, and the next multiple of 8 is 40. Without ticks, 28 goes up to 32.
    const Case cases[] = {
        {"5 px at 100 %: 18 + 8 for the ticks", 500, 100, 10, {32, 32}},
        {"5 px at 50 %: raised to the minimum", 500, 50, 10, {32, 32}},
        {"10 px: 28 + 8, to a multiple of 8", 1000, 100, 10, {40, 40}},
        {"10 px without ticks: no margin", 1000, 100, 0, {32, 32}},
        {"very large: clamped to the maximum", 40000, 100, 10, {256, 256}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BrushGhost ghost(BrushGhost::kSolid, {32, 32}, {256, 256});
        ghost.setCrossMax(c.crossMax);
        ASSERT_EQ(ghost.update(roundTip(c.radius), c.zoom, 0, false), 1);
        EXPECT_EQ(ghost.size(), c.size);
    }
}

TEST(BrushGhost, DensityModeScalesTheCoverageAndAColourChangeAloneRecolours) {
    BrushGhost ghost(BrushGhost::kSolidDensity, {32, 32}, {256, 256});
    ghost.setCrossMax(0);
    ghost.colour = 0x00FF0000;
    ghost.strength = 128;
    ASSERT_EQ(ghost.update(roundTip(800), 100, 0, false), 1);
    const std::vector<std::uint8_t> &mask = ghost.mask();
    const std::int32_t w = ghost.size().w;
    const std::size_t centre = static_cast<std::size_t>((ghost.size().h / 2) * w + w / 2);
    ASSERT_EQ(mask[centre], 255);
    // The alpha is straight, not premultiplied: the centre keeps red at 255 beside an alpha of
    // 0x80, and the corner outside the disc keeps the colour with alpha 0.
    const std::uint32_t px = *ghost.colourImage().pixel32(w / 2, ghost.size().h / 2);
    EXPECT_EQ(px, 0x80FF0000u); // alpha 255 x 128 / 255
    EXPECT_EQ(*ghost.colourImage().pixel32(0, 0), 0x00FF0000u);

    ghost.colour = 0x000000FF;
    // Although update returns 0 here, the colour image takes the new colour, so a caller can't
    // read 0 as an unchanged picture.
    EXPECT_EQ(ghost.update(roundTip(800), 100, 0, false), 0); // same tip: nothing rebuilt
    EXPECT_EQ(*ghost.colourImage().pixel32(w / 2, ghost.size().h / 2), 0x800000FFu);
    EXPECT_EQ(ghost.update(roundTip(800), 200, 0, false), 1); // a new zoom rebuilds
}

TEST(BrushGhost, OutlineIsAOnePixelInnerRingAndFlipsWhatLiesBeneath) {
    BrushGhost ghost(BrushGhost::kOutline, {32, 32}, {256, 256});
    ghost.setCrossMax(0);
    ASSERT_EQ(ghost.update(roundTip(1000), 100, 0, false), 1);
    const std::vector<std::uint8_t> &mask = ghost.mask();
    const std::int32_t w = ghost.size().w;
    const std::int32_t cy = ghost.size().h / 2;
    EXPECT_EQ(mask[static_cast<std::size_t>(cy * w + w / 2)], 0); // the inside stays clear
    // The middle row crosses the ring at its left and right side, so a ring one pixel thick leaves
    // two pixels of 255 in it.
    const auto ringInRow = std::count(mask.begin() + cy * w, mask.begin() + (cy + 1) * w, 255);
    EXPECT_EQ(ringInRow, 2);

    Dib32 buffer;
    ASSERT_TRUE(buffer.create(100, 80, true));
    buffer.fillAll(0xFF102030);
    Box box;
    ASSERT_TRUE(ghost.draw(buffer, {50, 40}, box));
    EXPECT_EQ(box, (Box{50 - w / 2, 40 - ghost.size().h / 2, w, ghost.size().h}));
    std::int32_t flipped = 0;
    for (std::int32_t x = 0; x < 100; ++x) {
        // The flipped value differs by 0x80 in each colour byte (10, 20, 30 become 90, A0, B0 in
        // hex) while alpha stays FF. The scan runs over the full buffer width, so pixels outside
        // the box must be unchanged too.
        const std::uint32_t p = *buffer.pixel32(x, box.y + cy);
        EXPECT_TRUE(p == 0xFF102030u || p == 0xFF90A0B0u) << std::hex << p;
        flipped += p == 0xFF90A0B0u;
    }
    EXPECT_EQ(flipped, 2);
}

// Without room for the size ticks the centre cross is drawn in black over a light colour (grey
// 128 or more) and in white over a dark one, so it shows against the ghost.
TEST(BrushGhost, CentreCrossContrastsWithTheColoursGrey) {
    struct Case {
        std::uint32_t colour;
        bool blackCross;
    };
    // The first two colours sit on either side of the limit of 128. The grey is weighted: a plain
    // average would give pure green 85 and make it dark. 0xFF8000 and 0x0080FF hold the same bytes
    // in reverse order, so mixing up red and blue would fail as well.
    const Case cases[] = {
        {0x808080, true},  {0x7F7F7F, false}, {0x00FF00, true},
        {0xFF0000, false}, {0xFF8000, true},  {0x0080FF, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        BrushGhost ghost(BrushGhost::kSolid, {32, 32}, {256, 256});
        ghost.setCrossMax(0);
        ghost.colour = c.colour;
        ASSERT_EQ(ghost.update(roundTip(300), 100, 0, false), 1);
        Dib32 buffer;
        ASSERT_TRUE(buffer.create(64, 64, true));
        Box box;
        ASSERT_TRUE(ghost.draw(buffer, {32, 32}, box));
        const Dib32 &image = ghost.colourImage();
        // The pixels are copied because image refers to the ghost's own picture, which changes
        // once the cross is drawn.
        std::vector<std::uint32_t> plain;
        for (std::int32_t y = 0; y < image.height; ++y)
            for (std::int32_t x = 0; x < image.width; ++x)
                plain.push_back(*image.pixel32(x, y));

        ghost.setShowCentre(true);
        ASSERT_TRUE(ghost.draw(buffer, {32, 32}, box));
        std::int32_t changed = 0;
        for (std::int32_t y = 0; y < image.height; ++y)
            for (std::int32_t x = 0; x < image.width; ++x) {
                const std::uint32_t before = plain[static_cast<std::size_t>(y * image.width + x)];
                const std::uint32_t after = *image.pixel32(x, y);
                if (before == after)
                    continue;
                ++changed;
                // The loop covers the three colour bytes and leaves alpha out. Equality is allowed
                // because a channel may already be at its limit, such as red under a white cross
                // over 0xFF0000.
                for (int shift = 0; shift < 24; shift += 8) {
                    const std::uint32_t was = before >> shift & 0xFF, now = after >> shift & 0xFF;
                    EXPECT_TRUE(c.blackCross ? now <= was : now >= was)
                        << x << ',' << y << std::hex << ' ' << before << " -> " << after;
                }
            }
        // Without this check, a cross that was never drawn would pass the loop above.
        EXPECT_GT(changed, 0);
    }
}

TEST(BrushGhost, NoGhostInModeZeroOrBeforeAnUpdate) {
    BrushGhost ghost(BrushGhost::kSolid, {32, 32}, {256, 256});
    Dib32 buffer;
    ASSERT_TRUE(buffer.create(10, 10, true));
    Box box;
    EXPECT_FALSE(ghost.draw(buffer, {5, 5}, box));
    ASSERT_EQ(ghost.update(roundTip(300), 100, 0, false), 1);
    ghost.setMode(BrushGhost::kNone);
    EXPECT_FALSE(ghost.draw(buffer, {5, 5}, box));
    // Going back to a drawing mode needs no new update: what was built before kNone is still
    // there.
    ghost.setMode(BrushGhost::kSolid);
    EXPECT_TRUE(ghost.draw(buffer, {0, 0}, box)); // cut to the buffer at its corner
}

} // namespace
} // namespace morvane
