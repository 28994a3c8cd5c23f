#include "core/paper/masks/maskedExtract.h"
#include "core/paper/paper.h"

#include <algorithm>

namespace morvane {

namespace {

std::int32_t clampToMasks(std::int32_t index, std::int32_t count) {
    return count <= 0 || index < 0 ? 0 : std::min(index, count - 1);
}

} // namespace

bool Paper::createSelectionMask() {
    if (masks_.createSelectionMask() != 0)
        return false;
    currentMask_ = 0;
    secondMask_ = 0;
    return true;
}

std::int32_t Paper::setSecondMask(std::int32_t index) {
    secondMask_ = clampToMasks(index, masks_.count());
    return secondMask_;
}

void Paper::clampMaskIndices() {
    currentMask_ = clampToMasks(currentMask_, masks_.count());
    secondMask_ = clampToMasks(secondMask_, masks_.count());
}

bool Paper::loadDrawMask(std::int32_t index, LayerCacheCtx &ctx, const Box *limit) {
    // A mask without outline (nothing selected) still changes what drawing may touch.
    masks_.loadDrawMask(index, ctx, limit);
    maskRows_.rebind();
    return true;
}

bool Paper::extractMaskedImage(std::int32_t layerIndex, std::int32_t maskIndex, Dib32 &dst,
                               const Box *limit) {
    return morvane::extractMaskedImage(*this, masks_, layerIndex, maskIndex, dst, limit);
}

} // namespace morvane
