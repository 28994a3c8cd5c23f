#pragma once

#include <cstdint>

namespace morvane {

// One built-in brush: the starting values of its pen tip and parameter block. The kind,
// variant and pen flag come from the brush-mode row with the same index.
struct BuiltInPenMethod {
    std::int32_t row;
    std::int32_t curveType; // pen-tip density curve
    std::int32_t flat;      // per mille
    std::int32_t add;       // per mille
    std::int32_t radius;    // tenths of a pixel
    std::int32_t aspect;    // per mille, 1000 = round
    std::int32_t angle;     // tenths of a degree
    std::int32_t minRadius; // per mille of the radius at the lightest pressure
    bool pressureRadius;
    bool pressureDensity;
    std::int32_t density;  // per mille
    std::int32_t spacing;  // per mille of the radius
    std::int32_t hardness; // hundredths
    std::int32_t taperIn;
    std::int32_t taperOut;
    std::int16_t options[3];
    std::int16_t extendedMode;
    std::uint8_t roughness;
    const char *name;
};

inline constexpr std::int32_t kBuiltInPenMethodCount = 16;

// The row of an index 0..15, or null.
const BuiltInPenMethod *builtInPenMethod(std::int32_t index);

} // namespace morvane
