/*
 * Checks the per-channel blend functions and the compositing formulas that call them, in 16-bit
 * integers and in floats. The first two tests look up a function by mode and compare its result
 * with worked values. The other two pass such functions to the compositing routines, where the
 * last two numbers of a call are weights. Setting a weight to zero or full isolates one term of a
 * formula at a time.
 */
#include <cstdint>

#include "core/blend/blendForms.h"
#include "core/blend/blendPixel.h"
#include "support/blendTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class BlendForms : public ::testing::Test {};

// Results are 32 bits wide because some functions leave the 16-bit range: mode 2 gives 50000 +
// 20000 = 70000 uncapped, and mode 3 gives 10000 - 40000 as 2^32 - 30000 = 4294937296.
struct Case16 {
    int mode;
    // Modes 6 and 7 have cases where the divisor would be zero. Mode 6 with b = 0 gives 65535 for
    // a = 65535 but 0 for a = 65534, and mode 7 with b = 65535 gives 0 for a = 0 but 65535 for a =
    // 1. Away from that edge, mode 7 gives 10000 × 65535 / 25535 = 25664.
    std::uint32_t a, b, expected;
};

// Worked from the 16-bit formulas with exact integer arithmetic.
const Case16 kCases16[] = {
    {0, 50000, 20000, 20000},
    {0, 1234, 65535, 65535},
    {1, 50000, 20000, 15259},
    {1, 10000, 40000, 6103},
    {2, 50000, 20000, 70000},
    {2, 1234, 65535, 66769},
    {3, 50000, 20000, 30000},
    {3, 10000, 40000, 4294937296u},
    {4, 50000, 20000, 54741},
    {5, 50000, 20000, 43947},
    {5, 10000, 40000, 12207},
    {6, 50000, 20000, 14631},
    {6, 65535, 0, 65535},
    {6, 65534, 0, 0},
    {7, 10000, 40000, 25664},
    {7, 0, 65535, 0},
    {7, 1, 65535, 65535},
    {8, 50000, 20000, 4465},
    {8, 10000, 40000, 0},
    {9, 50000, 20000, 65535},
    {10, 1234, 65535, 64301},
    {11, 50000, 20000, 39482},
    {11, 65535, 65535, 0},
    {11, 32769, 65535, 32766},
    {12, 10000, 40000, 10000},
    {13, 10000, 40000, 40000},
    {14, 50000, 20000, 45382},
    {14, 10000, 40000, 13409},
    {14, 1234, 65535, 3922},
    {14, 1, 32768, 1},
    {15, 50000, 20000, 30518},
    {15, 10000, 40000, 22258},
    {16, 50000, 20000, 40083},
    {16, 10000, 40000, 12832},
    {16, 0, 65535, 65535},
    {16, 65535, 0, 0},
    {17, 50000, 20000, 24464},
    {17, 12345, 32768, 12345},
    {18, 50000, 20000, 40000},
    {18, 10000, 40000, 14465},
    {19, 5, 6, 6},
    {23, 5, 6, 6},
};

TEST_F(BlendForms, SixteenBitChannelFunctions) {
    for (const Case16 &c : kCases16)
        EXPECT_EQ(blendChannel16(c.mode)(c.a, c.b), c.expected)
            << "mode " << c.mode << " a " << c.a << " b " << c.b;
    // The same pointer is expected, so an index below the range falls back to normal. Modes 19 and
    // 23 in the table return b, just as mode 0 does.
    EXPECT_EQ(blendChannel16(-1), blendChannel16(kBlendNormal));
}

TEST_F(BlendForms, FloatChannelFunctions) {
    const struct {
        int mode;
        float a, b, expected;
    } cases[] = {
        {0, 0.3f, 0.6f, 0.6f},     {1, 0.5f, 0.5f, 0.25f},   {2, 0.75f, 0.5f, 1.25f},
        {3, 0.25f, 0.5f, -0.25f},  {4, 0.5f, 0.5f, 0.75f},   {5, 0.25f, 0.5f, 0.25f},
        {5, 0.75f, 0.5f, 0.75f},   {6, 0.5f, 0.0f, 0.0f},    {6, 1.0f, 0.0f, 1.0f},
        {6, 0.75f, 0.5f, 0.5f},    {7, 0.25f, 0.5f, 0.5f},   {7, 0.0f, 1.0f, 0.0f},
        {7, 0.1f, 1.0f, 1.0f},     {8, 0.25f, 0.5f, 0.0f},   {9, 0.75f, 0.5f, 1.0f},
        {10, 0.25f, 0.75f, 0.5f},  {11, 0.5f, 0.5f, 0.5f},   {12, 0.25f, 0.75f, 0.25f},
        {13, 0.25f, 0.75f, 0.75f}, {14, 1.0f, 1.0f, 1.0f},   {14, 0.25f, 1.0f, 0.5f},
        {14, 0.5f, 0.0f, 0.25f},   {15, 0.5f, 0.25f, 0.25f}, {15, 0.5f, 0.75f, 0.75f},
        {16, 0.5f, 0.0f, 0.0f},    {16, 0.5f, 1.0f, 1.0f},   {16, 0.25f, 0.75f, 0.5f},
        {17, 0.3f, 0.5f, 0.3f},    {17, 0.9f, 1.0f, 1.0f},   {18, 0.25f, 0.75f, 0.5f},
        {18, 0.75f, 0.25f, 0.5f},  {22, 0.1f, 0.2f, 0.2f},
    };
    // Add and subtract stay unclamped in floats too, with 1.25 and -0.25 expected. EXPECT_FLOAT_EQ
    // allows a few units in the last place, which values such as 0.3 need because they have no
    // exact float.
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(blendChannelFloat(c.mode)(c.a, c.b), c.expected)
            << "mode " << c.mode << " a " << c.a << " b " << c.b;
}

TEST_F(BlendForms, SixteenBitCompositing) {
    const Blend16Fn normal = blendChannel16(kBlendNormal);
    const Blend16Fn multiply = blendChannel16(kBlendMultiply);
    const Blend16Fn add = blendChannel16(kBlendAdd);
    const Blend16Fn subtract = blendChannel16(kBlendSubtract);
    // The premultiplied rule at its ends.
    EXPECT_EQ(composite16Premultiplied(40000, 30000, 0, 0, 32768, normal), 30000u * 32768 / 65535);
    // With the second weight at 0 only the first value counts: 40000 × 20000 / 65535 floors to
    // 12207.
    EXPECT_EQ(composite16Premultiplied(40000, 30000, 0, 20000, 0, normal), 40000u * 20000 / 65535);
    // Full alphas: the blended value itself.
    EXPECT_EQ(composite16Premultiplied(40000, 30000, 0, 65535, 65535, multiply), 18310u);
    // This form takes the already blended value, 18310 (40000 × 30000 / 65535, floored), in place
    // of a function.
    EXPECT_EQ(composite16PremultipliedValue(40000, 30000, 18310, 65535, 65535), 18310u);
    // Backdrop: the mix of c toward a by d feeds the function; e = 0 keeps a.
    EXPECT_EQ(composite16Backdrop(40000, 30000, 65535, 0, 65535, multiply), 30000u);
    // With d full, multiply sees a and not c. In the call above, d = 0 fed it c = 65535, which is
    // neutral for multiply and left 30000.
    EXPECT_EQ(composite16Backdrop(40000, 30000, 65535, 65535, 65535, multiply), 18310u);
    EXPECT_EQ(composite16Backdrop(40000, 30000, 65535, 65535, 0, multiply), 40000u);
    // Clamped forms never wrap: a negative subtract total gives 0, an add total above one 65535.
    EXPECT_EQ(composite16BackdropClamped(1000, 50000, 0, 65535, 65535, subtract), 0u);
    EXPECT_EQ(composite16BackdropClamped(60000, 50000, 0, 65535, 65535, add), 65535u);
    EXPECT_NEAR(double(composite16BackdropClamped(40000, 10000, 0, 65535, 65535, subtract)),
                30000.0, 1.0);
    EXPECT_EQ(composite16PremultipliedClamped(1000, 50000, 0, 65535, 65535, subtract), 0u);
    EXPECT_EQ(composite16PremultipliedClamped(60000, 50000, 0, 65535, 65535, add), 65535u);
    // Half weights stay near the exact value (single precision, truncated).
    EXPECT_NEAR(double(composite16BackdropClamped(40000, 10000, 0, 65535, 32768, subtract)),
                40000 * (1 - 32768 / 65535.0) + 30000 * 32768 / 65535.0, 1.0);
}

TEST_F(BlendForms, FloatTwoStageCompositing) {
    const BlendFloatFn normal = blendChannelFloat(kBlendNormal);
    const BlendFloatFn multiply = blendChannelFloat(kBlendMultiply);
    const BlendFloatFn subtract = blendChannelFloat(kBlendSubtract);
    // X = fn1(c, a) = a; t = a when d = 1; Y = t·b; result mixes X toward Y by e.
    EXPECT_FLOAT_EQ(compositeFloatTwoStage(0.5f, 0.5f, 0.0f, 1.0f, 1.0f, normal, multiply), 0.25f);
    // Half weight gives 0.5 × 0.5 + 0.5 × 0.25 = 0.375, where 0.25 is the multiplied value.
    EXPECT_FLOAT_EQ(compositeFloatTwoStage(0.5f, 0.5f, 0.0f, 1.0f, 0.5f, normal, multiply), 0.375f);
    // d = 0: the second stage sees the backdrop c.
    EXPECT_FLOAT_EQ(compositeFloatTwoStage(0.5f, 0.5f, 1.0f, 0.0f, 1.0f, normal, multiply), 0.5f);
    // Over a zero backdrop subtract gives −b; its negation is the merged subtract value.
    EXPECT_FLOAT_EQ(
        compositeFloatTwoStageNegated(0.0f, 0.25f, 0.0f, 1.0f, 1.0f, subtract, subtract), 0.25f);
    // Normal yields b = 0.25, whose negation is -0.25, and the result is held at 0.
    EXPECT_FLOAT_EQ(compositeFloatTwoStageNegated(0.5f, 0.25f, 0.0f, 1.0f, 1.0f, normal, normal),
                    0.0f);
    // The negated total is 3.0 and is held at 1.
    EXPECT_FLOAT_EQ(compositeFloatTwoStageNegated(0.0f, 3.0f, 0.0f, 1.0f, 1.0f, subtract, subtract),
                    1.0f);
}

} // namespace
} // namespace morvane
