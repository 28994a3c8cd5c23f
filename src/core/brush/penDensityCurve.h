#pragma once

#include <cstdint>

namespace morvane {

// How dense a dab is from its centre (table entry 0) to its edge (the last entry): a curve
// function, the part of the radius held at full density and a density added everywhere.
struct PenDensityCurve {
    static constexpr std::int32_t kFull = 0xFF0000; // full density in a table entry
    static constexpr std::int32_t kLastType = 5;

    std::int32_t type = 3; // 0..5, the curve function
    std::int32_t flat = 0; // thousandths of the radius held at full density
    std::int32_t add = 0;  // thousandths of density added everywhere (left at the edge)

    bool operator==(const PenDensityCurve &) const = default;

    bool inRange() const {
        return static_cast<std::uint32_t>(type) <= static_cast<std::uint32_t>(kLastType) &&
               static_cast<std::uint32_t>(flat) <= 1000u &&
               static_cast<std::uint32_t>(add) <= 1000u;
    }

    // Fills n entries of t1 (and of t2 when given, from the curve at the square root of the
    // distance) with densities 0..kFull. A curve out of range leaves both tables alone and
    // answers false, so a table keeps its previous density.
    bool fillTable(std::int32_t *t1, std::int32_t *t2, std::int32_t n) const;
};

} // namespace morvane
