/*
 * Computes blend formulas for one channel, in 16-bit integers and in single precision, and mixes
 * the blended value with its base by weights or alphas. Mode numbers become template
 * instantiations held in two compile-time tables; the lookup functions hand out a pointer, which
 * the caller passes to a compositor. The plain integer compositors need inputs and blended values
 * of at most 65535, while the clamped ones also take values outside that range. The 16-bit soft
 * light additionally reads a shared curve table.
 */
#include "core/blend/blendForms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/blend/blendPixel.h"

namespace morvane {
namespace {

constexpr std::uint32_t kOne = 65535;

// Takes a signed value so that a result below zero becomes 0 instead of wrapping to a huge
// unsigned number.
std::uint32_t clamp16(std::int64_t v) {
    return std::uint32_t(std::clamp<std::int64_t>(v, 0, kOne));
}

// Upper half of overlay and hard light: 65535 − (131070 − 2a)·(65535 − b)/65535.
std::uint32_t screenHalf16(std::uint32_t a, std::uint32_t b) {
    // Joins the lower half closely: hard light with a = 0 and b = 32768 gives 65535 - 131070 *
    // 32767 / 65535 = 1, next to 0 at b = 32767.
    return kOne - std::uint32_t(std::uint64_t(2 * kOne - 2 * a) * (kOne - b) / kOne);
}

// The mode is a template argument, so each function holds one formula and no mode test. Divisions
// truncate, and a product of two full values, 65535 * 65535 = 4294836225, still fits in 32 bits.
template <int Mode> std::uint32_t channel16(std::uint32_t a, std::uint32_t b) {
    if constexpr (Mode == kBlendMultiply) {
        return a * b / kOne;
    } else if constexpr (Mode == kBlendAdd) {
        return a + b;
    } else if constexpr (Mode == kBlendSubtract) {
        return a - b;
    } else if constexpr (Mode == kBlendScreen) {
        return a + b - a * b / kOne;
    } else if constexpr (Mode == kBlendOverlay) {
        return a >= 32768 ? screenHalf16(a, b) : 2 * a * b / kOne;
    } else if constexpr (Mode == kBlendBurn) {
        // Handled first to avoid dividing by zero: a full base stays full and anything darker
        // becomes 0. Otherwise a = 52428 and b = 32768 give 65535 - 26213 = 39322.
        if (b == 0)
            return a == kOne ? kOne : 0;
        return kOne - std::min(kOne, kOne * (kOne - a) / b);
    } else if constexpr (Mode == kBlendDodge) {
        // The mirror of burn: at full b the divisor would be zero, so a zero base stays 0 and any
        // other becomes full.
        if (b == kOne)
            return a > 0 ? kOne : 0;
        return std::min(kOne, kOne * a / (kOne - b));
    } else if constexpr (Mode == kBlendLinearBurn) {
        // Compared before subtracting, because the unsigned difference would wrap when the sum is
        // below 65535.
        return a + b > kOne ? a + b - kOne : 0;
    } else if constexpr (Mode == kBlendLinearDodge) {
        return std::min(kOne, a + b);
    } else if constexpr (Mode == kBlendDifference) {
        return a > b ? a - b : b - a;
    } else if constexpr (Mode == kBlendExclusion) {
        // Twice the product reaches 8589672450 for two full values, hence the 64-bit step.
        return std::uint32_t(a + b - std::uint64_t(2) * a * b / kOne);
    } else if constexpr (Mode == kBlendDarken) {
        return std::min(a, b);
    } else if constexpr (Mode == kBlendLighten) {
        return std::max(a, b);
    } else if constexpr (Mode == kBlendSoftLight) {
        if (b >= 32768) {
            // The curve is looked up by the high byte of a, so 0x8000 and 0x80FF read the same
            // entry. The difference is signed, so an entry below a lowers the result instead of
            // wrapping.
            const std::int64_t diff = std::int64_t(SoftLightCurve16[(a >> 8) & 0xFF]) - a;
            return std::uint32_t(std::int64_t(a) + diff * (std::int64_t(2 * b) - kOne) / kOne);
        }
        // Dividing between the two multiplications keeps the product within 32 bits. For a = 32768
        // and b = 0 this takes off 16383 and leaves 16385.
        return a - (kOne - a) * a / kOne * (kOne - 2 * b) / kOne;
    } else if constexpr (Mode == kBlendHardLight) {
        return b >= 32768 ? screenHalf16(a, b) : 2 * a * b / kOne;
    } else if constexpr (Mode == kBlendVividLight) {
        if (b == kOne)
            return kOne;
        // The upper half is a dodge at half strength. The quotient is twice the result, so 131070
        // and above means full; a = 16384 and b = 49151 give 65535 >> 1 = 32767.
        if (b >= 32768) {
            const std::uint32_t x = kOne * a / (kOne - b);
            return x > 131069 ? kOne : x >> 1;
        }
        if (b == 0)
            return 0;
        // The lower half does the same on the inverted base and inverts back. Unlike burn, b = 0
        // gives 0 even for a full base.
        const std::uint32_t x = kOne * (kOne - a) / b;
        return kOne - (x > 131069 ? kOne : x >> 1);
    } else if constexpr (Mode == kBlendLinearLight) {
        // Subtracting 65536 rather than 65535 makes b = 32768 leave a exactly unchanged.
        return clamp16(std::int64_t(a) + 2 * std::int64_t(b) - 65536);
    } else if constexpr (Mode == kBlendPinLight) {
        // Signed, since 2b - 65535 is negative in the lower half: a = 50000 and b = 10000 give
        // max(50000, -45535), then min with 20000, so 20000.
        const std::int64_t v = std::max<std::int64_t>(a, 2 * std::int64_t(b) - kOne);
        return std::uint32_t(std::min<std::int64_t>(v, 2 * std::int64_t(b)));
    } else {
        // Normal ends here, and so does any mode without a formula above, such as hue or
        // luminosity.
        return b;
    }
}

// D(a) of the soft-light curve, directly in single precision.
float softLightCurve(float a) {
    // Both pieces give 0.5 at a = 0.25, so the curve has no step where they meet.
    if (a <= 0.25f)
        return ((16.0f * a - 12.0f) * a + 4.0f) * a;
    return std::sqrt(a);
}

// The same modes with 1.0 as full value. Add and subtract may leave 0..1 here too, and soft light
// evaluates its curve directly instead of reading a table.
template <int Mode> float channelFloat(float a, float b) {
    if constexpr (Mode == kBlendMultiply) {
        return a * b;
    } else if constexpr (Mode == kBlendAdd) {
        return a + b;
    } else if constexpr (Mode == kBlendSubtract) {
        return a - b;
    } else if constexpr (Mode == kBlendScreen) {
        return a + b - a * b;
    } else if constexpr (Mode == kBlendOverlay) {
        return a <= 0.5f ? (a + a) * b : 1.0f - (1.0f - a) * 2.0f * (1.0f - b);
    } else if constexpr (Mode == kBlendBurn) {
        // Testing for b above zero also sends negative values to the branch without a division.
        if (b > 0.0f)
            return 1.0f - std::min(1.0f, (1.0f - a) / b);
        return a == 1.0f ? 1.0f : 0.0f;
    } else if constexpr (Mode == kBlendDodge) {
        if (b < 1.0f)
            return std::min(1.0f, a / (1.0f - b));
        return a != 0.0f ? 1.0f : 0.0f;
    } else if constexpr (Mode == kBlendLinearBurn) {
        return std::max(0.0f, a - 1.0f + b);
    } else if constexpr (Mode == kBlendLinearDodge) {
        return std::min(1.0f, a + b);
    } else if constexpr (Mode == kBlendDifference) {
        return std::fabs(a - b);
    } else if constexpr (Mode == kBlendExclusion) {
        return a + b - (a + a) * b;
    } else if constexpr (Mode == kBlendDarken) {
        return std::min(a, b);
    } else if constexpr (Mode == kBlendLighten) {
        return std::max(a, b);
    } else if constexpr (Mode == kBlendSoftLight) {
        if (b <= 0.5f)
            return a - (1.0f - 2.0f * b) * a * (1.0f - a);
        return a + (2.0f * b - 1.0f) * (softLightCurve(a) - a);
    } else if constexpr (Mode == kBlendHardLight) {
        return b <= 0.5f ? (a + a) * b : 1.0f - (1.0f - a) * 2.0f * (1.0f - b);
    } else if constexpr (Mode == kBlendVividLight) {
        if (b <= 0.5f)
            return b > 0.0f ? 1.0f - std::min(1.0f, (1.0f - a) / b * 0.5f) : 0.0f;
        return b < 1.0f ? std::min(1.0f, a / (1.0f - b) * 0.5f) : 1.0f;
    } else if constexpr (Mode == kBlendLinearLight) {
        return std::clamp(a - 1.0f + 2.0f * b, 0.0f, 1.0f);
    } else if constexpr (Mode == kBlendPinLight) {
        return std::min(std::max(a, 2.0f * b - 1.0f), 2.0f * b);
    } else {
        return b;
    }
}

// The pack runs from 0 upwards, so the position in the array is the mode number.
template <int... M> constexpr auto table16(std::integer_sequence<int, M...>) {
    return std::array<Blend16Fn, sizeof...(M)>{channel16<M>...};
}
template <int... M> constexpr auto tableFloat(std::integer_sequence<int, M...>) {
    return std::array<BlendFloatFn, sizeof...(M)>{channelFloat<M>...};
}
constexpr auto kChannel16 = table16(std::make_integer_sequence<int, kBlendModeCount>{});
constexpr auto kChannelFloat = tableFloat(std::make_integer_sequence<int, kBlendModeCount>{});

constexpr float kInv16 = 1.0f / 65535.0f;

std::uint32_t toClamped16(float v) {
    const float scaled = v * 65535.0f;
    // Written as a negated comparison so that NaN also gives 0. Both limits are tested before the
    // conversion, which is undefined for values an unsigned integer cannot hold.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 65535.0f)
        return kOne;
    return std::uint32_t(scaled);
}

} // namespace

Blend16Fn blendChannel16(std::int32_t mode) {
    // The default entry's number, 23, is outside the table and so gets normal as well.
    return mode >= 0 && mode < kBlendModeCount ? kChannel16[mode] : kChannel16[kBlendNormal];
}

BlendFloatFn blendChannelFloat(std::int32_t mode) {
    return mode >= 0 && mode < kBlendModeCount ? kChannelFloat[mode] : kChannelFloat[kBlendNormal];
}

std::uint32_t composite16Backdrop(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                  std::uint32_t d, std::uint32_t e, Blend16Fn fn) {
    // The two weights add up to 65535, so the sum cannot exceed 65535 * 65535. With d = 65535 the
    // blend sees a, with d = 0 it sees c.
    const std::uint32_t t = (c * (kOne - d) + a * d) / kOne;
    const std::uint32_t x = fn(t, b);
    return (a * (kOne - e) + x * e) / kOne;
}

std::uint32_t composite16BackdropClamped(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                         std::uint32_t d, std::uint32_t e, Blend16Fn fn) {
    const std::uint32_t t = (c * (kOne - d) + a * d) / kOne;
    // Reading the value as signed turns a wrapped subtract back into a negative: 10 - 30 becomes
    // -20. Clamping waits until after the mix, so adding 40000 to 40000 at about half weight gives
    // about 60000; clamping the 80000 first would give about 52767.
    const std::int32_t x = std::int32_t(fn(t, b));
    const float ap = float(a) * kInv16;
    const float ep = float(e) * kInv16;
    const float xp = float(x) * kInv16;
    return toClamped16((1.0f - ep) * ap + ep * xp);
}

std::uint32_t composite16PremultipliedValue(std::uint32_t a, std::uint32_t b, std::uint32_t x,
                                            std::uint32_t d, std::uint32_t e) {
    // Where the base is transparent (d = 0) u is b and v is 0, so the result is b * e / 65535
    // whatever x holds.
    const std::uint32_t u = (b * (kOne - d) + x * d) / kOne;
    const std::uint32_t v = a * d / kOne;
    return (u * e + v * (kOne - e)) / kOne;
}

std::uint32_t composite16Premultiplied(std::uint32_t a, std::uint32_t b, std::uint32_t,
                                       std::uint32_t d, std::uint32_t e, Blend16Fn fn) {
    // Here fn sees a itself, not a mix with a backdrop; the base alpha is applied afterwards.
    return composite16PremultipliedValue(a, b, fn(a, b), d, e);
}

std::uint32_t composite16PremultipliedClamped(std::uint32_t a, std::uint32_t b, std::uint32_t,
                                              std::uint32_t d, std::uint32_t e, Blend16Fn fn) {
    const float dp = float(d) * kInv16;
    const float ep = float(e) * kInv16;
    const float bp = float(b) * kInv16;
    const float xp = float(std::int32_t(fn(a, b))) * kInv16;
    const float v = (1.0f - ep) * (float(a) * dp / 65535.0f) + ep * ((1.0f - dp) * bp + dp * xp);
    return toClamped16(v);
}

float compositeFloatTwoStage(float a, float b, float c, float d, float e, BlendFloatFn fn1,
                             BlendFloatFn fn2) {
    // c is the base and a the blend value in this first stage. The last line mixes from x, not
    // from t. With normal then multiply, a = b = 0.5, c = 1, d = 0.5 and e = 1: x = 0.5, t = 0.75,
    // and the result is 0.375.
    const float x = fn1(c, a);
    const float t = (1.0f - d) * c + d * x;
    const float y = fn2(t, b);
    return (1.0f - e) * x + e * y;
}

float compositeFloatTwoStageNegated(float a, float b, float c, float d, float e, BlendFloatFn fn1,
                                    BlendFloatFn fn2) {
    const float v = compositeFloatTwoStage(a, b, c, d, e, fn1, fn2);
    // Two subtracts of 0.25 over c = 0 at full weights give -0.5, so 0.5 is returned; a positive
    // result gives 0.
    return std::min(1.0f, std::max(0.0f, -v));
}

} // namespace morvane
