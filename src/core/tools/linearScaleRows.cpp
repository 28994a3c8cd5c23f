/*
 * Draws an axis-parallel linear scale into the blocks of a destination, one block row at a time.
 * The constructor fixes the block range and the inverse map; prepare must then succeed before
 * drawRow, because it fills the column ranges and spans that all block rows share. drawRow works
 * out the source position of each destination row, opens the target blocks for each group of
 * planes and passes the planes on to be drawn in strips. A strip keeps two rows of horizontal sums
 * in the caller's scratch, which must hold scratchSize() values and serve one thread at a time.
 */
#include "core/tools/linearScaleRows_p.h"

#include "core/base/channel.h"
#include "core/tools/uniformTiles_p.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morvane {

// The destination, source and map are kept by reference and must outlive this object. Block
// numbers run up to the one holding the last pixel of the box, hence the - 1.
LinearScaleRows::LinearScaleRows(const BlkPlanes &dst, const PlaneArrayN &src, const Matrix3 &m,
                                 const Box &box)
    : dst_(dst), src_(src), m_(m), size_{src.box().w, src.box().h} {
    const BlockBase &g = dst.grid;
    col0_ = g.blockOf(box.x);
    row0_ = g.blockOf(box.y);
    rows_ = g.blockOf(box.y + box.h - 1) - row0_ + 1;
    invertAffine(m, inv_);
    // The source row read kFetchAhead destination rows later, at least that many rows on.
    const double down = std::max(std::fabs(inv_[4]), 1.0) * kFetchAhead;
    // A map that steps 3 source rows per destination row looks 6 rows ahead, an enlargement looks
    // 2, and a mirrored map looks backwards; the image height caps the distance.
    rowsAhead_ = static_cast<std::int64_t>(std::min(std::ceil(down), double(size_.h))) *
                 (inv_[4] < 0 ? -1 : 1);
    columns_.resize(static_cast<std::size_t>(g.blockOf(box.x + box.w - 1) - col0_ + 1));
}

bool LinearScaleRows::suits(const Matrix3 &m, std::int32_t interpolation) {
    return interpolation == kInterLinear && m[1] == 0.0 && m[3] == 0.0;
}

// Without shear the x positions do not depend on the block row, so the first row's coefficients
// serve for the whole render.
bool LinearScaleRows::prepare() {
    AffineCoeffs c;
    blockCoeffs(m_, {col0_, row0_}, c);
    if (warpAffineCoverage({size_.w, size_.h}, {0, 0, kWarpBlock, kWarpBlock}, c, kInterLinear) < 0)
        return false;
    const std::int64_t last = std::int64_t{size_.w - 1} * kOne;
    spans_.reset(size_.w);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        Column &col = columns_[i];
        blockCoeffs(m_, {col0_ + static_cast<std::int32_t>(i), row0_}, c);
        double inv[6];
        invertAffineCoeffs(c, inv);
        // A block row starts at x = 0, where the other terms of the map vanish.
        if (!(std::fabs(inv[2]) < kWarpCoordLimit))
            continue;
        const std::int64_t fx = std::llround(inv[2] * kOne);
        const std::int64_t step = std::llround(inv[0] * kOne);
        // Columns whose position falls outside the first to last source pixel are left out. From
        // -65536 in steps of 32768, k = 0 and 1 are negative and k = 2 lands on 0, so first
        // becomes 2.
        for (std::int32_t k = 0; k < kWarpBlock; ++k) {
            const std::int64_t f = fx + k * step;
            if (f < 0 || f > last)
                continue;
            if (col.first == col.end)
                col.first = k;
            col.end = k + 1;
        }
        // The last argument is the column's place in a row of sums, the same offset drawStrip
        // later reads from. A column that gets no span is emptied, so open passes over it.
        if (col.first < col.end && spans_.add(fx + col.first * step, step, col.end - col.first,
                                              static_cast<int>(i) * kWarpBlock + col.first))
            col.span = spans_.size() - 1;
        else
            col.first = col.end = 0;
    }
    return true;
}

void LinearScaleRows::drawRow(std::int32_t index, std::vector<UniformTiles> &tiles,
                              std::vector<std::int32_t> &scratch) {
    const std::int32_t row = row0_ + index;
    AffineCoeffs c;
    blockCoeffs(m_, {col0_, row}, c);
    double inv[6];
    invertAffineCoeffs(c, inv);
    const std::int64_t last = std::int64_t{size_.h - 1} * kOne;
    std::int64_t fy[kWarpBlock];
    bool drawn[kWarpBlock];
    std::int64_t lines = 0;
    for (std::int32_t j = 0; j < kWarpBlock; ++j) {
        // Column x = 0 of the block: the x term of the map vanishes.
        const double sy = inv[4] * j + inv[5];
        fy[j] = std::llround(sy * kOne);
        drawn[j] = std::fabs(sy) < kWarpCoordLimit && fy[j] >= 0 && fy[j] <= last;
        // Counts the destination rows that have a source position; times a column's width this is
        // the pixel count open hands on.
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

void LinearScaleRows::open(BlkImgChannel *const *planes, const Channel *const *sources, int n,
                           std::int32_t row, std::int64_t lines, UniformTiles *tiles,
                           Targets &targets) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column &col = columns_[i];
        const BlockPoint bp{col0_ + static_cast<std::int32_t>(i), row};
        if (col.first == col.end || !reachesSource(inv_, bp, size_))
            continue;
        WarpPlanes wp;
        int which[kWarpMaxPlanes];
        if (!openBlockPlanes(planes, sources, n, bp, m_, (col.end - col.first) * lines, tiles, wp,
                             which))
            continue;
        // The which array gives the plane of the group behind each opened one; planes not listed
        // keep a null pointer, which the drawing loops skip.
        for (int k = 0; k < wp.count; ++k)
            targets[i].px[which[k]] = wp.dst[k];
        targets[i].stride = wp.dstStride;
    }
}

void LinearScaleRows::drawPlane(const Channel &source, int plane, const Targets &targets,
                                const std::int64_t *fy, const bool *drawn,
                                std::vector<std::int32_t> &scratch) {
    for (std::size_t first = 0; first < targets.size(); first += kStrip)
        drawStrip(source, plane, targets, first, std::min(targets.size(), first + kStrip), fy,
                  drawn, scratch);
}

void LinearScaleRows::drawStrip(const Channel &source, int plane, const Targets &targets,
                                std::size_t from, std::size_t to, const std::int64_t *fy,
                                const bool *drawn, std::vector<std::int32_t> &scratch) {
    // The runs of neighbouring columns the plane is resampled in, as spans [first, end).
    std::vector<std::pair<int, int>> runs;
    // Spans were numbered in column order, so neighbours join: spans 3, 4 and 7 give [3, 5) and
    // [7, 8). Blocks with no pixels for this plane add no span.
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
    const std::size_t width = columns_.size() * kWarpBlock;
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
    for (std::int32_t j = 0; j < kWarpBlock; ++j) {
        if (!drawn[j])
            continue;
        const std::int64_t y = fy[j] >> 16;
        // The weight of the lower row in 2048ths: 81920 is 1.25, so y is 1 and ay is 2560 & 2047 =
        // 512, a quarter.
        const auto ay = static_cast<std::int32_t>((fy[j] >> 5) & 2047);
        // Each block is written a row at a time, a stream of its own that the processor
        // does not follow across the others: its later rows are fetched for writing.
        if (j + kFetchAhead < kWarpBlock)
            for (std::size_t i = from; i < to; ++i)
                if (const Target &t = targets[i]; t.px[plane])
                    __builtin_prefetch(t.px[plane] + (j + kFetchAhead) * t.stride, 1);
        // Rows that no other destination row reads (as in reductions) are sampled
        // straight into the blocks.
        const bool alone =
            find(y) < 0 && (ay == 0 || find(y + 1) < 0) &&
            (j + 1 == kWarpBlock || (!reads(j + 1, y) && (ay == 0 || !reads(j + 1, y + 1))));
        // Checking just the next destination row is enough, since positions move in one direction:
        // a source row it has passed is not read again in this block.
        if (alone) {
            const auto at = [&](std::int64_t r) {
                return source.getPixelPtr(0, static_cast<std::int32_t>(r));
            };
            const std::int64_t later = y + rowsAhead_;
            const std::uint8_t *ahead =
                later >= 0 && later + (ay != 0) < size_.h ? at(later) : nullptr;
            // With no weight the lower row is passed as null, so the last source row never asks
            // for one below it.
            for (std::size_t i = from; i < to; ++i)
                if (targets[i].px[plane])
                    spans_.samples(at(y), ay != 0 ? at(y + 1) : nullptr, ay, columns_[i].span,
                                   targets[i].px[plane] + std::ptrdiff_t(j) * targets[i].stride +
                                       columns_[i].first,
                                   ahead);
            continue;
        }
        int top = find(y);
        if (top < 0) {
            // A mirrored map moves up the source: with rows 5 and 6 held in halves 0 and 1 and y =
            // 4, row 5 is still needed as the lower one, so row 4 goes into half 1.
            top = ay != 0 && find(y + 1) == 0 ? 1 : 0;
            sums(top, y);
        }
        // Without weight both inputs of the blend are the same row; otherwise a missing lower row
        // overwrites the half that top does not use.
        int bottom = top;
        if (ay != 0 && (bottom = find(y + 1)) < 0) {
            bottom = 1 - top;
            sums(bottom, y + 1);
        }
        for (std::size_t i = from; i < to; ++i) {
            if (!targets[i].px[plane])
                continue;
            const Column &col = columns_[i];
            const std::size_t at = i * kWarpBlock + col.first;
            blendLinearSums(scratch.data() + top * width + at, scratch.data() + bottom * width + at,
                            ay, col.end - col.first,
                            targets[i].px[plane] + std::ptrdiff_t(j) * targets[i].stride +
                                col.first);
        }
    }
}

} // namespace morvane
