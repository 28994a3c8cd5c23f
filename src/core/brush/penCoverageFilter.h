#pragma once

#include <cstdint>

namespace morvane {

// What a stroke does to a dab's coverage before it is blended: roughness, the gradient and
// pattern of the stroke's tone span, and the paper's selection mask. The stroke's tone span
// implements it; the dab targets only call it.
class PenCoverageFilter {
public:
    virtual ~PenCoverageFilter() = default;

    // Roughens count coverage bytes of the row at (x, y).
    virtual void applyRoughness(std::int32_t x, std::int32_t y, std::int32_t count,
                                std::uint8_t *coverage) = 0;
    // The gradient row, the pattern row (both may change the colour words) and then the
    // selection mask, on count pixels of the row at (x, y).
    virtual void applyRowSteps(std::int32_t x, std::int32_t y, std::int32_t count,
                               std::uint32_t *colours, std::uint8_t *coverage) = 0;
    // The same three steps on one pixel; returns the coverage left (0..255).
    virtual std::uint32_t applyPixelSteps(std::int32_t x, std::int32_t y, std::uint32_t coverage,
                                          std::uint32_t &colour) = 0;
    // Neither the gradient nor the pattern changes colours, so a colour split into rows stays
    // valid from one dab to the next.
    virtual bool keepsColours() const = 0;
    // Whether any of the row steps above can change a row at all.
    virtual bool changesRows() const = 0;
};

} // namespace morvane
