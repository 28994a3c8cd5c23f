/*
 * Checks how GradMapper turns a pixel into a gradient position from 0 to 1, a colour and finally
 * blended image pixels. Most tests build a Fixture, which fills the gradient, calls init and then
 * sets the line, and then ask for single positions or colours. The last two tests drive the mapper
 * directly, for refused input and for drawing into a clipped box.
 */
#include "core/base/dib32.h"
#include "core/materials/gradMapper.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A gradient from black to white: its colour's blue byte is the position in 1/255.
struct Fixture {
    GradEntry entry;
    GradMapper mapper;

    // The line's points are 16.16 fixed point while position and colorAt take whole pixels, so by
    // default 100 pixels along x span the gradient once. The colours go in before init, because
    // init refuses an entry without stops.
    explicit Fixture(GradSettings settings, Point end = {100 << 16, 0}) {
        entry.gradient().setTwoColors(0xFF000000u, 0xFFFFFFFFu, false);
        EXPECT_TRUE(mapper.init(&entry, &settings));
        mapper.setLine({0, 0}, end);
    }
};

TEST(GradMapper, LinearCountedRepetition) {
    Fixture once({0, 0, 0, 1});
    // The line is horizontal, so y = 7 changes nothing.
    EXPECT_EQ(once.mapper.position(50, 7), 0.5f);
    // 0.5 x 255 = 127.5 is cut down to 127.
    EXPECT_EQ(once.mapper.colorAt(50, 0) & 0xFF, 127u);
    EXPECT_EQ(once.mapper.colorAt(100, 0), 0xFFFFFFFFu);
    EXPECT_EQ(once.mapper.colorAt(-1, 0), 0xFF000000u);

    Fixture thrice({0, 0, 0, 3});
    EXPECT_EQ(thrice.mapper.position(150, 0), 0.5f);
    EXPECT_EQ(thrice.mapper.position(250, 0), 0.5f);
    // The end of the last repetition keeps the end colour instead of wrapping to black, and so
    // does everything beyond it.
    EXPECT_EQ(thrice.mapper.colorAt(300, 0), 0xFFFFFFFFu);
    EXPECT_EQ(thrice.mapper.colorAt(400, 0), 0xFFFFFFFFu);
}

TEST(GradMapper, InfiniteRepetitionAndTriangleMap) {
    Fixture infinite({0, 0, 1, 1});
    // Negative positions wrap upwards: -0.25 becomes 0.75, but a whole -1 gives 1.0, not 0.
    EXPECT_EQ(infinite.mapper.position(-25, 0), 0.75f);
    EXPECT_EQ(infinite.mapper.position(-100, 0), 1.0f);
    Fixture triangle({0, 1, 0, 1});
    // The triangle map runs to white at 50 and back, so 25 and 75 mirror each other and 100 is
    // black again.
    EXPECT_EQ(triangle.mapper.colorAt(25, 0), triangle.mapper.colorAt(75, 0));
    EXPECT_EQ(triangle.mapper.colorAt(100, 0), 0xFF000000u);
}

TEST(GradMapper, AngularAndCircularShapes) {
    Fixture angular({1, 0, 0, 1});
    // Positions are turns from the line's direction: (0, 10) is a quarter turn, (0, -10) three
    // quarters. With two repetitions the quarter becomes 0.5.
    EXPECT_EQ(angular.mapper.position(0, 10), 0.25f);
    EXPECT_EQ(angular.mapper.position(0, -10), 0.75f);
    Fixture twice({1, 0, 0, 2});
    EXPECT_EQ(twice.mapper.position(0, 10), 0.5f);
    // The end point gives the half axes of an ellipse, 30 and 10, not a radius: both axis ends lie
    // at exactly 1.0.
    Fixture circular({2, 0, 0, 1}, {30 << 16, 10 << 16});
    EXPECT_EQ(circular.mapper.position(30, 0), 1.0f);
    EXPECT_EQ(circular.mapper.position(0, 10), 1.0f);
}

TEST(GradMapper, ZeroLengthLineTakesAnEndStop) {
    // Without a length there is nothing to divide by: counted repetition falls to the first stop,
    // infinite repetition to the last.
    Fixture counted({0, 0, 0, 1}, {0, 0});
    EXPECT_EQ(counted.mapper.colorAt(5, 5), 0xFF000000u);
    Fixture infinite({0, 0, 1, 1}, {0, 0});
    EXPECT_EQ(infinite.mapper.colorAt(5, 5), 0xFFFFFFFFu);
}

TEST(GradMapper, InitRefusesInvalidGradientsAndKeepsSettingsOutOfRange) {
    GradMapper mapper;
    GradEntry empty;
    EXPECT_FALSE(mapper.init(&empty));
    EXPECT_FALSE(mapper.valid());
    Fixture f({2, 1, 1, 4});
    // Shape 3 is out of range. init still succeeds, but the earlier settings stay as a whole.
    const GradSettings bad{3, 0, 0, 1};
    EXPECT_TRUE(f.mapper.init(&f.entry, &bad));
    EXPECT_EQ(f.mapper.settings(), (GradSettings{2, 1, 1, 4}));
}

TEST(GradMapper, RenderBlendsByOpacityAndClips) {
    GradEntry entry;
    // Both stops are equal, so the result depends on the opacity 0x80 alone and not on the
    // position.
    entry.gradient().setTwoColors(0x80FF0000u, 0x80FF0000u, true);
    GradMapper mapper;
    ASSERT_TRUE(mapper.init(&entry));
    mapper.setLine({0, 0}, {10 << 16, 0});
    Dib32 image;
    ASSERT_TRUE(image.create(8, 4, true));
    image.fillAll(0x7F000000u);
    // The box is x, y, width, height: columns -3 to 16 are cut to 0 to 7, rows 1 and 2 remain, and
    // the clipped box is written back.
    Box rect{-3, 1, 20, 2};
    EXPECT_EQ(mapper.render(image, rect), 2);
    EXPECT_EQ(rect, (Box{0, 1, 8, 2}));
    EXPECT_EQ(*image.pixel32(3, 1), 0x7F800000u); // red 255 x 128 / 255, alpha kept
    EXPECT_EQ(*image.pixel32(3, 0), 0x7F000000u);
    // This box ends at x = -30, left of the image, so nothing is drawn and it comes back empty.
    Box left{-50, 0, 20, 4};
    EXPECT_EQ(mapper.render(image, left), 0);
    EXPECT_TRUE(left.isEmpty());
}

} // namespace
} // namespace morvane
