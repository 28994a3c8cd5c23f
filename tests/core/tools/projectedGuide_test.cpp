/*
 * Checks how a guide, an endless line given by a point and a direction, gets from paper to screen
 * and back to the pointer. project() sends it through a PaperWindowMap and clips it to a window
 * rectangle, hitGuideList() picks a guide near a point using guideDistance(), and unmap() reverses
 * map().
 */
#include "core/tools/projectedGuide.h"

#include <gtest/gtest.h>

#include <limits>

namespace morvane {
namespace {

// A display at zoom z with the paper at (tx, ty) in the window.
PaperWindowMap zoomed(double z, double tx, double ty) {
    // The six entries are two rows of three: wx = m[0]*x + m[1]*y + m[2], and wy likewise from the
    // second row.
    PaperWindowMap m;
    m.m[0] = z;
    m.m[1] = 0;
    m.m[2] = tx;
    m.m[3] = 0;
    m.m[4] = z;
    m.m[5] = ty;
    return m;
}

TEST(ProjectedGuide, ProjectionAndClipping) {
    const Rect clip{0, 0, 200, 100};
    struct Case {
        const char *name;
        GuideLine guide;
        PaperWindowMap map;
        std::int32_t count;
        float x0, y0, x1, y1;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The first guide lands at 30 * 2 + 10 = 70. The diagonal meets the left and top edges in the
    // same corner, which must not add a third point to its count.
    const Case cases[] = {
        {"vertical at 2x", {30, 0, 0, 100}, zoomed(2, 10, 0), 2, 70, 0, 70, 100},
        {"horizontal", {0, 40, 100, 0}, zoomed(1, 0, 0), 2, 0, 40, 200, 40},
        {"horizontal beside the clip", {0, 140, 100, 0}, zoomed(1, 0, 0), 0, 0, 0, 0, 0},
        {"vertical on the right bound is inside",
         {200, 0, 0, 1},
         zoomed(1, 0, 0),
         2,
         200,
         0,
         200,
         100},
        {"a diagonal through a corner counts the corner once",
         {0, 0, 1, 1},
         zoomed(1, 0, 0),
         2,
         0,
         0,
         100,
         100},
        {"a zero direction is never visible", {10, 10, 0, 0}, zoomed(1, 0, 0), 0, 0, 0, 0, 0},
        {"a far point with a steep direction still crosses",
         {1e9f, 50, -1e9f, 0.0001f},
         zoomed(1, 0, 0),
         2,
         0,
         50,
         200,
         50},
        {"a point that is not finite", {inf, 0, 0, 1}, zoomed(1, 0, 0), 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectedGuide p;
        // Invisible, directionless and non-finite guides still return true with a count of 0; an
        // empty clip is what returns false, with a count of -1.
        ASSERT_TRUE(p.project(c.guide, c.map, clip));
        EXPECT_EQ(p.count, c.count);
        // Without two points the expected coordinates are only placeholders.
        if (c.count == 2) {
            EXPECT_NEAR(p.x0, c.x0, 0.01);
            EXPECT_NEAR(p.y0, c.y0, 0.01);
            EXPECT_NEAR(p.x1, c.x1, 0.01);
            EXPECT_NEAR(p.y1, c.y1, 0.01);
        }
    }
}

TEST(ProjectedGuide, EmptyClipIsRefused) {
    ProjectedGuide p;
    EXPECT_FALSE(p.project({0, 0, 0, 1}, zoomed(1, 0, 0), Rect{0, 0, 0, 50}));
    EXPECT_EQ(p.count, -1);
}

TEST(GuideHit, FirstGuideWithinToleranceAndNeverADirectionlessOne) {
    const std::vector<GuideLine> guides = {
        {5, 5, 0, 0},    // no direction: skipped, so the guides behind it stay reachable
        {10, 0, 0, 100}, // x = 10
        {12, 0, 0, 1},   // x = 12
        {0, 50, 100, 0}, // y = 50
    };
    struct Case {
        double x, y, tolerance;
        std::int32_t index;
    };
    // List order beats closeness: (11, 7) is 1 away from both vertical guides and gets index 1.
    // The tolerance is inclusive, as (40, 52) lies exactly 2 from y = 50.
    const Case cases[] = {
        {11, 7, 2.5, 1}, // both vertical guides are near: the earlier wins
        {12.5, 7, 1, 2}, {40, 52, 2, 3}, {40, 56, 2, -1}, {5, 5, 0.5, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hitGuideList(guides, c.x, c.y, c.tolerance), c.index) << c.x << "," << c.y;
    // The cross product 3 * -3 - 4 * 4 has size 25, and dividing by the direction's length 5 gives
    // 5.
    EXPECT_DOUBLE_EQ(guideDistance({0, 0, 3, 4}, 4, -3), 5.0);
    // A guide without direction has a negative distance, which a bare comparison with the
    // tolerance would accept as a hit.
    EXPECT_LT(guideDistance({0, 0, 0, 0}, 1, 1), 0);
}

TEST(PaperWindowMap, UnmapInvertsMapAndRefusesASingularMap) {
    PaperWindowMap m;
    m.m[0] = 0.5;
    m.m[1] = 0.866;
    m.m[2] = 10;
    m.m[3] = -0.866;
    m.m[4] = 0.5;
    m.m[5] = 20;
    double wx = 0, wy = 0, x = 0, y = 0;
    m.map(37, -12, wx, wy);
    ASSERT_TRUE(m.unmap(wx, wy, x, y));
    EXPECT_NEAR(x, 37, 1e-9);
    EXPECT_NEAR(y, -12, 1e-9);
    PaperWindowMap singular;
    // Clearing both diagonal entries makes the determinant zero, so there is no inverse to apply.
    singular.m[0] = singular.m[4] = 0;
    EXPECT_FALSE(singular.unmap(1, 1, x, y));
}

} // namespace
} // namespace morvane
