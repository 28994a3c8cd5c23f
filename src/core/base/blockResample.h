#pragma once

#include "core/base/blockImgCore.h"
#include "core/base/box.h"

#include <cstdint>

namespace morvane {

class ScaleImage;

// The transform of a rotated (and scaled) display. The source point of destination point p is
// zoom * R(angle) * (p - dstCentre) + srcCentre; the integer paths use `matrix` (16.16):
// (b, a) is the source step per destination column, (-a, b) per destination row.
struct RotScaleParams {
    double angle = 0.0; // radians
    std::int32_t sinFx = 0;
    std::int32_t cosFx = 0x10000;
    std::int32_t scale = 0x10000; // source pixels per destination pixel, 16.16
    std::int32_t a = 0;           // scale * sinFx >> 16
    std::int32_t b = 0x10000;     // scale * cosFx >> 16
    std::int32_t matrix[4] = {0x10000, 0, 0, 0x10000};
    double sin = 0.0;
    double cos = 1.0;
    double zoom = 1.0;
    double srcHalfW = 0.0;
    double srcHalfH = 0.0;
    double dstHalfW = 0.0;
    double dstHalfH = 0.0;

    // When sinFx or cosFx is 0, sin and cos are exactly sinFx / 65536 and cosFx / 65536, so
    // quarter turns stay exact.
    static void init(RotScaleParams &params, std::int32_t scale, std::int32_t sinFx,
                     std::int32_t cosFx, double angle, Size srcSize, Size dstSize);
};

// The axis-aligned size of a box of the given size turned by (sine, cosine) and scaled
// (all 16.16 but the size, whose unit the result keeps).
Size rotatedBoxSize(Size size, std::int32_t scale, std::int32_t sine, std::int32_t cosine);

// Results of the block renderers.
enum BlockRenderResult : std::int32_t {
    kBlockRendered = 4,
    kBlockNotStale = 1,
    kBlockOutsideClip = 5,
    kBlockTileFailed = -1,
    kBlockNoStorage = -2,
    kBlockNoSource = -3,
    kBlockOutOfRange = -4,
    kBlockNoIntermediate = -5,
};

// Brings one stale block of a four-byte block image (the view's smooth image) up to date from
// the scaler's source, unrotated, at a 16.16 scale (source pixels per destination pixel). Area
// averaging (kind 3) runs tile by tile through the scaler; other kinds through the platform's
// tile resize with factors from the scaler's destination and source sizes. With a clip only
// the block's pixels inside it are worked, each as a render of the whole block makes it, and
// with `changed` (source pixels), of those the platform's resize works only the ones that
// read that rectangle. The block is no longer stale afterwards, whatever the tiles gave.
std::int32_t scaleIntoBlock(BlockImgCore &image, ScaleImage &scaler, BlockPoint blockPoint,
                            const std::int32_t &scale, const Box *clip,
                            const Box *changed = nullptr);

// The same for a rotated display: area averaging per pixel when zoomed out beyond 100/77, by
// rotating at source resolution and reducing when zoomed in further, and through the
// platform's warp for other kinds. Pixels without a source take the background value.
std::int32_t transformIntoBlock(BlockImgCore &image, ScaleImage &scaler, BlockPoint blockPoint,
                                const RotScaleParams &params, std::uint32_t background);

} // namespace morvane
