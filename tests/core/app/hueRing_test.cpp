#include "core/app/hueRing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <tuple>

namespace morvane {
namespace {

TEST(HueRing, TruncationHelperFollowsTheProcessorRule) {
    struct Case {
        double in;
        std::int32_t out;
    } cases[] = {{2.9, 2},         {-2.9, -2},        {std::nan(""), INT32_MIN},
                 {3e9, INT32_MIN}, {-3e9, INT32_MIN}, {2147483647.5, 2147483647}};
    for (const Case &c : cases)
        EXPECT_EQ(truncToInt(c.in), c.out) << c.in;
}

TEST(HueRing, GeometryAtTheRingPartSize) {
    const HueRingGeometry g = HueRingGeometry::forSize(150, 150);
    EXPECT_DOUBLE_EQ(g.outer, 74.5);
    EXPECT_DOUBLE_EQ(g.inner(), 53.75);
    EXPECT_EQ(std::tuple(g.squareX, g.squareY, g.squareW, g.squareH), std::tuple(36, 37, 79, 78));
    EXPECT_DOUBLE_EQ(g.top.x, 46);
    EXPECT_DOUBLE_EQ(g.right.y, 72.5);
}

TEST(HueRing, PressModesAndRingHues) {
    const HueRingGeometry g = HueRingGeometry::forSize(150, 150);
    // Part points: the picture sits at (2, 2), the centre at (73.25, 73.25) of it.
    const int cx = 75, cy = 76;
    struct Case {
        int x, y, mode;
        double hue;
    } cases[] = {
        {cx + 65, cy, 2, 0},       // straight right: red
        {cx, cy + 65, 2, 90},      // straight below
        {cx - 65, cy, 2, 180},     // left
        {cx, cy - 65, 2, 270},     // above
        {cx + 10, cy, 1, -1},      // inside: the picker
        {cx + 74, cy + 74, 0, -1}, // outside the ring
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hueRingPressMode(g, c.x, c.y), c.mode) << c.x << "," << c.y;
        if (c.hue >= 0) {
            EXPECT_NEAR(hueRingAngle(g, c.x, c.y), c.hue, 1.0) << c.x << "," << c.y;
        }
    }
    const HuePick red = pickHueRing(0.0, {0, 128 << 16, 255 << 16});
    EXPECT_EQ(red.foreground & 0xFF0000, 0xFF0000u);
    EXPECT_EQ(red.hsv.hue, 0);
    EXPECT_EQ(pickHueRing(359.7, {}).hls.hue >> 16, 359);
}

TEST(HueRing, TriangleAndSquarePicks) {
    const HueRingGeometry g = HueRingGeometry::forSize(150, 150);
    const std::int32_t hue = 120 << 16;
    // The left edge of the triangle: saturation 0, the hue kept in both models.
    const HuePick edge = pickHueTriangle(g, int(g.top.x) + 2 - 5, int(g.right.y) + 2, hue);
    EXPECT_EQ(edge.hls.saturation, 0);
    EXPECT_EQ(edge.hls.hue, hue);
    EXPECT_EQ(edge.hsv.hue, hue);
    // The right vertex: the pure hue.
    const HuePick vertex = pickHueTriangle(g, int(g.right.x) + 2 + 3, int(g.right.y) + 2, hue);
    EXPECT_EQ(vertex.foreground, 0x00FF00u);
    // The square's corners: top-right the pure hue, bottom black, top-left white.
    const int x0 = g.squareX, y0 = g.squareY, x1 = g.squareX + g.squareW - 1,
              y1 = g.squareY + g.squareH - 1;
    EXPECT_EQ(pickHueSquare(g, x1 + 20, y0 - 20, hue).foreground, 0x00FF00u);
    EXPECT_EQ(pickHueSquare(g, x0, y1, hue).foreground, 0u);
    EXPECT_EQ(pickHueSquare(g, x0, y0, hue).foreground, 0xFFFFFFu);
    const PointF m = hueMarkerOfSquare(g, pickHueSquare(g, x1, y0, hue).hsv);
    EXPECT_EQ(std::tuple(int(m.x), int(m.y)), std::tuple(x1, y0));
}

TEST(HueRing, PickerPicturesCoverTheirShapes) {
    std::vector<std::uint32_t> picture(300 * 300, 0);
    paintHuePicker(picture, false, 0);
    EXPECT_EQ(picture[145 * 300 + 254], 0xFFFF0000u); // right vertex: red
    EXPECT_EQ(picture[52 * 300 + 92], 0xFFFFFFFFu);   // top: white
    EXPECT_EQ(picture[10 * 300 + 10], 0u);
    paintHuePicker(picture, true, 0);
    EXPECT_EQ(picture[71 * 300 + 70], 0xFFFFFFFFu);
    EXPECT_EQ(picture[(71 + 150) * 300 + 70], 0xFF000000u);
    const std::vector<std::uint32_t> ring = makeHueRingPicture();
    EXPECT_EQ(ring[146 * 300 + 146 + 126] & 0xFFFFFF, 0xFF0000u); // right: red
    EXPECT_EQ(ring[146 * 300 + 146] >> 24, 0u);                   // the middle is clear
}

} // namespace
} // namespace morvane
