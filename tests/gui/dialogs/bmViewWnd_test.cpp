/*
 * Renders a 40 by 20 view into images with grab() and reads single pixels back: white at first,
 * then the background colour, then a picture stretched over the whole view.
 */
#include "gui/dialogs/bmViewWnd.h"

#include "core/base/bmp.h"
#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(BMViewWndTest, PaintsItsColourOrItsPictureStretched) {
    guiTestApp();
    BMViewWnd view;
    view.resize(40, 20);
    EXPECT_EQ(view.grab().toImage().pixel(5, 5), 0xFFFFFFFFu);
    // Red sits in the lowest byte here but in the third byte of a QImage pixel, so 0x11 moves from
    // the end to the front.
    view.background = 0x00332211; // 0x00BBGGRR
    EXPECT_EQ(view.grab().toImage().pixel(39, 19), 0xFF112233u);
    EXPECT_FALSE(view.setImage(nullptr));
    BMP picture;
    ASSERT_TRUE(picture.create(2, 1, 24));
    // Left pixel red, right pixel blue (B, G, R bytes).
    std::uint8_t *row = picture.rowAddress(0, 0);
    const std::uint8_t pixels[] = {0, 0, 255, 255, 0, 0};
    std::copy(std::begin(pixels), std::end(pixels), row);
    ASSERT_TRUE(view.setImage(&picture));
    const QImage shown = view.grab().toImage();
    // Each picture pixel covers 20 columns, so 5 and 35 lie well clear of the seam at 20.
    EXPECT_EQ(shown.pixel(5, 10), 0xFFFF0000u);
    EXPECT_EQ(shown.pixel(35, 10), 0xFF0000FFu);
    EXPECT_FALSE(view.setImage(nullptr));
    EXPECT_EQ(view.image().size(), QSize(2, 1)) << "the previous picture stays";
}

} // namespace
} // namespace morvane
