/*
 * Checks when the stroke filters become ready and how GridSnap pulls a stroke onto a grid line. A
 * smoother starts only with a valid constraint set beforehand; a snap is configured from a grid
 * basis, begun with the first point and then applied to later ones.
 */
#include "core/app/gridSnap.h"
#include "core/app/strokeSmoother.h"
#include "core/tools/gridBasis.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(StrokePointFilter, IsReadyOnlyAfterBegin) {
    StrokePointFilter filter(32);
    EXPECT_FALSE(filter.isReady());
    EXPECT_TRUE(filter.begin());
    EXPECT_TRUE(filter.isReady());
}

TEST(StrokeSmoother, NeedsAValidConstraintToBegin) {
    StrokeSmoother smoother(4);
    EXPECT_FALSE(smoother.begin());
    GridSnap invalid; // zero axes
    smoother.setConstraint(&invalid);
    EXPECT_FALSE(smoother.begin());
    EXPECT_FALSE(smoother.isReady());
    PassThroughConstraint pass;
    smoother.setConstraint(&pass);
    EXPECT_TRUE(smoother.begin());
    EXPECT_TRUE(smoother.isReady());
}

TEST(GridSnap, DecidesAtOnceForOneFamilyAndLocksTheRoundedLine) {
    GridSettings s;
    s.type = 2; // vertical lines only: strokes run along them
    s.lenX = 64;
    s.lenY = 64;
    GridBasis b = GridBasis::fromSettings(s);
    GridSnap snap;
    ASSERT_TRUE(snap.configure(kSnapLines, 2, b));
    // Coordinates carry 16 fraction bits, so 97 * 65536 is 97 pixels.
    StrokePoint p{97 * 65536, 5 * 65536, 7};
    EXPECT_TRUE(snap.begin(p));
    EXPECT_TRUE(snap.isDecided());
    EXPECT_EQ(snap.axis(), 2);
    StrokePoint q{100 * 65536, 300 * 65536, 9};
    snap.apply(q);
    EXPECT_EQ(q.x, 128 * 65536); // 97 / 64 = 1.52 rounds to line 2
    // A vertical line fixes x only; y and pressure pass through unchanged.
    EXPECT_EQ(q.y, 300 * 65536);
    EXPECT_EQ(q.pressure, 9);
}

} // namespace
} // namespace morvane
