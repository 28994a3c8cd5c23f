/*
 * Turns a paper's visible result and masks into one byte vector, and loads vectors recorded on
 * disk, so that a test can compare the two whole.
 */
#include "paperState.h"

#include "core/base/byteFields.h"
#include "core/base/xdib32.h"
#include "core/paper/masks/mask.h"
#include "core/paper/masks/maskList.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace morvane {

// Layout: width and height, the composite's rows, then one byte per paper pixel for each mask. A 2
// x 3 paper with one mask gives 8 + 24 + 6 = 38 bytes.
std::vector<std::uint8_t> paperState(Paper &paper) {
    paper.recomposeAll();
    const Size size = paper.size();
    std::vector<std::uint8_t> out(8);
    putI32(out.data(), size.w);
    putI32(out.data() + 4, size.h);
    XDib32 &composite = *paper.composite();
    for (std::int32_t y = 0; y < size.h; ++y) {
        const std::uint8_t *row = composite.getPixelPtr(0, y);
        out.insert(out.end(), row, row + std::size_t(size.w) * 4);
    }
    const MaskList &masks = paper.masks();
    for (std::int32_t i = 0; i < masks.count(); ++i) {
        const Mask &mask = *masks.at(i);
        for (std::int32_t y = 0; y < size.h; ++y)
            for (std::int32_t x = 0; x < size.w; ++x) {
                std::uint32_t v = 0;
                // A failed read counts as 0, so each mask adds the same number of bytes whatever
                // its rectangle.
                out.push_back(mask.getPixel({x, y}, v) ? static_cast<std::uint8_t>(v) : 0);
            }
    }
    return out;
}

std::string recordingPath(const std::string &file) {
    const char *root = std::getenv("MORVANE_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/recordings/" + file;
}

// A file that cannot be opened gives an empty vector, which never equals a paperState() result of
// at least 8 bytes.
std::vector<std::uint8_t> readRecordedState(const std::string &name) {
    std::ifstream in(recordingPath(name + ".paper"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace morvane
