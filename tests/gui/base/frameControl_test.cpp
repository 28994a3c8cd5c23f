/*
 * Draws scroll arrows into Dib32 images and judges them by their pixels, without reference
 * pictures. The checks are relative: more than one colour, full alpha, and a difference between
 * directions and states, so they do not depend on the exact colours of a style. A refused size
 * must leave the target image as it was.
 */
#include "gui/base/frameControl_p.h"

#include "core/base/dib32.h"
#include "guiTestApp.h"

#include <gtest/gtest.h>

#include <set>

namespace morvane {
namespace {

bool allOpaque(const Dib32 &image) {
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            if ((*image.pixel32(x, y) >> 24) != 0xFF)
                return false;
    return true;
}

// Row by row from y = 0, without the dimensions, so comparing two results is meaningful only for
// images of equal size.
std::vector<std::uint32_t> pixelsOf(const Dib32 &image) {
    std::vector<std::uint32_t> out;
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x)
            out.push_back(*image.pixel32(x, y));
    return out;
}

TEST(FrameControl, DrawsAnOpaqueTopDownImageOfTheSize) {
    guiTestApp();
    Dib32 image;
    ASSERT_TRUE(image.create(3, 3, false)); // wrong size and row order are replaced
    ASSERT_TRUE(drawFrameControl(image, Size{17, 15}, kScrollUp));
    EXPECT_EQ(image.size(), (Size{17, 15}));
    EXPECT_TRUE(image.isTopDown());
    EXPECT_TRUE(allOpaque(image));
    const auto pixels = pixelsOf(image);
    const std::set<std::uint32_t> colours(pixels.begin(), pixels.end());
    EXPECT_GT(colours.size(), 1u) << "an arrow is drawn, not a flat fill";
}

TEST(FrameControl, ArrowDirectionAndPressedStateShowInThePixels) {
    guiTestApp();
    Dib32 up, down, pushed;
    ASSERT_TRUE(drawFrameControl(up, Size{16, 16}, kScrollUp));
    ASSERT_TRUE(drawFrameControl(down, Size{16, 16}, kScrollDown));
    // The pressed state is a flag combined with the direction, so this differs from the first
    // image by that flag alone.
    ASSERT_TRUE(drawFrameControl(pushed, Size{16, 16}, kScrollUp | kFramePushed));
    EXPECT_NE(pixelsOf(up), pixelsOf(down));
    EXPECT_NE(pixelsOf(up), pixelsOf(pushed));
}

TEST(FrameControl, EmptySizeIsRefusedAndLeavesTheImage) {
    guiTestApp();
    Dib32 image;
    ASSERT_TRUE(image.create(4, 4, true));
    image.fillAll(0x12345678);
    // One zero dimension is enough for a refusal; the 4 x 4 size and the fill value show that the
    // image was neither recreated nor drawn on.
    EXPECT_FALSE(drawFrameControl(image, Size{0, 5}, kScrollLeft));
    EXPECT_EQ(image.size(), (Size{4, 4}));
    EXPECT_EQ(*image.pixel32(1, 1), 0x12345678u);
}

} // namespace
} // namespace morvane
