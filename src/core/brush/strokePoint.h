#pragma once

#include "core/base/strokeFilterParams.h"

#include <cstdint>

namespace morvane {

struct PenMethodParams;

// One stroke point: position and pressure in 16.16 fixed point (0x10000 = one pixel, or full
// pressure). The body of a stroke-point packet, 12 bytes.
struct StrokePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t pressure = 0;
    friend bool operator==(const StrokePoint &, const StrokePoint &) = default;
};

// The interpolation setting a stroke begins with. The tools keep the same five values as their
// stroke filter: `type` 0..5 (255 keeps the previous setting), `sub` the curve order, `opt0`
// the smoothing distance in pixels, `opt1` the smoothing count and `extra` the view scale in
// percent.
using StrokeInterpSettings = StrokeFilterParams;

// The seven values of a pen method that drive the dab walk.
struct StrokeParams {
    // 0: pressure drives the radius, 1: pressure drives the density, 2: not read by the walk.
    std::uint8_t options[3] = {0, 0, 0};
    std::int32_t density = 1000; // per mille
    std::int32_t spacing = 100;  // per mille of the radius
    std::int32_t scatter = 0;    // percent of the radius
    std::int32_t gamma = 100;    // pressure exponent in percent
    std::int32_t startTaper = 0; // eighths of the radius, 0 = off
    std::int32_t endTaper = 0;

    static StrokeParams fromMethod(const PenMethodParams &method);
    friend bool operator==(const StrokeParams &, const StrokeParams &) = default;
};

// The generator behind scatter and radius and angle jitter: a 32-bit linear congruence.
struct JitterRandom {
    std::uint32_t state = 0;
    std::int32_t low = 0;
    std::int32_t high = 0xFFFF;
    std::uint32_t calls = 0;
    std::uint32_t seed = 0;

    void reseed(std::uint32_t s) {
        seed = s;
        state = s;
        calls = 0;
    }
    std::uint32_t next() {
        state = state * 0x8088405u + 1u;
        ++calls;
        return state;
    }
};

} // namespace morvane
