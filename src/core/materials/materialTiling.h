#pragma once

#include "core/base/alignedArray.h"
#include "core/base/box.h"
#include "core/base/dibCore.h"

#include <cstdint>

namespace morvane {

// Work rows of N bytes per pixel kept in one heap block, each row 16-byte aligned.
template <std::int32_t N> class PlaneRowBuffer {
public:
    // Keeps the block when it holds at least this many pixels; answers the capacity, or
    // -1 when the allocation fails.
    std::int32_t ensureWidth(std::int32_t pixels);
    std::uint8_t *row(std::int32_t i) { return rows_[i]; }
    std::uint8_t *const *rows() { return rows_; }
    std::int32_t capacity() const { return capacity_; }

private:
    AlignedArray block_;
    std::uint8_t *rows_[N] = {};
    std::int32_t capacity_ = 0;
    std::int32_t stride_ = 0;
};
using PlaneRowBuffer4 = PlaneRowBuffer<4>;
using PlaneRowBuffer8 = PlaneRowBuffer<8>;

// n bytes of row ty of an endlessly repeated image, from column tx. Without mirroring the
// image wraps around; with it, tiles in odd tile columns are read right to left and tiles
// in odd tile rows upside down (tile numbers by floor division, so the repeat alternates
// the same way on both sides of the origin). The image must hold at least one pixel.
void readRepeatedRow(const DibCore &image, std::int32_t tx, std::int32_t ty, bool mirror,
                     std::uint8_t *out, std::int32_t n);

// Replaces 8-bit values by 255 minus them, or the colour bytes of 32-bit pixels (alpha
// kept), inside a rectangle clipped to the image. False when empty or of another depth.
bool invertImageRect(DibCore &image, const Box &rect);
// Continues a CRC-32 over the rows of a rectangle clipped to the image; false when empty.
bool crc32ImageRect(const DibCore &image, const Box &rect, std::uint32_t &crc);

// Draws a grey image at a point (clipped to both images): 8-bit destinations get 255 - v,
// 32-bit destinations B = G = R = 255 - v with A = 255. False for other depths.
bool copyGreyToImage(DibCore &dst, std::int32_t dstX, std::int32_t dstY, const DibCore &src,
                     const Box &srcBox);
// Repeats a grey image over a rectangle of the destination from a tile origin, drawn as
// copyGreyToImage draws. False when the rectangle misses the image.
bool tileGreyInto(DibCore &dst, const Box &rect, std::int32_t originX, std::int32_t originY,
                  const DibCore &tile);

class PlaneArray4;
// Copies the four planes of a rectangle of a plane set into a 32-bit image at a point.
bool copyPlanesToImage(DibCore &dst, std::int32_t dstX, std::int32_t dstY,
                       const PlaneArray4 &planes, const Box &srcBox);
// Repeats a plane set over a rectangle of a 32-bit image, blended by its alpha.
bool tilePlanesOver(DibCore &dst, const Box &rect, std::int32_t originX, std::int32_t originY,
                    const PlaneArray4 &planes);

} // namespace morvane
