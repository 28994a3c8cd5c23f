#pragma once

#include <cstdint>

namespace morvane {

// How a dab's stamp rows become its coverage: the threshold (0: none) and the pressure weight
// 0..0xFFFF (255 is full), the same for every row of the dab.
struct DabRowCoverage {
    std::int32_t threshold = 0;
    std::uint32_t weight = 255;
};

// The coverage of count stamp bytes read every step bytes from stamp, thresholded and weighted
// as how says. Returns stamp itself when nothing changes it (step 1, no threshold, full weight),
// else out, which holds count bytes.
const std::uint8_t *dabCoverageRow(const DabRowCoverage &how, const std::uint8_t *stamp,
                                   std::int32_t step, std::int32_t count, std::uint8_t *out);

} // namespace morvane
