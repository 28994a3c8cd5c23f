/*
 * Helpers that image tests share: they locate fixtures, turn bitmaps and stored pixel files into
 * the same RGBA byte order, measure how far two such runs differ, and draw test patterns. A test
 * usually passes the results of rgbaOf and expectedRgba to maxDifference.
 */
#include "imageFixtures.h"

#include "support/tempDir.h"

#include <cstdlib>
#include <cstring>

namespace morvane {

std::string fixturePath(const std::string &name) {
    // Without the variable the path is relative, so the tests must then run from the directory
    // that holds tests/data.
    const char *root = std::getenv("MORVANE_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/fileio/" + name;
}

std::vector<std::uint8_t> rgbaOf(const BMP &bitmap, bool tableAlpha) {
    // Declared out here because source may point to it until the last row is read.
    BMP wide;
    const BMP *source = &bitmap;
    if (bitmap.pixelType != 5) {
        if (!bitmap.copyTo32(wide, tableAlpha, bitmap.pixelType))
            return {};
        source = &wide;
    }
    const std::int32_t w = source->headerWidth(), h = source->headerHeight();
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(w) * std::size_t(h) * 4);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *p = source->rowAddress(0, y);
        for (std::int32_t x = 0; x < w; ++x, p += 4)
            out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
    return out;
}

std::vector<std::uint8_t> expectedRgba(const std::string &fixture) {
    // Only the last extension is replaced: jpg_ycbcr.jpg becomes jpg_ycbcr.rgba.
    const std::string name = fixture.substr(0, fixture.rfind('.')) + ".rgba";
    const std::string bytes = readFileBytes(fixturePath(name));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

int maxDifference(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
    if (a.size() != b.size())
        return -1;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

void makePattern(BMP &bitmap, std::int32_t width, std::int32_t height, std::int32_t bits) {
    bitmap.create(width, height, bits);
    // Depths below 8 give 0 bytes here, so their pixels are not written.
    const std::int32_t bytes = bits / 8;
    // Values wrap at 256: x 5, y 3, c 2 gives 373, stored as 117.
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t *row = bitmap.rowAddress(0, y);
        for (std::int32_t x = 0; x < width; ++x)
            for (std::int32_t c = 0; c < bytes; ++c)
                row[x * bytes + c] = static_cast<std::uint8_t>(x * 37 + y * 11 + c * 70 + x * y);
    }
    if (bits == 8)
        for (std::int32_t i = 0; i < 256; ++i)
            bitmap.colorTable()[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7),
                                      0};
}

} // namespace morvane
