// Masks following a new paper size or resolution, and the transform of one mask.
#include "core/paper/masks/maskTransform_p.h"

#include "core/base/appException.h"
#include "core/base/blockImgCore.h"
#include "core/base/exScaleImageHQ.h"
#include "core/base/planeArray.h"
#include "core/base/progressSink.h"
#include "core/paper/masks/maskList.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace morvane {

// Gives row-based code such as the scaler access to a block image through a row cache. planes must
// not be null, as the initialisers already read it. For an empty image the cache stays
// unconfigured.
BlkPlaneRowBMPIF::BlkPlaneRowBMPIF(BlkPlanes *planes)
    : PlaneArrayBMPIF(planes), cache_(planes->planeCount * planes->bytesPerSample()) {
    cache_.setSource(this);
    const Box r = planes->box();
    if (!r.isEmpty())
        cache_.configure(1, r.y, r.y + r.h - 1);
}

// Sets how many rows the cache holds, at least one, over the image's rows; the last row is passed
// inclusively, hence the - 1.
bool BlkPlaneRowBMPIF::beginRows(std::int32_t capacity) {
    const Box r = planes_->box();
    return !r.isEmpty() && cache_.configure(std::max(capacity, 1), r.y, r.y + r.h - 1);
}

// Writes count pixels of the cached row, from x on, to the image; a row the cache cannot give or a
// short write counts as failure.
bool BlkPlaneRowBMPIF::commitRow(std::int32_t x, std::int32_t y, std::int32_t count) {
    const std::uint8_t *row = cache_.bytesAt(x, y);
    if (!row)
        return false;
    const std::int32_t bytes = count * getBytesPerPixel();
    return writeRow(x, y, count, row, bytes) == bytes;
}

namespace {

// Visits the masks in order and collects a new mask for each: a mask without image stays
// without one, a mask with one gets the rectangle and pixels that place gives it. Null at the
// first failure (the masks made so far are deleted with the result).
template <class PlaceFn>
std::unique_ptr<OwnedMaskList> remadeMasks(MaskList &list, Size newSize, const char *format,
                                           ProgressSink *progress, PlaceFn place) {
    // The list itself is not changed, so a failure halfway leaves the paper's masks as they were.
    // On success there is one new mask per position, as exchangeAll needs equal counts.
    try {
        auto result = std::make_unique<OwnedMaskList>();
        for (std::int32_t i = 0; i < list.count(); ++i) {
            const Mask &old = *list.at(i);
            announceProgress(progress, format, old.name());
            // A mask of another kind fails the whole call, since leaving it out would shift the
            // positions after it.
            if (old.kind() != kMaskKind)
                return nullptr;
            auto mask = std::make_unique<Mask>(i, &list);
            if (old.hasImage()) {
                Box rect;
                // place has to create the image and set rect, because the thumbnail is refreshed
                // from both right after it.
                if (!place(*mask, old, rect))
                    return nullptr;
                mask->updateThumbnailFrame(newSize);
                mask->updateThumbnail(rect);
            }
            mask->setName(old);
            result->masks.push_back(std::move(mask));
            if (progress)
                progress->step();
        }
        return result;
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return nullptr;
    }
}

} // namespace

std::unique_ptr<OwnedMaskList> MaskList::resizeAll(Size newSize, Point offset,
                                                   ProgressSink *progress) {
    if (masks_.empty())
        return nullptr;
    return remadeMasks(*this, newSize, "%s をサイズ変更しています", progress,
                       [&](Mask &mask, const Mask &old, Box &rect) {
                           // The pixels are copied unscaled: an image at x = -5 with an offset of
                           // 10 is copied to x = 5.
                           const Box r = old.rect();
                           if (!movedCanvasRect(r, offset, newSize, rect) ||
                               !mask.createImage(newSize, rect))
                               return false;
                           Point to{r.x + offset.x, r.y + offset.y};
                           Box from = r;
                           return mask.image()->copyRectFrom(*old.image(), to, from);
                       });
}

std::unique_ptr<OwnedMaskList> MaskList::changeResolutionAll(Size newSize, ProgressSink *progress) {
    const Size oldSize = paperSize();
    // The old size is checked here because both of its sides are divisors below.
    if (masks_.empty() || oldSize.w <= 0 || oldSize.h <= 0)
        return nullptr;
    // Each axis has its own factor: from 1000 x 2000 to 500 x 500, sx is 0.5 and sy 0.25.
    const float sx = static_cast<float>(newSize.w) / static_cast<float>(oldSize.w);
    const float sy = static_cast<float>(newSize.h) / static_cast<float>(oldSize.h);
    return remadeMasks(*this, newSize, "%s を解像度変更しています", progress,
                       [&](Mask &mask, const Mask &old, Box &rect) {
                           Box scaled;
                           if (!scaledBoxOutward(old.rect(), sx, sy, scaled))
                               return false;
                           // Uniting with the paper makes the image cover all of the new paper
                           // even where the scaled box falls short. The rectangle is checked
                           // before createImage is tried with it.
                           rect = unionOfBoxes(scaled, Box::fromSize(newSize));
                           return isBlockImageRect(rect) && mask.createImage(newSize, rect) &&
                                  transferImage(mask, old);
                       });
}

bool MaskList::transferImage(Mask &dst, const Mask &src) {
    if (dst.kind() != src.kind() || !dst.hasImage() || !src.hasImage())
        return false;
    const Box d = dst.rect(), s = src.rect();
    // Equal sizes need no resampling, so the pixels are copied to d's position; this path does not
    // ask for A8 planes as the scaler path below does.
    if (d.w == s.w && d.h == s.h) {
        Point to = d.position();
        Box from = s;
        return dst.image()->copyRectFrom(*src.image(), to, from);
    }
    if (dst.image()->kind() != kBlkPlaneA8Kind || src.image()->kind() != kBlkPlaneA8Kind)
        return false;
    BlkPlaneRowBMPIF from(src.image());
    BlkPlaneRowBMPIF to(dst.image());
    ExScaleImageHQ8 scaler(&from, &to);
    if (!scaler.scale(s, d))
        return false;
    dst.compact();
    return true;
}

// The result is a separate mask and the list stays unchanged, so the caller has to put it in; out
// is set on success only. The corners fix the new image's rectangle even when the matrix does the
// rendering, so both must describe the same placement.
std::unique_ptr<Mask> MaskList::transformMask(std::int32_t maskIndex, PlaneArray1 *maskImage,
                                              MaskRenderer &renderer, std::int32_t mode,
                                              const Box &srcRect, const Point corners[4],
                                              const double *matrix, Box &out) {
    const Mask *old = at(maskIndex);
    if (!old || !old->hasImage() || old->kind() != kMaskKind)
        return nullptr;
    std::int32_t minX = corners[0].x, maxX = corners[0].x;
    std::int32_t minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    const Size paper = paperSize();
    // The 16.16 bounds are rounded outwards, the low sides down and the high sides up by adding
    // 0xFFFF first: 1.5 to 2.5 becomes 1 to 3, two pixels wide. The 64-bit sum keeps a corner near
    // the 32-bit limit from overflowing.
    const auto left = static_cast<std::int32_t>(minX >> 16);
    const auto top = static_cast<std::int32_t>(minY >> 16);
    const auto right = static_cast<std::int32_t>((std::int64_t{maxX} + 0xFFFF) >> 16);
    const auto bottom = static_cast<std::int32_t>((std::int64_t{maxY} + 0xFFFF) >> 16);
    const Box rect = unionOfBoxes(Box{left, top, right - left, bottom - top}, Box::fromSize(paper));
    auto mask = createMask(maskIndex, kMaskKind, &rect);
    if (!mask || !mask->hasImage() || !maskImage)
        return nullptr;
    Box written = rect;
    bool done = false;
    if (matrix) {
        // Only six values are read from matrix; the last row is fixed at 0 0 1, which keeps the
        // transform affine.
        const double m[9] = {matrix[0], matrix[1], matrix[2], matrix[3], matrix[4],
                             matrix[5], 0.0,       0.0,       1.0};
        const std::int32_t srcKind = maskImage->kind();
        if (!isFlatPlaneKind(srcKind))
            return nullptr;
        done = renderer.renderByMatrix(*mask->image(), *maskImage, srcRect, written, m, mode);
    } else {
        done =
            renderer.renderByCorners(*mask->image(), *maskImage, srcRect, written, corners, mode);
    }
    if (!done)
        return nullptr;
    // The new mask takes over the old one's name, and its thumbnail is updated for the rectangle
    // the renderer reported.
    mask->setName(*old);
    mask->updateThumbnail(written);
    out = written;
    return mask;
}

} // namespace morvane
