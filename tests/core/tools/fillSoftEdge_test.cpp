#include "core/tools/fillSoftEdge.h"

#include "support/fillTestImages.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

using filltest::FillImages;

TEST(FillSoftEdge, ThresholdMakesRegionValuesFullInsideTheRectangleOnly) {
    FillImages f({-3, 2, 8, 6});
    f.dst(-3, 2) = 1;
    f.dst(0, 4) = 77;
    f.dst(4, 7) = 254;
    EXPECT_TRUE(thresholdMaskRect(f.destinationIF, {-10, 0, 2, 20}));
    EXPECT_EQ(f.dst(-3, 2), 255);
    EXPECT_EQ(f.dst(0, 4), 255);
    EXPECT_EQ(f.dst(-2, 3), 0);
    EXPECT_EQ(f.dst(4, 7), 254); // outside the rectangle
    EXPECT_FALSE(thresholdMaskRect(f.destinationIF, {20, 20, 30, 30}));
    EXPECT_FALSE(thresholdMaskRect(f.sourceIF, {-3, 2, 5, 8}));
}

TEST(FillSoftEdge, SinglePixelGetsItsFourNeighboursShaded) {
    FillImages f({0, 0, 7, 7});
    for (std::int32_t y = 0; y < 7; ++y)
        for (std::int32_t x = 0; x < 7; ++x)
            f.src(x, y) = 0xFF000000; // opaque black
    f.dst(3, 3) = 9;
    Box box{3, 3, 1, 1};
    ASSERT_TRUE(softenFillEdge(f.destinationIF, f.sourceIF, 0, box, {0, 0, 7, 7}));
    EXPECT_EQ(box, (Box{1, 1, 5, 5}));
    EXPECT_EQ(f.dst(3, 3), 255);
    // Black line art next to a fill with a dark reference joins the region fully.
    for (auto [x, y] : {std::pair{2, 3}, {4, 3}, {3, 2}, {3, 4}})
        EXPECT_EQ(f.dst(x, y), 255) << x << "," << y;
    for (auto [x, y] : {std::pair{2, 2}, {4, 4}, {2, 4}, {4, 2}, {1, 3}})
        EXPECT_EQ(f.dst(x, y), 0) << x << "," << y;
}

TEST(FillSoftEdge, MarkValueFollowsSourceLightnessAndReference) {
    struct Case {
        std::uint32_t reference;
        std::uint32_t source;
        std::uint8_t expected;
    } cases[] = {
        {0x000000, 0xFF000000, 255}, // dark reference, black source
        {0x000000, 0xFFFFFFFF, 0},   // dark reference, white source
        {0xFFFFFF, 0xFF000000, 0},   // light reference, black source
        {0xFFFFFF, 0xFFFFFFFF, 255}, // light reference, white source
        {0x000000, 0x00000000, 255}, // transparent over black is black
        {0x0000FF, 0x00000000, 255}, // light (red 255) reference: transparent over white
        {0x000000, 0x80FFFFFF, 127}, // half white over black: grey 128
    };
    for (const Case &c : cases) {
        FillImages f({0, 0, 3, 1});
        f.src(2, 0) = c.source;
        f.dst(0, 0) = 255;
        f.dst(1, 0) = 255;
        Box box{0, 0, 2, 1};
        ASSERT_TRUE(softenFillEdge(f.destinationIF, f.sourceIF, c.reference, box, {0, 0, 3, 1}));
        EXPECT_EQ(f.dst(2, 0), c.expected) << std::hex << c.reference << " " << c.source;
    }
}

TEST(FillSoftEdge, EdgesOfTheMaskAndMarksOutsideTheBox) {
    FillImages f({0, 0, 12, 3});
    for (std::int32_t x = 0; x < 12; ++x)
        for (std::int32_t y = 0; y < 3; ++y)
            f.src(x, y) = 0xFFFFFFFF;
    f.dst(0, 1) = 3;  // touches the left edge
    f.dst(11, 0) = 5; // another non-zero pixel, far from the box
    Box box{0, 1, 1, 1};
    ASSERT_TRUE(softenFillEdge(f.destinationIF, f.sourceIF, 0, box, {0, 0, 12, 3}));
    EXPECT_EQ(box, (Box{0, 0, 3, 3}));
    EXPECT_EQ(f.dst(0, 1), 255);
    EXPECT_EQ(f.dst(1, 1), 0); // shaded from white over a dark reference
    EXPECT_EQ(f.dst(0, 0), 0);
    EXPECT_EQ(f.dst(11, 0), 255);
    EXPECT_EQ(f.dst(10, 0), 128); // outside the grown box: the mark stays
    EXPECT_EQ(f.dst(11, 1), 128);
}

TEST(FillSoftEdge, RefusesWrongImagesAndEmptyBoxes) {
    FillImages f({0, 0, 4, 4});
    Box box{1, 1, 1, 1};
    EXPECT_FALSE(softenFillEdge(f.sourceIF, f.sourceIF, 0, box, {0, 0, 4, 4}));
    EXPECT_FALSE(softenFillEdge(f.destinationIF, f.destinationIF, 0, box, {0, 0, 4, 4}));
    EXPECT_FALSE(softenFillEdge(f.destinationIF, f.sourceIF, 0, box, {10, 10, 20, 20}));
}

} // namespace
} // namespace morvane
