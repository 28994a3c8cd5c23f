/*
 * Checks the geometry of a transform frame, four corners held in fixed point with 65536 units to
 * the pixel. Edits change the corners in place and return whether they applied; a refused edit
 * must leave them as they were. The frame is then turned into whole pixels, either as handles and
 * bands for hit tests or as a box that is fitted, cropped and limited in size. Expected values are
 * written in pixels and converted by two small helpers, with a tolerance of a few units where an
 * edit has to round.
 */
#include "core/tools/transformFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace morvane {
namespace {

// One pixel in frame units.
constexpr std::int32_t U = 65536;

// The cast cuts off towards zero, so use fractions that are exact in 1/65536, such as halves and
// quarters. Values must stay below 32768 pixels to fit 32 bits; the largest here is 12000.
Point px(double x, double y) {
    return {static_cast<std::int32_t>(x * U), static_cast<std::int32_t>(y * U)};
}

// Corners run clockwise on screen from the top left. Edge i goes from corner i to the next, so
// edge 0 is the top, 1 the right and 2 the bottom.
FrameCorners box(double x, double y, double w, double h) {
    return {px(x, y), px(x + w, y), px(x + w, y + h), px(x, y + h)};
}

// Allows 2 units, about 0.00003 of a pixel, for rounding inside the edits.
void expectFrame(const FrameCorners &got, const FrameCorners &want, const std::string &what) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 2) << what << " corner " << i << " x";
        EXPECT_NEAR(got[i].y, want[i].y, 2) << what << " corner " << i << " y";
    }
}

TEST(FrameEdit, EditsOfARectangleGiveExactCorners) {
    using Edit = std::function<bool(FrameCorners &)>;
    struct Case {
        std::string name;
        Edit edit;
        FrameCorners want;
    };
    // Drags are in whole pixels, while the centre of a rotation is in frame units. With the aspect
    // kept, dragging corner 0 by (-20, 3) widens 100 to 120, and the 2:1 ratio then sets the
    // height to 60 whatever the 3 says; corner 2 stays at (110, 70). Stretching moves both ends of
    // an edge, so a drag of -10 takes its length from 100 to 80.
    const Case cases[] = {
        {"move", [](FrameCorners &f) { return FrameEdit::move(f, 5, -3); }, box(15, 17, 100, 50)},
        {"corner 2 scale",
         [](FrameCorners &f) { return FrameEdit::scaleCorner(f, 2, 10, 20, false); },
         box(10, 20, 110, 70)},
        {"corner 0 scale keeps aspect",
         [](FrameCorners &f) { return FrameEdit::scaleCorner(f, 0, -20, 3, true); },
         box(-10, 10, 120, 60)},
        {"bottom edge scale", [](FrameCorners &f) { return FrameEdit::scaleEdge(f, 2, 7, 12); },
         box(10, 20, 100, 62)},
        {"right edge scale", [](FrameCorners &f) { return FrameEdit::scaleEdge(f, 1, -30, 9); },
         box(10, 20, 70, 50)},
        {"top edge move",
         [](FrameCorners &f) { return FrameEdit::moveEdge(f, 0, 4, -6); },
         {px(14, 14), px(114, 14), px(110, 70), px(10, 70)}},
        {"top edge shear keeps the part along the edge",
         [](FrameCorners &f) { return FrameEdit::shearEdge(f, 0, 8, 30); },
         {px(18, 20), px(118, 20), px(110, 70), px(10, 70)}},
        {"free corner",
         [](FrameCorners &f) { return FrameEdit::freeCorner(f, 3, -4, 9); },
         {px(10, 20), px(110, 20), px(110, 70), px(6, 79)}},
        {"stretch from the second corner towards the first shrinks",
         [](FrameCorners &f) { return FrameEdit::stretchEdge(f, 0, -10, 0); },
         {px(20, 20), px(100, 20), px(110, 70), px(10, 70)}},
        {"stretch the other way grows",
         [](FrameCorners &f) { return FrameEdit::stretchEdge(f, 0, 10, 0); },
         {px(0, 20), px(120, 20), px(110, 70), px(10, 70)}},
        {"half-turn rotation about the centre",
         [](FrameCorners &f) { return FrameEdit::rotate(f, px(60, 45), 10, 0, -10, 0); },
         {px(110, 70), px(10, 70), px(10, 20), px(110, 20)}},
        {"Alt+Up", [](FrameCorners &f) { return FrameEdit::resizeBySteps(f, 0, -1); },
         box(10, 20, 100, 49)},
        {"Alt+Left", [](FrameCorners &f) { return FrameEdit::resizeBySteps(f, -1, 0); },
         box(10, 20, 99, 50)},
    };
    for (const Case &c : cases) {
        // A fresh frame for each case, since edits work in place and would otherwise add up.
        FrameCorners f = box(10, 20, 100, 50);
        ASSERT_TRUE(c.edit(f)) << c.name;
        expectFrame(f, c.want, c.name);
    }
}

TEST(FrameEdit, RefusedEditsLeaveTheFrame) {
    const FrameCorners thin = box(0, 0, 100, 3);
    FrameCorners f = thin;
    // At 3 pixels high the frame refuses to scale, even though this drag would enlarge it. Moving
    // it is still allowed.
    EXPECT_FALSE(FrameEdit::scaleCorner(f, 2, 5, 5, false));
    EXPECT_FALSE(FrameEdit::scaleEdge(f, 1, 5, 5));
    EXPECT_EQ(f, thin);
    EXPECT_TRUE(FrameEdit::move(f, 1, 1));
    // Rotating through the centre does nothing.
    f = box(0, 0, 10, 10);
    // The drag starts on the centre itself, which gives no direction to measure an angle from.
    EXPECT_FALSE(FrameEdit::rotate(f, px(5, 5), 0, 0, 3, 4));
    EXPECT_EQ(f, box(0, 0, 10, 10));
}

TEST(FrameEdit, StretchNeverLeavesLessThanOnePixel) {
    FrameCorners f = box(0, 0, 10, 10);
    // Taken literally, the width would become 10 - 2 * 1000 and the edge would turn over; it stops
    // at one pixel instead.
    ASSERT_TRUE(FrameEdit::stretchEdge(f, 0, -1000, 0));
    EXPECT_NEAR((f[1].x - f[0].x) / double(U), 1.0, 1e-3);
}

TEST(FrameEdit, ConstrainedCornerScaleKeepsTheSideRatio) {
    // A tilted frame, so the ratio has to hold along the sides and not along x and y. Its sides
    // (80, 20) and (-20, 80) are equally long, and the drag (13, 7) is uneven on purpose.
    FrameCorners f = {px(0, 0), px(80, 20), px(60, 100), px(-20, 80)};
    ASSERT_TRUE(FrameEdit::scaleCorner(f, 2, 13, 7, true));
    const auto len = [](Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); };
    EXPECT_NEAR(len(f[1], f[2]) / len(f[2], f[3]),
                len(px(80, 20), px(60, 100)) / len(px(60, 100), px(-20, 80)), 1e-4);
    // The opposite corner stays.
    EXPECT_EQ(f[0], px(0, 0));
}

TEST(FrameEdit, BilinearCornerKeepsTheOppositeCornerAndSlidesTheNeighbours) {
    const FrameCorners start = {px(0, 0), px(100, 10), px(130, 140), px(-10, 90)};
    FrameCorners f = start;
    // Corner 2 dragged back onto itself is unchanged.
    ASSERT_TRUE(FrameEdit::reshape(f, FrameEdit::Reshape::Corner, 2, 0, 0, false));
    expectFrame(f, start, "zero drag");
    ASSERT_TRUE(FrameEdit::reshape(f, FrameEdit::Reshape::Corner, 2, 13, 9, false));
    EXPECT_EQ(f[0], start[0]);
    // 64 units are about a thousandth of a pixel: reshaping is allowed more rounding than the
    // plain edits, but the fixed corner must match exactly.
    EXPECT_NEAR(f[2].x, start[2].x + 13 * U, 64);
    EXPECT_NEAR(f[2].y, start[2].y + 9 * U, 64);
    // The neighbours stay on the lines of their edges from corner 0.
    const auto cross = [](Point o, Point a, Point b) {
        // Twice the area of the triangle o, a, b, which is 0 when the three lie on one line. The
        // first factor of each product is made double, as the product of two such differences
        // would overflow 32 bits.
        return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
    };
    // Dividing by U twice gives square pixels. On an edge of about 100 pixels, 0.05 means a point
    // at most some 0.0005 pixels off the line.
    EXPECT_NEAR(cross(start[0], start[1], f[1]) / (double(U) * U), 0.0, 0.05);
    EXPECT_NEAR(cross(start[0], start[3], f[3]) / (double(U) * U), 0.0, 0.05);
}

TEST(FrameEdit, BilinearEdgeKeepsTheOppositeEdge) {
    const FrameCorners start = box(0, 0, 100, 60);
    FrameCorners f = start;
    // Edge takes only the part of the drag across the edge: 20 widens the box and the 5 along it
    // has no effect.
    ASSERT_TRUE(FrameEdit::reshape(f, FrameEdit::Reshape::Edge, 1, 20, 5, false));
    EXPECT_EQ(f[3], start[3]);
    EXPECT_EQ(f[0], start[0]);
    expectFrame(f, box(0, 0, 120, 60), "right edge out by 20");
    f = start;
    // EdgeMove does follow the drag along the edge, so both ends of the right side go down by 10
    // while the left side stays.
    ASSERT_TRUE(FrameEdit::reshape(f, FrameEdit::Reshape::EdgeMove, 1, 0, 10, false));
    EXPECT_EQ(f[3], start[3]);
    EXPECT_NEAR(f[1].y, 10 * U, 64);
    EXPECT_NEAR(f[2].y, 70 * U, 64);
}

TEST(FrameShape, HandlesBandsAndInside) {
    const FrameShape s = FrameShape::of(box(10.5, 20, 100, 50));
    // Corners rounded outward: 10.5 -> 10 on the left, 110.5 -> 111 on the right.
    EXPECT_EQ(s.corners[0], (Point{10, 20}));
    EXPECT_EQ(s.corners[2], (Point{111, 70}));
    // The middle is taken between the rounded corners and cut to a whole pixel: (10 + 111) / 2 =
    // 60.
    EXPECT_EQ(s.handles[1], (Point{60, 20}));
    // A point and its three separate answers. Handle numbers fit a three by three grid read row by
    // row: 0 top left, 1 top middle, 5 right middle, 7 bottom middle. No handle is -2.
    struct Hit {
        Point p;
        std::int32_t handle;
        bool band, inside;
    };
    // A handle reaches 5 pixels each way: (15, 25) hits handle 0 and (16, 25) misses. (60, 15)
    // hits handle 1 although it lies outside the frame, so a handle hit doesn't imply inside. The
    // band takes in 2 pixels from the edge but not 5.
    const Hit hits[] = {
        {{10, 20}, 0, true, true},   {{15, 25}, 0, false, true},   {{16, 25}, -2, false, true},
        {{60, 15}, 1, false, false}, {{111, 45}, 5, true, true},   {{40, 22}, -2, true, true},
        {{40, 25}, -2, false, true}, {{40, 15}, -2, false, false}, {{60, 70}, 7, true, true},
    };
    for (const Hit &h : hits) {
        EXPECT_EQ(s.handleAt(h.p), h.handle) << h.p.x << "," << h.p.y;
        EXPECT_EQ(s.onBand(h.p), h.band) << h.p.x << "," << h.p.y;
        EXPECT_EQ(s.inside(h.p), h.inside) << h.p.x << "," << h.p.y;
    }
    // The outer points lie 12 pixels beyond the handles, away from the opposite one.
    EXPECT_EQ(s.outer[1], (Point{60, 8}));
    EXPECT_EQ(s.outerAt({60, 8}), 1);
}

TEST(TrackerBox, PublishFitCropResizeAndSettle) {
    // Rounds outward so that the box covers the whole frame: 2.5 to 10.25 becomes 2 to 11, a width
    // of 9.
    EXPECT_EQ(TrackerBox::publish({px(2.5, 3), px(10.25, 3), px(10.25, 9.5), px(2.5, 9.5)}),
              (Box{2, 3, 9, 7}));

    struct Fit {
        Box in;
        bool ok, changed;
        Box out;
    };
    // The paper is 100 x 100. The second box spans -10..40 and 5..205, so it is cut to 0..40 and
    // 5..100. A box wholly beside the paper reports a change although it comes back as it was, and
    // an empty one is refused.
    const Fit fits[] = {
        {{10, 10, 50, 50}, true, false, {10, 10, 50, 50}},
        {{-10, 5, 50, 200}, true, true, {0, 5, 40, 95}},
        {{150, 10, 20, 20}, true, true, {150, 10, 20, 20}}, // wholly to the right: unchanged
        {{10, 10, 0, 5}, false, false, {10, 10, 0, 5}},
    };
    for (const Fit &f : fits) {
        Box r = f.in;
        bool changed = false;
        EXPECT_EQ(TrackerBox::fitToPaper(r, {100, 100}, changed), f.ok);
        EXPECT_EQ(changed, f.changed);
        EXPECT_EQ(r, f.out);
    }

    FrameCorners f = box(-5.5, 10, 50, 30.25);
    Box crop;
    // The frame spans -5.5 to 44.5, outward -6 to 45. With false the box is cut at the paper's
    // edge, leaving 0 to 45; with true it may hang over and keeps all 51 columns.
    ASSERT_TRUE(TrackerBox::cropBox(f, {100, 100}, false, crop));
    EXPECT_EQ(crop, (Box{0, 10, 45, 31}));
    // Built again so that the second call doesn't depend on what the first left in the frame.
    f = box(-5.5, 10, 50, 30.25);
    ASSERT_TRUE(TrackerBox::cropBox(f, {100, 100}, true, crop));
    EXPECT_EQ(crop, (Box{-6, 10, 51, 31}));
    f = box(200, 10, 50, 30);
    // The frame starts at 200 on paper 100 wide, so nothing is left to crop.
    EXPECT_FALSE(TrackerBox::cropBox(f, {100, 100}, false, crop));

    f = box(0, 0, 8, 20);
    // The width stays within 8 and 12000: 8 - 1 is held at 8 and, below, 11995 + 10 at 12000,
    // while the height still takes its own step.
    TrackerBox::resize(f, -1, 0);
    EXPECT_EQ(TrackerBox::publish(f), (Box{0, 0, 8, 20}));
    f = box(0, 0, 11995, 20);
    TrackerBox::resize(f, 10, 1);
    EXPECT_EQ(TrackerBox::publish(f), (Box{0, 0, 12000, 21}));

    // A left-edge drag that left 3 pixels: 8, measured from the right edge that stayed.
    EXPECT_EQ(TrackerBox::settle(47 * U, 0, 50 * U, 30 * U, 3, 0, 30, true), box(42, 0, 8, 30));
    // A top-edge drag keeps the width of the press.
    EXPECT_EQ(TrackerBox::settle(10 * U + 100, 5 * U, 70 * U, 30 * U, 1, 40, 0, true),
              (FrameCorners{Point{10 * U + 100, 5 * U}, px(50, 5), px(50, 30),
                            Point{10 * U + 100, 30 * U}}));
}

} // namespace
} // namespace morvane
