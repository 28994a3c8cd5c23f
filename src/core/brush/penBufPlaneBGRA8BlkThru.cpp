/*
 * Reads a layer's block planes one row at a time through a small buffer instead of copying an
 * area. setup takes the whole layer as the rectangle and sizes the buffer; beginRow then fetches
 * the requested stretch of one row, and the inherited nextPixel and pixel walk it. Each beginRow
 * overwrites the same four buffer rows, so pointers from an earlier row then show the new one.
 */
#include "core/brush/penBufPlaneBGRA8BlkThru_p.h"

#include "core/base/blkPlanes.h"

#include <algorithm>

namespace morvane {

// planes_ is never created by this class, so there is nothing of its own to fill.
bool PenBufPlaneBGRA8BlkThru::fillPlanes(std::uint32_t, std::uint32_t) {
    return false;
}

// The dab's centre and radii are ignored: the view is the same wherever the dab lies.
bool PenBufPlaneBGRA8BlkThru::setup(Point, std::int32_t, std::int32_t) {
    if (!acceptsSource())
        return false;
    rect = source_->box();
    halfExtents = {rect.w / 2, rect.h / 2};
    // 16.16 through unsigned arithmetic: image sides stay below 32768.
    const auto fixed = [](std::int64_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 16);
    };
    centre = {fixed(std::int64_t{rect.x} + rect.w / 2), fixed(std::int64_t{rect.y} + rect.h / 2)};
    // Half the width in 16.16: a width of 100 gives 3276800, which is 50.0.
    rx = rect.w * 0x8000;
    ry = rect.h * 0x8000;
    fraction = {};
    // Rounded up to a multiple of 32: a width of 100 gives rows of 128 bytes, 512 for the four
    // planes.
    const std::int32_t padded = (rect.w + 31) & ~31;
    const std::uint64_t bytes = 4 * static_cast<std::uint64_t>(padded);
    // The same size keeps the buffer.
    if (!rowBuffer_.resize(bytes)) {
        // Null buffer rows make beginRow refuse until a later setup succeeds.
        paddedWidth_ = 0;
        std::fill(std::begin(bufferRows_), std::end(bufferRows_), nullptr);
        return false;
    }
    paddedWidth_ = padded;
    for (std::int32_t k = 0; k < 4; ++k)
        bufferRows_[k] = rowBuffer_.data() + static_cast<std::size_t>(k) * padded;
    clearCursor();
    return true;
}

std::uint8_t **PenBufPlaneBGRA8BlkThru::beginRow() {
    std::copy(std::begin(bufferRows_), std::end(bufferRows_), rows_);
    const std::int64_t right = std::int64_t{rect.x} + rect.w;
    const std::int64_t bottom = std::int64_t{rect.y} + rect.h;
    if (!bufferRows_[0] || rowX < rect.x || rowX >= right || rowY < rect.y || rowY >= bottom)
        return nullptr;
    // Whole 16-pixel groups are fetched from the group boundary at or left of rowX (a floor,
    // also for negative positions) unless that lies left of the buffer.
    const std::int64_t start = std::int64_t{rowX} & ~std::int64_t{15};
    std::int64_t from = rowX;
    std::int64_t length = rowLength;
    // With rect.x = 0, rowX = 37 and rowLength = 20 the fetch runs from 32 to 64, and rows_ starts
    // 5 bytes into the buffer. With rect.x = 35 the boundary 32 lies outside, so exactly 20 pixels
    // are fetched from 37.
    if (start >= rect.x) {
        from = start;
        length = ((std::int64_t{rowX} + rowLength + 15) & ~std::int64_t{15}) - start;
    }
    // Cutting at the right edge also keeps the fetch within a buffer row, since from is never left
    // of rect.x.
    const std::int64_t count = std::min(length, right - from);
    if (count <= 0)
        return nullptr;
    const auto &planes = static_cast<const BlkPlanes &>(*source_);
    if (planes.planeCount < 4)
        return nullptr;
    const auto n = static_cast<std::int32_t>(count);
    for (std::int32_t i = 0; i < 4; ++i) {
        const BlkImgChannel *plane = planes.plane(i);
        if (!plane ||
            plane->readRow(Point{static_cast<std::int32_t>(from), rowY}, n, bufferRows_[i],
                           static_cast<std::uint32_t>(n)) != static_cast<std::uint32_t>(n))
            return nullptr;
        rows_[i] = bufferRows_[i] + (rowX - from);
    }
    cursor_ = {rowX, rowY};
    return rows_;
}

std::uint8_t **PenBufPlaneBGRA8BlkThru::nextRow() {
    // Rows are fetched one at a time: callers begin every row anew.
    return rows_;
}

// This and the operations below are refused because the inherited ones work on planes_, while the
// pixels here pass only through rowBuffer_.
bool PenBufPlaneBGRA8BlkThru::boxBlur(const Rect &, std::int32_t, std::uint32_t) {
    return false;
}

bool PenBufPlaneBGRA8BlkThru::medianFrom(PenBufCore &, const Rect &, std::int32_t, std::uint32_t) {
    return false;
}

bool PenBufPlaneBGRA8BlkThru::convolveFrom(PenBufCore &, const Rect &, const std::int32_t *, Size,
                                           Point, std::int32_t, std::uint32_t) {
    return false;
}

bool PenBufPlaneBGRA8BlkThru::applyRowFunction(const Rect &, PenBufCore &, std::int32_t,
                                               RowFunction, std::int32_t, std::int32_t) {
    return false;
}

bool PenBufPlaneBGRA8BlkThru::blendFrom(PenBufCore &, std::uint32_t) {
    return false;
}

bool PenBufPlaneBGRA8BlkThru::blendRaw(const Box &, std::uint8_t *const *, const std::int32_t *,
                                       std::uint32_t) {
    return false;
}

bool PenBufPlaneBGRA8BlkThru::compositeRaw(const Box &, std::uint8_t *const *,
                                           const std::int32_t *) {
    return false;
}

bool PenBufPlaneBGRA8BlkThru::blendByAlphaFrom(PenBufCore &, std::uint32_t) {
    return false;
}

bool PenBufPlaneBGRA8BlkThru::unionAlpha(const Box &, std::uint32_t) {
    return false;
}

} // namespace morvane
