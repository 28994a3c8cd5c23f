/*
 * Repeats grey images and four-plane colour patterns without end and draws them into 8-bit or
 * 32-bit images. There are two routes. The row readers find the tile under a coordinate by floor
 * division and hand out raw bytes. The drawing functions step whole tiles from a start at or left
 * of 0 and clip each tile against the destination. The item methods at the end only choose which
 * image or plane set goes down which route. Nothing is kept between calls.
 */
#include "core/materials/materialTiling.h"

#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/materials/materialItem.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace morvane {

namespace {

std::int32_t floorDiv(std::int32_t a, std::int32_t b) {
    std::int32_t q = a / b;
    // C++ division truncates toward zero, so an inexact quotient with unlike signs is one too
    // high: -1 / 4 gives 0 and is corrected to -1, while -8 / 4 is exact and stays -2.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// In 64 bits: an origin near INT_MIN read from a file overflows the product, not the result.
std::int32_t floorMod(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(a - std::int64_t{floorDiv(a, b)} * b);
}

// First tile start at or left of 0 for a tile origin.
std::int32_t firstTileStart(std::int32_t origin, std::int32_t size) {
    const std::int32_t r = floorMod(origin, size);
    // Origin 5 with size 4 leaves remainder 1 and starts at -3, so that a cut tile covers column
    // 0. Origin 8 leaves 0 and a tile starts exactly at 0.
    return r > 0 ? r - size : 0;
}

// Splits a 32-bit row into four byte rows, mixes the colour rows toward the pattern by its
// alpha, unites the alpha rows and packs the result back.
void blendRowOver(std::uint8_t *d, const std::uint8_t *const src[4], std::uint8_t *const work[4],
                  std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t c = 0; c < 4; ++c)
            work[c][i] = d[4 * i + c];
    // The pattern's alpha row weights all three colour rows. The destination's own alpha takes no
    // part in the mix and changes only in the union below.
    for (std::int32_t c = 0; c < 3; ++c)
        BlendDispatch::rowMix(work[c], src[c], src[3], n);
    BlendDispatch::rowUnion(work[3], src[3], n);
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t c = 0; c < 4; ++c)
            d[4 * i + c] = work[c][i];
}

} // namespace

// Growing sets the row pointers anew, so pointers taken from row() before such a call have to be
// fetched again.
template <std::int32_t N> std::int32_t PlaneRowBuffer<N>::ensureWidth(std::int32_t pixels) {
    if (pixels <= capacity_ && block_.data())
        return capacity_;
    if (pixels <= 0)
        return -1;
    // Rounding the row length up to a multiple of 16 keeps each row start as aligned as the block
    // itself: 17 pixels give a stride of 32, 16 stay 16.
    const std::int32_t stride = (pixels + 15) / 16 * 16;
    if (!block_.resize(static_cast<std::uint64_t>(stride) * N)) {
        // With the capacity at 0, a later call for a positive width tries to allocate again
        // instead of answering from the early return.
        capacity_ = 0;
        return -1;
    }
    stride_ = stride;
    // The capacity is the width asked for, not the padded stride, so a request for 20 after one
    // for 17 resizes although the stride of 32 has room.
    capacity_ = pixels;
    for (std::int32_t i = 0; i < N; ++i)
        rows_[i] = block_.data() + static_cast<std::int64_t>(i) * stride_;
    return capacity_;
}
// The template's body is visible only in this source file, so another row count needs its own
// instantiation here to link.
template class PlaneRowBuffer<4>;
template class PlaneRowBuffer<8>;

void readRepeatedRow(const DibCore &image, std::int32_t tx, std::int32_t ty, bool mirror,
                     std::uint8_t *out, std::int32_t n) {
    const std::int32_t w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || n <= 0)
        return;
    // For tx = -3 and w = 8 the tile column is -1 and x becomes 5. That column is odd, so with
    // mirroring the first byte read is column 8 - 1 - 5 = 2.
    const std::int32_t col = floorDiv(tx, w);
    std::int32_t x = tx - col * w;
    const std::int32_t tileRow = floorDiv(ty, h);
    std::int32_t y = ty - tileRow * h;
    // The lowest bit of a negative odd number is also 1, so tile row -1 is flipped like row 1.
    // With h = 8, ty = 9 lies in tile row 1 at y = 1 and reads row 6.
    if (mirror && (tileRow & 1))
        y = h - 1 - y;
    const std::uint8_t *src = image.getPixelPtr(0, y);
    bool oddColumn = (col & 1) != 0;
    while (n > 0) {
        // Each pass runs to the tile's right edge at most. With w = 8, x = 5 and n = 12 the passes
        // take 3, 8 and 1 bytes; after the first one they begin at column 0 of the next tile.
        const std::int32_t k = std::min(n, w - x);
        if (mirror && oddColumn) {
            for (std::int32_t i = 0; i < k; ++i)
                out[i] = src[w - 1 - (x + i)];
        } else {
            std::memcpy(out, src + x, static_cast<std::size_t>(k));
        }
        out += k;
        n -= k;
        x = 0;
        oddColumn = !oddColumn;
    }
}

bool invertImageRect(DibCore &image, const Box &rect) {
    Box b = rect;
    if (!image.isValid() || !clipBoxToSize(b, image.size()))
        return false;
    if (image.bytesPerPixel == 1) {
        // Row addresses are asked for row by row, so the loop assumes nothing about row order or
        // padding. Inverting the same rectangle twice restores it.
        for (std::int32_t y = b.y; y < b.y + b.h; ++y) {
            std::uint8_t *p = image.getPixelPtr(b.x, y);
            for (std::int32_t x = 0; x < b.w; ++x)
                p[x] = static_cast<std::uint8_t>(255 - p[x]);
        }
        return true;
    }
    if (image.bytesPerPixel == 4) {
        for (std::int32_t y = b.y; y < b.y + b.h; ++y) {
            std::uint8_t *p = image.getPixelPtr(b.x, y);
            for (std::int32_t x = 0; x < b.w; ++x)
                for (std::int32_t c = 0; c < 3; ++c)
                    p[4 * x + c] = static_cast<std::uint8_t>(255 - p[4 * x + c]);
        }
        return true;
    }
    return false;
}

bool crc32ImageRect(const DibCore &image, const Box &rect, std::uint32_t &crc) {
    Box b = rect;
    if (!image.isValid() || !clipBoxToSize(b, image.size()))
        return false;
    const auto rowBytes = static_cast<uInt>(b.w * image.bytesPerPixel);
    // Only the pixel bytes enter the sum, not row padding or the dimensions, so rectangles of
    // different shape but equal byte sequence give the same value. The caller sets the start
    // value, 0 for a new sum.
    for (std::int32_t y = b.y; y < b.y + b.h; ++y)
        crc = static_cast<std::uint32_t>(crc32(crc, image.getPixelPtr(b.x, y), rowBytes));
    return true;
}

bool copyGreyToImage(DibCore &dst, std::int32_t dstX, std::int32_t dstY, const DibCore &src,
                     const Box &srcBox) {
    if (!dst.isValid() || !src.isValid() || src.bytesPerPixel != 1)
        return false;
    if (dst.bytesPerPixel != 1 && dst.bytesPerPixel != 4)
        return false;
    Box s = srcBox;
    Point p{dstX, dstY};
    // Point and box are trimmed together, so the first source pixel left still belongs to the
    // first destination pixel left.
    if (!clipTransfer(dst.size(), src.size(), p, s))
        return false;
    dstX = p.x;
    dstY = p.y;
    for (std::int32_t i = 0; i < s.h; ++i) {
        const std::uint8_t *in = src.getPixelPtr(s.x, s.y + i);
        std::uint8_t *out = dst.getPixelPtr(dstX, dstY + i);
        if (dst.bytesPerPixel == 1) {
            for (std::int32_t x = 0; x < s.w; ++x)
                out[x] = static_cast<std::uint8_t>(255 - in[x]);
        } else {
            for (std::int32_t x = 0; x < s.w; ++x) {
                const auto v = static_cast<std::uint8_t>(255 - in[x]);
                // Pixels are replaced, not blended: a grey value of 0 becomes opaque white, 255
                // opaque black.
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = v;
                out[4 * x + 3] = 255;
            }
        }
    }
    return true;
}

bool tileGreyInto(DibCore &dst, const Box &rect, std::int32_t originX, std::int32_t originY,
                  const DibCore &tile) {
    Box r = rect;
    if (!dst.isValid() || !tile.isValid() || tile.width <= 0 || tile.height <= 0 ||
        !clipBoxToSize(r, dst.size()))
        return false;
    const Box whole{0, 0, tile.width, tile.height};
    // Both loops start within one tile left of or above 0 and advance by whole tiles, so the tile
    // borders stay on the origin's grid wherever the rectangle lies. The result of a single copy
    // is not looked at, because a tile that misses the destination also answers false.
    for (std::int32_t y = firstTileStart(originY, tile.height); y < r.y + r.h; y += tile.height)
        for (std::int32_t x = firstTileStart(originX, tile.width); x < r.x + r.w; x += tile.width)
            copyGreyToImage(dst, x, y, tile, whole);
    return true;
}

bool copyPlanesToImage(DibCore &dst, std::int32_t dstX, std::int32_t dstY,
                       const PlaneArray4 &planes, const Box &srcBox) {
    if (!dst.isValid() || dst.bytesPerPixel != 4 || !planes.isValid())
        return false;
    const Box pb = planes.box();
    // The source box is in the plane set's coordinates; work relative to its origin.
    Box s{srcBox.x - pb.x, srcBox.y - pb.y, srcBox.w, srcBox.h};
    Point d{dstX, dstY};
    if (!clipTransfer(dst.size(), pb.size(), d, s))
        return false;
    dstX = d.x;
    dstY = d.y;
    const Channel *p[4];
    // All four planes are checked before the first byte is written, so a missing plane leaves the
    // destination as it was.
    for (std::int32_t i = 0; i < 4; ++i) {
        p[i] = planes.entryAt(i);
        if (!p[i] || !p[i]->isValid())
            return false;
    }
    for (std::int32_t i = 0; i < s.h; ++i) {
        std::uint8_t *out = dst.getPixelPtr(dstX, dstY + i);
        // Each plane fills every fourth byte, alpha included. This is a plain copy, unlike the
        // blending in tilePlanesOver.
        for (std::int32_t c = 0; c < 4; ++c) {
            const std::uint8_t *in = p[c]->getPixelPtr(s.x, s.y + i);
            for (std::int32_t x = 0; x < s.w; ++x)
                out[4 * x + c] = in[x];
        }
    }
    return true;
}

bool tilePlanesOver(DibCore &dst, const Box &rect, std::int32_t originX, std::int32_t originY,
                    const PlaneArray4 &planes) {
    Box r = rect;
    if (!dst.isValid() || dst.bytesPerPixel != 4 || !planes.isValid() ||
        !clipBoxToSize(r, dst.size()))
        return false;
    const Box pb = planes.box();
    // The tile size is the divisor in firstTileStart and the step of both loops below; a size of 0
    // would divide by zero.
    if (pb.w <= 0 || pb.h <= 0)
        return false;
    const Channel *p[4];
    for (std::int32_t i = 0; i < 4; ++i) {
        p[i] = planes.entryAt(i);
        if (!p[i] || !p[i]->isValid())
            return false;
    }
    PlaneRowBuffer4 work;
    // One set of rows as wide as a tile serves all tiles, since clipping can only make a tile
    // narrower.
    if (work.ensureWidth(pb.w) < 0)
        return false;
    std::uint8_t *const rows[4] = {work.row(0), work.row(1), work.row(2), work.row(3)};
    for (std::int32_t ty = firstTileStart(originY, pb.h); ty < r.y + r.h; ty += pb.h) {
        for (std::int32_t tx = firstTileStart(originX, pb.w); tx < r.x + r.w; tx += pb.w) {
            // Point and box are made anew for each tile because clipTransfer changes both.
            Point d{tx, ty};
            Box s{0, 0, pb.w, pb.h};
            if (!clipTransfer(dst.size(), pb.size(), d, s))
                continue;
            for (std::int32_t i = 0; i < s.h; ++i) {
                const std::uint8_t *src[4];
                for (std::int32_t c = 0; c < 4; ++c)
                    src[c] = p[c]->getPixelPtr(s.x, s.y + i);
                blendRowOver(dst.getPixelPtr(d.x, d.y + i), src, rows, s.w);
            }
        }
    }
    return true;
}

// ---- item row readers and drawing ----

bool TextureItem::readRow(std::int32_t tx, std::int32_t ty, std::uint8_t *out,
                          std::int32_t n) const {
    if (!hasImage)
        return false;
    // An adjusted tile, when there is one, stands in for the source and is read without mirroring;
    // the source is mirrored while it is read.
    if (!grayTile.isPlain() && grayTile.tile.isValid())
        readRepeatedRow(grayTile.tile, tx, ty, false, out, n);
    else
        readRepeatedRow(source, tx, ty, mirrored, out, n);
    return true;
}

bool TextureItem::drawTile(std::int32_t dstX, std::int32_t dstY, DibCore &dst,
                           const Box &srcBox) const {
    return copyGreyToImage(dst, dstX, dstY, displayImage(), srcBox);
}

bool TextureItem::tileInto(DibCore &dst, const Box &rect, std::int32_t originX,
                           std::int32_t originY) const {
    if (!hasImage)
        return false;
    return tileGreyInto(dst, rect, originX, originY, displayImage());
}

bool PatternItem::readTiledRow(std::int32_t tx, std::int32_t ty, std::uint8_t *const rows[4],
                               std::int32_t count) const {
    if (!hasImage)
        return false;
    // All planes are read with the same position and mirroring, which keeps colour and alpha in
    // step. When a plane is missing, the rows before it have already been written, so the output
    // is usable only on true.
    for (std::int32_t i = 0; i < 4; ++i) {
        const Channel *p = planes.entryAt(i);
        if (!p || !p->isValid())
            return false;
        readRepeatedRow(*p, tx, ty, mirrored, rows[i], count);
    }
    return true;
}

bool PatternItem::drawTile(std::int32_t dstX, std::int32_t dstY, DibCore &dst,
                           const Box &srcBox) const {
    // Copies the planes with their alpha, while tileInto blends them over what the destination
    // holds.
    return copyPlanesToImage(dst, dstX, dstY, drawPlanes(), srcBox);
}

bool PatternItem::tileInto(DibCore &dst, const Box &rect, std::int32_t originX,
                           std::int32_t originY) const {
    if (!hasImage)
        return false;
    return tilePlanesOver(dst, rect, originX, originY, drawPlanes());
}

} // namespace morvane
