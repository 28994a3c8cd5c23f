/*
 * Checks how a preview tip derives its largest zoom from the image and the owner's limits when an
 * image is set, then holds later zoom requests to it.
 */
#include "core/brush/previewPenShape.h"
#include "core/materials/materialFixtures.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(PreviewPenShape, ZoomStaysInTheOwnersRanges) {
    PreviewPenShape tip;
    tip.zoomLimits = {1, 150};
    tip.sizeLimits = {2, 60};
    Dib32 img;
    colourImage(img, 20, 10, [](std::int32_t, std::int32_t) { return 0xFF000000u; });
    tip.valid = 1;
    ASSERT_TRUE(tip.setImageFromDib32(img));
    // 60 px over a 20 px side allows 300 %, the owner's zoom range only 150 %.
    EXPECT_EQ(tip.zoomMax, 150);
    EXPECT_TRUE(tip.setZoom(400));
    EXPECT_EQ(tip.zoom, 150);
    EXPECT_TRUE(tip.setZoom(80));
    EXPECT_EQ(tip.zoom, 80);
    // Asking for the zoom already held answers false.
    EXPECT_FALSE(tip.setZoom(80));

    // 20 px over the 20 px side allows 100 %, now below the owner's 150 %.
    tip.sizeLimits = {2, 20};
    ASSERT_TRUE(tip.setImageFromDib32(img));
    EXPECT_EQ(tip.zoomMax, 100);
    tip.setZoom(150);
    EXPECT_EQ(tip.zoom, 100);
}

} // namespace
} // namespace morvane
