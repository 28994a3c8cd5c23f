/*
 * Clips, joins, scales and fits rectangles, mainly to keep pixel transfers inside their images.
 * Box edges are formed in 64 bits through right and bottom and brought back with clamp32, which is
 * why the code works on edges and derives sizes last. The two transfer clips move a destination
 * point and a source box together, so that each remaining source pixel still lands where it would
 * have without clipping. The functions keep no state; those taking a non-const reference write
 * their result through it.
 */
#include "core/base/box.h"
#include "core/base/pixelMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane {

namespace {

using i64 = std::int64_t;

// x is widened before the addition: x = 2147483647 with w = 10 gives 2147483657 instead of
// overflowing.
i64 right(const Box &b) {
    return i64{b.x} + b.w;
}
i64 bottom(const Box &b) {
    return i64{b.y} + b.h;
}

} // namespace

Box Box::fromRect(const Rect &r) {
    // An inverted rectangle keeps its negative size, so it is empty as a Box too.
    return {r.left, r.top, clamp32(i64{r.right} - r.left), clamp32(i64{r.bottom} - r.top)};
}

Rect Box::toRect() const {
    return {x, y, clamp32(right(*this)), clamp32(bottom(*this))};
}

Box Box::fromFixed(Point fixedPosition, Size fixedSize) {
    // The shift floors negative positions as well, so -0x8000 (half a pixel left of zero) becomes
    // -1. Adding 0xFFFF first rounds the size up: 0x18000, or 1.5 pixels, becomes 2.
    return {fixedPosition.x >> 16, fixedPosition.y >> 16,
            static_cast<std::int32_t>((i64{fixedSize.w} + 0xFFFF) >> 16),
            static_cast<std::int32_t>((i64{fixedSize.h} + 0xFFFF) >> 16)};
}

bool intersectRect(Rect &out, const Rect &a, const Rect &b) {
    // Built in full before out is written, so out may be the same object as a or b.
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.isEmpty()) {
        out = {};
        return false;
    }
    out = r;
    return true;
}

bool clipRect(Rect &r, const Rect &clip) {
    r.left = std::max(r.left, clip.left);
    if (r.left >= clip.right)
        return false;
    r.right = std::min(r.right, clip.right);
    if (r.right <= clip.left)
        return false;
    r.top = std::max(r.top, clip.top);
    if (r.top >= clip.bottom)
        return false;
    r.bottom = std::min(r.bottom, clip.bottom);
    if (r.bottom <= clip.top)
        return false;
    // A rectangle that was empty from the start can pass the four tests above: left = right = 5
    // against a clip of 0 to 10 is caught only here.
    return r.left < r.right && r.top < r.bottom;
}

bool intersectRectBox(Rect &r, const Box &b) {
    return clipRect(r, b.toRect());
}

bool intersectBoxRect(Box &b, const Rect &r) {
    const i64 l = std::max<i64>(b.x, r.left), t = std::max<i64>(b.y, r.top);
    // When the two do not meet, the far edge ends up before the near one and the size turns
    // negative, which isEmpty reports: a box over 0 to 10 against a rectangle starting at 20 gives
    // 10 - 20 = -10.
    const i64 rr = std::min<i64>(right(b), r.right), bb = std::min<i64>(bottom(b), r.bottom);
    b = {clamp32(l), clamp32(t), clamp32(rr - l), clamp32(bb - t)};
    return !b.isEmpty();
}

bool intersectBox(Box &a, const Box &b) {
    const i64 l = std::max<i64>(a.x, b.x), t = std::max<i64>(a.y, b.y);
    const i64 r = std::min(right(a), right(b)), bt = std::min(bottom(a), bottom(b));
    a = {clamp32(l), clamp32(t), clamp32(r - l), clamp32(bt - t)};
    return !a.isEmpty();
}

bool clipBoxToSize(Box &b, Size s) {
    return intersectBox(b, Box::fromSize(s));
}

Rect &unionRectBox(Rect &r, const Box &b) {
    // Emptiness is not tested: a default Box at 0, 0 stretches a rectangle spanning 50 to 60 to 0
    // to 60.
    r.left = std::min(r.left, b.x);
    r.top = std::min(r.top, b.y);
    r.right = std::max(r.right, clamp32(right(b)));
    r.bottom = std::max(r.bottom, clamp32(bottom(b)));
    return r;
}

Box unionOfBoxes(const Box &a, const Box &b) {
    const i64 x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return Box{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
               clamp32(std::max(right(a), right(b)) - x),
               clamp32(std::max(bottom(a), bottom(b)) - y)};
}

Rect unionOfRects(const Rect &a, const Rect &b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool scaledBoxOutward(const Box &b, float sx, float sy, Box &out) {
    // Edges are scaled rather than the size, so the result covers partly touched pixels: x = 1, w
    // = 3 at 0.5 spans 0.5 to 2 and becomes x = 0, w = 2.
    const float l = std::floor(static_cast<float>(b.x) * sx);
    const float t = std::floor(static_cast<float>(b.y) * sy);
    const float r = std::ceil(static_cast<float>(right(b)) * sx);
    const float d = std::ceil(static_cast<float>(bottom(b)) * sy);
    constexpr float kLimit = 1e9f;
    // The negated form also refuses NaN, for which each comparison is false. The limit keeps the
    // casts below in range, since r - l stays within 2e9.
    if (!(std::fabs(l) < kLimit && std::fabs(t) < kLimit && std::fabs(r) < kLimit &&
          std::fabs(d) < kLimit))
        return false;
    out = {static_cast<std::int32_t>(l), static_cast<std::int32_t>(t),
           static_cast<std::int32_t>(r - l), static_cast<std::int32_t>(d - t)};
    return true;
}

int subtractRect(const Rect &a, const Rect &b, Rect out[4]) {
    int n = 0;
    // The bands above and below take the full width of a; the side pieces keep to the rows shared
    // with b, so nothing overlaps. For a square a of 0 to 10 and b of 3 to 6 on both axes, the
    // pieces are rows 0 to 3, rows 6 to 10, then columns 0 to 3 and 6 to 10 of rows 3 to 6.
    if (a.top < b.top) {
        out[n++] = {a.left, a.top, a.right, std::min(b.top, a.bottom)};
        // b lies wholly below a, so the piece just written is all of a; going on would add parts
        // of it twice.
        if (b.top >= a.bottom)
            return n;
    }
    if (b.bottom < a.bottom) {
        out[n++] = {a.left, std::max(a.top, b.bottom), a.right, a.bottom};
        if (a.top >= b.bottom)
            return n;
    }
    if (a.left < b.left) {
        out[n++] = {a.left, std::max(a.top, b.top), std::min(b.left, a.right),
                    std::min(b.bottom, a.bottom)};
        if (b.left >= a.right)
            return n;
    }
    // If b lies wholly to the left, the maximum with a.left makes this piece the whole remaining
    // band.
    if (b.right < a.right)
        out[n++] = {std::max(a.left, b.right), std::max(a.top, b.top), a.right,
                    std::min(b.bottom, a.bottom)};
    return n;
}

bool fitBox(Box &out, Size d, Size s) {
    const float sa = static_cast<float>(s.w) / static_cast<float>(s.h);
    const float da = static_cast<float>(d.w) / static_cast<float>(d.h);
    // A source wider in ratio fills the width and is centred vertically: 200 x 100 into 100 x 100
    // gives h = 100 * 100 / 200 = 50 and y = 25.
    if (sa > da && s.w != 0) {
        const auto h = static_cast<std::int32_t>(i64{s.h} * d.w / s.w);
        out = {0, (d.h - h) / 2, d.w, h};
    } else if (sa < da && s.h != 0) {
        const auto w = static_cast<std::int32_t>(i64{s.w} * d.h / s.h);
        out = {(d.w - w) / 2, 0, w, d.h};
    } else {
        // Equal ratios, or ratios that do not compare (a zero height).
        out = {0, 0, d.w, d.h};
    }
    return true;
}

bool fitBoxNoEnlarge(Box &out, Size d, Size s) {
    // Both sides must fit: 40 x 20 in 100 x 100 is placed at (30, 40) unscaled, and false tells
    // the caller that no scaling is needed.
    if (d.w >= s.w && d.h >= s.h) {
        out = {(d.w - s.w) / 2, (d.h - s.h) / 2, s.w, s.h};
        return false;
    }
    return fitBox(out, d, s);
}

namespace {

// One axis of clipTransfer: b (start bs, length bl) against the source extent, p against the
// destination extent. 64-bit throughout; false when the axis is empty.
bool clipAxis(i64 dstExtent, i64 srcExtent, i64 &p, i64 &bs, i64 &bl) {
    // The source is clipped first because that moves p, which the destination tests then use. With
    // extents 100 (destination) and 50 (source), p = -20, bs = -10 and bl = 40, the source step
    // gives p = -10, bs = 0, bl = 30, and the destination step p = 0, bs = 10, bl = 20.
    if (bs >= srcExtent || bs + bl <= 0)
        return false;
    if (bs < 0) {
        p -= bs;
        bl += bs;
        bs = 0;
    }
    if (bs + bl > srcExtent)
        bl = srcExtent - bs;
    if (p >= dstExtent || p + bl <= 0)
        return false;
    if (p < 0) {
        bl += p;
        bs -= p;
        p = 0;
    }
    if (p + bl > dstExtent)
        bl = dstExtent - p;
    // A zero length inside both extents gets past the earlier tests and is refused here.
    return bl > 0;
}

} // namespace

bool clipTransfer(Size dstSize, Size srcSize, Point &p, Box &b) {
    i64 px = p.x, py = p.y, bx = b.x, by = b.y, bw = b.w, bh = b.h;
    const bool ok =
        clipAxis(dstSize.w, srcSize.w, px, bx, bw) && clipAxis(dstSize.h, srcSize.h, py, by, bh);
    p = {clamp32(px), clamp32(py)};
    b = {clamp32(bx), clamp32(by), clamp32(bw), clamp32(bh)};
    return ok;
}

bool clipTransferRect(const Rect &dstRect, const Rect &srcRect, Point &p, Box &b) {
    Rect i;
    if (!intersectRect(i, srcRect, b.toRect()))
        return false;
    // The destination moves by as much as was cut from the source's left and top.
    p.x = clamp32(i64{p.x} + std::max<i64>(0, i64{i.left} - b.x));
    p.y = clamp32(i64{p.y} + std::max<i64>(0, i64{i.top} - b.y));
    b = Box::fromRect(i);
    Rect j;
    if (!intersectRect(j, dstRect, Box{p.x, p.y, b.w, b.h}.toRect()))
        return false;
    // The cut is measured against p as it stood before this second clip, so p may be overwritten
    // only after b.x and b.y are updated.
    b.x = clamp32(i64{b.x} + std::max<i64>(0, i64{j.left} - p.x));
    b.y = clamp32(i64{b.y} + std::max<i64>(0, i64{j.top} - p.y));
    b.w = j.right - j.left;
    b.h = j.bottom - j.top;
    p = {j.left, j.top};
    return true;
}

bool intersectFixedBox(FixedBox &f, const Box &b) {
    // b is scaled to 16.16 in 64 bits, where a large pixel coordinate cannot overflow. A box from
    // pixel 1 to 3 spans 65536 to 196608; an f spanning 0 to 131072 is cut to x = 65536, w =
    // 65536.
    const i64 l = std::max<i64>(f.x, i64{b.x} * 65536);
    const i64 t = std::max<i64>(f.y, i64{b.y} * 65536);
    const i64 r = std::min<i64>(i64{f.x} + f.w, right(b) * 65536);
    const i64 bt = std::min<i64>(i64{f.y} + f.h, bottom(b) * 65536);
    if (r <= l || bt <= t)
        return false;
    f = {clamp32(l), clamp32(t), clamp32(r - l), clamp32(bt - t)};
    return true;
}

Point addFixedOffset(Point p, std::int32_t n) {
    const i64 d = i64{n} * 65536;
    return {clamp32(p.x + d), clamp32(p.y + d)};
}

} // namespace morvane
