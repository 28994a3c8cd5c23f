#include "core/tools/transformRender.h"

#include "core/base/appException.h"
#include "core/base/channel.h"
#include "platform/imageWarpPlanes.h"
#include "platform/imageWarpScale.h"
#include "platform/parallelFor.h"
#include "platform/workerPool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace morvane {

namespace {

constexpr std::int32_t kBlock = 64;

// Coordinates the warps accept: anything beyond this is no pixel of any image.
constexpr double kCoordLimit = 1.0e9;

bool finiteMatrix(const Matrix3 &m) {
    return std::all_of(m, m + 9, [](double v) { return std::isfinite(v); });
}

std::int32_t truncCoord(double v) {
    return static_cast<std::int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

// The block's pixels, allocated; null outside the grid. A block that cannot be allocated
// throws the block images' memory failure, which fails the whole render: a warp with a block
// left out is no result. A block the warp covers whole is not cleared first.
std::uint8_t *blockPixels(BlkImgChannel &channel, BlockPoint block, std::int32_t &step,
                          bool whole) {
    ImgBlock *b = channel.findBlock(block);
    if (!b || !(whole ? channel.allocBlockForOverwrite(*b) : channel.allocBlockData(*b)) ||
        !b->image)
        return nullptr;
    step = b->image->stride;
    return b->image->getPixelPtr(0, 0);
}

double cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// The forward box of points (x, y) with the 2.9-pixel margin of the warps.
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

// Clips the source rectangle to the planes (after moving it to plane coordinates).
bool clipSource(const PlaneArrayN &src, Box &srcRect) {
    const Box origin = src.box();
    srcRect.x -= origin.x;
    srcRect.y -= origin.y;
    return clipBoxToSize(srcRect, {origin.w, origin.h});
}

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

// Calls fn for every block of box. Each block is warped from the source alone into its own
// pixels, so the rows of blocks are spread over the worker threads; a row stays in order on
// one thread, for the source cache that follows it.
template <typename Fn> void forBlocks(const BlkPlanes &dst, const Box &box, Fn fn) {
    const BlockBase &g = dst.grid;
    const std::int32_t bx0 = g.blockOf(box.x), bx1 = g.blockOf(box.x + box.w - 1);
    const std::int32_t by0 = g.blockOf(box.y), by1 = g.blockOf(box.y + box.h - 1);
    parallelFor(static_cast<std::size_t>(by1 - by0 + 1), 1, [&](std::size_t row) {
        const std::int32_t by = by0 + static_cast<std::int32_t>(row);
        for (std::int32_t bx = bx0; bx <= bx1; ++bx)
            fn(BlockPoint{bx, by});
    });
}

// The rows of blocks forBlocks spreads over box: the threads its call can use.
std::size_t blockRowThreads(const BlkPlanes &dst, const Box &box) {
    const BlockBase &g = dst.grid;
    const std::int32_t rows = g.blockOf(box.y + box.h - 1) - g.blockOf(box.y) + 1;
    return WorkerPool::instance().threadsFor(static_cast<std::size_t>(rows), 1);
}

bool drawablePlane(const BlkPlanes &dst) {
    const BlkImgChannel *p = dst.plane(0);
    return p && (p->getKind() == 1 || p->getKind() == 2);
}

// The source box that any tap of a block's warp can read: the block's inverse image grown by
// the widest kernel and a supersampled pixel's footprint, cut to the plane.
Box tapBox(const Matrix3 &inv, BlockPoint bp, Size plane) {
    double xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        const double x = double(kBlock) * (bp.col + (i == 1 || i == 2)) - 0.5;
        const double y = double(kBlock) * (bp.row + (i >= 2)) - 0.5;
        xs[i] = inv[0] * x + inv[1] * y + inv[2];
        ys[i] = inv[3] * x + inv[4] * y + inv[5];
    }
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
    return {l, t, cut(x1 + 1.0, plane.w) - l, cut(y1 + 1.0, plane.h) - t};
}

// True with value when every pixel of box holds the same byte.
bool uniformIn(const Channel &plane, const Box &box, std::uint8_t &value) {
    if (box.isEmpty())
        return false;
    const std::uint8_t *first = plane.getPixelPtr(box.x, box.y);
    value = first[0];
    const auto w = static_cast<std::size_t>(box.w);
    for (std::size_t i = 1; i < w; ++i)
        if (first[i] != value)
            return false;
    for (std::int32_t j = 1; j < box.h; ++j)
        if (std::memcmp(plane.getPixelPtr(box.x, box.y + j), first, w) != 0)
            return false;
    return true;
}

// Which 64 x 64 tiles of a source plane hold one value, each found out once per render, so
// that the blocks of a large empty area cost no repeated scans of the source. Threads warping
// blocks side by side share the answers: a tile two threads look at together is scanned twice,
// both finding the same.
class UniformTiles {
public:
    explicit UniformTiles(const Channel *plane) : plane_(plane) {
        if (plane_ == nullptr)
            return;
        cols_ = (plane->width + kBlock - 1) / kBlock;
        const std::int32_t rows = (plane->height + kBlock - 1) / kBlock;
        try {
            const auto n = static_cast<std::size_t>(cols_) * rows;
            state_ = std::vector<std::atomic<std::int8_t>>(n);
            value_ = std::vector<std::atomic<std::uint8_t>>(n);
        } catch (const std::exception &e) {
            if (!isMemoryFailure(e))
                throw;
            state_.clear(); // every question goes to the pixels
            value_.clear();
        }
    }
    // uniformIn(plane, box, value) for a box inside the plane, answered from the tiles where
    // they are uniform.
    bool uniform(const Box &box, std::uint8_t &value) {
        if (plane_ == nullptr || box.isEmpty())
            return false;
        return (!state_.empty() && fromTiles(box, value)) || uniformIn(*plane_, box, value);
    }

private:
    static constexpr std::int8_t kUnknown = 0, kUniform = 1, kMixed = 2;
    bool fromTiles(const Box &box, std::uint8_t &value) {
        bool first = true;
        for (std::int32_t ty = box.y / kBlock; ty <= (box.y + box.h - 1) / kBlock; ++ty)
            for (std::int32_t tx = box.x / kBlock; tx <= (box.x + box.w - 1) / kBlock; ++tx) {
                std::uint8_t v = 0;
                if (!tile(tx, ty, v) || (!first && v != value))
                    return false;
                value = v;
                first = false;
            }
        return true;
    }
    bool tile(std::int32_t tx, std::int32_t ty, std::uint8_t &v) {
        const std::size_t i = static_cast<std::size_t>(ty) * cols_ + tx;
        std::int8_t state = state_[i].load(std::memory_order_acquire);
        if (state == kUnknown) {
            const Box t{tx * kBlock, ty * kBlock, std::min(kBlock, plane_->width - tx * kBlock),
                        std::min(kBlock, plane_->height - ty * kBlock)};
            std::uint8_t found = 0;
            state = uniformIn(*plane_, t, found) ? kUniform : kMixed;
            value_[i].store(found, std::memory_order_relaxed);
            state_[i].store(state, std::memory_order_release);
        }
        v = value_[i].load(std::memory_order_relaxed);
        return state == kUniform;
    }
    const Channel *plane_;
    std::int32_t cols_ = 0;
    std::vector<std::atomic<std::int8_t>> state_;
    std::vector<std::atomic<std::uint8_t>> value_;
};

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
        if (!wp.dst[i] || (i > 0 && step != wp.dstStride))
            return false;
        wp.dstStride = step;
    }
    return true;
}

// Opens the planes of a block of n planes (all of one source size) that its warp must
// resample, covering `covered` of its pixels, in wp (their pixels allocated, left uncleared
// when the warp covers the whole block), and in which (when given) the index among the n of
// each plane opened. A plane whose source is one value wherever the
// block's taps can reach takes that value without resampling, and stays (or becomes) a uniform
// block when the warp covers the whole block or the block already holds that value. False
// when a block cannot be opened; true with wp.count 0 when no plane is left to resample.
bool openBlockPlanes(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                     BlockPoint block, const Matrix3 &matrix, std::int64_t covered,
                     UniformTiles *tiles, WarpPlanes &wp, int *which = nullptr) {
    wp.count = 0;
    Matrix3 inv;
    invertAffine(matrix, inv);
    const Size size{sources[0]->width, sources[0]->height};
    const Box taps = tapBox(inv, block, size);
    BlkImgChannel *rest[kWarpMaxPlanes];
    const Channel *restSources[kWarpMaxPlanes];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        std::uint8_t v = 0;
        ImgBlock *b = planes[i]->findBlock(block);
        if (b && (tiles ? tiles[i].uniform(taps, v) : uniformIn(*sources[i], taps, v))) {
            if (!b->hasData && (b->value & 0xFF) == v)
                continue;
            if (covered == std::int64_t{kBlock} * kBlock) {
                if (planes[i]->setBlockUniform(block, v) < 0)
                    return false;
                continue;
            }
        }
        if (which)
            which[m] = i;
        rest[m] = planes[i];
        restSources[m++] = sources[i];
    }
    if (m == 0)
        return true;
    wp = warpPlanesOf(restSources, m);
    if (openBlocks(rest, m, block, wp, covered == std::int64_t{kBlock} * kBlock))
        return true;
    wp.count = 0;
    return false;
}

bool sameSizes(const Channel *const *sources, int n) {
    for (int i = 1; i < n; ++i)
        if (sources[i]->width != sources[0]->width || sources[i]->height != sources[0]->height)
            return false;
    return true;
}

// The block's translation taken out of the forward matrix: the coefficients of its warp.
void blockCoeffs(const Matrix3 &matrix, BlockPoint block, AffineCoeffs coeffs) {
    coeffs[0][0] = matrix[0];
    coeffs[0][1] = matrix[1];
    coeffs[0][2] = matrix[2] - static_cast<double>(kBlock) * block.col;
    coeffs[1][0] = matrix[3];
    coeffs[1][1] = matrix[4];
    coeffs[1][2] = matrix[5] - static_cast<double>(kBlock) * block.row;
}

// Warps block of n planes (all of one source size) in one pass (see openBlockPlanes for the
// planes of one value).
bool warpBlockPlanes(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                     BlockPoint block, const Matrix3 &matrix, std::int32_t interpolation,
                     UniformTiles *tiles, WarpSourceCache *cache) {
    if (!sameSizes(sources, n))
        return false;
    AffineCoeffs coeffs;
    blockCoeffs(matrix, block, coeffs);
    const ImageRect whole{0, 0, kBlock, kBlock};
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
    return openBlocks(planes, n, block, wp, false) &&
           warpBilinearPlanes8u(wp, {0, 0, kBlock, kBlock}, {r.x, r.y, r.w, r.h}, quad.quad,
                                interpolation) == imageOk;
}

// Calls fn with the destination planes and their source planes, at most four at a time, and
// the index of the first.
template <typename Fn> void forPlaneGroups(const BlkPlanes &dst, const PlaneArrayN &src, Fn fn) {
    for (std::int32_t first = 0; first < dst.planeCount; first += kWarpMaxPlanes) {
        BlkImgChannel *planes[kWarpMaxPlanes];
        const Channel *sources[kWarpMaxPlanes];
        const int n = std::min<std::int32_t>(kWarpMaxPlanes, dst.planeCount - first);
        for (int i = 0; i < n; ++i) {
            planes[i] = dst.plane(first + i);
            sources[i] = src.entryAt(first + i);
        }
        fn(planes, sources, n, first);
    }
}

// Whether any source pixel lies under the block's footprint (its inverse image with the
// margin of the warps): blocks beyond the source are not looked at.
bool reachesSource(const Matrix3 &inv, BlockPoint bp, Size srcSize) {
    const double bx[4] = {double(kBlock) * bp.col, double(kBlock) * (bp.col + 1),
                          double(kBlock) * (bp.col + 1), double(kBlock) * bp.col};
    const double by[4] = {double(kBlock) * bp.row, double(kBlock) * bp.row,
                          double(kBlock) * (bp.row + 1), double(kBlock) * (bp.row + 1)};
    double fx[4], fy[4];
    for (int i = 0; i < 4; ++i) {
        fx[i] = inv[0] * bx[i] + inv[1] * by[i] + inv[2];
        fy[i] = inv[3] * bx[i] + inv[4] * by[i] + inv[5];
    }
    Box foot = boundsOf(fx, fy, 4);
    return clipBoxToSize(foot, srcSize);
}

// Scales without rotation or shear, with linear interpolation, draw a row of blocks at a time,
// plane by plane and row by row. The destination rows of a block row read the same source rows
// across all of its blocks, so the source is read in order and once, and each source row is
// interpolated across once (into a ring of two rows of sums) for every destination row that
// blends it. Positions, the pixels drawn and the blocks kept uniform are those of the block
// warps, which makes the bytes theirs too.
class LinearScaleRows {
public:
    LinearScaleRows(const BlkPlanes &dst, const PlaneArrayN &src, const Matrix3 &m, const Box &box)
        : dst_(dst), src_(src), m_(m), size_{src.box().w, src.box().h} {
        const BlockBase &g = dst.grid;
        col0_ = g.blockOf(box.x);
        row0_ = g.blockOf(box.y);
        rows_ = g.blockOf(box.y + box.h - 1) - row0_ + 1;
        invertAffine(m, inv_);
        // The source row read kFetchAhead destination rows later, at least that many rows on.
        const double down = std::max(std::fabs(inv_[4]), 1.0) * kFetchAhead;
        rowsAhead_ = static_cast<std::int64_t>(std::min(std::ceil(down), double(size_.h))) *
                     (inv_[4] < 0 ? -1 : 1);
        columns_.resize(static_cast<std::size_t>(g.blockOf(box.x + box.w - 1) - col0_ + 1));
    }

    static bool suits(const Matrix3 &m, std::int32_t interpolation) {
        return interpolation == kInterLinear && m[1] == 0.0 && m[3] == 0.0;
    }

    // Works out the columns' horizontal taps; false when the warps refuse the map.
    bool prepare() {
        AffineCoeffs c;
        blockCoeffs(m_, {col0_, row0_}, c);
        if (warpAffineCoverage({size_.w, size_.h}, {0, 0, kBlock, kBlock}, c, kInterLinear) < 0)
            return false;
        const std::int64_t last = std::int64_t{size_.w - 1} * kOne;
        spans_.reset(size_.w);
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            Column &col = columns_[i];
            blockCoeffs(m_, {col0_ + static_cast<std::int32_t>(i), row0_}, c);
            double inv[6];
            invertAffineCoeffs(c, inv);
            // A block row starts at x = 0, where the other terms of the map vanish.
            if (!(std::fabs(inv[2]) < kCoordLimit))
                continue;
            const std::int64_t fx = std::llround(inv[2] * kOne);
            const std::int64_t step = std::llround(inv[0] * kOne);
            for (std::int32_t k = 0; k < kBlock; ++k) {
                const std::int64_t f = fx + k * step;
                if (f < 0 || f > last)
                    continue;
                if (col.first == col.end)
                    col.first = k;
                col.end = k + 1;
            }
            if (col.first < col.end && spans_.add(fx + col.first * step, step, col.end - col.first,
                                                  static_cast<int>(i) * kBlock + col.first))
                col.span = spans_.size() - 1;
            else
                col.first = col.end = 0;
        }
        return true;
    }

    std::int32_t blockRows() const { return rows_; }
    // The rows of sums one thread draws with.
    std::size_t scratchSize() const { return 2 * columns_.size() * kBlock; }

    // Draws the blocks of block row `index` (from the first), with the calling thread's
    // scratch.
    void drawRow(std::int32_t index, std::vector<UniformTiles> &tiles,
                 std::vector<std::int32_t> &scratch) {
        const std::int32_t row = row0_ + index;
        AffineCoeffs c;
        blockCoeffs(m_, {col0_, row}, c);
        double inv[6];
        invertAffineCoeffs(c, inv);
        const std::int64_t last = std::int64_t{size_.h - 1} * kOne;
        std::int64_t fy[kBlock];
        bool drawn[kBlock];
        std::int64_t lines = 0;
        for (std::int32_t j = 0; j < kBlock; ++j) {
            // Column x = 0 of the block: the x term of the map vanishes.
            const double sy = inv[4] * j + inv[5];
            fy[j] = std::llround(sy * kOne);
            drawn[j] = std::fabs(sy) < kCoordLimit && fy[j] >= 0 && fy[j] <= last;
            lines += drawn[j];
        }
        if (lines == 0)
            return;
        forPlaneGroups(dst_, src_,
                       [&](BlkImgChannel *const *planes, const Channel *const *sources, int n,
                           std::int32_t first) {
                           if (!sameSizes(sources, n))
                               return;
                           Targets targets(columns_.size());
                           open(planes, sources, n, row, lines, tiles.data() + first, targets);
                           for (int i = 0; i < n; ++i)
                               drawPlane(*sources[i], i, targets, fy, drawn, scratch);
                       });
    }

private:
    static constexpr std::int64_t kOne = 65536;
    // How many destination rows ahead the source rows are fetched.
    static constexpr std::int64_t kFetchAhead = 2;
    // The blocks drawn side by side, row by row.
    static constexpr std::size_t kStrip = 8;
    struct Column {
        std::int32_t first = 0, end = 0; // the block's columns the source reaches
        int span = -1;                   // their taps in spans_
    };
    // The pixels of each plane of a group in the blocks of a row: null where the plane is not
    // resampled.
    struct Target {
        std::uint8_t *px[kWarpMaxPlanes] = {};
        std::int32_t stride = 0;
    };
    using Targets = std::vector<Target>;

    void open(BlkImgChannel *const *planes, const Channel *const *sources, int n, std::int32_t row,
              std::int64_t lines, UniformTiles *tiles, Targets &targets) {
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const Column &col = columns_[i];
            const BlockPoint bp{col0_ + static_cast<std::int32_t>(i), row};
            if (col.first == col.end || !reachesSource(inv_, bp, size_))
                continue;
            WarpPlanes wp;
            int which[kWarpMaxPlanes];
            if (!openBlockPlanes(planes, sources, n, bp, m_, (col.end - col.first) * lines, tiles,
                                 wp, which))
                continue;
            for (int k = 0; k < wp.count; ++k)
                targets[i].px[which[k]] = wp.dst[k];
            targets[i].stride = wp.dstStride;
        }
    }

    // A plane of the block row, kStrip blocks at a time: a block is written a row at a time,
    // and writes spread over the rows of many blocks at once go several times slower than
    // writes along a few.
    void drawPlane(const Channel &source, int plane, const Targets &targets, const std::int64_t *fy,
                   const bool *drawn, std::vector<std::int32_t> &scratch) {
        for (std::size_t first = 0; first < targets.size(); first += kStrip)
            drawStrip(source, plane, targets, first, std::min(targets.size(), first + kStrip), fy,
                      drawn, scratch);
    }

    // The blocks [from, to) of the row in one plane.
    void drawStrip(const Channel &source, int plane, const Targets &targets, std::size_t from,
                   std::size_t to, const std::int64_t *fy, const bool *drawn,
                   std::vector<std::int32_t> &scratch) {
        // The runs of neighbouring columns the plane is resampled in, as spans [first, end).
        std::vector<std::pair<int, int>> runs;
        for (std::size_t i = from; i < to; ++i) {
            if (!targets[i].px[plane])
                continue;
            const int span = columns_[i].span;
            if (!runs.empty() && runs.back().second == span)
                ++runs.back().second;
            else
                runs.emplace_back(span, span + 1);
        }
        if (runs.empty())
            return;
        const std::size_t width = columns_.size() * kBlock;
        std::int64_t held[2] = {-1, -1}; // the source rows whose sums each half holds
        const auto sums = [&](int half, std::int64_t y) {
            held[half] = y;
            const auto at = [&](std::int64_t r) {
                return source.getPixelPtr(0, static_cast<std::int32_t>(r));
            };
            const std::int64_t later = y + rowsAhead_;
            const std::uint8_t *ahead = later >= 0 && later < size_.h ? at(later) : nullptr;
            for (const auto &[first, end] : runs)
                spans_.sums(at(y), first, end, scratch.data() + half * width, ahead);
        };
        const auto find = [&](std::int64_t y) { return held[0] == y ? 0 : held[1] == y ? 1 : -1; };
        // The source rows destination row j reads: y, and y + 1 when it has weight (a row
        // blended with no weight is not read: the last row has no row below it).
        const auto reads = [&](std::int32_t j, std::int64_t y) {
            const std::int64_t r = fy[j] >> 16;
            return drawn[j] && (r == y || ((fy[j] & 0xFFFF) >> 5 != 0 && r + 1 == y));
        };
        for (std::int32_t j = 0; j < kBlock; ++j) {
            if (!drawn[j])
                continue;
            const std::int64_t y = fy[j] >> 16;
            const auto ay = static_cast<std::int32_t>((fy[j] >> 5) & 2047);
            // Each block is written a row at a time, a stream of its own that the processor
            // does not follow across the others: its later rows are fetched for writing.
            if (j + kFetchAhead < kBlock)
                for (std::size_t i = from; i < to; ++i)
                    if (const Target &t = targets[i]; t.px[plane])
                        __builtin_prefetch(t.px[plane] + (j + kFetchAhead) * t.stride, 1);
            // Rows that no other destination row reads (as in reductions) are sampled
            // straight into the blocks.
            const bool alone =
                find(y) < 0 && (ay == 0 || find(y + 1) < 0) &&
                (j + 1 == kBlock || (!reads(j + 1, y) && (ay == 0 || !reads(j + 1, y + 1))));
            if (alone) {
                const auto at = [&](std::int64_t r) {
                    return source.getPixelPtr(0, static_cast<std::int32_t>(r));
                };
                const std::int64_t later = y + rowsAhead_;
                const std::uint8_t *ahead =
                    later >= 0 && later + (ay != 0) < size_.h ? at(later) : nullptr;
                for (std::size_t i = from; i < to; ++i)
                    if (targets[i].px[plane])
                        spans_.samples(at(y), ay != 0 ? at(y + 1) : nullptr, ay, columns_[i].span,
                                       targets[i].px[plane] +
                                           std::ptrdiff_t(j) * targets[i].stride +
                                           columns_[i].first,
                                       ahead);
                continue;
            }
            int top = find(y);
            if (top < 0) {
                top = ay != 0 && find(y + 1) == 0 ? 1 : 0;
                sums(top, y);
            }
            int bottom = top;
            if (ay != 0 && (bottom = find(y + 1)) < 0) {
                bottom = 1 - top;
                sums(bottom, y + 1);
            }
            for (std::size_t i = from; i < to; ++i) {
                if (!targets[i].px[plane])
                    continue;
                const Column &col = columns_[i];
                const std::size_t at = i * kBlock + col.first;
                blendLinearSums(scratch.data() + top * width + at,
                                scratch.data() + bottom * width + at, ay, col.end - col.first,
                                targets[i].px[plane] + std::ptrdiff_t(j) * targets[i].stride +
                                    col.first);
            }
        }
    }

    const BlkPlanes &dst_;
    const PlaneArrayN &src_;
    const Matrix3 &m_;
    const Size size_;
    Matrix3 inv_;
    std::int32_t col0_ = 0, row0_ = 0, rows_ = 0;
    std::int64_t rowsAhead_ = 0;
    std::vector<Column> columns_;
    LinearRowSpans spans_;
};

} // namespace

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
        const double e = b - a, f = d - a, g = a - b + c - d;
        // value = a + e s + f t + g s t
        const double gs = g * sw * th;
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
        try {
            caches.resize(blockRowThreads(dst, box));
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
            if (!rows.prepare())
                return true;
            std::vector<std::vector<std::int32_t>> scratch;
            try {
                scratch.assign(caches.size(), std::vector<std::int32_t>(rows.scratchSize()));
            } catch (const std::exception &e) {
                if (!isMemoryFailure(e))
                    throw;
                return false;
            }
            parallelFor(static_cast<std::size_t>(rows.blockRows()), 1, [&](std::size_t row) {
                rows.drawRow(static_cast<std::int32_t>(row), tiles,
                             scratch[WorkerPool::threadSlot()]);
            });
            result = box;
            return true;
        }
        forBlocks(dst, box, [&](BlockPoint bp) {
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
        result = box;
        return true;
    });
}

bool renderLayerByCorners(BlkPlanes &dst, const PlaneArrayN &src, Box &srcRect, Box &result,
                          const Point corners[4], std::int32_t interpolation, const Box *clip) {
    return failOnMemoryFailure(false, [&] {
        if (dst.kind() < 8 || dst.kind() > 12 || src.kind() < 1 || src.kind() > 3)
            return false;
        QuadRecord rec;
        double xs[4], ys[4];
        for (int i = 0; i < 4; ++i) {
            xs[i] = rec.quad[2 * i] = corners[i].x / 65536.0;
            ys[i] = rec.quad[2 * i + 1] = corners[i].y / 65536.0;
        }
        Box box = boundsOf(xs, ys, 4);
        rec.srcRect = srcRect;
        rec.srcRect.x -= src.box().x;
        rec.srcRect.y -= src.box().y;
        if (!clipSource(src, srcRect) || !samePlanes(dst, src))
            return false;
        if (!clipToTarget(dst, clip, box))
            return true;
        double coeffs[8];
        if (drawablePlane(dst) && fitBilinear(rec.srcRect, rec.quad, coeffs)) {
            forBlocks(dst, box, [&](BlockPoint bp) {
                QuadRecord moved = rec;
                for (int i = 0; i < 4; ++i) {
                    moved.quad[2 * i] -= static_cast<double>(kBlock) * bp.col;
                    moved.quad[2 * i + 1] -= static_cast<double>(kBlock) * bp.row;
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
