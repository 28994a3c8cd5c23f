#pragma once

#include "core/base/dib32.h"

#include <cstdlib>
#include <string>

namespace morvane::test {

// An image's pixels as bytes, row after row, to compare two images whole; an invalid image
// gives "none", so it never equals a valid one.
inline std::string dibRows(const Dib32 &image) {
    if (!image.isValid())
        return "none";
    std::string out;
    for (std::int32_t y = 0; y < std::abs(image.height); ++y)
        out.append(reinterpret_cast<const char *>(image.pixel32(0, y)),
                   static_cast<std::size_t>(image.width) * 4);
    return out;
}

} // namespace morvane::test
