#pragma once

#include <cstdint>

namespace morvane {

// A 32-bit target for plotLine: rows of width pixels, stride pixels apart, and the value every
// plotted pixel gets. Pixels are stored, never blended.
struct LinePlotContext {
    std::uint32_t *pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t stride = 0; // in pixels
    std::uint32_t value = 0;
};

// Plots the line between two window points, each truncated toward zero, by a 16.16 DDA from
// pixel centre to pixel centre; axis-parallel runs are filled. True when a pixel was set.
bool plotLine(const LinePlotContext &target, float x0, float y0, float x1, float y1);

} // namespace morvane
