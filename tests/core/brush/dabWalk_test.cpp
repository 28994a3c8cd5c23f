/*
 * Feeds short strokes through a StrokeRun and checks the dabs its engine recorded: position,
 * radius, pressure and angle, plus the carry and rectangles in the pipeline state. Lengths, radii
 * and pressures are 16.16 fixed point, so 0x10000 is one pixel or full pressure. Tests that need
 * just the finished dabs pass the whole list of points to run, while those that look between
 * points call begin and then point. Some build a StrokeDabSource over a begun pipeline to ask for
 * step and taper lengths directly.
 */
#include "core/brush/strokeDabSource_p.h"
#include "core/brush/strokeWalkState.h"
#include "strokeRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace morvane {
namespace {

StrokeInterpSettings lines() {
    return {0, 0, 0, 0, 0};
}

TEST(DabWalk, StraightStrokeOfConstantPressureLaysDabsAtTheSpacing) {
    StrokeRun run;
    run.run(lines(), {pt(0, 20), pt(100, 20)});
    // Spacing 100 per mille of a 10 px radius: 0.1 in single precision times 65536, truncated,
    // scales the radius to a step of 65530.
    const std::int32_t step = 65530;
    // The step is 6 units short of a pixel, so 100 steps reach 6553000 of the line's 6553600
    // units. The dab at distance 0 makes it 101.
    ASSERT_EQ(run.engine.dabs.size(), 101u);
    for (std::size_t i = 0; i < run.engine.dabs.size(); ++i) {
        const auto &dab = run.engine.dabs[i];
        EXPECT_NEAR(dab.point.x, static_cast<std::int32_t>(i) * step, 100) << i;
        EXPECT_EQ(dab.point.y, px(20));
        EXPECT_EQ(dab.point.pressure, 0x10000);
        EXPECT_EQ(dab.radius, 10 << 16);
        EXPECT_FALSE(dab.snap);
    }
    // The spacing runs on across points: the same line in four pieces lays the same dabs.
    StrokeRun pieces;
    pieces.run(lines(), {pt(0, 20), pt(25, 20), pt(50, 20), pt(75, 20), pt(100, 20)});
    // Must be fatal, because the loop below uses the same index into both dab lists.
    ASSERT_EQ(pieces.engine.dabs.size(), 101u);
    for (std::size_t i = 0; i < pieces.engine.dabs.size(); ++i)
        EXPECT_NEAR(pieces.engine.dabs[i].point.x, run.engine.dabs[i].point.x, 100) << i;
}

TEST(DabWalk, StepFollowsTheDabRadiusWithAnEighthPixelFloor) {
    StrokeRun run;
    run.engine.radius = 1 << 16;
    run.begin(lines(), {}, pt(0, 0));
    StrokeDabSource source(run.pipeline);
    // A tenth of this 1 px radius would be 6553 units, below the floor of 8192 (65536 / 8), so the
    // floor wins. At 20 px the product 131060 is far above it.
    EXPECT_EQ(source.spacing(1 << 16), 8192);
    EXPECT_EQ(source.spacing(20 << 16), 20 * 6553);

    // Pressure drives the radius: a thinner dab is followed by a shorter step.
    StrokeRun thin;
    StrokeParams params;
    params.options[0] = 1;
    thin.run(lines(), {pt(0, 0, 0.5), pt(20, 0, 0.5)}, params);
    ASSERT_GE(thin.engine.dabs.size(), 3u);
    const std::int32_t radius = thin.engine.dabs[0].radius;
    EXPECT_EQ(radius, px(2.5) + px(3.75)); // minimum 1/4 of 10 px, plus half the range
    // The radius is 6.25 px, or 409600 units, so the step comes to 40956 units, about 0.62 px,
    // instead of the 65530 of a full 10 px dab.
    EXPECT_NEAR(thin.engine.dabs[1].point.x - thin.engine.dabs[0].point.x,
                static_cast<std::int64_t>(radius) * 65530 / (10 << 16), 100);
}

TEST(DabWalk, SegmentShorterThanTheCarryDrawsNothing) {
    StrokeRun run;
    StrokeParams params;
    params.spacing = 1000; // one radius, 10 px
    run.begin(lines(), params, pt(0, 0));
    // The first dab falls at distance 0 and the next is due at 10 px. This segment covers 1 px of
    // that, which leaves 9 px to carry into the next one.
    EXPECT_EQ(run.point(pt(1, 0), false), 1);
    EXPECT_EQ(run.pipeline.state().carry, px(9));
    // Moving 1 px more does not use up the 9 px carry, so no dab is laid, yet the carry must still
    // shrink and the distance still grow. Otherwise slow strokes made of tiny segments would lose
    // their spacing.
    EXPECT_EQ(run.point(pt(2, 0), false), 0);
    EXPECT_EQ(run.pipeline.state().carry, px(8));
    EXPECT_EQ(run.pipeline.state().distance, px(2));
}

TEST(DabWalk, FloorRadiusOfTheTapers) {
    struct Case {
        std::int32_t nominal;
        std::int32_t floor;
    };
    // These values fit radius / 16 + 0.625 px, held between 0.75 and 2 px and never above the
    // nominal radius. For example, 18 px gives 1.125 + 0.625 = 1.75 px (0x1C000), 32 px stops at 2
    // px, and 0.5 px stays as it is.
    for (const Case c : {Case{0x8000, 0x8000}, Case{0x10000, 0xC000}, Case{0x20000, 0xC000},
                         Case{0x60000, 0x10000}, Case{0x160000, 0x20000}, Case{0x120000, 0x1C000},
                         Case{0x200000, 0x20000}})
        EXPECT_EQ(StrokeDabSource::floorRadius(c.nominal), c.floor) << c.nominal;
}

TEST(DabWalk, TaperLengthIsEighthsOfTheRadiusAtLeastThreePixels) {
    StrokeRun run;
    StrokeParams params;
    params.startTaper = 8;
    params.endTaper = 4;
    run.begin(lines(), params, pt(0, 0));
    StrokeDabSource source(run.pipeline);
    EXPECT_EQ(source.startTaper(), px(10));
    EXPECT_EQ(source.endTaper(), px(5));
    // The same source is asked again after the change, so the taper must follow the engine's
    // current radius. Eight eighths of 1 px would be 1 px, which the minimum raises to 3 px.
    run.engine.radius = 1 << 16;
    EXPECT_EQ(source.startTaper(), px(3));
}

TEST(DabWalk, StartTaperGrowsTheDabsAndFadesThemIn) {
    StrokeRun run;
    StrokeParams params;
    params.startTaper = 8;
    run.run(lines(), {pt(0, 0), pt(30, 0)}, params);
    const auto &dabs = run.engine.dabs;
    ASSERT_GT(dabs.size(), 12u);
    EXPECT_EQ(dabs[0].point.pressure, 0) << "the first dab at distance 0 fades to nothing";
    EXPECT_EQ(dabs[0].radius, StrokeDabSource::floorRadius(10 << 16));
    for (std::size_t i = 1; i < dabs.size(); ++i)
        EXPECT_GE(dabs[i].radius, dabs[i - 1].radius);
    // The taper is 10 px long on a 30 px line, so the last dab lies well past it and must be back
    // at full radius and pressure.
    EXPECT_EQ(dabs.back().radius, 10 << 16);
    EXPECT_EQ(dabs.back().point.pressure, 0x10000);

    // With fades off the first dab keeps its density.
    StrokeRun noFade;
    // Setting this flag to true is what keeps the density: the run above, which leaves it at its
    // default, starts at pressure 0.
    noFade.engine.fade = true;
    noFade.run(lines(), {pt(0, 0), pt(30, 0)}, params);
    EXPECT_EQ(noFade.engine.dabs[0].point.pressure, 0x10000);
}

TEST(DabWalk, EndTaperShrinksTheLastDabs) {
    StrokeRun run;
    StrokeParams params;
    params.endTaper = 8;
    // The end taper covers the last 10 px of the 40 px path, so the first dab keeps the full
    // radius and the shrinking shows only near the end.
    run.run(lines(), {pt(0, 0), pt(10, 0), pt(40, 0)}, params);
    const auto &dabs = run.engine.dabs;
    ASSERT_GT(dabs.size(), 30u);
    EXPECT_EQ(dabs.front().radius, 10 << 16);
    EXPECT_LT(dabs.back().radius, px(2));
    EXPECT_LT(dabs.back().point.pressure, 0x10000 / 4);
    for (std::size_t i = 1; i < dabs.size(); ++i)
        EXPECT_LE(dabs[i].radius, dabs[i - 1].radius);
}

TEST(DabWalk, ClickDrawsOneCentredDabAtTheMethodDensity) {
    StrokeRun run;
    StrokeParams params;
    params.density = 500;
    params.startTaper = 8;
    params.endTaper = 8;
    run.run(lines(), {pt(3.4, 4.6, 0.3)}, params);
    ASSERT_EQ(run.engine.dabs.size(), 1u);
    // The density of 500 per mille gives half of 0x10000. Neither the point's own pressure of 0.3
    // nor the two tapers may alter a click, which also keeps its full radius.
    EXPECT_EQ(run.engine.dabs[0].point.pressure, 0x8000);
    EXPECT_EQ(run.engine.dabs[0].radius, 10 << 16);
    EXPECT_TRUE(run.engine.dabs[0].snap);
    // The centre (3.4, 4.6) is cut down to pixel (3, 4), not rounded, then widened on each side by
    // the 10 px radius and 2 px of margin, giving -9, -8, 15, 16.
    EXPECT_EQ(run.pipeline.state().strokeRect, (Rect{3 - 10 - 2, 4 - 10 - 2, 3 + 12, 4 + 12}));
}

TEST(DabWalk, PressureDrivesDensityAboveTheMinimum) {
    StrokeRun run;
    run.method.minDensity = 20;
    StrokeParams params;
    params.options[1] = 1;
    run.run(lines(), {pt(0, 0, 0.5), pt(5, 0, 0.5)}, params);
    ASSERT_FALSE(run.engine.dabs.empty());
    const std::int32_t c = (20 << 16) / 100;
    // With c = 13107, half pressure adds half of the remaining 52429, so the result is 39321,
    // about 60 percent. The product 52429 * 0x8000 still fits in 32 signed bits.
    EXPECT_EQ(run.engine.dabs[0].point.pressure, c + ((0x10000 - c) * 0x8000 >> 16));
}

TEST(DabWalk, TipOfSizeZeroDrawsNothing) {
    StrokeRun run;
    run.engine.radius = 0;
    run.run(lines(), {pt(0, 0), pt(10, 0), pt(20, 5)});
    EXPECT_EQ(run.total(), 0);
    EXPECT_TRUE(run.engine.dabs.empty());
    run.run(lines(), {pt(4, 4)});
    EXPECT_TRUE(run.engine.dabs.empty());
}

TEST(DabWalk, JitterDependsOnlyOnTheFirstPoint) {
    // Each call builds a new StrokeRun, so equal results cannot come from state left over by an
    // earlier stroke.
    auto jittered = [](StrokePoint start) {
        StrokeRun run;
        run.method.radiusJitter = 60;
        run.method.angleJitter = 40;
        run.engine.shaped = true;
        StrokeParams params;
        params.scatter = 100;
        run.run(lines(), {start, pt(60, 60)}, params);
        return run.engine.dabs;
    };
    const auto a = jittered(pt(1, 2, 0.7));
    const auto b = jittered(pt(1, 2, 0.7));
    EXPECT_EQ(a, b);
    const auto c = jittered(pt(1, 3, 0.7));
    ASSERT_EQ(a.size() > 3, true);
    EXPECT_NE(a[1].point.x, c[1].point.x);
    bool radiusVaries = false;
    bool angleVaries = false;
    for (const auto &dab : a) {
        radiusVaries |= dab.radius != a[0].radius;
        angleVaries |= dab.angle != a[0].angle;
    }
    EXPECT_TRUE(radiusVaries);
    EXPECT_TRUE(angleVaries);

    // The method's jitter switch turns radius, angle and position jitter off together.
    StrokeRun off;
    off.method.radiusJitter = 60;
    off.method.tipJitterOff = 1;
    StrokeParams params;
    params.scatter = 100;
    off.run(lines(), {pt(0, 0), pt(20, 0)}, params);
    for (const auto &dab : off.engine.dabs) {
        EXPECT_EQ(dab.radius, 10 << 16);
        // The path runs along y = 0, so any scatter that got through would show as a non-zero y.
        EXPECT_EQ(dab.point.y, 0);
    }
}

TEST(DabWalk, RectanglesHoldEveryScatteredDab) {
    // Scatter of three radii pushes dabs far off a horizontal path; every dab, where it was
    // drawn, must lie inside the rectangles of its walk and of the stroke, or the stroke
    // commits it cut.
    StrokeRun run;
    run.engine.radius = px(12.5);
    StrokeParams params;
    params.scatter = 300;
    params.spacing = 200;
    run.begin(lines(), params, pt(60, 80));
    const std::int32_t half = 13; // ceil(12.5)
    // Works on whole pixels: the centre is shifted down to its pixel and the radius, rounded up to
    // 13, is taken on both sides.
    const auto inside = [half](const Rect &r, const StrokePoint &c) {
        const std::int32_t x = c.x >> 16;
        const std::int32_t y = c.y >> 16;
        return x - half >= r.left && x + half <= r.right && y - half >= r.top &&
               y + half <= r.bottom;
    };
    std::int32_t farOff = 0;
    for (int i = 1; i <= 8; ++i) {
        // Remembers where this segment's dabs begin, since segmentRect is compared only with the
        // dabs laid by the latest call to point. strokeRect is checked against the full list after
        // the stroke.
        const std::size_t first = run.engine.dabs.size();
        run.point(pt(60 + 25 * i, 80), i == 8);
        for (std::size_t d = first; d < run.engine.dabs.size(); ++d) {
            const StrokePoint &c = run.engine.dabs[d].point;
            farOff += std::abs((c.y >> 16) - 80) > half + 2;
            EXPECT_TRUE(inside(run.pipeline.state().segmentRect, c)) << "dab " << d;
        }
    }
    ASSERT_GT(run.engine.dabs.size(), 10u);
    // Without this the containment checks could pass on dabs that hardly left the path, where a
    // rectangle built from the unscattered line would do as well.
    EXPECT_GT(farOff, 3) << "the scatter must push some dabs beyond the path's own rectangle";
    for (std::size_t d = 0; d < run.engine.dabs.size(); ++d)
        EXPECT_TRUE(inside(run.pipeline.state().strokeRect, run.engine.dabs[d].point)) << d;
}

TEST(DabWalk, DabsTurnWithTheStroke) {
    struct Case {
        StrokePoint to;
        bool imageNib;
        std::int32_t angle;
    };
    // Angles are degrees in 16.16 with y pointing down, so a stroke towards +y is 90. Without an
    // image nib, opposite directions share one angle: 180 becomes 0 and 270 becomes 90. An image
    // nib keeps the full turn.
    for (const Case c : {Case{pt(0, 20), false, 90 << 16}, Case{pt(20, 0), false, 0},
                         Case{pt(-20, 0), false, 0}, Case{pt(-20, 0), true, 180 << 16},
                         Case{pt(0, -20), true, 270 << 16}, Case{pt(0, -20), false, 90 << 16}}) {
        StrokeRun run;
        run.engine.shaped = true;
        run.engine.follows = true;
        run.engine.imageNib = c.imageNib;
        run.run(lines(), {pt(0, 0), c.to});
        ASSERT_GT(run.engine.dabs.size(), 2u);
        // Includes the first dab, which must already have the direction of the stroke although it
        // lies on the starting point.
        for (const auto &dab : run.engine.dabs)
            EXPECT_EQ(dab.angle, c.angle) << c.to.x << "," << c.to.y;
    }
}

} // namespace
} // namespace morvane
