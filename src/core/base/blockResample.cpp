/*
 * Draws a source image, scaled or turned, into one block of a block image at a time. Both entry
 * points first run startBlock, which turns away blocks that need no work and gives the others
 * pixel memory, then hand over to a route chosen by the scaler's kind and, for area-averaged
 * turns, by the zoom. The source is the one the scaler holds as srcBMP; the destination is an
 * adapter around the block's own pixels. The stale flag links the calls: a block is drawn only
 * while it is set. A turn takes its figures from RotScaleParams::init.
 */
#include "core/base/blockResample.h"

#include "core/base/appServices.h"
#include "core/base/bmpifAdapters.h"
#include "core/base/dib32.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/pixelMath.h"
#include "core/base/scaleImageResize.h"
#include "platform/imageWarp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane {
namespace {

using i64 = std::int64_t;

// The largest zoom, in source pixels per destination pixel, at which transformIntoBlock still
// turns an area-averaged image through an intermediate one; above it each pixel is sampled
// directly.
constexpr double kReducedRotationZoom = 1.2987012987012987; // 100 / 77
constexpr double kRadToDeg = 57.29577951308232;

// The checks every renderer starts with; on 0 the block has storage and area is set.
std::int32_t startBlock(BlockImgCore &image, BlockPoint p, const Box *clip, ImgBlock *&block,
                        Box &area) {
    // The assignment runs only for a position in range, so on this return the caller's block
    // pointer is still null.
    if (!image.inRange(p) || !(block = image.findBlock(p)))
        return kBlockOutOfRange;
    if (!block->stale)
        return kBlockNotStale;
    // The area is in image coordinates and starts as the block's full square, which can reach past
    // the image rectangle; a clip only narrows it.
    area = image.blockRect(p);
    if (clip && !intersectBox(area, *clip))
        return kBlockOutsideClip;
    // Memory is given only after the position, stale and clip tests, so a block that will not be
    // drawn stays uniform.
    if (!block->hasData) {
        if (!image.allocBlockData(*block))
            return kBlockNoStorage;
        block->stale = true; // still to be rendered, whatever the allocation recorded
    }
    // The routes use block->image without testing it.
    if (!block->image)
        return kBlockNoStorage;
    return 0;
}

// Tile counting: a failure unless the scaler only clipped.
struct TileTally {
    int successes = 0;
    int failures = 0;
    // Reads clipError as the last tile call left it, so it must be called straight after that
    // tile.
    void add(bool ok, const ScaleImage &scaler) {
        if (ok)
            ++successes;
        else if (!scaler.clipError)
            ++failures;
    }
    // One failed tile outweighs all drawn ones. With neither kind, as when every tile missed the
    // source, the block counts as having no source.
    std::int32_t result() const {
        return failures ? kBlockTileFailed : successes ? kBlockRendered : kBlockNoSource;
    }
};

// The 32 x 32 tiles of a block (whose top-left pixel is `blockAt`) that meet `area`. The
// tiles lie where a render of the whole block puts them whatever part is asked for, so a
// part gets the bytes the whole block gets.
template <typename Fn> void forEachTile(Point blockAt, const Box &area, Fn fn) {
    // Rounds down to the tile grid counted from the block's corner. The distance is never
    // negative, as area lies inside the block, so plain division also works left of the origin:
    // corner -64 and area start -20 give -64 + 44 / 32 * 32 = -32.
    const auto first = [](std::int32_t at, std::int32_t from) {
        return from + (at - from) / 32 * 32;
    };
    const std::int32_t x0 = first(area.x, blockAt.x), y0 = first(area.y, blockAt.y);
    for (std::int32_t Y = y0; Y < area.y + area.h; Y += 32)
        for (std::int32_t X = x0; X < area.x + area.w; X += 32)
            fn(X, Y);
}

// The factor is destination size over source size, so below 1 means shrinking. Only the area and
// super kinds depend on it, and at exactly 1 both take cubic. The caller passes the horizontal
// factor alone, which thus decides for both axes.
std::int32_t tileInterpolation(int kind, double factor) {
    switch (kind) {
    case kScaleNearest:
    case kScaleResizeNearest:
        return interNearest;
    case kScaleAreaAverage:
        return factor < 1.0 ? interSuper : interCubic;
    case kScaleResizeCubic:
        return interCubic;
    case kScaleResizeLanczos:
        return interLanczos;
    case kScaleResizeSuper:
        return factor >= 1.0 ? interCubic : interSuper;
    default:
        return interLinear;
    }
}

// Draws each tile from its own square of the source. Here area only selects tiles: a selected tile
// is cut to the image and the block, not to area.
std::int32_t scaleAreaTiles(BlockImgCore &image, ScaleImage &scaler, ImgBlock &block,
                            const Box &area, BlockPoint p, std::int32_t scale) {
    BMPIF *source = scaler.srcBMP;
    DibBMPIF adapter(block.image, block.image->isTopDown());
    scaler.setImages(source, &adapter);
    const Size s = source ? source->getSize() : Size{};
    const Box blockRect = image.blockRect(p);
    TileTally tally;
    forEachTile(blockRect.position(), area, [&](std::int32_t X, std::int32_t Y) {
        // Source edges of the tile in 16.16: at scale 1.5 (98304) the tile at X = 32 reads from
        // 48.0 to 96.0. The products need 64 bits, since 32768 * 65536 already exceeds a 32-bit
        // integer.
        const i64 x0 = i64{X} * scale, y0 = i64{Y} * scale;
        const i64 x1 = (i64{X} + 32) * scale, y1 = (i64{Y} + 32) * scale;
        // A tile that misses the source, or only touches its edge, is left out of the tally and is
        // no failure.
        if (!(x1 > 0 && x0 < i64{s.w} * 65536 && y1 > 0 && y0 < i64{s.h} * 65536))
            return;
        Box tile{X, Y, 32, 32};
        if (!intersectBox(tile, image.rect) || !intersectBox(tile, blockRect))
            return;
        // The adapter covers just this block, so the tile moves from image to block coordinates.
        tile.x -= blockRect.x;
        tile.y -= blockRect.y;
        const FixedBox fx{clamp32(x0), clamp32(y0), clamp32(x1 - x0), clamp32(y1 - y0)};
        tally.add(scaler.scaleFixed(fx, tile), scaler);
    });
    return tally.result();
}

// The tiles that meet `area` go into the block at their place in it (`blockAt` is the block's
// top-left pixel); only their pixels inside `area` are worked, and with `changed` only those
// that read that source rectangle.
std::int32_t scalePlatformTiles(ScaleImage &scaler, ImgBlock &block, const Box &area, Point blockAt,
                                const Box *changed) {
    BMPIF *source = scaler.srcBMP;
    if (!source || scaler.srcSize.w <= 0 || scaler.srcSize.h <= 0)
        return kBlockNoSource;
    DibBMPIF adapter(block.image, block.image->isTopDown());
    ScaleImageResizeTile tiles(source, &adapter);
    tiles.expectedDstSize = adapter.getSize();
    const Size s = scaler.srcSize, d = scaler.dstSize;
    // The factors come from the scaler's srcSize and dstSize; this route takes no 16.16 scale.
    tiles.xFactor = double(d.w) / s.w;
    tiles.yFactor = double(d.h) / s.h;
    tiles.invXFactor = 1.0 / tiles.xFactor;
    tiles.invYFactor = 1.0 / tiles.yFactor;
    tiles.interpolation = tileInterpolation(scaler.kind(), tiles.xFactor);
    // A destination side of 0 gives a factor of 0 and an infinite inverse. This has to be caught
    // before hx and hy are computed, because converting an infinite double to an integer is
    // undefined.
    if (!std::isfinite(tiles.invXFactor) || !std::isfinite(tiles.invYFactor))
        return kBlockNoSource;
    // Source pixels per destination pixel in 16.16. Going from 200 to 100 pixels gives 131072, so
    // the tile at X = 32 spans source columns 64 to 128 in the test below.
    const i64 hx = i64(std::trunc(65536.0 / tiles.xFactor));
    const i64 hy = i64(std::trunc(65536.0 / tiles.yFactor));
    TileTally tally;
    forEachTile(blockAt, area, [&](std::int32_t X, std::int32_t Y) {
        const i64 sx0 = (i64{X} * hx) >> 16, sx1 = ((i64{X} + 32) * hx) >> 16;
        const i64 sy0 = (i64{Y} * hy) >> 16, sy1 = ((i64{Y} + 32) * hy) >> 16;
        if (sx1 <= 0 || sx0 >= s.w || sy1 <= 0 || sy0 >= s.h)
            return;
        tally.add(tiles.resizeTile(*source, adapter, blockAt, {X, Y, 32, 32}, &area, changed),
                  tiles);
    });
    return tally.result();
}

// Per-pixel route: each block pixel samples the square of side `scale` around its source
// position, stepping through the 16.16 matrix.
std::int32_t rotatePerPixel(BlockImgCore &image, ScaleImage &scaler, ImgBlock &block, BlockPoint p,
                            const RotScaleParams &rp, std::uint32_t background) {
    BMPIF *source = scaler.srcBMP;
    if (!source)
        return kBlockNoSource;
    const Size s = source->getSize();
    const Box br = image.blockRect(p);
    const i64 srcCx = i64(std::llround(rp.srcHalfW * 65536.0));
    const i64 srcCy = i64(std::llround(rp.srcHalfH * 65536.0));
    const i64 dstCx = i64(std::llround(rp.dstHalfW * 65536.0));
    const i64 dstCy = i64(std::llround(rp.dstHalfH * 65536.0));
    // Source position of destination point (x, y) in 16.16 (x, y in 16.16 as well).
    const auto map = [&](i64 x, i64 y, i64 &sx, i64 &sy) {
        // The matrix already contains the zoom. With zoom 2 and no turn, a point 10 pixels right
        // of the destination centre lands 20 pixels right of the source centre.
        const i64 dx = x - dstCx, dy = y - dstCy;
        sx = srcCx + ((dx * rp.matrix[0]) >> 16) + ((dy * rp.matrix[2]) >> 16);
        sy = srcCy + ((dx * rp.matrix[1]) >> 16) + ((dy * rp.matrix[3]) >> 16);
    };
    i64 cx, cy;
    map((i64{br.x} + br.w / 2) << 16, (i64{br.y} + br.h / 2) << 16, cx, cy);
    // The upright box, in 16.16 source pixels, that holds the turned block. The scale passed is
    // 1.0 because a and b already carry the zoom.
    const Size turned = rotatedBoxSize({br.w << 16, br.h << 16}, 0x10000, -rp.a, rp.b);
    const auto footprint = [](i64 centre, std::int32_t size, std::int32_t limit, i64 &lo, i64 &hi) {
        // Adds 8 pixels on each side before cutting to the source: centre 100 and size 128 give 28
        // to 172.
        const i64 start = ((centre - size / 2) >> 16) - 8;
        lo = std::max<i64>(start, 0);
        hi = std::min<i64>(start + (size >> 16) + 16, limit);
        return lo < hi;
    };
    i64 fx0, fx1, fy0, fy1;
    if (!footprint(cx, turned.w, s.w, fx0, fx1) || !footprint(cy, turned.h, s.h, fy0, fy1))
        return kBlockNoSource;
    DibBMPIF adapter(block.image, block.image->isTopDown());
    scaler.setImages(source, &adapter);
    scaler.srcBox = {std::int32_t(fx0), std::int32_t(fy0), std::int32_t(fx1 - fx0),
                     std::int32_t(fy1 - fy0)};
    scaler.dstBox = Box::fromSize(adapter.getSize());
    scaler.fxSrcBox = {};
    if (!scaler.prepare())
        return kBlockNoSource;
    // The unclipped sampler reads its whole square without bounds tests: besides the 16-pixel
    // distance, every square of the block (centre +- half the turned size + one side) must lie
    // in the source, which large zooms would otherwise break.
    const i64 reachX = turned.w / 2 + rp.scale, reachY = turned.h / 2 + rp.scale;
    const bool inside = fx0 >= 16 && fy0 >= 16 && fx1 <= s.w - 16 && fy1 <= s.h - 16 &&
                        cx - reachX >= 0 && cy - reachY >= 0 && cx + reachX <= i64{s.w} << 16 &&
                        cy + reachY <= i64{s.h} << 16;
    i64 rowX, rowY;
    map(i64{br.x} << 16, i64{br.y} << 16, rowX, rowY);
    rowX += (i64{rp.matrix[0]} + rp.matrix[2]) / 2; // the pixel centre
    rowY += (i64{rp.matrix[1]} + rp.matrix[3]) / 2;
    const i64 half = rp.scale / 2;
    for (std::int32_t y = 0; y < br.h; ++y) {
        // Positions advance by adding matrix columns, the first per pixel and the second per row,
        // instead of calling map for each pixel.
        i64 x0 = rowX, y0 = rowY;
        std::uint8_t *d = adapter.rowAt(0, y);
        for (std::int32_t x = 0; x < br.w; ++x, d += 4) {
            const Point p0{clamp32(x0 - half), clamp32(y0 - half)};
            // Adding the full scale to the near corner, not half to the centre, keeps the side
            // exactly scale when scale is odd.
            const Point p1{clamp32(x0 - half + rp.scale), clamp32(y0 - half + rp.scale)};
            const bool ok = inside ? scaler.sample(d, p0, p1) : scaler.sampleClipped(d, p0, p1);
            // Every pixel of the block is written, with the background where the sampler finds
            // nothing, so no old content stays.
            if (!ok)
                std::memcpy(d, &background, 4);
            x0 += rp.matrix[0];
            y0 += rp.matrix[1];
        }
        rowX += rp.matrix[2];
        rowY += rp.matrix[3];
    }
    return kBlockRendered;
}

// Reduced-rotation route: rotate at source resolution into an intermediate image covering
// the block's footprint, then reduce it into the block by area averaging.
std::int32_t rotateThenReduce(BlockImgCore &image, ScaleImage &scaler, ImgBlock &block,
                              BlockPoint p, const RotScaleParams &rp, std::uint32_t background) {
    BMPIF *source = scaler.srcBMP;
    // The rotation call below takes one start address and a stride, so the source must lie in
    // memory as plain rows.
    if (!source || !source->isFlat())
        return kBlockNoSource;
    const Size s = source->getSize();
    const Box br = image.blockRect(p);
    const double z = rp.zoom;
    // Both edges are floored the same way, so the intermediate images of neighbouring blocks meet
    // without gap or overlap. At zoom 1.25 the 64-pixel block at x = 64 covers 80 to 160.
    const i64 ix0 = i64(std::floor(br.x * z)), iy0 = i64(std::floor(br.y * z));
    const i64 ix1 = i64(std::floor((double(br.x) + br.w) * z));
    const i64 iy1 = i64(std::floor((double(br.y) + br.h) * z));
    // A very small zoom can leave nothing to cover: at 0.01 the 64-pixel block at 0 runs from 0 to
    // floor(0.64) = 0.
    if (ix1 <= ix0 || iy1 <= iy0 || ix1 - ix0 > kMaxImageSide || iy1 - iy0 > kMaxImageSide)
        return kBlockNoIntermediate;
    Dib32 inter;
    if (!inter.create(std::int32_t(ix1 - ix0), std::int32_t(iy1 - iy0), true))
        return kBlockNoIntermediate;
    // Pixels the rotation does not reach keep this colour, and the scaling step then blends it
    // into the image's edges.
    inter.fillAll(background);
    // Intermediate pixel q -> source: R * (q + origin - D) + Sc.
    const double dX = rp.dstHalfW * z - 0.5 - double(ix0), dY = rp.dstHalfH * z - 0.5 - double(iy0);
    // Half a pixel less turns a centre measured from the edge into a pixel index: 100 pixels have
    // their centre at index 49.5.
    const double sX = rp.srcHalfW - 0.5, sY = rp.srcHalfH - 0.5;
    const double c = rp.cos, sn = rp.sin;
    // The same turn as rp.matrix but without the zoom, which the intermediate image's size already
    // accounts for.
    const AffineCoeffs toSource = {{c, -sn, sX - c * dX + sn * dY}, {sn, c, sY - sn * dX - c * dY}};
    double bound[2][2];
    if (affineBound({0, 0, inter.size().w, inter.size().h}, toSource, bound) != imageOk)
        return kBlockNoSource;
    // Limits the read to the part of the source the intermediate image can show, widened by about
    // three pixels on the right and bottom and cut to the source.
    const double lx = std::max(std::floor(bound[0][0]), 0.0);
    const double ly = std::max(std::floor(bound[0][1]), 0.0);
    const double hx = std::min(std::ceil(bound[1][0] + 2.9), double(s.w));
    const double hy = std::min(std::ceil(bound[1][1] + 2.9), double(s.h));
    if (!(lx < hx && ly < hy))
        return kBlockNoSource;
    // The platform rotation turns about the source centre; its shift then moves that centre
    // to the scaled destination centre in the intermediate image.
    const double degrees = rp.angle * kRadToDeg;
    double xShift, yShift;
    rotateShift(sX, sY, degrees, &xShift, &yShift);
    if (rotate8uC4(
            source->rowAt(0, 0), {s.w, s.h}, source->getStride(),
            {std::int32_t(lx), std::int32_t(ly), std::int32_t(hx - lx), std::int32_t(hy - ly)},
            inter.getBits(), inter.stride, {0, 0, inter.size().w, inter.size().h}, degrees,
            xShift + dX - sX, yShift + dY - sY, interLinear) != imageOk)
        return kBlockNoSource;
    DibBMPIF interAdapter(&inter, true), blockAdapter(block.image, block.image->isTopDown());
    const Box whole = Box::fromSize(inter.size()), blockBox = Box::fromSize(blockAdapter.getSize());
    if (!scaleImageHQ32(appServices().cpuLevel, &interAdapter, &blockAdapter, whole, blockBox))
        return kBlockTileFailed;
    return kBlockRendered;
}

// Warps the whole block in one call. The filter depends on the kind alone, not on the size factor
// as in tileInterpolation, and Lanczos becomes cubic here.
std::int32_t warpRoute(BlockImgCore &image, ScaleImage &scaler, ImgBlock &block, BlockPoint p,
                       const RotScaleParams &rp, std::uint32_t background) {
    BMPIF *source = scaler.srcBMP;
    if (!source)
        return kBlockNoSource;
    DibBMPIF adapter(block.image, block.image->isTopDown());
    ScaleImageResizeTile tiles(source, &adapter);
    switch (scaler.kind()) {
    case kScaleNearest:
    case kScaleResizeNearest:
        tiles.interpolation = interNearest;
        break;
    case kScaleAreaAverage:
    case kScaleResizeCubic:
    case kScaleResizeLanczos:
    case kScaleResizeSuper:
        tiles.interpolation = interCubic;
        break;
    default:
        tiles.interpolation = interLinear;
    }
    tiles.warpOffsetX = tiles.warpOffsetY = -0.5;
    const Box br = image.blockRect(p);
    if (tiles.warpTile(*source, adapter, image.rect.size(), background, br.position(), br, rp.sin,
                       rp.cos, rp.zoom))
        return kBlockRendered;
    return tiles.clipError ? kBlockNoSource : kBlockTileFailed;
}

} // namespace

// The angle is in radians, and sinFx and cosFx must be its sine and cosine in 16.16. For zoom 2
// and a quarter turn (sinFx 65536, cosFx 0) the matrix is 0, 131072, -131072, 0: one pixel right
// in the destination is two pixels down in the source.
void RotScaleParams::init(RotScaleParams &r, std::int32_t scale, std::int32_t sinFx,
                          std::int32_t cosFx, double angle, Size srcSize, Size dstSize) {
    r.angle = angle;
    r.scale = scale;
    r.sinFx = sinFx;
    r.cosFx = cosFx;
    r.a = clamp32((i64{scale} * sinFx) >> 16);
    r.b = clamp32((i64{scale} * cosFx) >> 16);
    r.matrix[0] = r.b;
    r.matrix[1] = r.a;
    r.matrix[2] = -r.a;
    r.matrix[3] = r.b;
    r.zoom = scale / 65536.0;
    // Quarter turns take the exact fixed-point values, since std::cos of a rounded right angle
    // gives a tiny non-zero number.
    if (sinFx != 0 && cosFx != 0) {
        r.sin = std::sin(angle);
        r.cos = std::cos(angle);
    } else {
        r.sin = sinFx / 65536.0;
        r.cos = cosFx / 65536.0;
    }
    r.srcHalfW = srcSize.w * 0.5;
    r.srcHalfH = srcSize.h * 0.5;
    r.dstHalfW = dstSize.w * 0.5;
    r.dstHalfH = dstSize.h * 0.5;
}

// Measures two corners; the other two mirror them through the centre, so absolute values suffice.
// A 100 x 50 box at scale 1.0 and sine 1.0 has half sides 50 and 25, giving 50 x 100. The result
// keeps the unit of size.
Size rotatedBoxSize(Size size, std::int32_t scale, std::int32_t sine, std::int32_t cosine) {
    const i64 A = (i64{sine} * scale) >> 16, C = (i64{cosine} * scale) >> 16;
    // Whole-number halves drop the odd unit: a side of 101 counts as 100.
    const i64 hw = size.w / 2, hh = size.h / 2;
    const i64 x1 = ((A * hh) >> 16) + ((C * hw) >> 16);
    const i64 x2 = ((A * -hh) >> 16) + ((C * hw) >> 16);
    const i64 y1 = ((-A * hw) >> 16) + ((C * hh) >> 16);
    const i64 y2 = ((-A * hw) >> 16) + ((C * -hh) >> 16);
    return {clamp32(2 * std::max(std::abs(x1), std::abs(x2))),
            clamp32(2 * std::max(std::abs(y1), std::abs(y2)))};
}

// The scale matters only to the area-averaging route and changed only to the other one.
std::int32_t scaleIntoBlock(BlockImgCore &image, ScaleImage &scaler, BlockPoint p,
                            const std::int32_t &scale, const Box *clip, const Box *changed) {
    ImgBlock *block = nullptr;
    Box area;
    if (const std::int32_t r = startBlock(image, p, clip, block, area))
        return r;
    const std::int32_t result =
        scaler.kind() == kScaleAreaAverage
            ? scaleAreaTiles(image, scaler, *block, area, p, scale)
            : scalePlatformTiles(scaler, *block, area, image.blockRect(p).position(), changed);
    // Cleared whatever the result, and also when clip or changed limited the work; to draw more of
    // the block, a caller must mark it stale again.
    block->stale = false;
    return result;
}

std::int32_t transformIntoBlock(BlockImgCore &image, ScaleImage &scaler, BlockPoint p,
                                const RotScaleParams &params, std::uint32_t background) {
    ImgBlock *block = nullptr;
    Box area;
    if (const std::int32_t r = startBlock(image, p, nullptr, block, area))
        return r;
    if (scaler.kind() != kScaleAreaAverage) {
        const std::int32_t r = warpRoute(image, scaler, *block, p, params, background);
        // This route clears the flag even when nothing was drawn.
        block->stale = false;
        return r;
    }
    const std::int32_t r = params.zoom <= kReducedRotationZoom
                               ? rotateThenReduce(image, scaler, *block, p, params, background)
                               : rotatePerPixel(image, scaler, *block, p, params, background);
    // After area averaging, a block that was not rendered stays stale, so the next call tries it
    // again.
    if (r == kBlockRendered)
        block->stale = false;
    return r;
}

} // namespace morvane
