/*
 * Warps 64 x 64 destination blocks of several planes from equally sized sources. warpBlockPlanes
 * moves the matrix into block coordinates, asks how many pixels the warp covers, and lets
 * openBlockPlanes settle planes whose reachable source is one value before it resamples the rest
 * in a single call. warpQuadPlanes opens each plane it is given and maps a source rectangle onto a
 * quadrilateral. Both hand a WarpPlanes record, holding source and destination pointers and
 * strides, to the platform warp. reachesSource is a separate test that lets a caller skip blocks.
 */
#include "core/tools/blockWarp_p.h"

#include "core/base/channel.h"
#include "core/base/planeKinds.h"
#include "core/tools/uniformTiles_p.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace morvane {
namespace {

// The clamp comes before the cast because converting a double outside the 32-bit range is
// undefined; 1e9 fits. The cast truncates towards zero, so -0.5 becomes 0.
std::int32_t truncCoord(double v) {
    return static_cast<std::int32_t>(std::clamp(v, -kWarpCoordLimit, kWarpCoordLimit));
}

// The block's pixels, allocated; null outside the grid. A block that cannot be allocated
// throws the block images' memory failure, which fails the whole render: a warp with a block
// left out is no result. A block the warp covers whole is not cleared first.
std::uint8_t *blockPixels(BlkImgChannel &channel, BlockPoint block, std::int32_t &step,
                          bool whole) {
    ImgBlock *b = channel.findBlock(block);
    // A plane without storage binds one image to every block and keeps nothing written to
    // it. The blocks of one render are warped on several threads at once, so each thread
    // writes such a plane's pixels to a block of its own instead of the shared image.
    if (b && channel.getKind() == kBlkImgDummyChannelKind) {
        thread_local std::vector<std::uint8_t> discarded;
        // Several such planes in one call share this buffer and overwrite each other, which costs
        // nothing as the pixels are discarded.
        discarded.resize(std::size_t{kWarpBlock} * kWarpBlock);
        step = kWarpBlock;
        return discarded.data();
    }
    if (!b || !(whole ? channel.allocBlockForOverwrite(*b) : channel.allocBlockData(*b)) ||
        !b->image)
        return nullptr;
    step = b->image->stride;
    return b->image->getPixelPtr(0, 0);
}

// The source box that any tap of a block's warp can read: the block's inverse image grown by
// the widest kernel and a supersampled pixel's footprint, cut to the plane.
Box tapBox(const Matrix3 &inv, BlockPoint bp, Size plane) {
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        // Corners run clockwise from the top left. Pixel centres sit at whole coordinates, so
        // column 1 spans 63.5 to 127.5.
        const double x = double(kWarpBlock) * (bp.col + (i == 1 || i == 2)) - 0.5;
        const double y = double(kWarpBlock) * (bp.row + (i >= 2)) - 0.5;
        xs[i] = inv[0] * x + inv[1] * y + inv[2];
        ys[i] = inv[3] * x + inv[4] * y + inv[5];
    }
    // The absolute matrix terms widen the margin when the warp shrinks the source; the identity
    // gives 4 + 1 + 0 + 0 + 1 = 6 pixels.
    const double grow =
        4.0 + std::fabs(inv[0]) + std::fabs(inv[1]) + std::fabs(inv[3]) + std::fabs(inv[4]);
    const double x0 = *std::min_element(xs, xs + 4) - grow;
    const double x1 = *std::max_element(xs, xs + 4) + grow;
    const double y0 = *std::min_element(ys, ys + 4) - grow;
    const double y1 = *std::max_element(ys, ys + 4) + grow;
    const auto cut = [](double v, std::int32_t n) {
        return static_cast<std::int32_t>(std::clamp(std::floor(v), 0.0, double(n)));
    };
    const std::int32_t l = cut(x0, plane.w), t = cut(y0, plane.h);
    // The extra 1.0 makes the far edge exclusive. For block 0 under the identity x1 is 63.5 + 6 =
    // 69.5, cut to 70 on a wide plane, so column 69 is the last. A box wholly outside the plane
    // ends with width or height 0.
    return {l, t, cut(x1 + 1.0, plane.w) - l, cut(y1 + 1.0, plane.h) - t};
}

// Takes the size from the first source alone, so the sources must already be known to agree. The
// destinations are left for openBlocks to fill.
WarpPlanes warpPlanesOf(const Channel *const *sources, int n) {
    WarpPlanes wp;
    wp.count = n;
    wp.srcSize = {sources[0]->width, sources[0]->height};
    for (int i = 0; i < n; ++i) {
        wp.src[i] = sources[i]->getPixelPtr(0, 0);
        wp.srcStride[i] = sources[i]->stride;
    }
    return wp;
}

// Points wp's destinations at the blocks' pixels, allocating uniform blocks (left uncleared
// when the warp writes the whole block).
bool openBlocks(BlkImgChannel *const *planes, int n, BlockPoint block, WarpPlanes &wp, bool whole) {
    for (int i = 0; i < n; ++i) {
        std::int32_t step = 0;
        wp.dst[i] = blockPixels(*planes[i], block, step, whole);
        // WarpPlanes has one destination stride for all planes: the first plane sets it, and a
        // plane with another stride cannot join the pass.
        if (!wp.dst[i] || (i > 0 && step != wp.dstStride))
            return false;
        wp.dstStride = step;
    }
    return true;
}

} // namespace

// Only the far side gets the margin, and truncation follows it: points from 10.0 to 20.0 give 10
// and trunc(22.9) = 22, a width of 12. With both ends limited to 1e9 the width stays within 32
// bits.
Box boundsOf(const double *xs, const double *ys, int n) {
    const double minX = *std::min_element(xs, xs + n), maxX = *std::max_element(xs, xs + n);
    const double minY = *std::min_element(ys, ys + n), maxY = *std::max_element(ys, ys + n);
    const std::int32_t x0 = truncCoord(minX), y0 = truncCoord(minY);
    const std::int64_t x1 = truncCoord(maxX + 2.9), y1 = truncCoord(maxY + 2.9);
    const std::int64_t w =
        std::clamp<std::int64_t>(x1 - x0, 0, std::numeric_limits<std::int32_t>::max());
    const std::int64_t h =
        std::clamp<std::int64_t>(y1 - y0, 0, std::numeric_limits<std::int32_t>::max());
    return {x0, y0, static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

bool openBlockPlanes(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                     BlockPoint block, const Matrix3 &matrix, std::int64_t covered,
                     UniformTiles *tiles, WarpPlanes &wp, int *which) {
    // Set first, so that each early return below reports no plane to resample.
    wp.count = 0;
    Matrix3 inv;
    invertAffine(matrix, inv);
    const Size size{sources[0]->width, sources[0]->height};
    const Box taps = tapBox(inv, block, size);
    // Room for one group only: n must not exceed kWarpMaxPlanes, which forPlaneGroups keeps to.
    BlkImgChannel *rest[kWarpMaxPlanes];
    const Channel *restSources[kWarpMaxPlanes];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        std::uint8_t v = 0;
        ImgBlock *b = planes[i]->findBlock(block);
        // With tiles the answer comes from the plane's own entry; without them the source box is
        // examined directly.
        if (b && (tiles ? tiles[i].uniform(taps, v) : uniformIn(*sources[i], taps, v))) {
            // Resampling a constant v over a block already filled with v changes nothing, however
            // few pixels are covered, so the block stays without storage.
            if (!b->hasData && (b->value & 0xFF) == v)
                continue;
            // Only a warp of all 4096 pixels may turn the block uniform. With fewer, the pixels
            // outside the warp must keep their old values, so the plane goes on to be resampled.
            if (covered == std::int64_t{kWarpBlock} * kWarpBlock) {
                if (planes[i]->setBlockUniform(block, v) < 0)
                    return false;
                continue;
            }
        }
        // Opened planes are packed together, so this keeps the way back: if planes 0 and 2 of
        // three are opened, which holds 0 and 2.
        if (which)
            which[m] = i;
        rest[m] = planes[i];
        restSources[m++] = sources[i];
    }
    if (m == 0)
        return true;
    wp = warpPlanesOf(restSources, m);
    if (openBlocks(rest, m, block, wp, covered == std::int64_t{kWarpBlock} * kWarpBlock))
        return true;
    // warpPlanesOf has already set the count to m, so it is taken back for the failure.
    wp.count = 0;
    return false;
}

bool sameSizes(const Channel *const *sources, int n) {
    for (int i = 1; i < n; ++i)
        if (sources[i]->width != sources[0]->width || sources[i]->height != sources[0]->height)
            return false;
    return true;
}

void blockCoeffs(const Matrix3 &matrix, BlockPoint block, AffineCoeffs coeffs) {
    // Subtracting the block's position makes the warp write relative to the block's own first
    // pixel: a translation of 10 seen from block column 2 becomes 10 - 128 = -118.
    coeffs[0][0] = matrix[0];
    coeffs[0][1] = matrix[1];
    coeffs[0][2] = matrix[2] - static_cast<double>(kWarpBlock) * block.col;
    coeffs[1][0] = matrix[3];
    coeffs[1][1] = matrix[4];
    coeffs[1][2] = matrix[5] - static_cast<double>(kWarpBlock) * block.row;
}

bool warpBlockPlanes(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                     BlockPoint block, const Matrix3 &matrix, std::int32_t interpolation,
                     UniformTiles *tiles, WarpSourceCache *cache) {
    if (!sameSizes(sources, n))
        return false;
    AffineCoeffs coeffs;
    blockCoeffs(matrix, block, coeffs);
    const ImageRect whole{0, 0, kWarpBlock, kWarpBlock};
    // Measured before a block is opened, so a block the warp misses gets no storage and still
    // counts as success; a negative result is a failure.
    const std::int64_t covered =
        warpAffineCoverage({sources[0]->width, sources[0]->height}, whole, coeffs, interpolation);
    if (covered < 0)
        return false;
    if (covered == 0)
        return true;
    WarpPlanes wp;
    if (!openBlockPlanes(planes, sources, n, block, matrix, covered, tiles, wp))
        return false;
    if (wp.count == 0)
        return true;
    // Must follow openBlockPlanes, which assigns the whole record and would wipe a cache set
    // earlier.
    wp.cache = cache;
    return warpAffinePlanes8u(wp, whole, coeffs, interpolation) == imageOk;
}

bool warpQuadPlanes(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                    BlockPoint block, const QuadRecord &quad, std::int32_t interpolation) {
    const Box &r = quad.srcRect;
    if (r.w <= 1 || r.h <= 1)
        return false;
    if (!sameSizes(sources, n))
        return false;
    WarpPlanes wp = warpPlanesOf(sources, n);
    // No coverage is worked out for a quadrilateral, so the blocks are opened as partly covered.
    return openBlocks(planes, n, block, wp, false) &&
           warpBilinearPlanes8u(wp, {0, 0, kWarpBlock, kWarpBlock}, {r.x, r.y, r.w, r.h}, quad.quad,
                                interpolation) == imageOk;
}

bool reachesSource(const Matrix3 &inv, BlockPoint bp, Size srcSize) {
    const double bx[4] = {double(kWarpBlock) * bp.col, double(kWarpBlock) * (bp.col + 1),
                          double(kWarpBlock) * (bp.col + 1), double(kWarpBlock) * bp.col};
    const double by[4] = {double(kWarpBlock) * bp.row, double(kWarpBlock) * bp.row,
                          double(kWarpBlock) * (bp.row + 1), double(kWarpBlock) * (bp.row + 1)};
    double fx[4], fy[4];
    for (int i = 0; i < 4; ++i) {
        fx[i] = inv[0] * bx[i] + inv[1] * by[i] + inv[2];
        fy[i] = inv[3] * bx[i] + inv[4] * by[i] + inv[5];
    }
    Box foot = boundsOf(fx, fy, 4);
    // The clip works on a local box; only whether something is left of it matters.
    return clipBoxToSize(foot, srcSize);
}

} // namespace morvane
