/*
 * Tests the spline weight tables and the two kernels that turn a window of stroke points into one
 * curve point. Positions, weights and the curve parameter are fixed-point numbers with 0x10000 as
 * 1, and windows hold the newest point first. The B-spline kernel reads the shared tables, each
 * derived from the one a degree lower, while the Bernstein kernel builds its own basis and can
 * measure a curve to turn distance into a parameter.
 */
#include "core/brush/curveKernel_p.h"
#include "core/brush/rampTableList_p.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

const RampTableList &tables() {
    RampTableList &list = RampTableList::global();
    // Builds the shared list on first need, so each test can run alone or in any order. EXPECT is
    // used because the function returns a value.
    if (list.count() < RampTableList::kLevels) {
        EXPECT_TRUE(list.build());
    }
    return list;
}

TEST(RampTableList, LinearRampAndQuadraticCentre) {
    const RampTable *linear = tables().table(0);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->degree, 1);
    EXPECT_EQ(linear->halfSupport, 0x10000);
    const std::int32_t *v = linear->values.as<std::int32_t>();
    // One unit spans 4096 entries, so the ramp falls by 65536 / 4096 = 16 per entry: entry 1 is
    // 0xFFF0 and entry 4095 is 0x10.
    EXPECT_EQ(v[0], 0x10000);
    EXPECT_EQ(v[1], 0xFFF0);
    EXPECT_EQ(v[4095], 0x10);
    EXPECT_EQ(v[4096], 0);

    const RampTable *quadratic = tables().table(1);
    ASSERT_NE(quadratic, nullptr);
    EXPECT_EQ(quadratic->degree, 2);
    // The support reaches 1.5 to each side, 0x18000, and the half width is that rounded up to
    // whole steps. The centre value 0xC000 is 0.75.
    EXPECT_EQ(quadratic->halfWidth, 2);
    EXPECT_EQ(quadratic->halfSupport, 0x18000);
    EXPECT_EQ(quadratic->values.as<std::int32_t>()[0], 0xC000);
    // The quadratic spline is 1/8 at 1.0 and 0 from 1.5 on.
    EXPECT_EQ(quadratic->at(0x10000), 0x2000);
    EXPECT_EQ(quadratic->at(0x18000), 0);
}

TEST(RampTableList, EveryTableIsSymmetricAndNormalised) {
    for (std::int32_t i = 0; i < RampTableList::kLevels; ++i) {
        const RampTable *t = tables().table(i);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->degree, i + 1);
        // Half of degree + 1, rounded up: degree 2 gives 2 from 1.5, and degree 3 also gives 2.
        EXPECT_EQ(t->halfWidth, (i + 3) / 2);
        for (std::int32_t y : {0x1234, 0x8000, 0x10000, 0x17777})
            EXPECT_EQ(t->at(y), t->at(-y)) << "degree " << i + 1;
        // Integer shifts of a cardinal B-spline sum to one.
        std::int64_t sum = 0;
        // Samples at 0.1875 plus whole steps. Going from -halfWidth to halfWidth covers the whole
        // support, so no nonzero weight is missed; the tolerance below takes up the rounding of
        // the entries.
        for (std::int32_t k = -t->halfWidth; k <= t->halfWidth; ++k)
            sum += t->at(0x3000 + k * 0x10000);
        EXPECT_NEAR(static_cast<double>(sum), 65536.0, 64.0) << "degree " << i + 1;
    }
}

TEST(RampTableList, DeriveRefusesUnfittingPreviousTable) {
    RampTable out;
    // Refused without a previous table, from degree 1 straight to 3, and for 33 from table 15.
    // Degree 2 from degree 1 is the step that works.
    EXPECT_FALSE(RampTableList::deriveLevel(out, 3, nullptr));
    EXPECT_FALSE(RampTableList::deriveLevel(out, 3, tables().table(0)));
    EXPECT_FALSE(RampTableList::deriveLevel(out, 33, tables().table(15)));
    EXPECT_TRUE(RampTableList::deriveLevel(out, 2, tables().table(0)));
    EXPECT_EQ(out.values.as<std::int32_t>()[0], 0xC000);
}

std::vector<StrokePoint> ramp(int n) {
    std::vector<StrokePoint> w;
    for (int i = 0; i < n; ++i)
        w.push_back({i << 16, (3 * i) << 16, 0x8000});
    return w;
}

TEST(BSplineKernel, WeightsCentreOnHalfWidthEntry) {
    BSplineKernel kernel(&tables());
    ASSERT_TRUE(kernel.select(3));
    EXPECT_EQ(kernel.width(), 4);
    EXPECT_EQ(kernel.centre(), 3);
    EXPECT_EQ(kernel.innerWidth(), 1);
    const auto w = ramp(5);
    StrokePoint p;
    // The cubic weights 1/6, 2/3, 1/6 around entry 2 (newest first) at t = 0, around entry 1
    // at t = 1: on a straight, evenly spaced window the mean is the centre point itself.
    ASSERT_TRUE(kernel.evaluate(p, w.data(), 5, 0));
    // ramp() puts entry i at (i, 3i), so the centre entry 2 lies at (2, 6), and at t = 1 the curve
    // reaches entry 1.
    EXPECT_NEAR(p.x, 2 << 16, 2);
    EXPECT_NEAR(p.y, 6 << 16, 4);
    EXPECT_EQ(p.pressure, 0x8000 + 8);
    ASSERT_TRUE(kernel.evaluate(p, w.data(), 5, 0x10000));
    EXPECT_NEAR(p.x, 1 << 16, 2);
    // Three points are fewer than the kernel's width of 4, and 0x10001 lies just past the end of
    // the parameter range.
    EXPECT_FALSE(kernel.evaluate(p, w.data(), 3, 0));
    EXPECT_FALSE(kernel.evaluate(p, w.data(), 5, 0x10001));
}

TEST(BSplineKernel, SelectBeyondTheTablesKeepsThePreviousOrder) {
    BSplineKernel kernel(&tables());
    EXPECT_FALSE(kernel.isReady());
    ASSERT_TRUE(kernel.select(4));
    EXPECT_FALSE(kernel.select(17));
    EXPECT_FALSE(kernel.select(0));
    EXPECT_EQ(kernel.order(), 4);
    EXPECT_EQ(kernel.width(), 6);
}

TEST(BernsteinKernel, BuildLimits) {
    BernsteinKernel kernel;
    EXPECT_FALSE(kernel.build(33));
    EXPECT_FALSE(kernel.build(0));
    EXPECT_FALSE(kernel.isReady());
    ASSERT_TRUE(kernel.build(1));
    EXPECT_TRUE(kernel.isReady());
    // Parameter 1024 is a quarter of 4096 steps, so the first basis function of degree 1 is 1 -
    // 0.25.
    EXPECT_FLOAT_EQ(kernel.basis(0, 1024), 0.75f);
    // Degree 32 needs C(32, 16) = 601080390, which no factorial of 32 fits in 64 bits for.
    ASSERT_TRUE(kernel.build(32));
    // At the midpoint t and 1 - t are equal, so the powers cancel in the quotient and the binomial
    // coefficient is left.
    EXPECT_FLOAT_EQ(kernel.basis(16, 2048) / kernel.basis(0, 2048), 601080390.0f);
}

TEST(BernsteinKernel, EndsAreTheOuterControlPointsExactly) {
    BernsteinKernel kernel;
    ASSERT_TRUE(kernel.build(2));
    // Window newest first: control point 0 is the oldest (entry 2).
    const std::vector<StrokePoint> w{
        {0x40000, 0x8000, 0x3000}, {0x20000, 0x60000, 0x5000}, {0x1234, 0x5678, 0x9000}};
    StrokePoint p;
    ASSERT_TRUE(kernel.evaluate(p, w.data(), 3, 0));
    EXPECT_EQ(p, w[2]);
    ASSERT_TRUE(kernel.evaluate(p, w.data(), 3, 0x10000));
    EXPECT_EQ(p, w[0]);
    // Halfway: (P0 + 2 P1 + P2) / 4.
    ASSERT_TRUE(kernel.evaluate(p, w.data(), 3, 0x8000));
    EXPECT_NEAR(p.x, (0x1234 + 2 * 0x20000 + 0x40000) / 4, 1);
    EXPECT_NEAR(p.y, (0x5678 + 2 * 0x60000 + 0x8000) / 4, 1);
}

TEST(BernsteinKernel, ArcLengthTableTurnsDistanceIntoParameter) {
    BernsteinKernel kernel;
    ASSERT_TRUE(kernel.build(2));
    // A straight, evenly parameterised curve from (0, 0) to (20, 0).
    const std::vector<StrokePoint> w{{20 << 16, 0, 0}, {10 << 16, 0, 0}, {0, 0, 0}};
    std::int32_t length = 0;
    // measure() has to run first, since paramAtDistance() reads the table it fills. Control points
    // at 0, 10 and 20 give x = 20t, so distance 5 lies at t = 0.25, which is 0x4000.
    ASSERT_TRUE(kernel.measure(w.data(), 3, 10, length));
    EXPECT_NEAR(length, 20 << 16, 16);
    EXPECT_EQ(kernel.paramAtDistance(0), 0);
    EXPECT_EQ(kernel.paramAtDistance(length), 0x10000);
    EXPECT_NEAR(kernel.paramAtDistance(5 << 16), 0x4000, 16);
}

} // namespace
} // namespace morvane
