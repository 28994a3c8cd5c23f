/*
 * Checks blend mode arithmetic on single bytes: a base value d, a blend value s and a weight m go
 * in, and the result replaces d. The same expected bytes are asked of the pixel routine, of the
 * row routines in the sets from runnableRowSets and of the row routine stored in the table, so a
 * change to one form has to be matched in the others. Further tests sweep value ranges for zero
 * weight, neutral blend values and the ends of the dividing modes. Exclusion is allowed a
 * difference of one between its row and pixel forms.
 */
#include <cstdint>
#include <vector>

#include "core/blend/blendModeTable.h"
#include "core/blend/blendPixel.h"
#include "support/blendTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class BlendModeFormulas : public ::testing::Test {};

struct FormulaCase {
    int mode;
    std::uint8_t d, s, m, expected;
};

// Worked from the mode formulas with exact floor divisions.
const FormulaCase kFormulaCases[] = {
    {0, 200, 100, 255, 100},
    {0, 60, 200, 128, 130},
    {0, 131, 77, 200, 88},
    {0, 17, 240, 31, 44},
    {1, 200, 100, 255, 78},
    {1, 60, 200, 128, 53},
    {1, 131, 77, 200, 59},
    {1, 17, 240, 31, 16},
    {2, 200, 100, 255, 255},
    {2, 60, 200, 128, 160},
    {2, 131, 77, 200, 191},
    {2, 17, 240, 31, 46},
    {3, 200, 100, 255, 100},
    {3, 60, 200, 128, 0},
    {3, 131, 77, 200, 71},
    {3, 17, 240, 31, 0},
    {4, 200, 100, 255, 222},
    {4, 60, 200, 128, 136},
    {4, 131, 77, 200, 160},
    {4, 17, 240, 31, 44},
    {5, 200, 100, 255, 188},
    {5, 60, 200, 128, 77},
    {5, 131, 77, 200, 91},
    {5, 17, 240, 31, 18},
    {6, 200, 100, 255, 115},
    {6, 60, 200, 128, 33},
    {6, 131, 77, 200, 28},
    {6, 17, 240, 31, 15},
    {7, 200, 100, 255, 255},
    {7, 60, 200, 128, 157},
    {7, 131, 77, 200, 174},
    {7, 17, 240, 31, 45},
    {8, 200, 100, 255, 45},
    {8, 60, 200, 128, 32},
    {8, 131, 77, 200, 28},
    {8, 17, 240, 31, 15},
    {9, 200, 100, 255, 255},
    {9, 60, 200, 128, 157},
    {9, 131, 77, 200, 191},
    {9, 17, 240, 31, 45},
    {10, 200, 100, 255, 100},
    {10, 60, 200, 128, 100},
    {10, 131, 77, 200, 70},
    {10, 17, 240, 31, 42},
    {11, 200, 100, 255, 144},
    {11, 60, 200, 128, 113},
    {11, 131, 77, 200, 129},
    {11, 17, 240, 31, 42},
    {12, 200, 100, 255, 100},
    {12, 60, 200, 128, 60},
    {12, 131, 77, 200, 88},
    {12, 17, 240, 31, 17},
    {13, 200, 100, 255, 200},
    {13, 60, 200, 128, 130},
    {13, 131, 77, 200, 131},
    {13, 17, 240, 31, 44},
    {14, 200, 100, 255, 191},
    {14, 60, 200, 128, 77},
    {14, 131, 77, 200, 112},
    {14, 17, 240, 31, 21},
    {15, 200, 100, 255, 156},
    {15, 60, 200, 128, 115},
    {15, 131, 77, 200, 90},
    {15, 17, 240, 31, 42},
    {16, 200, 100, 255, 185},
    {16, 60, 200, 128, 99},
    {16, 131, 77, 200, 67},
    {16, 17, 240, 31, 32},
    {17, 200, 100, 255, 144},
    {17, 60, 200, 128, 132},
    {17, 131, 77, 200, 51},
    {17, 17, 240, 31, 44},
    {18, 200, 100, 255, 200},
    {18, 60, 200, 128, 102},
    {18, 131, 77, 200, 131},
    {18, 17, 240, 31, 42},
    // The ends of the divided modes.
    {6, 255, 0, 255, 255},
    {6, 254, 0, 255, 0},
    {7, 0, 255, 255, 0},
    {7, 1, 255, 255, 255},
    {16, 0, 255, 255, 255},
    {16, 255, 0, 255, 0},
    {17, 0, 255, 255, 254},
    {15, 0, 255, 255, 255},
};

// Runs one element through a row routine at a position that a vector step covers and at one
// that the scalar tail covers.
std::vector<std::uint8_t> rowResults(BlendRowFn fn, const FormulaCase &c) {
    // 37 leaves five elements over after whole steps of 8, 16 or 32, so index 0 falls in a step
    // and index 36 in the remainder. A multiple of the step width would leave the tail untested.
    constexpr int kLength = 37;
    std::vector<std::uint8_t> d(kLength, c.d), s(kLength, c.s), m(kLength, c.m);
    fn(d.data(), s.data(), m.data(), kLength);
    return {d[0], d[kLength - 1]};
}

TEST_F(BlendModeFormulas, EveryModeGivesItsFormulaInPixelAndRowRoutines) {
    for (const FormulaCase &c : kFormulaCases) {
        // The bytes are cast to int because a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " d " << int(c.d) << " s "
                                        << int(c.s) << " m " << int(c.m));
        // The routines write their result over the base, so each case starts from its own copy.
        std::uint8_t pixel = c.d;
        BlendModeTable::entry(c.mode).pixelFn(&pixel, c.s, c.m);
        EXPECT_EQ(pixel, c.expected);
        for (const BlendRowSet *set : runnableRowSets()) {
            SCOPED_TRACE(set->name);
            EXPECT_EQ(rowResults(set->modeRow[c.mode], c),
                      (std::vector<std::uint8_t>{c.expected, c.expected}));
        }
        // The table holds its own row pointer, which the loop over the sets does not go through,
        // so it is checked separately.
        EXPECT_EQ(rowResults(BlendModeTable::entry(c.mode).rowFn, c),
                  (std::vector<std::uint8_t>{c.expected, c.expected}));
    }
}

// Every (d, s) pair in one row, with one weight for the whole row.
struct AllPairs {
    std::vector<std::uint8_t> d, s, m;
    // The low byte of the index becomes d and the high byte s, so 256·256 elements hold each pair
    // once: index 0x1234 has d 0x34 and s 0x12. The expected base can then be recomputed from the
    // index alone.
    explicit AllPairs(std::uint8_t weight) : d(65536), s(65536), m(65536, weight) {
        for (int i = 0; i < 65536; ++i) {
            d[i] = std::uint8_t(i & 0xFF);
            s[i] = std::uint8_t(i >> 8);
        }
    }
};

// With m at 0 the mix is (255·d + 0·blend)/255 = d, whatever the mode computed. Covering all pairs
// also reaches the inputs where a mode divides by zero or saturates, which must not leak into the
// result.
TEST_F(BlendModeFormulas, ZeroWeightLeavesEveryBaseValueInEveryMode) {
    for (const BlendRowSet *set : runnableRowSets()) {
        for (int mode = 0; mode < kSeparableModeCount; ++mode) {
            // Built anew for each mode because the row routine overwrites d; reusing it would let
            // one mode's error show up under the next.
            AllPairs rows(0);
            set->modeRow[mode](rows.d.data(), rows.s.data(), rows.m.data(), 65536);
            for (int i = 0; i < 65536; ++i)
                ASSERT_EQ(rows.d[i], i & 0xFF)
                    << set->name << " mode " << mode << " s " << (i >> 8);
        }
    }
}

TEST_F(BlendModeFormulas, NeutralBlendValuesLeaveTheBaseAtFullWeight) {
    // Modes and the blend value that leaves every base value unchanged at full weight.
    const struct {
        // Multiply, for example, gives d·255/255 = d, and linear light gives d + 2·128 − 256 = d.
        // Mode 14 is listed with both 127 and 128, since either middle value must leave the base
        // alone.
        int mode;
        int s;
    } neutral[] = {{1, 255}, {6, 255},  {8, 255},  {12, 255}, {2, 0},  {3, 0},
                   {4, 0},   {7, 0},    {9, 0},    {10, 0},   {11, 0}, {13, 0},
                   {5, 128}, {14, 128}, {14, 127}, {17, 128}};
    for (const auto &n : neutral) {
        for (int d = 0; d < 256; ++d) {
            std::uint8_t v = std::uint8_t(d);
            BlendModeTable::entry(n.mode).pixelFn(&v, std::uint8_t(n.s), 255);
            ASSERT_EQ(v, d) << "mode " << n.mode << " s " << n.s;
        }
    }
}

TEST_F(BlendModeFormulas, MidBlendValueQuirksOfTheLightModes) {
    const auto apply = [](int mode, int d, int s) {
        std::uint8_t v = std::uint8_t(d);
        // At weight 255 the mix is (0·d + 255·blend)/255, so the byte that comes back is the blend
        // value itself.
        BlendModeTable::entry(mode).pixelFn(&v, std::uint8_t(s), 255);
        return int(v);
    };
    for (int d = 0; d < 256; ++d) {
        // Hard light and pin light at 128 lift only 0; vivid light lifts only 254.
        EXPECT_EQ(apply(kBlendHardLight, d, 128), d == 0 ? 1 : d);
        // Both results equal max(d, 1): a base of 0 comes out as 1 and the rest stay put, which is
        // why 128 is missing from the neutral values of these modes.
        EXPECT_EQ(apply(kBlendPinLight, d, 128), d == 0 ? 1 : d);
        EXPECT_EQ(apply(kBlendVividLight, d, 128), d == 254 ? 255 : d);
        // Linear light's constant is 256: 127 lowers by 2.
        EXPECT_EQ(apply(kBlendLinearLight, d, 127), d >= 2 ? d - 2 : 0);
        // The divided modes at their ends.
        EXPECT_EQ(apply(kBlendBurn, d, 0), d == 255 ? 255 : 0);
        // The divisor 255 − s is 0 here, so the result is settled by case: a base of 0 stays 0 and
        // the others saturate. Burn mirrors this at s 0, where only 255 survives.
        EXPECT_EQ(apply(kBlendDodge, d, 255), d == 0 ? 0 : 255);
        // Vivid light does not share those exceptions: base 0 still goes to 255 here, and base 255
        // still goes to 0 on the next line.
        EXPECT_EQ(apply(kBlendVividLight, d, 255), 255);
        EXPECT_EQ(apply(kBlendVividLight, d, 0), 0);
    }
}

TEST_F(BlendModeFormulas, ExclusionRowsRoundTheirSubtrahendUp) {
    // 2·127·1/255 is 254/255, just short of one. The pixel form takes 0 from 127 + 1 and gives
    // 128; the row form takes 1 and gives 127.
    std::uint8_t pixel = 127;
    BlendModeTable::entry(kBlendExclusion).pixelFn(&pixel, 1, 255);
    EXPECT_EQ(pixel, 128);
    for (const BlendRowSet *set : runnableRowSets()) {
        std::vector<std::uint8_t> d(21, 127), s(21, 1), m(21, 255);
        set->modeRow[kBlendExclusion](d.data(), s.data(), m.data(), 21);
        EXPECT_EQ(d, std::vector<std::uint8_t>(21, 127)) << set->name;
    }
    // The row form is never above the pixel form and at most one below it, inside 0..255.
    for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
            // The last argument chooses the rounding: true for the row form, false for the pixel
            // form.
            const int row = int(blendValue(kBlendExclusion, d, s, true));
            const int px = int(blendValue(kBlendExclusion, d, s, false));
            ASSERT_TRUE(row == px || row == px - 1) << d << "," << s;
            // With row at most px, a lower bound on row and an upper bound on px keep both within
            // a byte.
            ASSERT_GE(row, 0);
            ASSERT_LE(px, 255);
        }
    }
}

TEST_F(BlendModeFormulas, TowardSourceRoutinesReachTheBlendValue) {
    const BlendModeEntry &normal = BlendModeTable::entry(kBlendNormal);
    std::uint8_t d = 0, s = 1, m = 1;
    // The exact mix is (254·0 + 1·1)/255, a fraction above 0. Rounding toward the source makes it
    // 1, while the plain row routine below floors it back to 0.
    normal.rowFnTowardSource(&d, &s, &m, 1);
    EXPECT_EQ(d, 1);
    d = 0;
    normal.rowFn(&d, &s, &m, 1);
    EXPECT_EQ(d, 0);

    // Repeated application at the weakest weight arrives at the blend value from either side,
    // where the plain mix stalls.
    for (int start : {0, 255}) {
        std::uint8_t v = std::uint8_t(start);
        const std::uint8_t target = 100, weight = 1;
        // At weight 1 a step moves one level: 0 becomes 1 because 100/255 is rounded up, and 255
        // becomes 254 because 254.4 is rounded down. The farther start needs 155 steps, so the
        // limit of 255 only stops a routine that stalls.
        for (int i = 0; i < 255 && v != target; ++i)
            normal.rowFnTowardSource(&v, &target, &weight, 1);
        EXPECT_EQ(v, target);
    }

    // Multiply mixes toward d·s/255, which is never above d, so it rounds down.
    const BlendModeEntry &multiply = BlendModeTable::entry(kBlendMultiply);
    for (const BlendRowSet *set : runnableRowSets()) {
        std::vector<std::uint8_t> dv(19, 200), sv(19, 100), mv(19, 128);
        // This routine is a separate member of the set, not one of the modeRow entries, so the
        // formula table above does not cover it.
        set->multiplyTowardSource(dv.data(), sv.data(), mv.data(), 19);
        // ((255 − 128)·200 + 128·78)/255 = 138.8
        EXPECT_EQ(dv, std::vector<std::uint8_t>(19, 138)) << set->name;
    }
    std::uint8_t v = 200, sv = 100, mv = 128;
    multiply.rowFnTowardSource(&v, &sv, &mv, 1);
    EXPECT_EQ(v, 138);
}

TEST_F(BlendModeFormulas, SoftLightCurvesAreExactAtTheirKnots) {
    // The values fit the curve ((16x − 12)x + 4)x up to x = 0.25 and the square root beyond it,
    // floored. Entries 63 and 64 lie on either side of that change at 63.75: the root of 64/255
    // times 255 is 127.7, stored as 127.
    const struct {
        int i, v8, v16;
    } knots[] = {{0, 0, 0},        {1, 3, 1015},      {32, 87, 22583},  {63, 126, 32574},
                 {64, 127, 32831}, {128, 180, 46431}, {255, 255, 65535}};
    for (const auto &k : knots) {
        EXPECT_EQ(SoftLightCurve8[k.i], k.v8) << k.i;
        EXPECT_EQ(SoftLightCurve16[k.i], k.v16) << k.i;
    }
    // Starts at 1 because each entry is compared with the one before it; entry 0 is already fixed
    // by the first knot.
    for (int i = 1; i < 256; ++i) {
        EXPECT_GE(SoftLightCurve8[i], SoftLightCurve8[i - 1]);
        EXPECT_GE(SoftLightCurve8[i], i); // the curve never falls below the diagonal
    }
}

} // namespace
} // namespace morvane
