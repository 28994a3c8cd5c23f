/*
 * Checks two ways of turning a colour match into a mask: seedFillImage takes the region connected
 * to the seed, buildColorRangeMask takes matching pixels wherever they lie. Both read the source
 * image, write the mask to the destination and report the bounds of the result. Their seeds
 * differ: the first takes 16.16 fixed point, the second whole pixels.
 */
#include "core/paper/shapes/seedFill.h"

#include "support/fillTestImages.h"

#include <gtest/gtest.h>

#include <set>

namespace morvane {
namespace {

using filltest::FillImages;

// The large square covers x -6 to 3 and y 2 to 11. Its lowest byte varies from 0xF0 to 0xF3, so
// tolerance 5 joins it all while tolerance 0 picks single shades; & 3 gives 0 to 3 for negative
// sums too.
void paintTwoSquares(FillImages &f) {
    for (std::int32_t y = f.rect.y; y < f.rect.y + f.rect.h; ++y)
        for (std::int32_t x = f.rect.x; x < f.rect.x + f.rect.w; ++x)
            f.src(x, y) = 0xFF000000;
    for (std::int32_t y = 2; y < 12; ++y)
        for (std::int32_t x = -6; x < 4; ++x)
            f.src(x, y) = 0xFFF0F0F0 + std::uint32_t((x + y) & 3); // near white, graded
    for (std::int32_t y = 20; y < 25; ++y)
        for (std::int32_t x = 20; x < 25; ++x)
            f.src(x, y) = 0xFFF0F0F0; // same colour, not connected
}

TEST(SeedFill, WithoutAntialiasTheRegionIsFullAndNothingElse) {
    FillImages f({-10, 0, 40, 30});
    paintTwoSquares(f);
    SeedFillSettings settings;
    settings.tolerance = 5;
    Box filled;
    // (-3.5, 4.25) in 16.16: the integer part of a negative coordinate rounds down.
    const Point seed{-3 * 65536 - 32768, 4 * 65536 + 16384};
    ASSERT_EQ(seedFillImage(f.sourceIF, f.destinationIF, nullptr, seed, settings, filled), 1);
    EXPECT_EQ(filled, (Box{-6, 2, 10, 10}));
    std::set<int> values;
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = -10; x < 30; ++x)
            values.insert(f.dst(x, y));
    EXPECT_EQ(values, (std::set<int>{0, 255}));
    EXPECT_EQ(f.dst(-6, 2), 255);
    EXPECT_EQ(f.dst(22, 22), 0);
}

TEST(SeedFill, AntialiasShadesTheEdgeAndGrowsTheBox) {
    FillImages f({-10, 0, 40, 30});
    paintTwoSquares(f);
    SeedFillSettings settings;
    settings.tolerance = 5;
    settings.antialias = true;
    Box filled;
    ASSERT_EQ(seedFillImage(f.sourceIF, f.destinationIF, nullptr, {0, 5 << 16}, settings, filled),
              1);
    // Two pixels more on each side than the plain fill: -6 - 2 = -8 and 10 + 4 = 14.
    EXPECT_EQ(filled, (Box{-8, 0, 14, 14}));
    EXPECT_EQ(f.dst(-7, 5), 255); // black line art beside a light fill
}

TEST(SeedFill, SelectionLimitsTheRegionAndSeedOutsideFillsNothing) {
    FillImages f({-10, 0, 40, 30});
    paintTwoSquares(f);
    for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = -10; x < 30; ++x)
            f.lim(x, y) = y < 6 ? 255 : 0;
    SeedFillSettings settings;
    settings.tolerance = 5;
    Box filled;
    ASSERT_EQ(
        seedFillImage(f.sourceIF, f.destinationIF, &f.limitIF, {0, 3 << 16}, settings, filled), 1);
    // The limit ends at row 5 and the square starts at row 2, which leaves four rows.
    EXPECT_EQ(filled, (Box{-6, 2, 10, 4}));
    EXPECT_EQ(f.dst(0, 6), 0);
    // The image ends before x = 30, so a seed at 40 is outside it and the result is 0, not 1.
    EXPECT_EQ(seedFillImage(f.sourceIF, f.destinationIF, nullptr, {40 << 16, 0}, settings, filled),
              0);
}

TEST(ColorRangeMask, SelectsEveryMatchingPixelConnectedOrNot) {
    FillImages f({-10, 0, 40, 30});
    paintTwoSquares(f);
    SeedFillSettings settings;
    settings.tolerance = 0;
    // Goes in larger than the image and comes back as the tight bounds of the selected pixels.
    // Rect holds exclusive right and bottom edges, so 25 means the last column is 24; Box holds
    // width and height.
    Rect r{-100, -100, 100, 100};
    std::uint32_t seedColour = 0;
    ASSERT_TRUE(
        buildColorRangeMask(f.destinationIF, f.sourceIF, r, seedColour, {20, 20}, settings));
    EXPECT_EQ(seedColour & 0xFFFFFF, 0xF0F0F0u);
    EXPECT_EQ(f.dst(22, 22), 255);
    EXPECT_EQ(f.dst(-6, 2), 255); // (x + y) & 3 == 0 there
    EXPECT_EQ(f.dst(-5, 2), 0);
    EXPECT_EQ(r, (Rect{-6, 2, 25, 25}));
}

TEST(ColorRangeMask, ToleranceAgainstTransparency) {
    // The tolerance is compared squared. Opaque black to white is 3 * 255² = 195075, between 441²
    // = 194481 and 442² = 195364. In the first two rows the colour bytes can't count in full, as
    // 0x56² alone is 7396.
    struct Case {
        std::uint32_t seed;
        std::uint32_t other;
        std::uint32_t tolerance;
        bool selected;
    } cases[] = {
        {0x00000000, 0x0A123456, 14, false}, // 2 x 10² = 200 > 196
        {0x00000000, 0x0A123456, 15, true},
        {0xFF000000, 0x00000000, 443, false}, // a transparent pixel needs 444² >= 196608
        {0xFF000000, 0x00000000, 444, true},
        {0xFF000000, 0xFFFFFFFF, 442, true}, // every visible colour from 442
        {0xFF000000, 0xFFFFFFFF, 441, false},
    };
    for (const Case &c : cases) {
        FillImages f({0, 0, 2, 1});
        f.src(0, 0) = c.seed;
        f.src(1, 0) = c.other;
        SeedFillSettings settings;
        settings.tolerance = c.tolerance;
        Rect r{0, 0, 2, 1};
        std::uint32_t seedColour;
        ASSERT_TRUE(
            buildColorRangeMask(f.destinationIF, f.sourceIF, r, seedColour, {0, 0}, settings));
        EXPECT_EQ(f.dst(1, 0) == 255, c.selected)
            << std::hex << c.seed << " " << c.other << " " << std::dec << c.tolerance;
    }
}

TEST(ColorRangeMask, RefusesSeedOutsideAndEmptyRectangles) {
    FillImages f({0, 0, 8, 8});
    SeedFillSettings settings;
    std::uint32_t seedColour;
    // Set again before each call because the function can overwrite it. The seed {8, 0} is one
    // past the last column.
    Rect r{0, 0, 8, 8};
    EXPECT_FALSE(buildColorRangeMask(f.destinationIF, f.sourceIF, r, seedColour, {8, 0}, settings));
    r = {20, 20, 30, 30};
    EXPECT_FALSE(buildColorRangeMask(f.destinationIF, f.sourceIF, r, seedColour, {1, 1}, settings));
    r = {0, 0, 8, 8};
    EXPECT_FALSE(buildColorRangeMask(f.sourceIF, f.destinationIF, r, seedColour, {1, 1}, settings));
}

} // namespace
} // namespace morvane
