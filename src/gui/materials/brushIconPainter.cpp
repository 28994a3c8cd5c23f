#include "gui/materials/brushIconPainter.h"

#include "core/brush/penMethodObj.h"
#include "gui/materials/tipIconKey.h"

#include <algorithm>

namespace morvane {

namespace {

constexpr std::uint32_t kIconBackground = 0xFFF8F8F8;

std::uint8_t greyOf(std::uint32_t p) {
    const std::uint32_t b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
    return static_cast<std::uint8_t>((19595 * r + 38469 * g + 7472 * b) >> 16);
}

} // namespace

BrushIconPainter::BrushIconPainter() : renderer_(this) {}

bool BrushIconPainter::render(const PenMethodObj &brush, std::int32_t side, bool *clipped) {
    if (!target_.isValid() && !target_.create(kTargetSide, kTargetSide, true))
        return false;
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

const Channel *BrushIconPainter::icon(const PenMethodObj &brush, std::int32_t side, bool *clipped) {
    side = std::clamp(side, 1, kTargetSide);
    const PenShapeObj &tip = brush.tip;
    const Channel &cache = tip.iconImage;
    const bool cached = cache.isValid() && tipIconWidth(tip.iconFlag) == side &&
                        tipIconHeight(tip.iconFlag) == side && cache.width == side &&
                        cache.height == side;
    if (!cached) {
        bool wasClipped = false;
        if (!render(brush, side, &wasClipped))
            return nullptr;
        // The cache lives in the tip: a new tip (assign) forgets it.
        auto &mutableTip = const_cast<PenShapeObj &>(tip);
        Channel &grey = mutableTip.iconImage;
        // An icon of the same side is overwritten where it lies.
        if ((grey.width != side || grey.height != side || !grey.isValid()) &&
            !grey.create(side, side, true))
            return nullptr;
        const std::int32_t off = (kTargetSide - side) / 2;
        for (std::int32_t y = 0; y < side; ++y) {
            const std::uint32_t *from = target_.pixel32(off, off + y);
            std::uint8_t *to = grey.getPixelPtr(0, y);
            for (std::int32_t x = 0; x < side; ++x)
                to[x] = greyOf(from[x]);
        }
        mutableTip.iconFlag = tipIconKey(side, wasClipped);
    }
    if (clipped)
        *clipped = tipIconReduced(tip.iconFlag);
    return &cache;
}

bool BrushIconPainter::draw(const PenMethodObj &brush, std::int32_t side, Dib32 &image,
                            const Box &rect, bool *clipped) {
    side = std::clamp(side, 1, kTargetSide);
    const Channel *cache = icon(brush, side, clipped);
    if (!cache)
        return false;
    Box box = rect;
    box.w = std::min(box.w, side);
    box.h = std::min(box.h, side);
    if (!clipBoxToSize(box, {image.width, image.height}))
        return false;
    for (std::int32_t y = 0; y < box.h; ++y) {
        const std::uint8_t *from = cache->getPixelPtr(box.x - rect.x, y + box.y - rect.y);
        std::uint32_t *to = image.pixel32(box.x, box.y + y);
        for (std::int32_t x = 0; x < box.w; ++x) {
            const std::uint32_t g = from[x];
            to[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
        }
    }
    return true;
}

} // namespace morvane
