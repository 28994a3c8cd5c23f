#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane {

// Pairs of tool-bar buttons to swap, read from an ini text "(a,b)(c,d)..." of 1-based
// indexes and kept 0-based.
struct BtnPermutation {
    std::int32_t lastIndex = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;

    // Replaces the pairs with those of the text whose indexes lie within 0..lastIndex;
    // returns their number.
    std::int32_t parse(std::string_view text);
    // The pairs as "(a,b)" 1-based; returns their number.
    std::int32_t format(std::string &out) const;
};

} // namespace morvane
