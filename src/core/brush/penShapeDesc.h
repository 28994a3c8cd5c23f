#pragma once

#include "core/brush/penDensityCurve.h"

#include <cstdint>
#include <string>

namespace morvane {

// The four shape values of a pen tip.
struct PenShapeValues {
    std::int32_t radius = 1000;     // hundredths of a pixel (1000 = 10.0 px)
    std::int32_t flattening = 1000; // tenths of a percent of the width (1000 = round)
    std::int32_t angle = 0;         // tenths of a degree, clockwise
    std::int32_t minRadius = 0;     // per mille of the radius, at the lightest pressure

    bool operator==(const PenShapeValues &) const = default;
};

// The tip options and the binarisation level (16.16, 0 = off; only the whole part is kept in
// files) with the level remembered while binarisation is off.
struct PenTipOptions {
    std::uint8_t density = 1;  // the dab alpha follows the density
    std::uint8_t coverage = 1; // the edge is antialiased by area coverage
    std::uint8_t curve = 1;    // the density comes from the density curve
    std::int32_t binLevel = 0;
    std::int32_t storedBinLevel = 0;

    bool operator==(const PenTipOptions &) const = default;
};

// The parameters of a pen tip, copied as one block between tips, the built-in descriptors and
// the pen-tip engine.
struct PenShapeDesc {
    PenDensityCurve curve;
    PenShapeValues shape;
    PenTipOptions options;

    bool operator==(const PenShapeDesc &) const = default;
};

// The seven built-in tips (index 0..6) that seed new tip sets; null for other indices. The
// tip's name is written to name when given.
const PenShapeDesc *getDefaultPenShape(std::int32_t index, std::string *name);

} // namespace morvane
