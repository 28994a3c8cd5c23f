/*
 * Supplies the storage-independent part of the image interface: default row transfers, and static
 * helpers that copy, blend, swap channels or measure through it. The default transfers let
 * rowTransferBytes clip the request and then take the address from rowAt. The two-image helpers
 * first clip destination point and source box together, then go row by row, on row pointers or
 * through temporary buffers filled by readRow. A row that cannot be had is skipped and the helper
 * still returns true, so true means the transfer was possible, not that every row was written.
 */
#include "core/base/bmpif.h"
#include "core/base/pixelMath.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace morvane {

// plainRowFn must come from asRowContext, since it is cast back to that function type; the
// destination coordinates are dropped.
void forwardRowFn(void *plainRowFn, std::int32_t, std::int32_t, std::uint8_t *dstRow,
                  const std::uint8_t *srcRow, std::int32_t count) {
    reinterpret_cast<PlainRowFn>(plainRowFn)(dstRow, srcRow, count);
}

// The defaults of beginRows and commitRow suit rows that already lie in memory: nothing is fetched
// or written back, and the answer is just whether rows can be addressed. An image that caches rows
// must override both.
bool BMPIF::beginRows(std::int32_t) {
    return hasDirectRows();
}

bool BMPIF::commitRow(std::int32_t, std::int32_t, std::int32_t) {
    return hasDirectRows();
}

bool BMPIF::saveAsBmp(const std::string &, std::int32_t) {
    return false;
}

std::int32_t BMPIF::rowTransferBytes(std::int32_t x, std::int32_t y, std::int32_t count,
                                     std::int32_t maxBytes) const {
    const Box rect = getRect();
    // A row outside the image is never addressed.
    if (x < rect.x || y < rect.y || y - std::int64_t{rect.y} >= rect.h)
        return 0;
    // Clips at the right edge: with a rectangle from x = 10, 100 wide, a request for 20 pixels at
    // x = 105 leaves 5. The sum is 64-bit so that it cannot overflow near the int32 limits.
    const std::int64_t pixels = std::min<std::int64_t>(count, std::int64_t{rect.x} + rect.w - x);
    if (pixels <= 0 || maxBytes <= 0)
        return 0;
    // byteOffset rounds 1- and 4-bit pixels to whole bytes, so a row of packed pixels is never
    // read beyond its last byte.
    return std::min(byteOffset(static_cast<std::int32_t>(pixels)), maxBytes);
}

// rowAt is asked only after the clipping has left something to copy. The result can be less than
// requested, so callers that need a full row compare it with the size they wanted.
std::int32_t BMPIF::readRow(std::int32_t x, std::int32_t y, std::int32_t count, void *dst,
                            std::int32_t maxBytes) {
    const std::int32_t bytes = hasDirectRows() ? rowTransferBytes(x, y, count, maxBytes) : 0;
    const std::uint8_t *p = bytes > 0 ? rowAt(x, y) : nullptr;
    if (!p)
        return 0;
    std::memcpy(dst, p, static_cast<std::size_t>(bytes));
    return bytes;
}

// The mirror of readRow: src must hold as many bytes as the clipped transfer takes, which is never
// more than maxBytes.
std::int32_t BMPIF::writeRow(std::int32_t x, std::int32_t y, std::int32_t count, const void *src,
                             std::int32_t maxBytes) {
    const std::int32_t bytes = hasDirectRows() ? rowTransferBytes(x, y, count, maxBytes) : 0;
    std::uint8_t *p = bytes > 0 ? rowAt(x, y) : nullptr;
    if (!p)
        return 0;
    std::memcpy(p, src, static_cast<std::size_t>(bytes));
    return bytes;
}

bool BMPIF::swapRB(BMPIF &image) {
    const std::int32_t bpp = image.getBpp();
    if (!image.hasDirectRows() || !(image.getCaps() & kWritable) || (bpp != 24 && bpp != 32))
        return false;
    const std::int32_t step = bpp / 8;
    // Rows are addressed in the image's own coordinates, which need not start at (0, 0).
    const Box rect = image.getRect();
    for (std::int32_t y = 0; y < rect.h; ++y) {
        std::uint8_t *p = image.rowAt(rect.x, rect.y + y);
        if (!p)
            continue;
        for (std::int32_t x = 0; x < rect.w; ++x, p += step)
            std::swap(p[0], p[2]);
    }
    return true;
}

namespace {

using ByteBlock = std::unique_ptr<std::uint8_t[]>;

// Gives null for a size of 0 or less, above 4 GiB, or when memory runs out, so callers can return
// false instead of throwing. The bytes are uninitialized and must be filled before they are read.
ByteBlock newBytes(std::int64_t n) {
    if (n <= 0 || n > std::int64_t{1} << 32)
        return nullptr;
    return ByteBlock(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n)]);
}

// Clips a transfer of src box b to dst point p against both image rectangles.
bool clipBoth(BMPIF &dst, Point &p, BMPIF &src, Box &b) {
    return clipTransferRect(dst.getRect().toRect(), src.getRect().toRect(), p, b);
}

} // namespace

// fn works directly on both images' memory with no buffer between, so both need direct rows;
// copyRows is the variant for a source without them.
bool copyImageRect(BMPIF &dst, Point p, BMPIF &src, Box b, PlainRowFn fn) {
    if (!dst.isValid() || !dst.hasDirectRows() || !src.hasDirectRows() || !clipBoth(dst, p, src, b))
        return false;
    for (std::int32_t i = 0; i < b.h; ++i) {
        std::uint8_t *d = dst.rowAt(p.x, p.y + i);
        const std::uint8_t *s = src.rowAt(b.x, b.y + i);
        if (d && s)
            fn(d, s, b.w);
    }
    return true;
}

bool BMPIF::copyRows(BMPIF &dst, Point p, BMPIF &src, Box b, RowCopyFn fn, void *context) {
    if (!dst.isValid() || !src.isValid() || !dst.hasDirectRows() || !clipBoth(dst, p, src, b))
        return false;
    const std::int64_t want = std::int64_t{src.getBytesPerPixel()} * b.w;
    ByteBlock buffer = newBytes(std::max<std::int64_t>(src.getRowBytes(), want));
    if (!buffer)
        return false;
    for (std::int32_t i = 0; i < b.h; ++i) {
        // A short read would leave bytes of an earlier row in the buffer, so fn runs only when the
        // full width has arrived.
        if (src.readRow(b.x, b.y + i, b.w, buffer.get(), static_cast<std::int32_t>(want)) != want)
            continue;
        if (std::uint8_t *d = dst.rowAt(p.x, p.y + i))
            fn(context, p.x, p.y + i, d, buffer.get(), b.w);
    }
    return true;
}

// Reads the destination row as well, lets fn change that copy and writes it back. The destination
// therefore needs no direct rows, and fn can combine the new pixels with those already there.
bool BMPIF::copyRowsClipped(BMPIF &dst, Point p, BMPIF &src, Box b, RowCopyFn fn, void *context) {
    if (!dst.isValid() || !src.isValid() || !clipBoth(dst, p, src, b))
        return false;
    const std::int64_t sBpp = src.getBytesPerPixel(), dBpp = dst.getBytesPerPixel();
    ByteBlock sBuf = newBytes(std::max<std::int64_t>(sBpp * src.getRect().w, src.getRowBytes()));
    ByteBlock dBuf = newBytes(std::max<std::int64_t>(dBpp * dst.getRect().w, dst.getRowBytes()));
    if (!sBuf || !dBuf)
        return false;
    const auto sWant = static_cast<std::int32_t>(sBpp * b.w);
    const auto dWant = static_cast<std::int32_t>(dBpp * b.w);
    for (std::int32_t i = 0; i < b.h; ++i) {
        if (src.readRow(b.x, b.y + i, b.w, sBuf.get(), sWant) != sWant ||
            dst.readRow(p.x, p.y + i, b.w, dBuf.get(), dWant) != dWant)
            continue;
        fn(context, p.x, p.y + i, dBuf.get(), sBuf.get(), b.w);
        dst.writeRow(p.x, p.y + i, b.w, dBuf.get(), dWant);
    }
    return true;
}

bool BMPIF::blendRowsMasked(BMPIF &dst, Point p, BMPIF &src, Box b, BMPIF &mask) {
    if (!dst.isValid() || !src.isValid() || !src.hasDirectRows() || !clipBoth(dst, p, src, b))
        return false;
    const std::int64_t dBpp = dst.getBytesPerPixel();
    ByteBlock buf = newBytes(std::max<std::int64_t>(dBpp * dst.getRect().w, dst.getRowBytes()));
    if (!buf)
        return false;
    // The mask must cover the clipped destination area, or its rows would be read past their end.
    const Box maskRect = mask.getRect();
    // p and b are already clipped here, so only the columns that will really be written have to
    // lie inside the mask. Rows are tested one by one in the loop, and those outside the mask
    // leave the destination unchanged.
    const bool maskCovers = mask.hasDirectRows() && mask.getBytesPerPixel() == 1 &&
                            p.x >= maskRect.x && p.x + b.w <= std::int64_t{maskRect.x} + maskRect.w;
    if (!maskCovers || src.getBytesPerPixel() != 1 || dBpp != 1)
        return false;
    for (std::int32_t i = 0; i < b.h; ++i) {
        const std::int32_t y = p.y + i;
        if (y < maskRect.y || y >= std::int64_t{maskRect.y} + maskRect.h)
            continue;
        if (dst.readRow(p.x, y, b.w, buf.get(), b.w) != b.w)
            continue;
        const std::uint8_t *s = src.rowAt(b.x, b.y + i);
        const std::uint8_t *m = mask.rowAt(p.x, y);
        if (!s || !m)
            continue;
        std::uint8_t *d = buf.get();
        for (std::int32_t x = 0; x < b.w; ++x) {
            // The two weights add up to 255, so v is at most 255 * 255 = 65025. Example: m = 128,
            // s = 200, d = 100 gives 25600 + 12700 = 38300, which div255 brings to 150.
            const std::uint32_t v = std::uint32_t{m[x]} * s[x] + (255u - m[x]) * d[x];
            d[x] = static_cast<std::uint8_t>(div255(v));
        }
        dst.writeRow(p.x, y, b.w, buf.get(), b.w);
    }
    return true;
}

// Narrows the box from the left, then the right, then top and bottom. Columns and rows are counted
// from the rectangle's corner until the result adds r.x and r.y.
bool BMPIF::findNonZeroBounds(BMPIF &image, Rect &out) {
    if (!image.isFlat() || image.getBytesPerPixel() != 1)
        return false;
    const Box r = image.getRect();
    if (r.isEmpty())
        return false;
    const std::int64_t stride = image.getStride();
    const std::uint8_t *origin = image.rowAt(r.x, r.y);
    if (!origin)
        return false;
    auto at = [&](std::int32_t col, std::int32_t row) {
        return origin[col + std::int64_t{row} * stride];
    };
    auto columnHas = [&](std::int32_t c, std::int32_t &firstRow) {
        for (std::int32_t y = 0; y < r.h; ++y)
            if (at(c, y)) {
                firstRow = y;
                return true;
            }
        return false;
    };
    std::int32_t left = -1, topHit = 0;
    for (std::int32_t c = 0; c < r.w && left < 0; ++c)
        if (columnHas(c, topHit))
            left = c;
    if (left < 0)
        return false;
    std::int32_t rightCol = left, unused = 0;
    // Stops before left, which is known to hold a non-zero byte; if no later column has one, the
    // box is one column wide.
    for (std::int32_t c = r.w - 1; c > left; --c)
        if (columnHas(c, unused)) {
            rightCol = c;
            break;
        }
    auto rowHas = [&](std::int32_t y) {
        for (std::int32_t c = left; c <= rightCol; ++c)
            if (at(c, y))
                return true;
        return false;
    };
    std::int32_t top = 0, bottom = r.h - 1;
    // Neither loop needs a bound: column left contains a non-zero byte, so some row between 0 and
    // r.h - 1 ends each of them.
    while (!rowHas(top))
        ++top;
    while (!rowHas(bottom))
        --bottom;
    // Right and bottom are exclusive: non-zero bytes at (3, 2) and (5, 7) of an image starting at
    // (0, 0) give {3, 2, 6, 8}.
    out = {r.x + left, r.y + top, r.x + rightCol + 1, r.y + bottom + 1};
    return true;
}

} // namespace morvane
