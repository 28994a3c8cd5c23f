#pragma once

#include "core/base/box.h"
#include "core/cmd/cmdParam.h"

#include <cstdint>

namespace morvane {

// Where the parts of an image-carrying body of layout 2 or 3 lie: the head, the parts (paper
// attributes, layer record, and in layout 3 the two extra channels), then the bitmap info;
// the pixel rows are the extra data.
struct ImageBody {
    std::int32_t row = 0;
    const std::uint8_t *part[4] = {};
    std::uint64_t partLength[4] = {};
    const std::uint8_t *info = nullptr;
    std::uint64_t infoLength = 0;
    std::uint64_t bitsLength = 0;
};

// Reads the head of layout 2 or 3; every stated length is added up in 64 bits and must match
// the body and the extra data exactly.
bool readImageBody(const CmdParam &command, ImageBody &out);

// The canvas of a pasted layer covers the paper as well as its own rectangle.
Box coverPaper(const Box &rect, Size paper);

} // namespace morvane
