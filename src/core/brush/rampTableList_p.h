#pragma once

#include "core/base/alignedArray.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// One centred cardinal B-spline sampled in 16.16: entry k is its value at distance
// k / 2^shift from the centre. Only the non-negative half is kept; the function is symmetric.
struct RampTable {
    std::int32_t degree = 0;
    std::int32_t halfWidth = 0;   // ceil((degree + 1) / 2) whole units
    std::int32_t halfSupport = 0; // (degree + 1) / 2 units in 16.16
    std::int32_t shift = 0;
    std::int32_t perUnit = 0; // 2^shift samples per unit
    ElemBuffer values{4};

    // The value at the signed 16.16 offset y from the centre as 16.16, 0 outside the support:
    // the kernels' lookup, symmetric in y.
    std::int32_t at(std::int32_t y) const;
    // The lookup of the recurrence, which shifts before taking the magnitude, so that a negative
    // offset between two samples takes the farther one.
    std::int32_t atShifted(std::int32_t y) const;
};

// The process-wide list of B-spline tables: entry i holds the spline of degree i + 1. Built by
// the first point pipeline and kept until the process ends.
class RampTableList {
public:
    static constexpr std::int32_t kLevels = 16;
    static constexpr std::int32_t kDefaultShift = 12;

    static RampTableList &global();

    // Rebuilds all 16 tables; false when the shift is outside 4..16 or a table fails.
    bool build();
    // Makes table i (the linear ramp for 0, else derived from table i - 1) and puts it at
    // entry i; false when it cannot be made or i is past the end of the list.
    bool makeLevel(std::int32_t i);
    // Fills table with the degree-a spline from the degree a - 1 table prev by the B-spline
    // recurrence; false for a missing or unfitting previous table or an allocation failure.
    static bool deriveLevel(RampTable &table, std::int32_t a, const RampTable *prev);

    std::int32_t count() const { return static_cast<std::int32_t>(tables_.size()); }
    const RampTable *table(std::int32_t i) const;
    std::int32_t shift() const { return shift_; }
    void setShift(std::int32_t shift) { shift_ = shift; }

private:
    std::int32_t shift_ = kDefaultShift;
    std::vector<std::unique_ptr<RampTable>> tables_;
};

} // namespace morvane
