/*
 * Paints a dab into the single plane at cursor[0], by two routes. The pixel routine that
 * selectCallbacks installs blends the colour word's low byte, while blendRow blends the row of
 * 255s that prepareRows filled, so its source ignores the colour. prepareRows therefore has to
 * succeed before blendRow, which paints nothing while that row is null. prepareRow hands the
 * coverage to the filter, if there is one, and drawDab leaves the drawing to the engine.
 */
#include "core/brush/singlePlanePenTarget.h"

#include "core/brush/penCoverageFilter.h"

#include <algorithm>
#include <cstring>

namespace morvane {

namespace {

// The colour word's low byte blended into the one plane.
std::uint8_t **singlePlanePixel(PenTarget &t, std::uint8_t **cursor, std::int32_t, std::int32_t,
                                std::uint32_t color, std::uint32_t coverage) {
    if (cursor && coverage != 0)
        t.colorBlend(cursor[0], static_cast<std::uint8_t>(color),
                     static_cast<std::uint8_t>(coverage));
    return cursor;
}

} // namespace

bool SinglePlanePenTarget::prepareRows() {
    if (!PenPlaneTarget::prepareRows())
        return false;
    std::memset(scratchRows_[kFullRow], 255, static_cast<std::size_t>(paddedWidth_));
    return true;
}

bool SinglePlanePenTarget::prepareRowBuffers(std::uint32_t *channels, std::int32_t count,
                                             std::uint32_t color) {
    if (channels && count > 0)
        std::fill(channels, channels + count, color);
    return true;
}

bool SinglePlanePenTarget::selectCallbacks() {
    // The colour hooks belong to the drawer that set this target up; only the pixel routine
    // is this target's own.
    pixelOp = singlePlanePixel;
    rowOp = nullptr;
    return true;
}

void SinglePlanePenTarget::prepareRow(std::int32_t x, std::int32_t y, std::int32_t count,
                                      std::uint32_t *, std::uint8_t *coverage) {
    if (coverageFilter_ && count > 0)
        coverageFilter_->applyRoughness(x, y, count, coverage);
}

std::uint8_t **SinglePlanePenTarget::blendRow(std::uint8_t **cursor, std::int32_t, std::int32_t,
                                              std::int32_t count, const std::uint32_t *,
                                              const std::uint8_t *coverage) {
    // Only paddedWidth_ bytes of the full row are set, so a longer run is cut: 70 pixels against a
    // padded width of 64 blend the first 64.
    if (cursor && count > 0 && scratchRows_[kFullRow])
        colorRowBlend(cursor[0], scratchRows_[kFullRow], coverage, std::min(count, paddedWidth_));
    return cursor;
}

bool SinglePlanePenTarget::drawDab() {
    return engine_ && engine_->drawGenericDab(*this);
}

} // namespace morvane
