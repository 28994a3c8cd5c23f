#pragma once

#include <cstdint>

namespace morvane {

// The parameters of one stroke filter kind (0..5). The fifth value travels with the record
// but is never stored.
struct StrokeFilterParams {
    std::int32_t type = 0;
    std::int32_t sub = 0;
    std::int32_t opt0 = 0;
    std::int32_t opt1 = 0;
    std::int32_t extra = 0;

    // Brings every field into its range for the (clamped) type; true when type and sub were
    // already valid (the options do not count).
    bool validate();
    // The same rules for the given kind, keeping type as it is.
    void clampFor(std::int32_t kind);

    bool operator==(const StrokeFilterParams &) const = default;
};

} // namespace morvane
