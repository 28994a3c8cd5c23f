/*
 * Feeds pointer points to BrushStroke and compares the begin, move and end packets that reach a
 * fake document. Coordinates are 16.16 fixed point, so one pixel is 65536. With snapping on,
 * points can be held back until the stroke's direction is decided, so packets may arrive later
 * than the call that brought the point. The grid has to be set before beginStroke, as an open
 * snapped stroke refuses a change.
 */
#include "core/app/brushStroke.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

// Equality covers the whole point, pressure included, which lets a test tell apart two packets at
// the same position.
struct Packet {
    char kind; // 'B' begin, 'M' move, 'E' end
    StrokePoint point;
    friend bool operator==(const Packet &, const Packet &) = default;
};

// GoogleTest finds this operator through the namespace and uses it to print positions in pixels
// when a comparison fails.
std::ostream &operator<<(std::ostream &os, const Packet &p) {
    return os << p.kind << "(" << p.point.x / 65536.0 << ", " << p.point.y / 65536.0 << ", "
              << p.point.pressure << ")";
}

// Records what the brush would send to the document.
class FakeDocument : public StrokeCommandTarget {
public:
    std::vector<Packet> packets;
    std::vector<StrokeFilterParams> beginParams;
    std::vector<std::int32_t> scales;
    bool refuseMoves = false;

    bool cmdStrokeBegin(std::int32_t, const StrokePoint &p,
                        const StrokeFilterParams &params) override {
        packets.push_back({'B', p});
        beginParams.push_back(params);
        return true;
    }
    bool cmdStrokeMove(std::int32_t, const StrokePoint &p) override {
        // A refused move is not recorded, so packets holds just what the document accepted.
        if (refuseMoves)
            return false;
        packets.push_back({'M', p});
        return true;
    }
    bool cmdStrokeEnd(std::int32_t, const StrokePoint &p) override {
        packets.push_back({'E', p});
        return true;
    }
    void prepareStrokeRedraw(std::int32_t scale) override { scales.push_back(scale); }
};

// Takes whole pixels; x and y must stay below 32768, or the product leaves the range of
// std::int32_t.
StrokePoint px(std::int32_t x, std::int32_t y, std::int32_t pressure = 65536) {
    return {x * 65536, y * 65536, pressure};
}

GridBasis gridOf(std::int32_t lenX, std::int32_t lenY) {
    GridSettings s;
    s.lenX = lenX;
    s.lenY = lenY;
    GridBasis b = GridBasis::fromSettings(s);
    // The area is set by hand because setSnapGrid refuses a frame without one, as the no-area case
    // further down shows.
    b.width = 4000;
    b.height = 3000;
    return b;
}

// One stroke: the first point begins, the last ends, the others continue. Every point carries
// its own pressure so that the test sees each one reach the document unchanged.
std::vector<Packet> draw(BrushStroke &stroke, FakeDocument &doc, std::vector<StrokePoint> pts) {
    // Needs at least two points, since the first and the last go out through separate calls. The
    // list is taken by value, so the renumbering leaves the caller's copy alone. The result also
    // includes packets the document held before this stroke.
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i].pressure = 1000 + static_cast<std::int32_t>(i);
    EXPECT_TRUE(stroke.beginStroke(0, pts.front()));
    for (std::size_t i = 1; i + 1 < pts.size(); ++i)
        stroke.continueStroke(0, pts[i]);
    EXPECT_TRUE(stroke.endStroke(0, pts.back()));
    EXPECT_FALSE(stroke.isStrokeActive());
    return doc.packets;
}

// pr is the index of the source point in the stroke; adding 1000 matches the numbering done in
// draw, so an expected packet names the input it came from.
Packet B(std::int32_t x, std::int32_t y, std::int32_t pr) {
    return {'B', px(x, y, 1000 + pr)};
}
Packet M(std::int32_t x, std::int32_t y, std::int32_t pr) {
    return {'M', px(x, y, 1000 + pr)};
}
Packet E(std::int32_t x, std::int32_t y, std::int32_t pr) {
    return {'E', px(x, y, 1000 + pr)};
}

// The pressures given in points do not matter, because draw overwrites them.
struct SnapCase {
    const char *name;
    std::int32_t mode;
    std::int32_t type;
    std::int32_t lenX, lenY;
    std::vector<StrokePoint> points;
    std::vector<Packet> expected;
};

TEST(BrushStroke, SnapModesSendTheseExactPackets) {
    // The intersection case in grid units of 64: (70, 60) is (1.09, 0.94) and lands on (1, 1).
    // (100, 100) is 1.56 on both axes, too far from a crossing, so the stroke stays. (120, 125) is
    // (1.88, 1.95) and moves to (2, 2). (150, 130) has u at 2.34, which is 0.34 off the line, and
    // stays there.
    const std::vector<SnapCase> cases = {
        {"off: every point as it came",
         kSnapOff,
         3,
         64,
         64,
         {px(10, 10), px(20, 11), px(30, 12), px(40, 13)},
         {B(10, 10, 0), M(20, 11, 1), M(30, 12, 2), E(40, 13, 3)}},
        {"parallel: mostly horizontal holds the first v; the held point follows the begin",
         kSnapParallel,
         3,
         64,
         64,
         {px(10, 10), px(20, 11), px(30, 12), px(40, 13)},
         {B(10, 10, 0), M(20, 10, 1), M(30, 10, 2), E(40, 10, 3)}},
        {"parallel: mostly vertical holds the first u",
         kSnapParallel,
         3,
         64,
         64,
         {px(10, 10), px(11, 30), px(13, 50)},
         {B(10, 10, 0), M(10, 30, 1), E(10, 50, 2)}},
        {"lines, horizontal grid: 130 snaps to 100 at once",
         kSnapLines,
         1,
         64,
         100,
         {px(0, 130), px(64, 135), px(128, 140)},
         {B(0, 100, 0), M(64, 100, 1), E(128, 100, 2)}},
        {"lines, horizontal grid: 150 rounds up to 200",
         kSnapLines,
         1,
         64,
         100,
         {px(0, 150), px(64, 120)},
         {B(0, 200, 0), E(64, 200, 1)}},
        {"lines, both families: a click decides at the end on the nearer integer (v)",
         kSnapLines,
         3,
         64,
         64,
         {px(100, 70), px(100, 70)},
         {B(100, 64, 0), E(100, 64, 1)}},
        {"intersections: within 0.3 of a new one moves there, else stays",
         kSnapIntersections,
         3,
         64,
         64,
         {px(70, 60), px(80, 62), px(100, 100), px(120, 125), px(150, 130)},
         {B(64, 64, 0), M(64, 64, 1), M(64, 64, 2), M(128, 128, 3), E(128, 128, 4)}},
    };
    for (const SnapCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument doc;
        BrushStroke stroke(&doc);
        stroke.setSnapGrid(c.mode, c.type, gridOf(c.lenX, c.lenY));
        EXPECT_EQ(draw(stroke, doc, c.points), c.expected);
    }
}

TEST(BrushStroke, ClickWithoutSnapSendsBeginAndEndAndAMoveToTheStartIsDropped) {
    FakeDocument doc;
    BrushStroke stroke(&doc);
    // The scale is 16.16 too: 65536 / 2 is 0.5 and reaches the filter parameters as 50.
    stroke.setScale(65536 / 2);
    // Point 1 repeats the start and is dropped although its pressure differs, which leaves a gap
    // at index 1. The end is sent even though it repeats the position of the last move.
    EXPECT_EQ(draw(stroke, doc, {px(5, 5), px(5, 5), px(6, 5), px(6, 5)}),
              (std::vector<Packet>{B(5, 5, 0), M(6, 5, 2), E(6, 5, 3)}));
    ASSERT_EQ(doc.beginParams.size(), 1u);
    EXPECT_EQ(doc.beginParams[0].extra, 50); // zoom in percent
    EXPECT_EQ(doc.scales, std::vector<std::int32_t>{65536 / 2});
    EXPECT_EQ(stroke.strokeMoves(), 1);
    // The right-hand call runs only when the left one succeeded, and must then be refused because
    // that stroke is still open.
    EXPECT_FALSE(stroke.beginStroke(0, px(1, 1)) && stroke.beginStroke(0, px(1, 1)));
}

TEST(BrushStroke, AnUndecidedStrokeLongerThanTheBufferKeepsEveryPoint) {
    // The pointer barely moves, so the direction is never clear from movement; the buffer of
    // 100 points fills, the stroke is decided there and nothing is lost.
    FakeDocument doc;
    BrushStroke stroke(&doc);
    stroke.setSnapGrid(kSnapLines, 3, gridOf(64, 64));
    std::vector<StrokePoint> pts;
    // i is added in fixed-point units, so the whole stroke covers 150 / 65536 px, about 0.002 px.
    for (std::int32_t i = 0; i < 151; ++i)
        pts.push_back({px(100, 70).x + i, px(100, 70).y, 0});
    const std::vector<Packet> sent = draw(stroke, doc, pts);
    ASSERT_EQ(sent.size(), 151u);
    EXPECT_EQ(sent.front().kind, 'B');
    EXPECT_EQ(sent.back().kind, 'E');
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // Consecutive pressures show that the held points come out in their order, with none lost
        // or doubled.
        EXPECT_EQ(sent[i].point.pressure, 1000 + static_cast<std::int32_t>(i));
        EXPECT_EQ(sent[i].point.y, 64 * 65536); // v held on its nearest line
    }
}

TEST(BrushStroke, SnapSettingsWaitForTheOpenSnappedStroke) {
    FakeDocument doc;
    BrushStroke stroke(&doc);
    EXPECT_TRUE(stroke.setSnapGrid(kSnapParallel, 3, gridOf(64, 64)));
    ASSERT_TRUE(stroke.beginStroke(0, px(10, 10)));
    EXPECT_TRUE(doc.packets.empty()); // held until the direction is known
    EXPECT_FALSE(stroke.setSnapGrid(kSnapOff, 0, gridOf(64, 64)));
    // Ending forces the decision: 30 px straight down is vertical, so u stays 10 and both packets
    // leave during this call.
    EXPECT_TRUE(stroke.endStroke(0, px(10, 40)));
    EXPECT_EQ(doc.packets, (std::vector<Packet>{{'B', px(10, 10, 65536)}, {'E', px(10, 40)}}));
}

TEST(BrushStroke, InvalidGridsNeverEnableSnapping) {
    struct Case {
        const char *name;
        std::int32_t mode, type;
        GridBasis frame;
    };
    GridBasis parallel = gridOf(64, 64);
    // The second axis rises by 0.01 over a length of 64, so the two are not exactly parallel and a
    // comparison with zero alone would let them through.
    parallel.setAxes({64, 0}, {64, 0.01f});
    GridBasis empty = gridOf(64, 64);
    empty.width = empty.height = 0;
    const std::vector<Case> cases = {
        {"intersections need both families", kSnapIntersections, 1, gridOf(64, 64)},
        {"parallel axes", kSnapLines, 3, parallel},
        {"no area", kSnapLines, 3, empty},
        {"no grid type", kSnapLines, 7, gridOf(64, 64)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument doc;
        BrushStroke stroke(&doc);
        // A refused grid must leave the stroke unsnapped, so both points come out where they went
        // in.
        EXPECT_FALSE(stroke.setSnapGrid(c.mode, c.type, c.frame));
        EXPECT_EQ(draw(stroke, doc, {px(3, 7), px(9, 8)}),
                  (std::vector<Packet>{B(3, 7, 0), E(9, 8, 1)}));
    }
}

TEST(BrushStroke, ARefusedMoveIsReportedAndTheStrokeStaysOpen) {
    FakeDocument doc;
    BrushStroke stroke(&doc);
    ASSERT_TRUE(stroke.beginStroke(2, px(1, 1)));
    doc.refuseMoves = true;
    // The target has to differ from the start, because a move to the start is dropped before it
    // reaches the document.
    EXPECT_FALSE(stroke.continueStroke(2, px(2, 2)));
    EXPECT_TRUE(stroke.isStrokeActive());
    EXPECT_EQ(stroke.strokeMoves(), 0);
}

} // namespace
} // namespace morvane
