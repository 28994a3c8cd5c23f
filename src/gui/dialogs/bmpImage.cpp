/*
 * Converts a bitmap to a 32-bit QImage by bringing its pixels to 32 bits, with a key turned into
 * alpha, copying the rows, and then either blending them over the background or dropping the
 * alpha.
 */
#include "gui/dialogs/bmpImage_p.h"

#include "core/fileio/fileTypeTables.h"
#include "core/fileio/imageFileInfo.h"

#include <QPainter>

#include <cstdlib>
#include <cstring>

namespace morvane {

// out is assigned only after the last check, so a false return leaves it untouched, though read
// may have changed by then.
bool bmpToImage(BMP &read, const PngColorKey &key, QColor background, QImage &out) {
    // 16-bit pixels are widened as File > Open widens them, with the alpha of 1-5-5-5 and
    // 4-4-4-4 masks, and then shown as 32-bit pixels are.
    if (BMP::bitsOfPixelType(read.pixelType) == 16 && !normalisePixelType(read))
        return false;
    BMP wide;
    BMP *source = &read;
    const std::int32_t bits = BMP::bitsOfPixelType(read.pixelType);
    // Tells whether the alpha bytes carry meaning: true for 32-bit pixels and after a key was
    // applied, false after a plain widening.
    bool composite = bits == 32;
    if (key.index >= 0 && key.index < read.colorCount && paletteKeyToAlpha(read, wide, key)) {
        source = &wide;
        composite = true;
    } else if (key.colourValid && keyColorToAlpha(read, wide, key)) {
        source = &wide;
        composite = true;
    } else if (bits != 32) {
        if (!read.copyTo32(wide, false, read.pixelType))
            return false;
        source = &wide;
    } else if (key.colourValid) {
        keyColorToAlpha(read, wide, key); // a 32-bit bitmap is changed in place
    }
    const std::int32_t w = source->headerWidth();
    const std::int32_t h = std::abs(source->headerHeight());
    if (w <= 0 || h <= 0)
        return false;
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull())
        return false;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t *row = source->rowAddress(0, y);
        if (row == nullptr)
            return false;
        // The plain copy relies on rows of B, G, R, A bytes, which is how Format_ARGB32 lies in
        // memory on a little-endian machine.
        std::memcpy(image.scanLine(y), row, static_cast<std::size_t>(w) * 4);
    }
    if (!composite) {
        out = image.convertToFormat(QImage::Format_RGB32);
        return true;
    }
    out = QImage(w, h, QImage::Format_RGB32);
    out.fill(background);
    QPainter painter(&out);
    // Blends by alpha: a black pixel of alpha 128 over white comes out near 127.
    painter.drawImage(0, 0, image);
    return true;
}

} // namespace morvane
