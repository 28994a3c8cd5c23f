/*
 * Pins the tables for gamma, levels, saturation and lightness to fixed reference values, and
 * checks when the objects that hold such tables rebuild them. A true answer means that something
 * was built, false that the setting was unchanged or refused, so the tests repeat a call or pass a
 * bad value and then look at the table again. GammaTables, LevelParams and CurvePair10 are reset
 * before their first use. The last test sums three histograms into a fourth.
 */
#include "core/filters/toneCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvane {
namespace {

TEST(GammaTables, TablesMatchTheReferenceLevels) {
    struct Case {
        int gamma;
        int at[6]; // at 0, 32, 64, 128, 192, 255
    };
    // The levels fit 255 * (i / 255) ^ (gamma / 100): at gamma 200, 128 gives 64.25, so 64. A
    // gamma above 100 darkens here, while in LevelTable it brightens.
    const Case cases[] = {{200, {0, 4, 16, 64, 145, 255}}, {50, {0, 90, 128, 181, 221, 255}}};
    const int inputs[6] = {0, 32, 64, 128, 192, 255};
    for (const auto &c : cases) {
        std::uint8_t table[256];
        buildGammaTable(c.gamma, table);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(table[inputs[k]], c.at[k]) << c.gamma << " at " << inputs[k];
    }
    std::uint8_t table[256];
    buildGammaTable(10, table);
    EXPECT_EQ(table[1], 147);
    EXPECT_EQ(table[128], 238);
    buildGammaTable(100, table);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i);
}

TEST(GammaTables, BuildsOnlyChangedChannels) {
    GammaTables t;
    t.reset();
    EXPECT_TRUE(t.setGamma(100, 100, 100)); // the unset marker differs from every real value
    EXPECT_FALSE(t.setGamma(100, 100, 100));
    // Only the second value changes, and it belongs to green: green takes the gamma 200 level
    // while red keeps its identity table.
    EXPECT_TRUE(t.setGamma(100, 200, 100));
    EXPECT_EQ(t.green[128], 64);
    EXPECT_EQ(t.red[128], 128);
}

TEST(LevelTable, TablesMatchTheReferenceLevels) {
    struct Case {
        LevelSetting s;
        int inputs[5];
        int outputs[5];
    };
    // After the first field come the input low, gamma, input high and the output range. In the
    // second case 100 lies a third of the way from 50 to 200 and gives 85. In the last case both
    // input ends are 128, which makes a step: 127 gives 7 and 128 gives 99.
    const Case cases[] = {
        {{0, 0, 200, 255, 0, 255}, {25, 50, 100, 128, 200}, {79, 112, 159, 180, 225}},
        {{0, 50, 100, 200, 0, 255}, {0, 50, 100, 150, 200}, {0, 0, 85, 170, 255}},
        {{0, 0, 100, 255, 100, 200}, {0, 100, 128, 200, 255}, {100, 139, 150, 178, 200}},
        {{0, 128, 100, 128, 7, 99}, {0, 127, 128, 129, 255}, {7, 7, 99, 99, 99}},
    };
    for (const auto &c : cases) {
        LevelTable t;
        ASSERT_TRUE(t.buildTable(c.s));
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(t.table[c.inputs[k]], c.outputs[k], 1) << "at " << c.inputs[k];
        EXPECT_FALSE(t.buildTable(c.s)) << "the same setting again builds nothing";
    }
}

TEST(LevelTable, RefusesSettingsOutOfRangeAndKeepsTheTable) {
    LevelTable t;
    ASSERT_TRUE(t.buildTable({0, 0, 200, 255, 0, 255}));
    const std::uint8_t before = t.table[100];
    // 9 and 1001 are refused as gammas, and so is a low end above its high end; equal ends are
    // accepted, as the step case above shows.
    const LevelSetting bad[] = {{0, 0, 9, 255, 0, 255},     {0, 0, 1001, 255, 0, 255},
                                {0, 0, 100, 256, 0, 255},   {0, 0, 100, 255, -1, 255},
                                {0, 200, 100, 100, 0, 255}, {0, 0, 100, 255, 200, 100}};
    for (const auto &s : bad)
        EXPECT_FALSE(t.buildTable(s));
    EXPECT_EQ(t.table[100], before);
    EXPECT_EQ(t.setting.gamma, 200);
}

TEST(LevelParams, OneChannelResetsTheOthersAndReportsOnlyItself) {
    LevelParams p;
    p.reset();
    // A first field of 0 sets all three channels, so red and blue have something to lose in the
    // next call.
    ASSERT_TRUE(p.setLevels({0, 0, 200, 255, 0, 255}));
    // Red and blue go back to the identity, but only green's build is reported: the same
    // green setting again is no change although the others were rebuilt.
    EXPECT_TRUE(p.setLevels({2, 0, 200, 255, 0, 255}));
    EXPECT_EQ(p.red.table[100], 100);
    EXPECT_EQ(p.blue.table[100], 100);
    EXPECT_NE(p.green.table[100], 100);
    EXPECT_FALSE(p.setLevels({2, 0, 200, 255, 0, 255}));
}

TEST(CurvePair10, SaturationCurveMatchesTheReference) {
    struct Case {
        int v;
        int at[5]; // at 0, 256, 512, 768, 1023
    };
    // The values are cut, not rounded: 256 * 65535 / 1023 = 16399.8 gives 16399. Above 0 the curve
    // is full from 1023 - 10 * v on, which is 523 for 50 and 23 for 100.
    const Case cases[] = {{0, {0, 16399, 32799, 49199, 65535}},
                          {50, {0, 32078, 64156, 65535, 65535}},
                          {-50, {0, 8391, 16783, 25175, 33535}}};
    const int inputs[5] = {0, 256, 512, 768, 1023};
    for (const auto &c : cases) {
        std::uint16_t curve[1024];
        ASSERT_TRUE(buildSaturationCurve(curve, c.v));
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(curve[inputs[k]], c.at[k]) << c.v << " at " << inputs[k];
    }
    std::uint16_t curve[1024];
    ASSERT_TRUE(buildSaturationCurve(curve, -100));
    // The top falls by 640 for each step below 0: 65535 - 100 * 640 = 1535.
    EXPECT_EQ(curve[1023], 1535);
    ASSERT_TRUE(buildSaturationCurve(curve, 100));
    EXPECT_LT(curve[22], 65535);
    EXPECT_EQ(curve[23], 65535);
}

TEST(CurvePair10, LightnessCurveMatchesTheReference) {
    struct Case {
        int v;
        int at[5];
    };
    const Case cases[] = {{0, {0, 16384, 32768, 49183, 65535}},
                          {50, {0, 24701, 46252, 56778, 65535}},
                          {-50, {0, 7600, 20458, 42636, 65535}}};
    const int inputs[5] = {0, 256, 512, 768, 1023};
    for (const auto &c : cases) {
        std::uint16_t curve[1024];
        ASSERT_TRUE(buildLightnessCurve(curve, c.v));
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(curve[inputs[k]], c.at[k], 1) << c.v << " at " << inputs[k];
    }
    for (int v : {100, -100}) {
        std::uint16_t curve[1024];
        ASSERT_TRUE(buildLightnessCurve(curve, v));
        // The input that gives the middle level 32768 moves by 4 for each step of v: 112 for 100,
        // 912 for -100.
        EXPECT_EQ(curve[512 - 4 * v], 32768);
    }
}

TEST(CurvePair10, RefusedValuesLeaveCurvesAndCacheAlone) {
    CurvePair10 c;
    c.reset();
    EXPECT_EQ(c.saturation, 0);
    EXPECT_EQ(c.lightness, 0);
    const std::uint16_t before = c.lightnessCurve[300];
    EXPECT_FALSE(buildLightnessCurve(c.lightnessCurve, 101));
    EXPECT_FALSE(buildSaturationCurve(c.saturationCurve, -101));
    EXPECT_EQ(c.lightnessCurve[300], before);
    c.setHue(200);
    // As 16 bits, 32768 and -32768 are the same pattern, so both ends of the hue range must meet
    // here.
    EXPECT_EQ(static_cast<std::uint16_t>(c.hueShift), 32768);
    c.setHue(-200);
    EXPECT_EQ(static_cast<std::uint16_t>(c.hueShift), 32768);
    c.setHue(-1);
    // 32768 / 200 = 163.84 for each step, cut towards zero.
    EXPECT_EQ(c.hueShift, -163);
}

TEST(LevelHistogram, SumSaturatesAndFindsTheFirstExtremes) {
    LevelHistogram h[4];
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 256; ++i)
            h[k].counts[i] = 10;
        // Left at 2560 although some counts change below, so the summed total must come from these
        // totals and not from a recount.
        h[k].total = 2560;
    }
    // The two large counts add up to 0x110000000, which would wrap to a small number in 32 bits;
    // the sum must stop at the largest value instead.
    h[0].counts[7] = 0xF0000000u;
    h[1].counts[7] = 0x20000000u;
    h[0].counts[9] = 0; // 20 at level 9
    h[1].counts[3] = 0; // 20 at level 3 too: the first wins
    sumLevelHistograms(h);
    EXPECT_EQ(h[3].counts[7], 0xFFFFFFFFu);
    EXPECT_EQ(h[3].counts[0], 30u);
    EXPECT_EQ(h[3].maxLevel, 7u);
    EXPECT_EQ(h[3].maxCount, 0xFFFFFFFFu);
    EXPECT_EQ(h[3].minLevel, 3u);
    EXPECT_EQ(h[3].minCount, 20u);
    EXPECT_EQ(h[3].total, 3u * 2560u);
}

} // namespace
} // namespace morvane
