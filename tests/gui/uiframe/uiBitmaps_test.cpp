/*
 * Checks the built-in UI pictures and how they are drawn. The set is loaded once for the whole
 * suite; the tests then read its entries or draw them into a fresh 32-bit target and compare
 * pixels with the source picture. Between them they pin down the colour key, clipping at the
 * target's edges and the fallback to picture 0 for an index outside the set.
 */
#include "gui/base/guiTestApp.h"
#include "gui/uiframe/uiBitmaps.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class UiBitmapsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        ASSERT_EQ(UiBitmaps::loadAll(), 0);
    }
};

TEST_F(UiBitmapsTest, EveryPictureHasItsSizeAndDrawMode) {
    const UiBitmapEntry &blank = UiBitmaps::entry(0);
    ASSERT_EQ(blank.image.size(), (Size{32, 32}));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(*blank.image.pixel32(x, y), 0u);
    // Starts at 1 because entry 0 is the blank picture, which would fail the check for visible
    // content below.
    for (int k = 1; k < UiBitmaps::kCount; ++k) {
        SCOPED_TRACE(k);
        const UiBitmapEntry &e = UiBitmaps::entry(k);
        EXPECT_EQ(e.index, k);
        EXPECT_EQ(e.image.size(), UiBitmaps::pictureSize(k));
        // Pictures 1 to 13 have mode 1 and the rest mode 0; the later tests draw 8 and 10 with a
        // key and 48 whole.
        EXPECT_EQ(e.drawMode, k <= 13 ? 1 : 0);
        // Every picture shows something besides its background.
        const std::uint32_t corner = *e.image.pixel32(0, 0) & 0xFFFFFF;
        int other = 0;
        for (int y = 0; y < e.image.height; ++y)
            for (int x = 0; x < e.image.width; ++x)
                other += (*e.image.pixel32(x, y) & 0xFFFFFF) != corner;
        EXPECT_GT(other, 3);
    }
    EXPECT_EQ(UiBitmaps::pictureSize(11), (Size{48, 16}));
    EXPECT_EQ(UiBitmaps::pictureSize(14), (Size{30, 29}));
    EXPECT_EQ(UiBitmaps::pictureSize(60), (Size{32, 32}));
    // Addresses are compared, so the fallback must be entry 0 itself and not an equal copy.
    EXPECT_EQ(&UiBitmaps::entry(61), &UiBitmaps::entry(0));
    EXPECT_EQ(&UiBitmaps::entry(-1), &UiBitmaps::entry(0));
}

TEST_F(UiBitmapsTest, AKeyedPictureLeavesItsKeyAndDrawsOnlyWhatOverlaps) {
    Dib32 target;
    ASSERT_TRUE(target.create(20, 20, true));
    target.fillAll(0x11223344);
    const UiBitmapEntry &plus = UiBitmaps::entry(8);
    // Half outside on the left and top: the right source rows and columns land at (0, 0).
    ASSERT_TRUE(UiBitmaps::draw(target, {-8, -8}, 8));
    // Drawn at (-8, -8), source pixel (8, 8) lands on target (0, 0), and the 16-pixel picture ends
    // before target (8, 8).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t s = *plus.image.pixel32(x + 8, y + 8);
            const std::uint32_t t = *target.pixel32(x, y);
            if ((s & 0xFFFFFF) == UiBitmaps::kYellowKey)
                ASSERT_EQ(t, 0x11223344u) << x << "," << y;
            else
                ASSERT_EQ(t, (s & 0xFFFFFF) | 0xFF000000u) << x << "," << y;
        }
    EXPECT_EQ(*target.pixel32(8, 8), 0x11223344u);
    // At x = 20 the picture starts just past the 20-pixel target, and at x = -16 it ends just
    // before column 0; with no overlap, draw reports false.
    EXPECT_FALSE(UiBitmaps::draw(target, {20, 0}, 8));
    EXPECT_FALSE(UiBitmaps::draw(target, {-16, 0}, 8));
}

TEST_F(UiBitmapsTest, TheKeyIsComparedWithoutTheTopByte) {
    // The corner of the corner-triangle picture is the key, whatever its alpha byte.
    const UiBitmapEntry &e = UiBitmaps::entry(10);
    ASSERT_EQ(*e.image.pixel32(0, 15) & 0xFFFFFF, UiBitmaps::kYellowKey);
    ASSERT_NE(*e.image.pixel32(0, 15) >> 24, 0u);
    Dib32 target;
    ASSERT_TRUE(target.create(16, 16, true));
    target.fillAll(0);
    ASSERT_TRUE(UiBitmaps::draw(target, {0, 0}, 10));
    EXPECT_EQ(*target.pixel32(0, 15), 0u);
    EXPECT_EQ(*target.pixel32(14, 0) & 0xFFFFFF, 0u);
    // The drawn pixel is black on a target of zeros, so only its top byte, forced to 0xFF, proves
    // that it was written.
    EXPECT_EQ(*target.pixel32(14, 0) >> 24, 0xFFu);
}

TEST_F(UiBitmapsTest, OpaquePicturesAndTheBlankFallbackDrawWhole) {
    Dib32 target;
    ASSERT_TRUE(target.create(40, 40, true));
    target.fillAll(0xFF808080);
    ASSERT_TRUE(UiBitmaps::draw(target, {4, 4}, 48));
    EXPECT_EQ(*target.pixel32(4 + 16, 4 + 2) & 0xFFFFFF,
              *UiBitmaps::entry(48).image.pixel32(16, 2) & 0xFFFFFF);
    // An index past the set draws the blank picture: transparent black pasted opaquely.
    target.fillAll(0xFF808080);
    ASSERT_TRUE(UiBitmaps::draw(target, {0, 0}, 99));
    EXPECT_EQ(*target.pixel32(5, 5) & 0xFFFFFF, 0u);
}

} // namespace
} // namespace morvane
