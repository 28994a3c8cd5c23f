// The navigator's maps as tables: the zoom and rotation sliders, the paper's place in the
// preview, the scroll of a move drag (long drags at high zoom never wrap) and the zoom drag.
#include "gui/toolwnd/navigatorMath_p.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(NavigatorMath, ZoomSliderBothWays) {
    const struct {
        std::int32_t percent, value;
    } toValue[] = {{3, 3}, {100, 100}, {110, 102}, {300, 150}, {1600, 200}, {3200, 200}};
    for (const auto &c : toValue)
        EXPECT_EQ(nav::zoomSliderValue(c.percent), c.value) << c.percent;
    const struct {
        std::int32_t value, scale;
    } toScale[] = {{0, 655},
                   {50, 32768},
                   {100, 65536},
                   {150, 300 * 65536 / 100},
                   {200, 1600 * 65536 / 100},
                   {250, 1048576}};
    for (const auto &c : toScale)
        EXPECT_EQ(nav::zoomSliderScale(c.value), c.scale) << c.value;
}

TEST(NavigatorMath, RotationSlider) {
    // Renderer 90 degrees shows 270 on screen: -90 when centred.
    EXPECT_EQ(nav::rotationSliderValue(90, true, false), -90);
    EXPECT_EQ(nav::rotationSliderValue(90, false, false), 270);
    EXPECT_EQ(nav::rotationSliderValue(0, true, false), 0);
    EXPECT_EQ(nav::rotationSliderValue(90, true, true), 90);
    EXPECT_EQ(nav::rotationSliderValue(90, false, true), 90);
    EXPECT_EQ(nav::rotationFromSlider(-90, false), 90);
    EXPECT_EQ(nav::rotationFromSlider(270, false), 90);
    EXPECT_EQ(nav::rotationFromSlider(90, true), 90);
    EXPECT_EQ(nav::rotationFromSlider(0, false), 0);
}

TEST(NavigatorMath, PaperPointsMapIntoThePaperPlace) {
    const Box wide{0, 49, 180, 45};
    const Point p = nav::toPreview(wide, {400, 100}, {200, 50});
    EXPECT_EQ(p.x, 90);
    EXPECT_EQ(p.y, wide.y + 22);
    // Paper points far outside a huge paper map without overflow.
    const Point far = nav::toPreview({0, 0, 180, 144}, {100000, 100000}, {2000000000, 0});
    EXPECT_EQ(far.x, 3600000);
}

TEST(NavigatorMath, MoveDrag) {
    // A quarter-size preview at 100 % moves 4 pixels per preview pixel; at 25 % still 2.
    EXPECT_EQ(nav::moveDelta(10, -5, 4.0, 0, 0x10000, false).x, 40);
    EXPECT_EQ(nav::moveDelta(10, -5, 4.0, 0, 0x10000, false).y, -20);
    EXPECT_EQ(nav::moveDelta(10, 0, 0.25 * 4.0, 0, 0x10000, false).x, 20);
    // A half turn reverses the drag.
    const Point turned = nav::moveDelta(10, 0, 4.0, 0, -0x10000, true);
    EXPECT_EQ(turned.x, -40);
    EXPECT_EQ(turned.y, 0);
    // A long drag at 1600 % on a rotated view keeps its direction (no 16- or 32-bit wrap).
    const Point longDrag = nav::moveDelta(3000, 0, 16.0 * 100.0, 0, 0x10000, true);
    EXPECT_GT(longDrag.x, 0);
    EXPECT_EQ(longDrag.x, 4800000);
}

TEST(NavigatorMath, ZoomDrag) {
    // Twice the press distance doubles a scale of 1 or more.
    EXPECT_EQ(nav::dragZoomScale(20, 10, 1.0), 131072);
    EXPECT_EQ(nav::dragZoomScale(10, 10, 2.0), 131072);
    EXPECT_EQ(nav::dragZoomScale(0, 10, 1.0), 655);
    EXPECT_EQ(nav::dragZoomScale(1000, 10, 8.0), 1048576);
    // Small scales move faster: k = 1 / (s0 + 0.25).
    EXPECT_EQ(nav::dragZoomScale(15, 10, 0.25),
              static_cast<std::int32_t>((5 * 2.0 + 10) / 10 * 0.25 * 65536));
    EXPECT_EQ(nav::dragZoomScale(5, 0, 1.0), 65536) << "a press on the anchor keeps the scale";
}

} // namespace
} // namespace morvane
