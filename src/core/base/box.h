#pragma once

#include <cstdint>

namespace morvane {

// Width and height of an image.
struct Size {
    std::int32_t w = 0;
    std::int32_t h = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

} // namespace morvane
