/*
 * Builds a picture of the brush tip at the current zoom and draws it, centred on a point, into a
 * 32-bit buffer. update scales a private copy of the tip, renders it as a white dab, reads the dab
 * into mask_ as coverage or outline, and colours the picture from that mask. colourImage_ serves
 * both as the dab's target and as the finished picture, so colouringKey_ records which colouring
 * it holds, with -1 for none. draw needs a successful update first, and repaints the picture from
 * the mask only when the key or strength no longer matches.
 */
#include "core/app/brushGhost.h"

#include "core/base/greyPixels.h"

#include <algorithm>
#include <cstdlib>

namespace morvane {

namespace {

// Marks the picture as holding the outline colouring. Kept in 64 bits it is a positive number, so
// it cannot be mistaken for the -1 that means no colouring.
constexpr std::int64_t kOutlineKey = 0x80FFFFFF;

// Gives a * b / 255, rounded down, for byte values without a division. For 255 and 128, t is
// 32640, and (32640 + 127 + 1) >> 8 is 128, so multiplying by 255 changes nothing.
std::uint8_t mul255(std::int32_t a, std::int32_t b) {
    const std::int32_t t = a * b;
    return static_cast<std::uint8_t>((t + (t >> 8) + 1) >> 8);
}

} // namespace

// Bounds the picture to at least 16 and at most 4096 pixels a side, whatever the caller asks. The
// minimum also means that a prepared mask is never empty, which extractOutline relies on.
BrushGhost::BrushGhost(std::int32_t mode, Size minimum, Size maximum)
    : mode_(clampMode(mode)), minimum_{std::max(minimum.w, 16), std::max(minimum.h, 16)},
      maximum_{std::min(maximum.w, 4096), std::min(maximum.h, 4096)} {
    const std::int32_t larger = std::max(maximum_.w, maximum_.h);
    tip_.zoomLimits = {2, larger};
    tip_.sizeLimits = {1, 4000};
}

void BrushGhost::setMode(std::int32_t mode) {
    mode_ = clampMode(mode);
    colouringKey_ = -1;
}

// The centre mark is painted into the picture itself, so the key is dropped to have the picture
// repainted.
void BrushGhost::setShowCentre(bool on) {
    showCentre_ = on;
    colouringKey_ = -1;
}

void BrushGhost::setCrossMax(std::int32_t value) {
    crossMax_ = value;
    colouringKey_ = -1;
}

// Compares the caller's unscaled tip with tip_, which already has zoom and rotation worked in, so
// the same scaling is applied to the caller's values first. Angles are compared in whole degrees:
// 455 with rotation 30 gives 45 + 30 = 75, matching a stored 750.
bool BrushGhost::tipChanged(const PenShapeObj &tip, std::int32_t zoom,
                            std::int32_t rotation) const {
    if (!tipValid_)
        return false;
    if (zoom != lastZoom_ || rotation != lastRotation_)
        return true;
    const PenShapeValues &t = tip.params.shape;
    const PenShapeValues &c = tip_.params.shape;
    if (t.angle / 10 + rotation != c.angle / 10 || t.flattening / 10 != c.flattening / 10)
        return true;
    // An image tip is judged by its scaled zoom and checksum instead of its pixels; the radius
    // counts only for tips without an image.
    if (tip.hasImage()) {
        if (!tip_.hasImage() || tip.zoom * zoom / 100 != tip_.zoom || tip.checksum != tip_.checksum)
            return true;
    } else if (tip_.hasImage() || (t.radius / 100) * zoom / 100 != c.radius / 100) {
        return true;
    }
    // The curve matters only to the solid modes, so a change of it alone does not rebuild an
    // outline.
    return (mode_ == kSolid || mode_ == kSolidDensity) && !(tip.params.curve == tip_.params.curve);
}

// Returns -1 on failure, 0 when the present picture still fits and 1 when the tip was taken anew
// and must be rendered. A failed setSize leaves ready_ false, so the next call tries again even
// with the same tip.
std::int32_t BrushGhost::prepareTip(const PenShapeObj &tip, std::int32_t zoom,
                                    std::int32_t rotation, bool force) {
    if (tip.params.shape.radius < 0)
        return -1;
    if (!force && ready_ && tipValid_ && !tipChanged(tip, zoom, rotation))
        return 0;
    if (!tip_.assign(tip))
        return -1;
    tipValid_ = true;
    PenShapeDesc desc = tip_.params;
    // Whole screen pixels: the radius unit is a hundredth of a pixel.
    desc.shape.radius =
        static_cast<std::int32_t>(tip.params.shape.radius * 0.01 * zoom * 0.01) * 100;
    desc.shape.angle = (tip.params.shape.angle / 10 + rotation) * 10;
    tip_.setParams(desc);
    std::int32_t w = 0;
    std::int32_t h = 0;
    if (tip_.hasImage()) {
        // The size below uses tip_.zoom as setZoom left it, not the requested value. An image 40
        // wide at zoom 50 gives 20 + 8 = 28.
        tip_.setZoom(tip.zoom * zoom / 100);
        std::int32_t iw = 0;
        std::int32_t ih = 0;
        tip_.imageSizeAt(100, iw, ih);
        w = tip_.zoom * iw / 100 + 8;
        h = tip_.zoom * ih / 100 + 8;
    } else {
        w = h = 2 * (desc.shape.radius / 100) + 8;
    }
    // With the 8 already added, this leaves 8 pixels on each side of a centred shape. The ticks
    // end at most gap + 4 = 7 beyond it.
    if (crossMax_ > 0) {
        w += 8;
        h += 8;
    }
    // Rounds up to a multiple of 8: a radius of 1250 at zoom 50 is cut to 6 pixels, giving 2 * 6 +
    // 8 = 20, then 24, or 28 and then 32 with ticks.
    w = (w + 7) & ~7;
    h = (h + 7) & ~7;
    if (setSize(w, h) < 0)
        return -1;
    lastZoom_ = zoom;
    lastRotation_ = rotation;
    return 1;
}

// Returns -1 when memory runs out, 0 when the size already fits and 1 for new, cleared buffers. If
// the minimum exceeds the maximum the minimum wins, which also keeps the bounds passed to
// std::clamp in order.
std::int32_t BrushGhost::setSize(std::int32_t width, std::int32_t height) {
    const Size s{std::clamp(width, minimum_.w, std::max(minimum_.w, maximum_.w)),
                 std::clamp(height, minimum_.h, std::max(minimum_.h, maximum_.h))};
    if (ready_ && s == size_)
        return 0;
    // Stays false until both buffers have the new size, so a failure halfway leaves no picture
    // that getRect or draw would use.
    ready_ = false;
    if (!colourImage_.isValid() || colourImage_.size() != s || !colourImage_.isTopDown()) {
        if (!colourImage_.create(s.w, s.h, true))
            return -1;
    }
    try {
        mask_.assign(static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.h), 0);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    size_ = s;
    bounds_ = {};
    colourImage_.fillAll(0);
    ready_ = true;
    return 1;
}

std::int32_t BrushGhost::update(const PenShapeObj &tip, std::int32_t zoom, std::int32_t rotation,
                                bool force) {
    const std::int32_t prepared = prepareTip(tip, zoom, rotation, force);
    if (prepared < 0)
        return -1;
    if (prepared == 1) {
        if (!renderDab())
            return -1;
        if (mode_ == kOutline)
            extractOutline();
        else if (mode_ != kNone)
            extractCoverage();
    }
    // Runs even when the tip is unchanged, since colour or strength may have changed; the
    // colouring methods return at once if nothing did.
    if (mode_ == kOutline)
        colourOutline();
    else if (mode_ == kSolid)
        colourSolid(255);
    else if (mode_ == kSolidDensity)
        colourSolid(strength);
    return prepared;
}

bool BrushGhost::renderDab() {
    if (!ready_)
        return false;
    colourImage_.fillAll(0);
    if (!renderer_.setTarget(&colourImage_))
        return false;
    // A white dab: its first byte is the tip's coverage.
    return renderer_.setShape(tip_, 0xFFFFFF);
}

void BrushGhost::extractCoverage() {
    for (std::int32_t y = 0; y < size_.h; ++y)
        for (std::int32_t x = 0; x < size_.w; ++x)
            mask_[static_cast<std::size_t>(y * size_.w + x)] =
                static_cast<std::uint8_t>(*colourImage_.pixel32(x, y) & 0xFF);
    // The picture now holds the raw dab, so any earlier colouring is gone.
    colouringKey_ = -1;
}

void BrushGhost::extractOutline() {
    extractCoverage();
    const auto [lo, hi] = std::minmax_element(mask_.begin(), mask_.end());
    const std::int32_t minimum = *lo;
    const std::int32_t maximum = *hi;
    if (maximum == 0) {
        std::fill(mask_.begin(), mask_.end(), 0);
        return;
    }
    // The cut lies 20/255 of the way from the lowest to the highest coverage: 20 for 0 to 255. For
    // 0 to 10 that rounds to 0, and the floor of 1 keeps uncovered pixels out of the shape.
    const std::int32_t threshold = std::max(minimum + ((maximum - minimum) * 20) / 255, 1);
    const std::int32_t w = size_.w;
    const std::int32_t h = size_.h;
    // Positions beyond the picture count as outside, so a shape that touches the border is
    // outlined there too.
    const auto inside = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h &&
               mask_[static_cast<std::size_t>(y * w + x)] >= threshold;
    };
    // A pixel of the shape with a 4-neighbour outside it belongs to the one-pixel outline.
    std::vector<std::uint8_t> outline(mask_.size(), 0);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            if (inside(x, y) &&
                (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)))
                outline[static_cast<std::size_t>(y * w + x)] = 255;
    mask_.swap(outline);
    colouringKey_ = -1;
}

void BrushGhost::colourSolid(std::int32_t alphaScale) {
    if (colouringKey_ == static_cast<std::int64_t>(colour) && colouringStrength_ == alphaScale)
        return;
    const std::uint32_t rgb = colour & 0xFFFFFF;
    for (std::int32_t y = 0; y < size_.h; ++y)
        for (std::int32_t x = 0; x < size_.w; ++x) {
            const std::uint8_t m = mask_[static_cast<std::size_t>(y * size_.w + x)];
            const std::uint32_t a = alphaScale == 255 ? m : mul255(m, alphaScale);
            *colourImage_.pixel32(x, y) = rgb | a << 24;
        }
    colouringKey_ = colour;
    colouringStrength_ = alphaScale;
    // The ticks mark small tips; only when they are not drawn does the centre cross follow, black
    // on light colours and white on dark ones.
    if (!drawTicks(2, 200, 120, rgb)) {
        drawCross(5, 80, 200, greyOfPixel(rgb) >= 128 ? 0x000000 : 0xFFFFFF);
    }
}

void BrushGhost::colourOutline() {
    if (colouringKey_ == kOutlineKey)
        return;
    for (std::int32_t y = 0; y < size_.h; ++y)
        for (std::int32_t x = 0; x < size_.w; ++x)
            *colourImage_.pixel32(x, y) =
                mask_[static_cast<std::size_t>(y * size_.w + x)] != 0 ? 0x808080u : 0u;
    colouringKey_ = kOutlineKey;
    if (!drawTicks(3, 255, 255, 0x808080))
        drawCross(3, 255, 255, 0x808080);
}

void BrushGhost::computeBounds() {
    // The edges start reversed, so an empty mask ends with right not above left and yields an
    // empty box. Right and bottom are exclusive: pixels 3 to 7 give left 3, right 8, width 5.
    std::int32_t left = size_.w, top = size_.h, right = 0, bottom = 0;
    for (std::int32_t y = 0; y < size_.h; ++y)
        for (std::int32_t x = 0; x < size_.w; ++x)
            if (mask_[static_cast<std::size_t>(y * size_.w + x)] != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    bounds_ = right > left ? Box{left, top, right - left, bottom - top} : Box{};
}

// Steps along the longer axis with both ends included, and fades the strength evenly: five pixels
// from 200 to 120 get 200, 180, 160, 140, 120. Equal ends draw a single pixel, and pixels outside
// the picture are skipped.
void BrushGhost::drawLine(Point a, Point b, std::int32_t from, std::int32_t to, std::uint32_t rgb) {
    const std::int32_t steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    for (std::int32_t i = 0; i <= steps; ++i) {
        const std::int32_t x = steps ? a.x + (b.x - a.x) * i / steps : a.x;
        const std::int32_t y = steps ? a.y + (b.y - a.y) * i / steps : a.y;
        if (x < 0 || y < 0 || x >= size_.w || y >= size_.h)
            continue;
        const std::int32_t v = steps ? from + (to - from) * i / steps : from;
        std::uint32_t &p = *colourImage_.pixel32(x, y);
        const std::int32_t alpha = static_cast<std::int32_t>(p >> 24);
        // Alpha grows towards 255 by the usual "over" rule, while each colour channel moves v/255
        // of the way to the new colour.
        std::uint32_t out = static_cast<std::uint32_t>(v + alpha - alpha * v / 255) << 24;
        for (std::int32_t shift = 0; shift < 24; shift += 8) {
            const std::int32_t old = static_cast<std::int32_t>(p >> shift & 0xFF);
            const std::int32_t add = static_cast<std::int32_t>(rgb >> shift & 0xFF);
            out |= static_cast<std::uint32_t>(old + (add - old) * v / 255) << shift;
        }
        p = out;
    }
}

bool BrushGhost::drawTicks(std::int32_t gap, std::int32_t from, std::int32_t to,
                           std::uint32_t rgb) {
    // Done before the early return because drawCross takes its centre from bounds_; drawCross must
    // therefore follow this call.
    computeBounds();
    std::int32_t cx = size_.w / 2, cy = size_.h / 2, w = 3, h = 3;
    if (bounds_.w > 0) {
        cx = bounds_.x + bounds_.w / 2;
        cy = bounds_.y + bounds_.h / 2;
        w = bounds_.w;
        h = bounds_.h;
    }
    if (crossMax_ <= 0 || w > crossMax_ || h > crossMax_)
        return false;
    // For a box starting at 10 with width 5 and gap 2, cx is 12, so the ticks start at 16 and 8,
    // leaving one pixel free beside the shape's 10 to 14.
    const std::int32_t right = cx + w / 2 + gap;
    const std::int32_t left = cx - w / 2 - gap;
    const std::int32_t down = cy + h / 2 + gap;
    const std::int32_t up = cy - h / 2 - gap;
    drawLine({right, cy}, {right + 4, cy}, from, to, rgb);
    drawLine({left, cy}, {left - 4, cy}, from, to, rgb);
    drawLine({cx, down}, {cx, down + 4}, from, to, rgb);
    drawLine({cx, up}, {cx, up - 4}, from, to, rgb);
    return true;
}

bool BrushGhost::drawCross(std::int32_t half, std::int32_t from, std::int32_t to,
                           std::uint32_t rgb) {
    if (!showCentre_)
        return false;
    std::int32_t cx = size_.w / 2, cy = size_.h / 2;
    if (bounds_.w > 0) {
        cx = bounds_.x + bounds_.w / 2;
        cy = bounds_.y + bounds_.h / 2;
    }
    drawLine({cx - half, cy}, {cx + half, cy}, from, to, rgb);
    drawLine({cx + half, cy}, {cx - half, cy}, to, from, rgb);
    drawLine({cx, cy - half}, {cx, cy + half}, from, to, rgb);
    drawLine({cx, cy + half}, {cx, cy - half}, to, from, rgb);
    return true;
}

bool BrushGhost::getRect(Point at, Box &out) const {
    if (!isReady())
        return false;
    out = {at.x - size_.w / 2, at.y - size_.h / 2, size_.w, size_.h};
    return true;
}

// out receives the whole rectangle before clipping, and is filled even when the mode is kNone and
// the result false. A ghost entirely off the buffer draws nothing but still returns true.
bool BrushGhost::draw(Dib32 &buffer, Point at, Box &out) {
    if (!getRect(at, out) || mode_ == kNone || !buffer.isValid())
        return false;
    if (mode_ == kOutline)
        colourOutline();
    else
        colourSolid(mode_ == kSolidDensity ? strength : 255);
    const std::int32_t x0 = std::max(out.x, 0);
    const std::int32_t y0 = std::max(out.y, 0);
    const std::int32_t x1 = std::min(out.x + out.w, buffer.width);
    const std::int32_t y1 = std::min(out.y + out.h, buffer.height);
    for (std::int32_t y = y0; y < y1; ++y)
        for (std::int32_t x = x0; x < x1; ++x) {
            const std::uint32_t g = *colourImage_.pixel32(x - out.x, y - out.y);
            std::uint32_t &p = *buffer.pixel32(x, y);
            if (mode_ == kOutline) {
                // Flips the top bit of each colour channel under the outline.
                p = (p ^ (g & 0xFFFFFF)) | 0xFF000000u;
                continue;
            }
            // "Over" onto an opaque background.
            const std::int32_t a = static_cast<std::int32_t>(g >> 24);
            std::uint32_t o = 0xFF000000u;
            for (std::int32_t shift = 0; shift < 24; shift += 8) {
                const std::int32_t bg = static_cast<std::int32_t>(p >> shift & 0xFF);
                const std::int32_t fg = static_cast<std::int32_t>(g >> shift & 0xFF);
                // The ghost's colour is not premultiplied, so it is scaled by its alpha here: 255
                // at alpha 128 over black gives 128.
                o |= static_cast<std::uint32_t>(std::min(mul255(fg, a) + mul255(bg, 255 - a), 255))
                     << shift;
            }
            p = o;
        }
    return true;
}

} // namespace morvane
