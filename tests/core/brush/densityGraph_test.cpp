#include "core/brush/densityGraph.h"
#include "core/brush/penTipEngine.h"
#include "core/materials/materialFixtures.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The height of the ink in column x of a white image.
std::int32_t columnHeight(const Dib32 &img, std::int32_t x) {
    std::int32_t n = 0;
    for (std::int32_t y = 0; y < img.height; ++y)
        n += (pixel32(img, x, y) & 0xFFFFFF) == 0x000000;
    return n;
}

Dib32 &white(Dib32 &img, std::int32_t w, std::int32_t h) {
    return colourImage(img, w, h, [](std::int32_t, std::int32_t) { return 0xFFFFFFFFu; });
}

TEST(DensityGraph, ProfileIsTheDabCrossSection) {
    PenTipEngine engine;
    ASSERT_TRUE(engine.setDensityCurve({3, 0, 0}));
    Dib32 img;
    white(img, 40, 30);
    ASSERT_TRUE(renderDensityProfile(engine, img, Box{0, 0, 40, 30}, 0));
    // A linear curve: a triangle rising from both edges to its top in the middle.
    EXPECT_EQ(columnHeight(img, 19), 30);
    EXPECT_EQ(columnHeight(img, 20), 30);
    EXPECT_LT(columnHeight(img, 0), 3);
    EXPECT_LT(columnHeight(img, 5), columnHeight(img, 10));
    EXPECT_EQ(columnHeight(img, 5), columnHeight(img, 34));

    ASSERT_TRUE(engine.setDensityCurve({3, 1000, 0}));
    Dib32 full;
    white(full, 40, 30);
    ASSERT_TRUE(renderDensityProfile(engine, full, Box{0, 0, 40, 30}, 0));
    for (std::int32_t x : {0, 7, 20, 39})
        EXPECT_EQ(columnHeight(full, x), 30) << x;

    EXPECT_FALSE(renderDensityProfile(engine, full, Box{0, 0, 2, 30}, 0));
    EXPECT_FALSE(renderDensityProfile(engine, full, Box{50, 0, 10, 30}, 0));
}

TEST(DensityGraph, GraphIsScaledAndFramed) {
    PenTipEngine engine;
    ASSERT_TRUE(engine.setDensityCurve({3, 1000, 0}));
    Dib32 dest;
    white(dest, 64, 64);
    ASSERT_TRUE(renderDensityGraph(engine, dest));
    EXPECT_EQ(pixel32(dest, 0, 0) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(pixel32(dest, 63, 40) & 0xFFFFFF, 0xA0A0A0u);
    EXPECT_EQ(pixel32(dest, 5, 10) & 0xFFFFFF, 0xF8F8F8u); // the margin
    // Inside the solid block left of the centre line and above the base line: ink.
    EXPECT_LT(pixel32(dest, 20, 40) & 0xFF, 0x30u);
    EXPECT_EQ(densityGraphImage().width, 128);
}

} // namespace
} // namespace morvane
