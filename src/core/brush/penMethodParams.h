#pragma once

#include <cstdint>

namespace morvane {

// The parameter block of a brush, copied whole to the stroke engine when a stroke starts.
struct PenMethodParams {
    std::int32_t kind = 0;          // painting routine 0..11; -1 matches any kind in lookups
    std::uint8_t variant = 0;       // variant within the kind
    std::uint8_t penFlag = 0;       // pen (1) or airbrush (0) in kind 0; 1 for kinds 7 and 8
    std::int32_t linePrecision = 1; // 0..3; -1 matches any precision in comparisons
    std::int32_t blendMode = 0;     // 0..22
    std::int32_t blendVariant = 0;  // 0 plain, 1 semi-transparent, 2 opaque
    std::uint8_t alphaProtect = 0;  // the painted layer's protections, set when a stroke starts
    std::uint8_t colourProtect = 0;
    std::int16_t modeOptions[8] = {}; // the kind's own values
    std::uint8_t switchA = 0;
    std::uint8_t switchB = 0;
    std::uint8_t tipJitterOff = 0;
    std::uint8_t colourJitterOff = 0;
    std::uint8_t roughnessJitter = 0;
    std::uint8_t minRadiusSet = 0; // minRadius holds this brush's own minimum radius
    std::uint8_t hueJitter = 0;    // 0..200
    std::uint8_t saturationJitter = 0;
    std::uint8_t lightnessJitter = 0;
    std::uint8_t angleJitter = 0;      // 0..100
    std::uint8_t radiusJitter = 0;     // 0..100
    std::uint8_t minDensity = 0;       // percent at the lightest pressure
    std::uint8_t minRadius = 0;        // percent of the radius at the lightest pressure
    std::uint8_t roughness = 0;        // 0..100, 0 = off
    std::uint8_t roughnessDensity = 0; // 0..99
    std::uint8_t pressureRadius = 0;
    std::uint8_t pressureDensity = 0;
    std::uint8_t rotateWithStroke = 0;
    std::int32_t density = 1000;     // per mille
    std::int32_t spacing = 100;      // per mille of the radius
    std::int32_t positionJitter = 0; // 0..500 percent
    std::int32_t hardness = 100;     // 5..600 hundredths
    std::int32_t taperIn = 0;        // 0..100
    std::int32_t taperOut = 0;       // 0..100

    bool operator==(const PenMethodParams &) const = default;
    // Equality with the two wildcards: kind -1 in other, line precision -1 in this block.
    bool matches(const PenMethodParams &other) const;
    // Brings every value into the range the stroke engine handles (values read from files).
    void clampToRanges();
};

// The fifteen one-byte dab options in their record order: switches, jitters, minimum density
// and radius, roughness. Pen records and the tip engine's change test walk the same list.
inline constexpr std::uint8_t PenMethodParams::*kPenOptionBytes[15] = {
    &PenMethodParams::switchA,          &PenMethodParams::switchB,
    &PenMethodParams::tipJitterOff,     &PenMethodParams::colourJitterOff,
    &PenMethodParams::roughnessJitter,  &PenMethodParams::minRadiusSet,
    &PenMethodParams::hueJitter,        &PenMethodParams::saturationJitter,
    &PenMethodParams::lightnessJitter,  &PenMethodParams::angleJitter,
    &PenMethodParams::radiusJitter,     &PenMethodParams::minDensity,
    &PenMethodParams::minRadius,        &PenMethodParams::roughness,
    &PenMethodParams::roughnessDensity,
};

// One of the 16 brush modes: the triple (kind, variant, pen flag) with its name and icon.
struct PenMethodMode {
    std::int32_t kind;
    std::uint8_t variant;
    std::uint8_t penFlag;
    const char *name;
    std::int32_t icon;   // number of the built-in brush-mode icon
    std::uint32_t flags; // kColourJitterAllowed
};

inline constexpr std::uint32_t kColourJitterAllowed = 0x100;
inline constexpr std::int32_t kPenMethodModeCount = 16;

// The mode row of an index 0..15, or null.
const PenMethodMode *brushModeRow(std::int32_t index);
// The first mode row matching the triple (kind -1 matches any row's kind), or -1.
std::int32_t findPenMethodMode(std::int32_t kind, std::uint8_t variant, std::uint8_t penFlag);

} // namespace morvane
