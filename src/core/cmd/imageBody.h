#pragma once

#include "core/base/box.h"
#include "core/cmd/cmdParam.h"

#include <array>
#include <cstdint>
#include <vector>

namespace morvane {

class BMP;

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

// The parts of a body: paper attributes, layer record, the two extra channels; none or
// empty when absent.
using ImageBodyParts = std::array<const std::vector<std::uint8_t> *, 4>;
// The body of layout 1 (head and bitmap info), 2 (with parts 1 and 2) or 3 (with all four)
// for the image, whose pixel rows travel as the command's extra data; target is the layer a
// new layer goes above. Empty when the image has no 40-byte header or a part is too long
// for its length field.
std::vector<std::uint8_t> makeImageBody(const BMP &image, std::int32_t layout, std::int32_t target,
                                        const ImageBodyParts &parts);

// The canvas of a pasted layer covers the paper as well as its own rectangle.
Box coverPaper(const Box &rect, Size paper);

} // namespace morvane
