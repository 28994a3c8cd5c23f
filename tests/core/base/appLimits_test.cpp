/*
 * Feeds requested limits into the clamping code and checks what is stored. The brush and paper
 * limits live in shared objects that appLimits() and paperLimits() return by reference, so one
 * call can change what later calls see, and the fixture puts the defaults back after its tests.
 * The percent tables and the stroke filter validation keep no such state and are tested without
 * the fixture.
 */
#include "core/base/appLimits.h"
#include "core/base/percentTables.h"
#include "core/base/strokeFilterParams.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class AppLimitsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Assigning through the returned reference replaces the shared object itself; without this
        // the next test would start from the limits set here.
        appLimits() = AppLimits{};
        paperLimits() = PaperSizeLimits{};
    }
};

// The radius is clamped to 200..1600, then rounded down: 399 gives 392 in steps of 8, 410 gives
// 400 in steps of 20, 1599 gives 1560 in steps of 40. The tip sizes fit twice the radius rounded
// down to 32 and at least 512: 1560 gives 3120, then 3104.
TEST_F(AppLimitsTest, BrushRadiusIsClampedAndRoundedToItsStep) {
    struct Case {
        int in, radius, slider, tipMax, paramMax;
    } cases[] = {
        {207, 200, 130, 512, 500},     {410, 400, 130, 800, 600},     {500, 500, 135, 992, 600},
        {1599, 1560, 169, 3104, 1000}, {5000, 1600, 170, 3200, 1000}, {-3, 200, 130, 512, 500},
        {399, 392, 129, 768, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(applyBrushRadiusMax(c.in), c.radius);
        const AppLimits &l = appLimits();
        EXPECT_EQ(l.maxBrushRadius, c.radius);
        EXPECT_EQ(l.maxBrushRadiusHundredths, c.radius * 100);
        EXPECT_EQ(l.maxBrushRadiusSliderPos, c.slider);
        EXPECT_EQ(l.penTipSizeMax, c.tipMax);
        EXPECT_EQ(l.penTipParamMax, c.paramMax);
    }
}

TEST_F(AppLimitsTest, SliderPositionsOfTheRadiusLimitFollowTheSizeScale) {
    // Above 200 pixels the limit's slider position is the scale's position of ten times it.
    for (int r : {208, 400, 420, 800, 840, 1600}) {
        // The list starts at 208 because the limit 200 stores position 130, while the scale puts
        // 2000 tenths at 105.
        applyBrushRadiusMax(r);
        EXPECT_EQ(appLimits().maxBrushRadiusSliderPos, sizeToSliderPos(10 * r)) << r;
    }
    struct Case {
        int tenths, pos;
    } cases[] = {{0, 0},      {100, 20},   {101, 20},   {400, 50},   {1000, 80},
                 {2000, 105}, {4000, 130}, {8000, 150}, {8400, 151}, {16000, 170}};
    // Sizes between two positions round down, so 101 tenths stays at 20 like 100.
    for (const Case &c : cases)
        EXPECT_EQ(sizeToSliderPos(c.tenths), c.pos) << c.tenths;
}

// The limits are 8 and 12000 pixels, converted with the dpi after that is clamped to 36..1200. In
// the second case dpi 10 becomes 36 first, so the largest height is 12000 / 36 and not 12000 / 10.
TEST_F(AppLimitsTest, PaperSizesAreClampedInTheirUnit) {
    struct Case {
        NewPaperParams in;
        NewPaperParams out;
    } cases[] = {
        {{0, 72, 640, 480}, {0, 72, 640, 480}},
        {{5, 10, 3, 99999}, {2, 36, 3, 12000.0f / 36}},
        {{2, 36, 0.1f, 5}, {2, 36, 8.0f / 36, 5}},
        {{-1, 5000, 20000, 1}, {0, 1200, 12000, 8}},
        {{1, 254, 0.5f, 2000}, {1, 254, 0.8f, 1200.0f}},
    };
    for (const Case &c : cases) {
        NewPaperParams p = c.in;
        p.clamp();
        EXPECT_EQ(p.unit, c.out.unit);
        EXPECT_EQ(p.dpi, c.out.dpi);
        EXPECT_FLOAT_EQ(p.width, c.out.width);
        EXPECT_FLOAT_EQ(p.height, c.out.height);
    }
}

TEST_F(AppLimitsTest, NewPaperMaximumFollowsTheIniLimitAndPaperLimitsTheirOwn) {
    appLimits().paperMaxW = 4000;
    NewPaperParams p{0, 72, 9000, 9000};
    p.clamp();
    EXPECT_EQ(p.width, 4000);
    EXPECT_EQ(p.height, 4000);

    PaperSizeLimits limits;
    limits.maxWidth = 5000;
    NewPaperParams q{0, 10, 7000, 3};
    // The 4000 set above is still in force but does not apply here: 7000 is cut to this object's
    // own 5000.
    EXPECT_EQ(limits.clampSize(q), 5000);
    EXPECT_EQ(q.dpi, 36);
    EXPECT_EQ(q.height, 8);
    PaperSizeLimits::Range w{}, h{};
    limits.toUnit(2, 100, w, h);
    EXPECT_FLOAT_EQ(w.min, 0.08f);
    EXPECT_FLOAT_EQ(w.max, 50.0f);
    // Setting maxWidth leaves the height limit at 12000 pixels, which is 120 at 100 dpi.
    EXPECT_FLOAT_EQ(h.max, 120.0f);
}

TEST(PercentTables, ConvertBothWaysWithoutLoss) {
    EXPECT_EQ(kPercentOfByte[2], 0);
    EXPECT_EQ(kPercentOfByte[3], 1);
    EXPECT_EQ(kPercentOfByte[128], 50);
    EXPECT_EQ(kPercentOfByte[255], 100);
    EXPECT_EQ(kByteOfPercent[0], 2);
    EXPECT_EQ(kByteOfPercent[1], 5);
    EXPECT_EQ(kByteOfPercent[50], 130);
    EXPECT_EQ(kByteOfPercent[99], 254);
    EXPECT_EQ(kByteOfPercent[100], 255);
    // Just this direction is lossless: byte 128 gives 50 percent, but 50 percent gives byte 130,
    // the largest byte that still truncates to 50.
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(kPercentOfByte[kByteOfPercent[p]], p) << p;
}

// Out-of-range options are corrected without making the result false, as {0, 0, 9, 9} shows; a
// changed type or sub does make it false. Type 9 becomes 5 and its options then follow the ranges
// of type 5.
TEST(StrokeFilterParams, ValidationClampsPerKindAndJudgesTypeAndSub) {
    struct Case {
        StrokeFilterParams in, out;
        bool valid;
    } cases[] = {
        {{3, 1, 25, 2, 0}, {3, 2, 20, 3, 0}, false}, {{3, 4, 5, 7, 0}, {3, 4, 5, 7, 0}, true},
        {{1, 3, 9, 9, 0}, {1, 0, 0, 0, 0}, false},   {{0, 0, 9, 9, 0}, {0, 0, 0, 0, 0}, true},
        {{9, 8, 1, 1, 0}, {5, 8, 2, 3, 0}, false},   {{2, 40, 4, 4, 0}, {2, 16, 0, 0, 0}, false},
    };
    // Copied by value because validate() corrects the object in place.
    for (Case c : cases) {
        EXPECT_EQ(c.in.validate(), c.valid) << c.in.type;
        EXPECT_EQ(c.in.type, c.out.type);
        EXPECT_EQ(c.in.sub, c.out.sub);
        EXPECT_EQ(c.in.opt0, c.out.opt0);
        EXPECT_EQ(c.in.opt1, c.out.opt1);
    }
}

} // namespace
} // namespace morvane
