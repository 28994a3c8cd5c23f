/*
 * Converts pictures between packed DIB bytes, the program's bitmaps and QImage. toQImage reads its
 * block through fromPackedDib, and failures come back as a null image or false.
 */
#include "gui/clipboard/clipboardImage_p.h"

#include "core/base/gbmp.h"

#include <cstring>

namespace morvane {

QImage ClipboardImage::toQImage(const std::vector<std::uint8_t> &packedDib) {
    GBMP dib;
    if (!fromPackedDib(packedDib, dib))
        return {};
    BMP wide;
    BMP *source = &dib;
    // Lower depths are widened first, since the row copy below takes four bytes per pixel.
    if (dib.bitCount() != 32) {
        if (!dib.copyTo32(wide, false, BMP::pixelTypeFromBits(dib.bitCount())))
            return {};
        source = &wide;
    }
    const std::int32_t w = source->headerWidth(), h = source->headerHeight();
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    // B, G, R, A bytes are the little-endian 0xAARRGGBB words of the desktop's format.
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), source->rowAddress(0, y), std::size_t(w) * 4);
    return image;
}

bool ClipboardImage::fromPackedDib(std::vector<std::uint8_t> block, GBMP &out) {
    return out.attachGlobal(std::move(block));
}

bool ClipboardImage::fromQImage(const QImage &image, BMP &out, bool &hasAlpha) {
    if (image.isNull())
        return false;
    hasAlpha = image.hasAlphaChannel();
    // Both target formats have the bitmap's byte order, B, G, R and then A if present, so rows can
    // be copied as they are.
    const QImage pixels =
        image.convertToFormat(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_BGR888);
    const std::int32_t w = pixels.width(), h = pixels.height();
    if (pixels.isNull() || !out.create(w, h, hasAlpha ? 32 : 24))
        return false;
    // Pixel bytes only, without row padding: 5 pixels at 24 bits are 15 bytes, while QImage aligns
    // its row to 16.
    const std::size_t rowBytes = std::size_t(w) * (hasAlpha ? 4 : 3);
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(out.rowAddress(0, y), pixels.constScanLine(y), rowBytes);
    return true;
}

} // namespace morvane
