/*
 * Maps pixels to gradient colours and blends them into an image. Call init before setLine, since
 * the radii computed there depend on the gradient type. For each sample, the offset from the
 * line's start passes through the shape, repetition and map functions, and the result is scaled to
 * 16.16 for the gradient's colour lookup. The renderers clip the rectangle first and use the
 * opacity byte of the colour as the blend weight.
 */
#include "core/materials/gradMapper.h"

#include "core/base/alignedArray.h"
#include "core/base/dib32.h"
#include "core/base/pixelMath.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr float kFixedToFloat = 1.0f / 65536.0f;

// The angle of (x, y) in turns, 0..1, y growing downward.
float turnsOf(float y, float x) {
    // The factor is 1 / (2 * pi). atan2 gives -0.5..0.5 turns, so the negative half is moved up by
    // one: straight up on screen is -0.25 and becomes 0.75.
    auto a = static_cast<float>(std::atan2(y, x) * 0.15915494309189535);
    if (a < 0.0f)
        a += 1.0f;
    return a;
}

} // namespace

bool GradMapper::init(const GradEntry *entry, const GradSettings *settings) {
    if (!entry || !entry->gradient().allKeyStops())
        return false;
    // Only the pointer is kept, so the entry must outlive its use here. It is bound even when the
    // settings are out of range; the earlier settings and functions then stay in force.
    entry_ = entry;
    const GradSettings s = settings ? *settings : entry->settings;
    if (s.type >= 0 && s.type <= 2 && s.map >= 0 && s.map <= 1 && s.rep >= 0 && s.rep <= 1 &&
        s.repCount > 0) {
        invRepCount_ = static_cast<float>(1.0 / s.repCount);
        shapeFn_ = s.type == 0 ? linear : s.type == 1 ? angular : circular;
        // Angular gradients have their own repetition, whatever rep says.
        repFn_ = s.type == 1 ? angularRepeat : s.rep == 0 ? countedRepeat : infiniteRepeat;
        mapFn_ = s.map == 0 ? identity : triangle;
        settings_ = s;
    }
    valid_ = true;
    return true;
}

bool GradMapper::setLine(Point start, Point end) {
    start_ = start;
    end_ = end;
    startX_ = static_cast<float>(start.x) * kFixedToFloat;
    startY_ = static_cast<float>(start.y) * kFixedToFloat;
    endX_ = static_cast<float>(end.x) * kFixedToFloat;
    endY_ = static_cast<float>(end.y) * kFixedToFloat;
    // Differences are taken in 64 bits and clamped, as two distant 32-bit ends can overflow.
    delta_ = {clamp32(std::int64_t{end.x} - start.x), clamp32(std::int64_t{end.y} - start.y)};
    dirX_ = static_cast<float>(delta_.x) * kFixedToFloat;
    dirY_ = static_cast<float>(delta_.y) * kFixedToFloat;
    lenSq_ = dirX_ * dirX_ + dirY_ * dirY_;
    if (dirX_ != 0.0f)
        baseAngle_ = turnsOf(dirY_, dirX_);
    else
        baseAngle_ = dirY_ >= 0.0f ? 0.25f : 0.75f;
    if (settings_.type == 2) {
        // A horizontal or vertical line has one zero component, which borrows the other to give a
        // circle; otherwise the two components are the radii of an ellipse. Their signs do not
        // matter, because circular squares the quotients.
        radiusX_ = dirX_ != 0.0f ? dirX_ : dirY_;
        radiusY_ = dirY_ != 0.0f ? dirY_ : dirX_;
    } else {
        radiusX_ = radiusY_ = std::max(std::fabs(dirX_), std::fabs(dirY_));
    }
    return true;
}

float GradMapper::linear(const GradMapper &m, float px, float py) {
    // Projection onto the line, 0 at its start and 1 at its end. For a line from (0, 0) to (100,
    // 0), x = 25 gives 2500 / 10000 = 0.25; pixels beyond the ends fall outside 0..1.
    return (m.dirY_ * py + m.dirX_ * px) / m.lenSq_;
}

float GradMapper::angular(const GradMapper &m, float px, float py) {
    float a;
    if (px != 0.0f)
        a = turnsOf(py, px);
    else
        a = py < 0.0f ? 0.75f : 0.25f;
    float d = a - m.baseAngle_;
    while (d < 0.0f)
        d += 1.0f;
    while (d > 1.0f)
        d -= 1.0f;
    return d;
}

float GradMapper::circular(const GradMapper &m, float px, float py) {
    const float y = py / m.radiusY_;
    const float x = px / m.radiusX_;
    return std::sqrt(y * y + x * x);
}

float GradMapper::countedRepeat(const GradMapper &m, float x) {
    const std::int32_t v = truncToInt32(x * 65536.0);
    // Inside the counted range only the fraction is kept: with three repeats, 2.25 becomes 0.25.
    // Positions outside pass through unchanged, so the colour lookup can hold the end colours.
    if (v > 0 && v < std::int64_t{m.settings_.repCount} * 65536)
        return static_cast<float>(v & 0xFFFF) / 65536.0f;
    return x;
}

float GradMapper::infiniteRepeat(const GradMapper &, float x) {
    const std::int32_t v = truncToInt32(x * 65536.0);
    if (v >= 0)
        return static_cast<float>(v & 0xFFFF) / 65536.0f;
    // Negative positions continue the same sawtooth: -0.25 has a low part of 0x4000 and becomes
    // 0.75.
    const auto low = static_cast<std::uint32_t>(-std::int64_t{v}) & 0xFFFFu;
    return static_cast<float>(0x10000u - low) / 65536.0f;
}

float GradMapper::angularRepeat(const GradMapper &m, float x) {
    // Dividing by the inverse multiplies by the repeat count, fitting that many repeats into one
    // turn: with four, 0.3 becomes 1.2 and then about 0.2.
    const float turns = x / m.invRepCount_;
    const std::int32_t v = truncToInt32(turns * 65536.0);
    return static_cast<float>(v & 0xFFFF) / 65536.0f;
}

float GradMapper::triangle(float x) {
    if (x > 0.0f && x <= 0.5f)
        return 2.0f * x;
    if (x > 0.5f && x < 1.0f)
        return 2.0f * (1.0f - x);
    return 0.0f;
}

float GradMapper::position(std::int32_t x, std::int32_t y) const {
    const float px = static_cast<float>(x) - startX_;
    const float py = static_cast<float>(y) - startY_;
    return mapFn_(repFn_(*this, shapeFn_(*this, px, py)));
}

std::uint32_t GradMapper::colorAt(std::int32_t x, std::int32_t y) const {
    if (!entry_)
        return 0;
    // The gradient expects 16.16 positions, with 0x10000 at its end.
    return entry_->gradient().colorAt(truncToInt32(position(x, y) * 65536.0));
}

bool GradMapper::clipToImage(const Dib32 &image, Box &rect) {
    const Size size = image.size();
    std::int64_t x = rect.x;
    std::int64_t y = rect.y;
    std::int64_t right = x + rect.w;
    std::int64_t bottom = y + rect.h;
    const bool outside = x > size.w || right < 0 || y > size.h || bottom < 0;
    x = std::max<std::int64_t>(x, 0);
    y = std::max<std::int64_t>(y, 0);
    right = std::min<std::int64_t>(right, size.w);
    bottom = std::min<std::int64_t>(bottom, size.h);
    // The result is written back even when nothing is left, and its width or height may then be
    // negative: x = 20, w = 5 on an image 10 wide gives a width of -10.
    rect = {clamp32(x), clamp32(y), clamp32(right - x), clamp32(bottom - y)};
    return !outside && x < right && y < bottom;
}

std::int32_t GradMapper::render(Dib32 &image, Box &rect) const {
    if (settings_.type == 0) {
        // Works on a copy so that a failed row allocation leaves the caller's rectangle as it was
        // for the per-pixel path below.
        Box rows = rect;
        const std::int32_t n = renderRows(image, rows);
        if (n >= 0) {
            rect = rows;
            return n;
        }
    }
    if (!image.isValid() || !clipToImage(image, rect))
        return 0;
    for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
        std::uint32_t *row = image.pixel32(rect.x, y);
        for (std::int32_t i = 0; i < rect.w; ++i) {
            const std::uint32_t c = colorAt(rect.x + i, y);
            mixPixelColor(row[i], c, c >> 24);
        }
    }
    return rect.h;
}

std::int32_t GradMapper::renderRows(Dib32 &image, Box &rect) const {
    if (!image.isValid() || !clipToImage(image, rect))
        return 0;
    AlignedArray colours(4);
    if (!colours.resize(static_cast<std::uint64_t>(rect.w) + 4))
        return -1;
    std::uint32_t *c = colours.as<std::uint32_t>();
    for (std::int32_t i = 0; i < rect.w; ++i)
        c[i] = colorAt(rect.x + i, rect.y);
    for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
        std::uint32_t *row = image.pixel32(rect.x, y);
        for (std::int32_t i = 0; i < rect.w; ++i)
            mixPixelColor(row[i], c[i], c[i] >> 24);
    }
    return rect.h;
}

} // namespace morvane
