#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// One numeric setting as a fixed-point integer (the real value times divisor) with its range,
// its number of decimal places and the printf format that shows it. Every numeric field of the
// program keeps one. Clamping a parsed value and telling the user about a value out of range
// are left to the users.
struct NumFormat {
    std::int32_t value = 0;
    std::int32_t decimals = 0; // 0..9
    std::int32_t divisor = 1;  // 10 to the power decimals
    std::int32_t min = 0;
    std::int32_t max = 100;
    std::string format = "%3d";
    bool allowNegative = false; // min or max below 0: a leading minus is accepted
    bool hasFraction = false;   // divisor above 1: a point is accepted and printed

    // Value (clamped to min..max), range and decimals in one step; false, with nothing
    // changed, when max is below min. Decimals outside 0..9 are brought into that range.
    bool set(std::int32_t newValue, std::int32_t newMin, std::int32_t newMax,
             std::int32_t newDecimals);
    // Reads a typed text into out as a fixed-point value; false, with out unchanged, when the
    // text is no number of this field or its value does not fit 32 bits. Never clamps.
    bool parse(std::string_view text, std::int32_t &out) const;
    // The text of v: "12.5" for 125 with one decimal place, "-0.5" for -5, no leading blanks.
    std::string show(std::int32_t v) const;
    std::string show() const { return show(value); }
};

// The mouse-wheel step a dialog gives a field whose range is rangeWidth (max - min) wide.
std::int32_t stepForRange(std::int64_t rangeWidth);

} // namespace morvane
