/*
 * Feeds short point sequences through the pipeline of a StrokeRun and checks the dabs its engine
 * recorded, the dab count returned for a point and the segment the strategy laid last. Begin puts
 * the first point into the walk state, and later points may only fill the window, drawing nothing
 * until a segment can be formed. Types 3 and 5 average nearby points before these enter the
 * window. Expected positions are worked out by hand in 16.16 units.
 */
#include "core/brush/curveStrategy_p.h"
#include "core/brush/strokeWalkState.h"
#include "strokeRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace morvane {
namespace {

StrokeInterpSettings interp(std::int32_t type, std::int32_t order = 0, std::int32_t distance = 0,
                            std::int32_t count = 0, std::int32_t view = 0) {
    return {type, order, distance, count, view};
}

TEST(StrokeInterpolators, EndPointRepeatingTheBeginPointDrawsOneCentredDab) {
    // Types 3 and 5 carry a distance and a count because they average their input; even there a
    // lone click must draw at once instead of waiting for a group to fill.
    for (const StrokeInterpSettings &s : {interp(0), interp(1), interp(2, 3), interp(3, 3, 4, 3),
                                          interp(4, 2), interp(5, 3, 4, 3)}) {
        StrokeRun run;
        run.run(s, {pt(5.25, 7.75, 0.5), pt(5.25, 7.75, 0.5)});
        ASSERT_EQ(run.counts.size(), 1u) << "type " << s.type;
        EXPECT_EQ(run.counts[0], 1) << "type " << s.type;
        ASSERT_EQ(run.engine.dabs.size(), 1u) << "type " << s.type;
        const auto &dab = run.engine.dabs[0];
        EXPECT_EQ(dab.point.x, px(5.25));
        EXPECT_EQ(dab.point.y, px(7.75));
        EXPECT_TRUE(dab.snap) << "a click is centred on its pixel";
        // The pressure of 0.5 does not shrink the dab here: the radius stays at 10 pixels in
        // 16.16.
        EXPECT_EQ(dab.radius, 10 << 16);
    }
}

// The segments each walk of a stroke lays, exact to the 16.16 unit.
TEST(StrokeInterpolators, SegmentTableOfPointSequences) {
    struct Segment {
        StrokePoint start;
        StrokePoint end;
    };
    struct Case {
        StrokeInterpSettings settings;
        std::vector<StrokePoint> points;
        std::vector<Segment> segments;
    };
    // For type 4 with order 2 a curve ends halfway between the last two points: (10, 0) and (10,
    // 10) give (10, 5), then (10, 10) and (0, 10) give (5, 10). With order 3 the first curve ends
    // halfway between (8, 8) and (0, 8), at (4, 8). The final point comes too early for another
    // full cubic, so the last segment runs to that point itself, (0, 16).
    const Case cases[] = {
        {interp(0),
         {pt(0, 0), pt(10, 0), pt(10, 10)},
         {{pt(0, 0), pt(10, 0)}, {pt(10, 0), pt(10, 10)}}},
        {interp(1),
         {pt(0, 0), pt(10, 0), pt(10, 10)},
         {{pt(0, 0), pt(5, 0)}, {pt(5, 0), pt(7.5, 5)}}},
        {interp(1),
         {pt(0, 0, 0.5), pt(-3, 7, 1.0), pt(1, 1, 0.25), pt(9, 4, 0.5)},
         // Each corner becomes the mean of the new point and the corner before it.
         {{pt(0, 0, 0.5), pt(-1.5, 3.5, 0.75)},
          {pt(-1.5, 3.5, 0.75), pt(-0.25, 2.25, 0.5)},
          {pt(-0.25, 2.25, 0.5), pt(4.375, 3.125, 0.5)}}},
        {interp(4, 2),
         {pt(0, 0), pt(10, 0), pt(10, 10), pt(0, 10)},
         {{pt(0, 0), pt(10, 5)}, {pt(10, 5), pt(5, 10)}}},
        {interp(4, 3),
         {pt(0, 0), pt(8, 0), pt(8, 8), pt(0, 8), pt(0, 16)},
         {{pt(0, 0), pt(4, 8)}, {pt(4, 8), pt(0, 16)}}},
    };
    for (const Case &c : cases) {
        StrokeRun run;
        run.begin(c.settings, {}, c.points.front());
        std::vector<Segment> seen;
        for (std::size_t i = 1; i < c.points.size(); ++i) {
            const bool final = i + 1 == c.points.size();
            // The walked count is read before the point goes in, so that a point which merely
            // fills the window can be told from one that lays a segment.
            const std::int32_t walked = run.pipeline.state().segmentsWalked;
            run.point(c.points[i], final);
            if (run.pipeline.state().segmentsWalked > walked) {
                // The strategy shows just its latest segment, so the ends are copied before the
                // next point replaces them.
                const StrokeSegment &s = run.pipeline.strategy()->segment();
                seen.push_back({s.start, s.end});
            }
        }
        // The sizes must match before the loop below may index both lists.
        ASSERT_EQ(seen.size(), c.segments.size()) << "type " << c.settings.type;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].start, c.segments[i].start)
                << "type " << c.settings.type << " #" << i;
            EXPECT_EQ(seen[i].end, c.segments[i].end) << "type " << c.settings.type << " #" << i;
        }
    }
}

TEST(StrokeInterpolators, LineDrawsStraightSegmentsThroughEveryPoint) {
    StrokeRun run;
    run.run(interp(0), {pt(0, 0), pt(10, 0), pt(10, 10)});
    // The path is 20 pixels long, so this asks for about one dab per pixel or more.
    ASSERT_GE(run.engine.dabs.size(), 20u);
    for (const auto &dab : run.engine.dabs) {
        const bool first = dab.point.y == 0 && dab.point.x >= 0 && dab.point.x <= px(10);
        const bool second = dab.point.x == px(10) && dab.point.y >= 0 && dab.point.y <= px(10);
        EXPECT_TRUE(first || second) << dab.point.x << "," << dab.point.y;
    }
    // Dabs fall at spacing steps, so the last may stop short of (10, 10), but by no more than a
    // pixel.
    EXPECT_NEAR(run.engine.dabs.back().point.y, px(10), px(1));
}

TEST(StrokeInterpolators, MidpointLineCutsCornersAndRunsOnePointBehind) {
    StrokeRun run;
    run.run(interp(1), {pt(0, 0), pt(10, 0), pt(10, 10)});
    ASSERT_FALSE(run.engine.dabs.empty());
    for (const auto &dab : run.engine.dabs) {
        const double x = dab.point.x / 65536.0;
        const double y = dab.point.y / 65536.0;
        const bool first = dab.point.y == 0 && x <= 5.0;
        // On the segment from (5, 0) to (7.5, 5): y = 2 (x - 5).
        const bool second = x >= 5.0 && x <= 7.5 && std::abs(y - 2.0 * (x - 5.0)) < 0.001;
        EXPECT_TRUE(first || second) << x << "," << y;
    }
    const auto &last = run.engine.dabs.back();
    // The stroke ends at (7.5, 5), the mean of (10, 10) and the earlier corner (5, 0), and never
    // reaches the last input point.
    EXPECT_NEAR(last.point.x, px(7.5), px(1));
    EXPECT_NEAR(last.point.y, px(5), px(1));
}

TEST(StrokeInterpolators, BezierCurveEndsAtTheMidpointOfTheLastTwoPoints) {
    StrokeRun run;
    run.begin(interp(4, 2), {}, pt(0, 0));
    // Two points are too few for a quadratic curve, so nothing is drawn until the third arrives.
    EXPECT_EQ(run.point(pt(10, 0), false), 0);
    EXPECT_GT(run.point(pt(10, 10), false), 0);
    const StrokeSegment &seg = run.pipeline.strategy()->segment();
    EXPECT_EQ(seg.start, pt(0, 0));
    EXPECT_EQ(seg.end, pt(10, 5));
    // The curve leaves (0, 0) towards (10, 0) and bends down to (10, 5).
    const auto &last = run.engine.dabs.back();
    // The curve stays inside the triangle of its control points (0, 0), (10, 0) and (10, 5), which
    // bounds x by 10 and y by 5.
    EXPECT_LE(last.point.x, px(10));
    EXPECT_LE(last.point.y, px(5));
    // The next curve starts at that midpoint.
    run.point(pt(0, 10), false);
    EXPECT_EQ(run.pipeline.strategy()->segment().start, pt(10, 5));
    EXPECT_EQ(run.pipeline.strategy()->segment().end, pt(5, 10));
}

TEST(StrokeInterpolators, BSplineFollowsTheMeanOfTheWindow) {
    // On a straight, evenly spaced run of points the cubic spline's means lie on the points, so
    // every segment runs from one input point to the previous one, one input point at a time.
    StrokeRun run;
    run.begin(interp(2, 3), {}, pt(0, 0));
    std::vector<StrokePoint> ends;
    for (int i = 1; i <= 6; ++i) {
        run.point(pt(4 * i, 0), false);
        // Early points that only fill the window return zero and have no segment end to record.
        if (run.counts.back() > 0)
            ends.push_back(run.pipeline.strategy()->segment().end);
    }
    ASSERT_FALSE(ends.empty());
    // Inputs are 4 pixels apart, so the ends must be too. The tolerance is 4 units of 1/65536
    // pixel, enough for rounding alone.
    for (std::size_t i = 1; i < ends.size(); ++i)
        EXPECT_NEAR(ends[i].x - ends[i - 1].x, px(4), 4);
    for (const auto &dab : run.engine.dabs)
        EXPECT_NEAR(dab.point.y, 0, 2);
}

TEST(StrokeInterpolators, AveragerAbsorbsPointsNearTheGroupStart) {
    StrokeRun run;
    run.begin(interp(3, 3, 5, 3), {}, pt(0, 0));
    // Held by reference, so the checks below see the state as it stands after the latest point.
    const StrokeWalkState &state = run.pipeline.state();
    run.point(pt(1, 0, 0.25), false);
    EXPECT_EQ(state.pointsAdded, 1);
    run.point(pt(2, 0, 0.5), false);
    EXPECT_EQ(state.pointsAdded, 1);
    // The third point fills the group of 3 and closes it. The mean of x = 1, 2, 3 is 2 and of the
    // pressures 0.5; the begin point at 0 is not part of it, or x would be 1.5.
    run.point(pt(3, 0, 0.75), false);
    EXPECT_EQ(state.pointsAdded, 2);
    EXPECT_EQ(state.points()[0], pt(2, 0, 0.5)) << "the group's mean enters the window";
    // A point beyond the distance closes the open group with its mean and starts a new one.
    run.point(pt(4, 0), false);
    // The point lies 16 pixels from the group start at (4, 0), beyond the distance of 5. The group
    // closes with a single member, so its mean is that member.
    run.point(pt(20, 0), false);
    EXPECT_EQ(state.pointsAdded, 3);
    EXPECT_EQ(state.points()[0], pt(4, 0));
}

TEST(StrokeInterpolators, ViewScaleSetsTheSmoothingDistance) {
    struct Case {
        std::int32_t view;
        std::int32_t distance;
    };
    // The distance of 6 is divided by the view percentage: 200 gives 3 and 50 gives 12. A view of
    // 0 counts as 100, which also keeps it out of the division.
    for (const Case c : {Case{0, px(6)}, Case{100, px(6)}, Case{200, px(3)}, Case{50, px(12)}}) {
        StrokeRun run;
        run.begin(interp(5, 3, 6, 4, c.view), {}, pt(0, 0));
        const auto *s = dynamic_cast<const SmoothBezierStrategy *>(run.pipeline.strategy());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->averager().distance(), c.distance) << "view " << c.view;
        EXPECT_EQ(s->averager().count(), 4);
    }
}

TEST(StrokeInterpolators, Type255KeepsThePreviousSettingAndStrategy) {
    StrokeRun run;
    run.run(interp(4, 3), {pt(0, 0), pt(5, 5)});
    const StrokeStrategy *before = run.pipeline.strategy();
    // Both values of this setting are ignored: the order stays 3, not 7.
    run.run(interp(255, 7), {pt(0, 0), pt(5, 5)});
    EXPECT_EQ(run.pipeline.strategy(), before);
    EXPECT_EQ(run.pipeline.strategy()->type(), 4);
    EXPECT_EQ(run.pipeline.strategy()->order(), 3);
    run.run(interp(2, 5), {pt(0, 0), pt(5, 5)});
    EXPECT_EQ(run.pipeline.strategy()->type(), 2);
    EXPECT_EQ(run.pipeline.strategy()->order(), 5);
}

TEST(StrokeInterpolators, PressureGammaAppliesToIncomingPoints) {
    StrokeRun run;
    StrokeParams params;
    params.gamma = 200;
    run.begin(interp(0), params, pt(0, 0, 0.5));
    // A gamma of 200 squares the pressure: 0.5 becomes 0.25, which is 0x4000. Full pressure maps
    // to itself.
    EXPECT_EQ(run.pipeline.state().points()[0].pressure, 0x4000);
    run.point(pt(1, 0, 1.0), false);
    EXPECT_EQ(run.pipeline.state().points()[0].pressure, 0x10000);
}

TEST(StrokeInterpolators, EveryTypeReachesTheStrokeAndReplaysBitIdentically) {
    std::vector<StrokePoint> path;
    // Pressure climbs from 0.3 to 0.963 over the 40 points, so it stays below full.
    for (int i = 0; i < 40; ++i)
        path.push_back({px(50 + 30 * std::cos(i * 0.2)), px(50 + 20 * std::sin(i * 0.3)),
                        px(0.3 + 0.017 * i)});
    for (const StrokeInterpSettings &s : {interp(0), interp(1), interp(2, 4), interp(3, 3, 3, 4),
                                          interp(4, 3), interp(5, 4, 2, 3)}) {
        StrokeParams params;
        params.options[0] = 1;
        params.scatter = 40;
        params.startTaper = 6;
        params.endTaper = 6;
        StrokeRun first;
        // Jitter and scatter are on in both runs, so equal dabs also show that a fresh run repeats
        // the same variation.
        first.method.radiusJitter = 30;
        first.run(s, path, params);
        StrokeRun second;
        second.method.radiusJitter = 30;
        second.run(s, path, params);
        // More dabs than input points, which keeps two empty runs from passing as equal.
        EXPECT_GT(first.engine.dabs.size(), 40u) << "type " << s.type;
        EXPECT_EQ(first.engine.dabs, second.engine.dabs) << "type " << s.type;
        EXPECT_EQ(first.pipeline.state().strokeRect, second.pipeline.state().strokeRect);
    }
}

} // namespace
} // namespace morvane
