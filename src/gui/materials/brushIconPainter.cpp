#include "gui/materials/brushIconPainter.h"

#include "core/base/greyPixels.h"
#include "core/brush/penMethodObj.h"
#include "gui/materials/tipIconKey_p.h"
#include "gui/uiframe/vectorState.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::uint32_t kIconBackground = 0xFFF8F8F8;

} // namespace

BrushIconPainter::BrushIconPainter() : renderer_(this) {}

bool BrushIconPainter::render(const PenMethodObj &brush, std::int32_t side, bool *clipped) {
    if (!target_.isValid() && !target_.create(kTargetSide, kTargetSide, true))
        return false;
    // The list paints labels through Qt between icons: the engine's loops must not follow them
    // in a slow state.
    clearUpperVectorState();
    target_.fillAll(kIconBackground);
    // A tip larger than the icon shows is shrunk to a little beyond its edge: 15, 19 and 27
    // pixels for the three icon sizes.
    constexpr std::int32_t kOrigin = kTargetSide / 2 - 7;
    const std::int32_t maxRadius = std::max(8, (kTargetSide - side) / 2 - kOrigin + side - 4);
    renderer_.firstLimit = maxRadius << 16;
    renderer_.secondLimit = 500 << 16;
    renderer_.fit = 1;
    renderer_.engine().applyMethod(brush);
    renderer_.setTarget(&target_);
    if (!renderer_.setShape(brush.tip, 0))
        return false;
    if (clipped)
        *clipped = renderer_.limited != 0;
    return true;
}

bool BrushIconPainter::cached(const PenShapeObj &tip, std::int32_t side) {
    side = std::clamp(side, 1, kTargetSide);
    const Channel &cache = tip.iconImage;
    return cache.isValid() && tipIconWidth(tip.iconFlag) == side &&
           tipIconHeight(tip.iconFlag) == side && cache.width == side && cache.height == side;
}

const Channel *BrushIconPainter::renderGrey(const PenMethodObj &brush, std::int32_t side) {
    bool wasClipped = false;
    if (!render(brush, side, &wasClipped))
        return nullptr;
    // The cache lives in the tip: a new tip (assign) forgets it.
    auto &tip = const_cast<PenShapeObj &>(brush.tip);
    Channel &grey = tip.iconImage;
    // An icon of the same side is overwritten where it lies.
    if ((grey.width != side || grey.height != side || !grey.isValid()) &&
        !grey.create(side, side, true))
        return nullptr;
    const std::int32_t off = (kTargetSide - side) / 2;
    greysOfPixelRows(target_.pixel32(off, off), target_.stride, grey.getPixelPtr(0, 0), grey.stride,
                     side, side);
    tip.iconFlag = tipIconKey(side, wasClipped);
    return &grey;
}

const Channel *BrushIconPainter::icon(const PenMethodObj &brush, std::int32_t side, bool *clipped) {
    side = std::clamp(side, 1, kTargetSide);
    if (!cached(brush.tip, side) && !renderGrey(brush, side))
        return nullptr;
    if (clipped)
        *clipped = tipIconReduced(brush.tip.iconFlag);
    return &brush.tip.iconImage;
}

bool BrushIconPainter::draw(const PenMethodObj &brush, std::int32_t side, Dib32 &image,
                            const Box &rect, bool *clipped) {
    side = std::clamp(side, 1, kTargetSide);
    Box box = rect;
    box.w = std::min(box.w, side);
    box.h = std::min(box.h, side);
    const Channel *cache = icon(brush, side, clipped);
    if (!cache)
        return false;
    if (!clipBoxToSize(box, {image.width, image.height}))
        return false;
    pixelsOfGreyRows(cache->getPixelPtr(box.x - rect.x, box.y - rect.y), cache->stride,
                     image.pixel32(box.x, box.y), image.stride, box.w, box.h);
    return true;
}

} // namespace morvane
