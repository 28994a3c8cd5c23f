#pragma once

#include <cstdint>

namespace morvane {

// One run of a stamp row for the stamp walker: the distance of each pixel from the dab centre
// and, where alpha is given, the pixel's alpha from that distance and its coverage.
struct StampRun {
    // The first pixel's centre from the dab centre, in pixels; the pixels follow to the right.
    float dx0 = 0.0f;
    float dy = 0.0f;
    float k = 1.0f; // 1 / n² for the normalising half extent n
    // The ellipse's turn (c, s) and flattening in percent; a disc when round is set.
    bool round = true;
    float c = 1.0f;
    float s = 0.0f;
    float flattening = 100.0f;
    std::int32_t count = 0;
    const std::int32_t *values = nullptr; // the coverage of each pixel, 0..65536
    std::int32_t *dist = nullptr;         // out: the distances, 0..65536
    // out: the alpha bytes, or null for none; then table (last + 1 entries, last below 32768)
    // gives the density at each distance.
    std::uint8_t *alpha = nullptr;
    const std::int32_t *table = nullptr;
    std::int32_t last = 0;
};

// A pixel's distance: sqrt of the squared distance (in the ellipse's own frame) times k,
// times 65536, held to 65536 (also for a NaN) and rounded to the nearest, ties to even.
// Its alpha: the top bytes of the density at that distance and of the coverage multiplied,
// ((density >> 8) x (coverage >> 8)) >> 16 held to 0..255, 0 below a coverage of 256 or for a
// negative density. Every pixel is worked out from its own values alone, so the builds agree
// to the byte.

// The baseline build, four pixels a step.
void stampRunBaseline(const StampRun &run);
// The AVX2 build, eight pixels a step; to be called only where cpuHasAvx2() holds.
void stampRunAvx2(const StampRun &run);

} // namespace morvane
