#pragma once

#include <algorithm>
#include <cstdint>

#include "core/base/pixelMath.h"

// Per-element arithmetic of the 8-bit blend modes. Every routine of the blend engine (pixel
// routines, scalar rows, vector rows) is checked against these.
namespace morvane {

// Layer blend mode numbers; 23 is the default entry.
enum BlendMode : std::int32_t {
    kBlendNormal = 0,
    kBlendMultiply = 1,
    kBlendAdd = 2,
    kBlendSubtract = 3,
    kBlendScreen = 4,
    kBlendOverlay = 5,
    kBlendBurn = 6,
    kBlendDodge = 7,
    kBlendLinearBurn = 8,
    kBlendLinearDodge = 9,
    kBlendDifference = 10,
    kBlendExclusion = 11,
    kBlendDarken = 12,
    kBlendLighten = 13,
    kBlendSoftLight = 14,
    kBlendHardLight = 15,
    kBlendVividLight = 16,
    kBlendLinearLight = 17,
    kBlendPinLight = 18,
    kBlendHue = 19,
    kBlendSaturation = 20,
    kBlendColor = 21,
    kBlendLuminosity = 22,
    kBlendDefault = 23,
};
inline constexpr int kBlendModeCount = 23;
inline constexpr int kSeparableModeCount = 19; // modes 0..18 have their own row routines

// The soft-light curve tables, valid after buildSoftLightCurves().
extern std::uint8_t SoftLightCurve8[256];
extern std::uint16_t SoftLightCurve16[256];
void buildSoftLightCurves();

// Blended value X of the separable modes 4..18 (base d, blend s, both 0..255). rowForm selects
// the row routines' rounding of exclusion, whose subtrahend can be one more than the pixel
// routine's.
constexpr std::uint32_t blendValue(int mode, std::uint32_t d, std::uint32_t s, bool rowForm) {
    switch (mode) {
    case kBlendScreen:
        return s + d - div255(s * d);
    case kBlendOverlay:
        return d >= 128 ? div255(65025 - (510 - 2 * s) * (255 - d)) : div255(2 * s * d);
    case kBlendBurn:
        if (s == 0)
            return d == 255 ? 255 : 0;
        return 255 - std::min<std::uint32_t>(255, (65025 - 255 * d) / s);
    case kBlendDodge:
        if (s == 255)
            return d > 0 ? 255 : 0;
        return std::min<std::uint32_t>(255, 255 * d / (255 - s));
    case kBlendLinearBurn:
        return s + d > 255 ? s + d - 255 : 0;
    case kBlendLinearDodge:
        return std::min<std::uint32_t>(255, s + d);
    case kBlendDifference:
        return d > s ? d - s : s - d;
    case kBlendExclusion:
        if (rowForm) {
            const std::uint32_t p = s * d;
            return s + d - ((p + 1 + (p >> 8)) >> 7);
        }
        return s + d - 2 * s * d / 255;
    case kBlendDarken:
        return d < s ? d : s;
    case kBlendLighten:
        return d > s ? d : s;
    case kBlendSoftLight:
        if (s >= 128)
            return d + div255((2 * s - 255) * (SoftLightCurve8[d] - d));
        return d - div255((255 - 2 * s) * div255((255 - d) * d));
    case kBlendHardLight:
        return s >= 128 ? div255(65025 - (510 - 2 * s) * (255 - d)) : div255(2 * s * d);
    case kBlendVividLight:
        if (s == 255)
            return 255;
        if (s >= 128)
            return std::min<std::uint32_t>(255, (255 * d / (255 - s)) >> 1);
        if (s > 0)
            return 255 - std::min<std::uint32_t>(255, ((65025 - 255 * d) / s) >> 1);
        return 0;
    case kBlendLinearLight: {
        const std::int32_t v = std::int32_t(d) + 2 * std::int32_t(s) - 256;
        return std::uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    case kBlendPinLight: {
        const std::int32_t lo = 2 * std::int32_t(s) - 255;
        const std::int32_t v = std::int32_t(d) > lo ? std::int32_t(d) : lo;
        const std::int32_t hi = 2 * std::int32_t(s);
        return std::uint32_t(v < hi ? v : hi);
    }
    default:
        return s;
    }
}

// New base value of a separable mode (0..18; any other number blends as normal) for base d,
// blend s and weight m.
constexpr std::uint8_t blendElement(int mode, std::uint32_t d, std::uint32_t s, std::uint32_t m,
                                    bool rowForm) {
    switch (mode) {
    case kBlendMultiply:
        return std::uint8_t(div255(d * (255 - m + div255(s * m))));
    case kBlendAdd:
        return std::uint8_t(std::min<std::uint32_t>(255, d + div255(s * m)));
    case kBlendSubtract: {
        const std::uint32_t t = div255(s * m);
        return std::uint8_t(d > t ? d - t : 0);
    }
    default:
        if (mode >= kBlendScreen && mode <= kBlendPinLight)
            return std::uint8_t(mix255(d, blendValue(mode, d, s, rowForm), m));
        return std::uint8_t(mix255(d, s, m));
    }
}

// Multiply with rounding toward the blend value: the base is mixed toward d·s/255.
constexpr std::uint8_t multiplyTowardElement(std::uint32_t d, std::uint32_t s, std::uint32_t m) {
    return std::uint8_t(mixToward255(d, div255(d * s), m));
}

} // namespace morvane
