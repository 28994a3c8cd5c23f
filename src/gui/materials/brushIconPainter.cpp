#include "gui/materials/brushIconPainter.h"

#include "core/brush/penMethodObj.h"
#include "gui/base/dibDC32.h"
#include "gui/uiframe/uiDraw.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace morvane {

namespace {

constexpr std::uint32_t kIconBackground = 0xFFF8F8F8;
// The cache key: bits 0-14 the icon width, 15-29 its height, bit 30 the tip was clipped.
constexpr std::int32_t kClippedBit = 1 << 30;

std::int32_t cacheKey(std::int32_t side, bool clipped) {
    return (side << 15) | side | (clipped ? kClippedBit : 0);
}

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
    const bool cached = cache.isValid() && (tip.iconFlag & 0x3FFFFFFF) == cacheKey(side, false) &&
                        cache.width == side && cache.height == side;
    if (!cached) {
        bool wasClipped = false;
        if (!render(brush, side, &wasClipped))
            return nullptr;
        // The cache lives in the tip: a new tip (assign) forgets it.
        auto &mutableTip = const_cast<PenShapeObj &>(tip);
        Channel &grey = mutableTip.iconImage;
        if (!grey.create(side, side, true))
            return nullptr;
        const std::int32_t off = (kTargetSide - side) / 2;
        for (std::int32_t y = 0; y < side; ++y) {
            const std::uint32_t *from = target_.pixel32(off, off + y);
            std::uint8_t *to = grey.getPixelPtr(0, y);
            for (std::int32_t x = 0; x < side; ++x)
                to[x] = greyOf(from[x]);
        }
        mutableTip.iconFlag = cacheKey(side, wasClipped);
    }
    if (clipped)
        *clipped = (tip.iconFlag & kClippedBit) != 0;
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

void drawHaloText(DibDC32 &image, QPainter &painter, const QFont &font, const Box &box,
                  const QString &text, bool right, std::uint32_t colour) {
    if (text.isEmpty() || !image.isValid())
        return;
    const QFontMetrics metrics(font);
    const int w = metrics.horizontalAdvance(text), h = metrics.height();
    const int left = right ? box.x + box.w - w : box.x;
    // Lighten the text's rectangle, one pixel wider on each side.
    Box halo{left - 1, box.y, w + 2, std::min(h, box.h)};
    if (clipBoxToSize(halo, {image.width, image.height})) {
        for (std::int32_t y = halo.y; y < halo.y + halo.h; ++y)
            for (std::int32_t x = halo.x; x < halo.x + halo.w; ++x) {
                std::uint32_t &p = *image.pixel32(x, y);
                std::uint32_t out = p & 0xFF000000u;
                for (int s = 0; s < 24; s += 8) {
                    const std::uint32_t c = (p >> s) & 0xFF;
                    out |= ((c * (255 - 0xA0) + 255 * 0xA0 + 127) / 255) << s;
                }
                p = out;
            }
    }
    const QRect r(left, box.y, w + 1, box.h);
    painter.setPen(Qt::white);
    for (const QPoint d : {QPoint(1, -1), QPoint(1, 0), QPoint(-1, -1), QPoint(-1, 1)})
        painter.drawText(r.translated(d), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.setPen(qColorOf(colour));
    painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace morvane
