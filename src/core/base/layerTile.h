#pragma once

#include "core/base/alignedArray.h"
#include "core/base/blendParams.h"
#include "core/base/box.h"
#include "core/base/pixelMath.h"

#include <cstddef>
#include <cstdint>

namespace morvane {

class BlkImgChannel;
class BlkPlanes;

// The normal merge of a source pixel of alpha sa over a pixel of alpha da, as two layers are
// merged: the alpha becomes sa + da - sa da / 255, and each colour d moves toward the source
// colour s by the source's share k = sa 255 / alpha of it, (s k + d (255 - k)) / 255.
// Divisions truncate; a share of 0 (sa or the alpha 0) leaves the colours.
inline std::uint32_t mergeAlpha(std::uint32_t sa, std::uint32_t da) {
    const std::uint32_t p = sa * da;
    return sa + da - div255(p);
}
inline std::uint32_t mergeShare(std::uint32_t sa, std::uint32_t alpha) {
    return sa != 0 && alpha != 0 ? sa * 255 / alpha : 0;
}
inline std::uint8_t mergeColour(std::uint32_t d, std::uint32_t s, std::uint32_t share) {
    return static_cast<std::uint8_t>((s * share + d * (255 - share)) / 255);
}

// The compositing works in tiles of at most kTileSize x kTileSize pixels, so every working
// plane of one tile stays in the processor's near caches.
inline constexpr std::int32_t kTileSize = 64;
inline constexpr std::int32_t kTilePlaneBytes = kTileSize * kTileSize;

// Four planes (B, G, R, A) of a tile as first rows and row steps. A step of 0 repeats the
// first row: a uniform block is read through one row of its value.
struct TilePlanes {
    const std::uint8_t *row[4] = {};
    std::ptrdiff_t step[4] = {};
};

// Scratch planes of one tile, reused for every tile and layer. Each plane has kTileSize bytes a
// row.
class TileWork {
public:
    static constexpr std::int32_t kWeight = 0;
    static constexpr std::int32_t kColour = 1;   // 3 planes: colours darkened by the border
    static constexpr std::int32_t kBorder = 4;   // the border amounts
    static constexpr std::int32_t kResult = 5;   // 3 planes: non-separable results
    static constexpr std::int32_t kSrcWork = 8;  // 3 planes
    static constexpr std::int32_t kDstWork = 11; // 3 planes
    static constexpr std::int32_t kSource = 14;  // 4 planes: a source in one step
    static constexpr std::int32_t kFetch = 18;   // 4 planes: layer pieces read across blocks
    static constexpr std::int32_t kDest = 22;    // 4 planes: the destination tile
    static constexpr std::int32_t kGroup = 26;   // 4 planes: a clipping group's tile
    static constexpr std::int32_t kPlanes = 30;

    // False when the scratch cannot be allocated.
    bool ensure();
    std::uint8_t *plane(std::int32_t i) { return work_.data() + i * kTilePlaneBytes; }

private:
    AlignedArray work_;
};

// Copies h rows of w bytes (row steps dstStep and srcStep) in one piece when both are
// contiguous.
void copyRows(std::uint8_t *dst, std::ptrdiff_t dstStep, const std::uint8_t *src,
              std::ptrdiff_t srcStep, std::int32_t w, std::int32_t h);

// Copies rectangle r of a block channel into dst (row step `step`): pixels of allocated
// blocks, the value of uniform ones, 0 outside the channel's block range.
void readChannelRect(const BlkImgChannel &channel, const Box &r, std::uint8_t *dst,
                     std::ptrdiff_t step);

// How a rectangle of a four-plane block set reads.
struct TileFetch {
    TilePlanes planes;
    bool transparent = false;                  // the alpha is uniform 0: nothing to draw
    bool uniform = false;                      // every plane is one value over the rectangle
    std::uint32_t value = 0;                   // that value as B, G, R, A when uniform
    std::uint8_t constRows[4][kTileSize] = {}; // the repeated rows of uniform planes
};

// Reads rectangle r (w, h at most kTileSize) of the first four planes of a set: pieces of
// allocated blocks in place, uniform planes through a repeated row, a rectangle that crosses
// blocks copied into the work's fetch planes. False when the set has fewer than four planes,
// or when the rectangle crosses blocks and no work is given.
bool fetchTile(const BlkPlanes &planes, const Box &r, TileWork *work, TileFetch &out);

// Blends one tile of a layer, w x h (at most kTileSize each), into the destination planes
// (B, G, R, A; the alpha plane is kept). The weight is the layer alpha, modulated by the
// parameters' modifiers (layerPos: the tile's first pixel in the layer's block grid), times
// the opacity; with a border plane the colours are darkened first (dstPos: the tile's first
// pixel in destination coordinates). The planes ahead (rows of the same size; null rows are
// skipped), when given, are fetched into the cache meanwhile. False when the routines are
// missing.
bool blendLayerTile(TileWork &work, std::uint8_t *const dst[4], std::ptrdiff_t dstStep,
                    const TilePlanes &layer, std::int32_t w, std::int32_t h,
                    const BlendParams &params, Point dstPos, Point layerPos,
                    const TilePlanes *ahead = nullptr);

// The colour planes of a layer tile darkened along the parameters' watercolour border (read
// at dstPos - shift) in the work's colour planes, or the tile's own planes without a border.
// The alpha plane is the tile's.
TilePlanes borderedColours(TileWork &work, const TilePlanes &layer, std::int32_t w, std::int32_t h,
                           const BlendParams &params, Point dstPos);
// Copies a layer tile into the destination planes, alpha included, the colours through the
// border.
void copyLayerTile(TileWork &work, std::uint8_t *const dst[4], std::ptrdiff_t dstStep,
                   const TilePlanes &layer, std::int32_t w, std::int32_t h,
                   const BlendParams &params, Point dstPos);
// Merges a layer tile over the destination planes in the normal mode at full opacity, the
// colours through the border: the alpha accumulates (mergeAlpha).
void mergeLayerTile(TileWork &work, std::uint8_t *const dst[4], std::ptrdiff_t dstStep,
                    const TilePlanes &layer, std::int32_t w, std::int32_t h,
                    const BlendParams &params, Point dstPos);

// Darkens every colour byte c by the amount byte m: c becomes c (255 - m + c m / 255) / 255.
// Bytes 0 and 255 stay.
void edgeDarkenRows(std::uint8_t *rows, std::ptrdiff_t step, const std::uint8_t *amounts,
                    std::ptrdiff_t amountStep, Size size, BlendRoutines::RowFn multiplyMix);

} // namespace morvane
