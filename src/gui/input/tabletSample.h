#pragma once

#include <cstdint>

namespace morvane {

// One tablet reading: the pen's position in screen pixels as 16.16 and its pressure,
// 0..65536 (65536 = the device's full pressure).
struct TabletSample {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t pressure = 0;
    friend bool operator==(const TabletSample &, const TabletSample &) = default;
};

} // namespace morvane
