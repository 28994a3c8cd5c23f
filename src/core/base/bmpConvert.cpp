// Pixel conversions of the packed bitmap: fills, opaque alpha, red/blue swap, expansion to
// 8-bit indexed and conversion to 32-bit B, G, R, A.
#include "core/base/bmp.h"

#include "core/base/messageSink.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace morvane {

namespace {

// The nearest colour-table entry by squared distance; the first of equal entries wins.
std::int32_t nearestIndex(const RgbQuad *table, std::int32_t count, Rgb8 c) {
    // A null table or a count of 0 gives entry 0. The starting distance 0x100000 is above the
    // largest possible one, 3 * 255 * 255 = 195075, so the first entry examined always replaces
    // it.
    std::int32_t best = 0;
    std::int32_t bestDistance = 0x100000;
    for (std::int32_t i = 0; table && i < count; ++i) {
        const std::int32_t dr = c.red - table[i].red, dg = c.green - table[i].green,
                           db = c.blue - table[i].blue;
        const std::int32_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

// One channel of a bit-field pixel, scaled from 0..its largest value to 0..255 (rounded),
// so that a channel of any width reads 0 as 0 and all ones as 255.
std::uint8_t maskedChannel(std::uint32_t p, std::uint32_t mask) {
    // An empty mask has no lowest set bit to shift by, and top would be 0, a division by zero
    // below.
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint64_t top = mask >> shift;
    const std::uint64_t v = (p & mask) >> shift;
    // Adding top / 2 rounds to nearest: with mask 0x07E0 the shift is 5 and top is 63, so a field
    // value of 32 gives (8160 + 31) / 63 = 130. The arithmetic is 64-bit because 255 times a field
    // wider than 24 bits can exceed 32 bits.
    return static_cast<std::uint8_t>((v * 255 + top / 2) / top);
}

} // namespace

// Indexed formats (pixelType 0 to 2) cannot hold c itself, so they get the index of the nearest
// palette entry, looked up once before the rows. Without a pixel format or bits nothing is
// written.
bool BMP::fillColor(Rgb8 c) {
    if (pixelType < 0 || !hasBits())
        return false;
    const std::int32_t w = headerWidth(), h = headerHeight();
    const std::int32_t index = pixelType <= 2 ? nearestIndex(palette, colorCount, c) : 0;
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t *row = rowAddress(0, y);
        switch (pixelType) {
        case 0:
            std::memset(row, index ? 0xFF : 0x00, rowBytes());
            break;
        case 1:
            // Multiplying by 17 puts the index in both nibbles: 10 * 17 = 170 = 0xAA, two pixels
            // of index 10.
            std::memset(row, (index & 15) * 17, rowBytes());
            break;
        case 2:
            std::memset(row, index, static_cast<std::size_t>(w));
            break;
        case 3: {
            const std::uint16_t v =
                static_cast<std::uint16_t>((c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3);
            for (std::int32_t x = 0; x < w; ++x) {
                row[2 * x] = static_cast<std::uint8_t>(v);
                row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            break;
        }
        default: {
            const std::int32_t step = pixelType == 4 ? 3 : 4;
            for (std::int32_t x = 0; x < w; ++x, row += step) {
                row[0] = c.blue;
                row[1] = c.green;
                row[2] = c.red;
                // A filled 32-bit pixel has alpha 0; makeOpaque has to follow where the fill must
                // count as opaque.
                if (step == 4)
                    row[3] = 0;
            }
        }
        }
    }
    return true;
}

bool BMP::makeOpaque() {
    if (pixelType != 5 || !hasBits())
        return false;
    for (std::int32_t y = 0; y < headerHeight(); ++y) {
        std::uint8_t *p = rowAddress(0, y);
        for (std::int32_t x = 0; x < headerWidth(); ++x)
            p[4 * x + 3] = 255;
    }
    return true;
}

// Works in place, so a second call undoes the first; the alpha byte of 32-bit pixels stays. Other
// depths are left as they are, and the caller gets no result that tells.
void BMP::swapRedBlue() {
    if (!info || !hasBits() || (pixelType != 4 && pixelType != 5))
        return;
    const std::int32_t step = pixelStep;
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t *p = rowAddress(0, y);
        for (std::int32_t x = 0; x < width; ++x, p += step)
            std::swap(p[0], p[2]);
    }
}

// Index values do not change on the way to 8 bits, so the source's colour table must come along
// for the picture to keep its colours. Sources of 16 bits and more are refused.
bool BMP::convertTo8(const BMP &source) {
    if (source.pixelType < 0 || source.pixelType > 2 || !source.hasBits())
        return false;
    // A bitmap cannot be rebuilt while its own rows are being read, so converting it to itself
    // succeeds only when it already is 8-bit.
    if (&source == this)
        return pixelType == 2;
    const std::int32_t w = source.headerWidth(), h = source.headerHeight();
    // Storage that already is 8-bit and of the same size is reused; otherwise kCreated is set only
    // once the new bits have been allocated.
    if (headerWidth() != w || headerHeight() != h || pixelType != 2 || !hasBits()) {
        if (!setPixelType(2))
            return false;
        const std::uint32_t size = calcImageSize(w, h);
        setImageHeaders(size, w, h);
        if (!allocBits(size))
            return false;
        state |= kCreated;
    }
    // A wider pixel format is the same picture: its resolution goes with it.
    setXPelsPerMeter(source.xPelsPerMeter());
    setYPelsPerMeter(source.yPelsPerMeter());
    for (std::int32_t i = 0; i < h; ++i) {
        const std::uint8_t *s = source.rowAddress(0, i);
        std::uint8_t *d = rowAddress(0, i);
        for (std::int32_t x = 0; x < w; ++x) {
            switch (source.pixelType) {
            case 0:
                // The leftmost pixel is the top bit: x = 10 reads byte 1 and shifts it right by 7
                // - 2 = 5.
                d[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
                break;
            case 1:
                // The even pixel is the high nibble: a byte 0x3A gives 3, then 10.
                d[x] = (x & 1) ? s[x >> 1] & 15 : s[x >> 1] >> 4;
                break;
            default:
                d[x] = s[x];
            }
        }
    }
    if (palette && colorCount > 0) {
        // Entries beyond the source's own table are zero.
        std::fill_n(palette, colorCount, RgbQuad{});
        if (source.palette)
            std::memcpy(palette, source.palette,
                        4 * static_cast<std::size_t>(std::min(colorCount, source.colorCount)));
    } else if (sink) {
        // A missing table is only reported: the indices are already in place and the result is
        // still true.
        sink->info("BMP::copyPalette: no palette!\n");
    }
    return true;
}

// sourceType, not pixelType, decides how the source bytes are read, so the caller must pass one
// that fits the stored rows. A value outside 1 to 5 is read as 1-bit pixels.
bool BMP::copyTo32(BMP &dst, bool alphaFromPalette, std::int32_t sourceType) const {
    if (!hasBits() || &dst == this)
        return false;
    // An empty destination is created at this size and takes over the resolution. An existing one
    // must be 32-bit and keeps its size and resolution; only the overlap of the two is converted.
    if (!dst.hasBits()) {
        if (!dst.create(headerWidth(), headerHeight(), 32))
            return false;
        dst.setXPelsPerMeter(xPelsPerMeter());
        dst.setYPelsPerMeter(yPelsPerMeter());
    } else if (dst.pixelType != 5) {
        return false;
    }
    // A full 256-entry table, so no index reads past the entries that exist.
    RgbQuad table[kMaxColors] = {};
    if (palette && colorCount > 0)
        std::memcpy(table, palette, 4 * static_cast<std::size_t>(std::min(colorCount, kMaxColors)));
    std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    bool masked = false;
    // With kBitFields the palette memory starts with three 32-bit masks in the order red, green,
    // blue. Example for 16 bits: 0x7C00, 0x03E0, 0x1F set masked, while 0xF800, 0x07E0, 0x1F with
    // no alpha mask leave it false.
    if ((sourceType == 3 || sourceType == 5) && (state & kBitFields) && palette) {
        const auto *m = reinterpret_cast<const std::uint8_t *>(palette);
        for (int i = 0; i < 3; ++i)
            masks[i] = get32(m + 4 * i);
        // The plain layouts (5-6-5 without alpha, B, G, R with the alpha in the fourth byte)
        // take the fast readings below.
        masked =
            sourceType == 3
                ? !(masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x1F) || alphaMask != 0
                : !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF) ||
                      (alphaMask != 0 && alphaMask != 0xFF000000);
    }
    const std::int32_t rows = std::min(headerHeight(), dst.headerHeight());
    const std::int32_t w = std::min(headerWidth(), dst.headerWidth());
    // The table's fourth byte is often 0, which as alpha would mean transparent, so it is used
    // only on request.
    auto put = [&](std::uint8_t *d, const RgbQuad &e) {
        d[0] = e.blue;
        d[1] = e.green;
        d[2] = e.red;
        d[3] = alphaFromPalette ? e.reserved : 255;
    };
    for (std::int32_t i = 0; i < rows; ++i) {
        const std::uint8_t *s = rowAddress(0, i);
        std::uint8_t *d = dst.rowAddress(0, i);
        for (std::int32_t x = 0; x < w; ++x, d += 4) {
            if (masked) {
                const std::uint32_t p = sourceType == 3
                                            ? std::uint32_t(s[2 * x] | s[2 * x + 1] << 8)
                                            : get32(s + 4 * x);
                d[0] = maskedChannel(p, masks[2]);
                d[1] = maskedChannel(p, masks[1]);
                d[2] = maskedChannel(p, masks[0]);
                // maskedChannel returns 0 for an empty mask, which would make the pixel
                // transparent, so a missing alpha mask yields 255 here.
                d[3] = alphaMask ? maskedChannel(p, alphaMask) : 255;
                continue;
            }
            switch (sourceType) {
            case 1:
                put(d, table[(x & 1) ? s[x >> 1] & 15 : s[x >> 1] >> 4]);
                break;
            case 2:
                put(d, table[s[x]]);
                break;
            case 3: {
                const std::uint32_t p = std::uint32_t(s[2 * x] | s[2 * x + 1] << 8);
                // Each field's high bits repeat into the low ones: 0 stays 0, full is 255.
                const std::uint32_t b5 = p & 31, g6 = (p >> 5) & 63, r5 = p >> 11;
                // Example: b5 = 16 gives 128 | 4 = 132, and g6 = 32 gives 128 | 2 = 130.
                d[0] = static_cast<std::uint8_t>(b5 << 3 | b5 >> 2);
                d[1] = static_cast<std::uint8_t>(g6 << 2 | g6 >> 4);
                d[2] = static_cast<std::uint8_t>(r5 << 3 | r5 >> 2);
                d[3] = 255;
                break;
            }
            case 4:
                d[0] = s[3 * x];
                d[1] = s[3 * x + 1];
                d[2] = s[3 * x + 2];
                d[3] = 255;
                break;
            case 5:
                // Copied as stored, so the source's own alpha survives, even a 0, and
                // alphaFromPalette has no effect.
                std::memcpy(d, s + 4 * x, 4);
                break;
            default:
                put(d, table[(s[x >> 3] >> (7 - (x & 7))) & 1]);
            }
        }
    }
    return true;
}

} // namespace morvane
