/*
 * Draws a source layer into a destination made of blocks, through either an affine matrix or a
 * bilinear quadrilateral. Both renderers clip the source rectangle, bound its image in paper
 * pixels, cut that to the target and spread rows of blocks over the worker threads. The matrix
 * path switches to a row-wise scaler for the maps that one accepts; otherwise its blocks share
 * tile tables per plane and source caches per thread. The corner path hands each block the
 * quadrilateral shifted to that block's origin. The inversion and fitting functions are plain
 * arithmetic without shared state.
 */
#include "core/tools/transformRender.h"

#include "core/base/appException.h"
#include "core/base/channel.h"
#include "core/base/planeKinds.h"
#include "core/tools/blockWarp_p.h"
#include "core/tools/linearScaleRows_p.h"
#include "core/tools/uniformTiles_p.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace morvane {

namespace {

// One NaN or infinite entry would spread into the corner coordinates and from there into integer
// boxes, so a single bad entry rejects the matrix.
bool finiteMatrix(const Matrix3 &m) {
    return std::all_of(m, m + 9, [](double v) { return std::isfinite(v); });
}

// Twice the signed area of the triangle the two vectors span; zero when they are parallel or one
// of them is zero.
double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Clips the source rectangle to the planes (after moving it to plane coordinates).
bool clipSource(const PlaneArrayN &src, Box &srcRect) {
    // With planes starting at x = 100, a rectangle at x = 110 becomes 10 before the cut. The
    // caller's rectangle is moved even when the clip then returns false.
    const Box origin = src.box();
    srcRect.x -= origin.x;
    srcRect.y -= origin.y;
    return clipBoxToSize(srcRect, {origin.w, origin.h});
}

// Planes are paired by index, so the counts must agree and each index needs a usable plane on both
// sides. Checking all of them first refuses the call before any plane is drawn.
bool samePlanes(const BlkPlanes &dst, const PlaneArrayN &src) {
    if (dst.planeCount != src.planeCount)
        return false;
    for (std::int32_t i = 0; i < src.planeCount; ++i)
        if (!dst.plane(i) || !src.entryAt(i) || !src.entryAt(i)->isValid())
            return false;
    return true;
}

bool clipToTarget(const BlkPlanes &dst, const Box *clip, Box &box) {
    return intersectBox(box, dst.box()) && (!clip || intersectBox(box, *clip));
}

// The rows of blocks over box given to each thread (a call that sizes per-thread scratch by it
// takes it once and passes the same figure to its loop).
std::size_t blockRowGrain(const BlkPlanes &dst, const Box &box) {
    // Work is counted as block height x box width x planes, in size_t so that a wide box does not
    // overflow 32 bits; the floor of one plane keeps the factor from being zero.
    const std::size_t rowWork = std::size_t{kWarpBlock} * static_cast<std::size_t>(box.w) *
                                static_cast<std::size_t>(std::max(dst.planeCount, 1));
    return WorkerPool::instance().grainForWork(rowWork, 1);
}

// Calls fn for every block of box. Each block is warped from the source alone into its own
// pixels, so the rows of blocks are spread over the worker threads; a row stays in order on
// one thread, for the source cache that follows it; `grain` rows at least to a thread.
template <typename Fn>
void forBlocks(const BlkPlanes &dst, const Box &box, std::size_t grain, Fn fn) {
    const BlockBase &g = dst.grid;
    // The last block is found from the last pixel inside the box, hence the - 1: on a grid of 64
    // starting at 0, a box of x 0 and width 128 ends at pixel 127, in block 1, and block 2 is not
    // visited. An empty box must not get here.
    const std::int32_t bx0 = g.blockOf(box.x), bx1 = g.blockOf(box.x + box.w - 1);
    const std::int32_t by0 = g.blockOf(box.y), by1 = g.blockOf(box.y + box.h - 1);
    parallelFor(static_cast<std::size_t>(by1 - by0 + 1), grain, [&](std::size_t row) {
        const std::int32_t by = by0 + static_cast<std::int32_t>(row);
        for (std::int32_t bx = bx0; bx <= bx1; ++bx)
            fn(BlockPoint{bx, by});
    });
}

// The rows of blocks forBlocks spreads over box at this grain: the threads its call can use.
std::size_t blockRowThreads(const BlkPlanes &dst, const Box &box, std::size_t grain) {
    // The count must match the loop in forBlocks, because the per-thread caches are sized by it
    // and then indexed by thread slot.
    const BlockBase &g = dst.grid;
    const std::int32_t rows = g.blockOf(box.y + box.h - 1) - g.blockOf(box.y) + 1;
    return WorkerPool::instance().threadsFor(static_cast<std::size_t>(rows), grain);
}

bool drawablePlane(const BlkPlanes &dst) {
    const BlkImgChannel *p = dst.plane(0);
    return p && (p->getKind() == kBlkImgChannelKind || p->getKind() == kBlkImgDummyChannelKind);
}

} // namespace

// The 2 x 2 part is inverted by its determinant and the translation is carried back through it:
// scale 2 with shift 10 in x gives 0.5 and -5. The result is built in a local, so m and out may be
// the same array.
bool invertAffine(const Matrix3 &m, Matrix3 &out) {
    const double d = m[0] * m[4] - m[1] * m[3];
    if (d == 0.0 || !std::isfinite(d)) {
        const Matrix3 id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(id, id + 9, out);
        return false;
    }
    const Matrix3 inv = {m[4] / d,  -m[1] / d, (m[1] * m[5] - m[2] * m[4]) / d,
                         -m[3] / d, m[0] / d,  -(m[0] * m[5] - m[3] * m[2]) / d,
                         0,         0,         1};
    std::copy(inv, inv + 9, out);
    return true;
}

bool invertMatrix3(const Matrix3 &m, Matrix3 &out) {
    // The cofactors of the first row serve twice: expanded along that row they give the
    // determinant, and they form the first column of the adjugate below.
    const double a = m[4] * m[8] - m[5] * m[7];
    const double b = m[5] * m[6] - m[3] * m[8];
    const double c = m[3] * m[7] - m[4] * m[6];
    const double det = m[0] * a + m[1] * b + m[2] * c;
    if (det == 0.0 || !std::isfinite(det)) {
        const Matrix3 id = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(id, id + 9, out);
        return false;
    }
    const Matrix3 adj = {a, m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                         b, m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                         c, m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    for (int i = 0; i < 9; ++i)
        out[i] = adj[i] / det;
    return true;
}

bool fitAffineToCorners(double x0, double y0, double x1, double y1, const Point corners[4],
                        Matrix3 &out) {
    // The columns of s are the rectangle's corners 0, 1 and 2 in homogeneous form and those of d
    // their targets, so the map is d times the inverse of s. Corner 3 is not read; it lands at
    // corner 0 + corner 2 - corner 1. The square 0..10 onto (5, 5), (25, 5), (25, 25) gives x' =
    // 2x + 5.
    const Matrix3 s = {x0, x1, x1, y0, y0, y1, 1, 1, 1};
    Matrix3 si;
    const bool ok = invertMatrix3(s, si);
    const auto fx = [&](int i) { return corners[i].x / 65536.0; };
    const auto fy = [&](int i) { return corners[i].y / 65536.0; };
    const Matrix3 d = {fx(0), fx(1), fx(2), fy(0), fy(1), fy(2), 1, 1, 1};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = d[r * 3] * si[c] + d[r * 3 + 1] * si[3 + c] + d[r * 3 + 2] * si[6 + c];
    return ok;
}

bool fitBilinear(const Box &r, const double q[8], double coeffs[8]) {
    // The fit divides by w - 1 and h - 1, so a side of 1 would divide by zero.
    if (r.x < 0 || r.y < 0 || r.w <= 1 || r.h <= 1)
        return false;
    if (!std::all_of(q, q + 8, [](double v) { return std::isfinite(v); }))
        return false;
    // No three corners on one line (which also covers two corners in one place).
    for (int skip = 0; skip < 4; ++skip) {
        int idx[3], n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip)
                idx[n++] = i;
        // Twice the area of the triangle left when one corner is skipped.
        const double area =
            cross(q[2 * idx[1]] - q[2 * idx[0]], q[2 * idx[1] + 1] - q[2 * idx[0] + 1],
                  q[2 * idx[2]] - q[2 * idx[0]], q[2 * idx[2] + 1] - q[2 * idx[0] + 1]);
        if (std::fabs(area) < 1e-9)
            return false;
    }
    // With s, t the unit-square parameters: x' = q0 + s (q1 - q0) + t (q3 - q0) + s t g, and
    // s = (x - rx) / (w - 1), t = (y - ry) / (h - 1); expand into the x y, x, y, 1 terms.
    const double sw = 1.0 / (r.w - 1), th = 1.0 / (r.h - 1);
    for (int axis = 0; axis < 2; ++axis) {
        const double a = q[axis], b = q[2 + axis], c = q[4 + axis], d = q[6 + axis];
        // g measures how far the four corners are from a parallelogram; when it is zero the x y
        // term vanishes and the map is affine.
        const double e = b - a, f = d - a, g = a - b + c - d;
        // value = a + e s + f t + g s t
        const double gs = g * sw * th;
        // For a rectangle at 0, 0 with sides of 11 and corner values 0, 20, 30, 0: g is 10, gs
        // 0.1, k becomes 0.1, 2, 0, 0, and the point (10, 10) gives 10 + 20 = 30, the value of
        // corner 2.
        double *k = coeffs + 4 * axis;
        k[0] = gs;
        k[1] = e * sw - gs * r.y;
        k[2] = f * th - gs * r.x;
        k[3] = a - e * sw * r.x - f * th * r.y + gs * r.x * r.y;
    }
    return true;
}

bool warpAffineBlock(BlkImgChannel &channel, BlockPoint block, const Channel &src,
                     const Matrix3 &matrix, std::int32_t interpolation) {
    return failOnMemoryFailure(false, [&] {
        if (!channel.inRange(block) || !src.isValid() || !finiteMatrix(matrix))
            return false;
        // A group of one plane; for a single block no tile table or source cache is passed.
        BlkImgChannel *planes[1] = {&channel};
        const Channel *sources[1] = {&src};
        return warpBlockPlanes(planes, sources, 1, block, matrix, interpolation, nullptr, nullptr);
    });
}

bool renderLayerByMatrix(BlkPlanes &dst, const PlaneArrayN &src, Box &srcRect, Box &result,
                         const Matrix3 &m, std::int32_t interpolation, const Box *clip) {
    return failOnMemoryFailure(false, [&] {
        // A matrix from a recording is checked before any coordinate is made from it.
        if (!finiteMatrix(m) || !clipSource(src, srcRect) || !samePlanes(dst, src))
            return false;
        Matrix3 inv;
        if (!invertAffine(m, inv))
            return false;
        // The far corners lie at x + w and y + h, the outer edges of the last pixels, so the
        // bounds cover whole pixels; the sums are made in double and cannot overflow an integer.
        const double cx[4] = {double(srcRect.x), double(srcRect.x) + srcRect.w,
                              double(srcRect.x) + srcRect.w, double(srcRect.x)};
        const double cy[4] = {double(srcRect.y), double(srcRect.y), double(srcRect.y) + srcRect.h,
                              double(srcRect.y) + srcRect.h};
        double xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            xs[i] = m[0] * cx[i] + m[1] * cy[i] + m[2];
            ys[i] = m[3] * cx[i] + m[4] * cy[i] + m[5];
        }
        Box box = boundsOf(xs, ys, 4);
        if (!clipToTarget(dst, clip, box))
            return true;
        if (!drawablePlane(dst))
            return true;
        const Size srcSize{src.box().w, src.box().h};
        // The source pixels interleaved for the blocks along a row, kept from block to block:
        // one for each thread.
        std::vector<WarpSourceCache> caches;
        std::vector<UniformTiles> tiles;
        const std::size_t grain = blockRowGrain(dst, box);
        try {
            // Must use the same grain as the loops below, so that each thread slot has its own
            // entry. All shared vectors get their size here, before any worker starts.
            caches.resize(blockRowThreads(dst, box, grain));
            tiles.reserve(static_cast<std::size_t>(dst.planeCount));
            for (std::int32_t i = 0; i < dst.planeCount; ++i)
                tiles.emplace_back(src.entryAt(i));
        } catch (const std::exception &e) {
            if (!isMemoryFailure(e))
                throw;
            return false;
        }
        if (LinearScaleRows::suits(m, interpolation)) {
            LinearScaleRows rows(dst, src, m, box);
            if (!rows.prepare()) {
                result = box; // as the block warps report a map they refuse
                return true;
            }
            // One buffer per thread slot, as many as there are caches, since rows drawn at the
            // same time must not share scratch.
            std::vector<std::vector<std::int32_t>> scratch;
            try {
                scratch.assign(caches.size(), std::vector<std::int32_t>(rows.scratchSize()));
            } catch (const std::exception &e) {
                if (!isMemoryFailure(e))
                    throw;
                return false;
            }
            parallelFor(static_cast<std::size_t>(rows.blockRows()), grain, [&](std::size_t row) {
                rows.drawRow(static_cast<std::int32_t>(row), tiles,
                             scratch[WorkerPool::threadSlot()]);
            });
            result = box;
            return true;
        }
        forBlocks(dst, box, grain, [&](BlockPoint bp) {
            // The inverse serves only this test, which skips blocks of the bounding box that the
            // image does not reach, such as those beside a rotated layer.
            if (!reachesSource(inv, bp, srcSize))
                return;
            forPlaneGroups(dst, src,
                           [&](BlkImgChannel *const *planes, const Channel *const *sources, int n,
                               std::int32_t first) {
                               warpBlockPlanes(planes, sources, n, bp, m, interpolation,
                                               tiles.data() + first,
                                               &caches[WorkerPool::threadSlot()]);
                           });
        });
        // The whole clipped bounding box is reported, including blocks that were skipped.
        result = box;
        return true;
    });
}

bool renderLayerByCorners(BlkPlanes &dst, const PlaneArrayN &src, Box &srcRect, Box &result,
                          const Point corners[4], std::int32_t interpolation, const Box *clip) {
    return failOnMemoryFailure(false, [&] {
        if (!isBlkPlaneKind(dst.kind()) || !isFlatPlaneKind(src.kind()))
            return false;
        QuadRecord rec;
        double xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            xs[i] = rec.quad[2 * i] = corners[i].x / 65536.0;
            ys[i] = rec.quad[2 * i + 1] = corners[i].y / 65536.0;
        }
        Box box = boundsOf(xs, ys, 4);
        // The record keeps the unclipped rectangle, because the four corners belong to its full
        // extent; the clipped one would squeeze the visible part into the whole quadrilateral. It
        // must be copied before clipSource, which moves srcRect to plane coordinates itself.
        rec.srcRect = srcRect;
        rec.srcRect.x -= src.box().x;
        rec.srcRect.y -= src.box().y;
        if (!clipSource(src, srcRect) || !samePlanes(dst, src))
            return false;
        if (!clipToTarget(dst, clip, box))
            return true;
        double coeffs[8];
        // The fit is only a test here: its coefficients are not passed on, the warp gets the
        // corners. It also refuses a rectangle that starts left of or above the planes.
        if (drawablePlane(dst) && fitBilinear(rec.srcRect, rec.quad, coeffs)) {
            forBlocks(dst, box, blockRowGrain(dst, box), [&](BlockPoint bp) {
                // Each block takes its own copy, since rec is shared by the threads. With blocks
                // of 64, a corner at x = 200 becomes 72 for column 2.
                QuadRecord moved = rec;
                for (int i = 0; i < 4; ++i) {
                    moved.quad[2 * i] -= static_cast<double>(kWarpBlock) * bp.col;
                    moved.quad[2 * i + 1] -= static_cast<double>(kWarpBlock) * bp.row;
                }
                forPlaneGroups(dst, src,
                               [&](BlkImgChannel *const *planes, const Channel *const *sources,
                                   int n, std::int32_t) {
                                   warpQuadPlanes(planes, sources, n, bp, moved, interpolation);
                               });
            });
        }
        result = box;
        return true;
    });
}

} // namespace morvane
