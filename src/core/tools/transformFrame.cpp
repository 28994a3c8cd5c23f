/*
 * Edits a four-corner frame held in 16.16 fixed point, derives its on-screen handles and hit
 * zones, and converts upright frames to pixel boxes. Corners run clockwise from the top left, and
 * edge k joins corners k and k + 1; most of the index arithmetic rests on that order. The edits
 * convert to floating-point pixels, compute there and store back through toFixed, which saturates.
 * FrameShape works in whole pixels and answers with zones, which FrameZone translates into corner
 * or edge numbers. TrackerBox rounds, clips and limits boxes.
 */
#include "core/tools/transformFrame.h"

#include "core/tools/quadInverse_p.h"

#include <algorithm>
#include <cmath>

namespace morvane {

namespace {

constexpr double kUnit = 65536.0;
// Sides shorter than this many pixels cannot be scaled by a handle.
constexpr float kMinScaleSide = 4.0f;

struct Vec {
    float x = 0, y = 0;
};

Vec pixels(Point p) {
    return {static_cast<float>(p.x / kUnit), static_cast<float>(p.y / kUnit)};
}

// Subtracts in 64 bits, since two corners far apart can differ by more than 32 bits hold.
Vec between(Point from, Point to) {
    return {static_cast<float>((std::int64_t{to.x} - from.x) / kUnit),
            static_cast<float>((std::int64_t{to.y} - from.y) / kUnit)};
}

float length(Vec v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Clamping comes before the cast, which is undefined for values out of range; the cast then drops
// the fraction towards zero.
std::int32_t toFixed(double pixels) {
    const double v = std::clamp(pixels * kUnit, -2147483648.0, 2147483647.0);
    return static_cast<std::int32_t>(v);
}

Point fixedOf(Vec v) {
    return {toFixed(v.x), toFixed(v.y)};
}

void add(Point &p, Vec d) {
    p.x = toFixed(p.x / kUnit + d.x);
    p.y = toFixed(p.y / kUnit + d.y);
}

Vec scaled(Vec v, float f) {
    return {v.x * f, v.y * f};
}

// The delta in the basis (u, w): delta = a u + b w. False when the two are parallel.
bool decompose(Vec d, Vec u, Vec w, float &a, float &b) {
    // Cramer's rule: det is the cross product of the two directions and is zero when they are
    // parallel or one is null. The outputs are left untouched in that case, so callers supply
    // their own fallback.
    const float det = u.x * w.y - u.y * w.x;
    if (det == 0.0f)
        return false;
    a = (d.x * w.y - d.y * w.x) / det;
    b = (u.x * d.y - u.y * d.x) / det;
    return true;
}

// The % of a negative number is negative or zero in C++, so -1 gives -1, then 3 after adding 4.
std::int32_t wrap(std::int32_t i) {
    return ((i % 4) + 4) % 4;
}

// Q(s, t) of the bilinear patch over P0, P1 (t direction), P2 (opposite), P3 (s direction).
Point patchPoint(Vec p0, Vec p1, Vec p2, Vec p3, float s, float t) {
    // Q(0, 0) is P0, Q(1, 0) is P3, Q(1, 1) is P2 and Q(0, 1) is P1. Parameters beyond 0..1
    // extrapolate, which lets a drag enlarge the frame.
    const Vec q{p0.x + s * (p3.x - p0.x) + t * (p1.x - p0.x) + s * t * (p2.x - p1.x - p3.x + p0.x),
                p0.y + s * (p3.y - p0.y) + t * (p1.y - p0.y) + s * t * (p2.y - p1.y - p3.y + p0.y)};
    return fixedOf(q);
}

// Both ends are inclusive, so the box is 11 x 11 units around the handle.
bool inHitBox(Point handle, Point p) {
    return p.x >= handle.x - 5 && p.x <= handle.x + 5 && p.y >= handle.y - 5 && p.y <= handle.y + 5;
}

// Barycentric test of p in the triangle a, b, c: both weights of b and c non-negative and their
// sum at most 1.01.
bool inTriangle(Point a, Point b, Point c, Point p) {
    const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
    const double px = p.x - a.x, py = p.y - a.y;
    const double det = bx * cy - by * cx;
    if (det == 0.0)
        return false;
    const double s = (px * cy - py * cx) / det, t = (bx * py - by * px) / det;
    return s >= 0.0 && t >= 0.0 && s + t <= 1.01;
}

} // namespace

namespace FrameZone {

// Handles go round the frame from the top left, zones count a 3 x 3 grid row by row. Handle 3, the
// middle of the right edge, is therefore zone 5; the grid's centre, 4, has no handle.
std::int32_t ofHandle(std::int32_t handle) {
    static constexpr std::int32_t kZones[8] = {0, 1, 2, 5, 8, 7, 6, 3};
    return handle >= 0 && handle < 8 ? kZones[handle] : kNone;
}

std::int32_t corner(std::int32_t zone) {
    switch (zone) {
    case 0:
        return 0;
    case 2:
        return 1;
    case 8:
        return 2;
    case 6:
        return 3;
    default:
        return -1;
    }
}

// The edge number is also the index of its first corner: zone 5 gives edge 1, from corner 1 to
// corner 2.
std::int32_t edge(std::int32_t zone) {
    switch (zone) {
    case 1:
        return 0;
    case 5:
        return 1;
    case 7:
        return 2;
    case 3:
        return 3;
    default:
        return -1;
    }
}

} // namespace FrameZone

// Orders each axis on its own, so the box may be dragged in any direction and corner 0 still ends
// up top left.
FrameCorners frameFromBox(Point a, Point b) {
    if (b.x < a.x)
        std::swap(a.x, b.x);
    if (b.y < a.y)
        std::swap(a.y, b.y);
    return {Point{a.x, a.y}, Point{b.x, a.y}, Point{b.x, b.y}, Point{a.x, b.y}};
}

namespace FrameEdit {

bool move(FrameCorners &f, float dx, float dy) {
    for (Point &p : f)
        add(p, {dx, dy});
    return true;
}

// Splits the drag along the two sides that meet at corner c + 1. The dragged corner takes both
// parts and its two neighbours one each, so the opposite corner stays put and a parallelogram
// remains one.
bool scaleCorner(FrameCorners &f, std::int32_t c, float dx, float dy, bool keepAspect) {
    c = wrap(c);
    const std::int32_t fi = wrap(c + 1), gi = wrap(c + 3), oi = wrap(c + 2);
    const Vec toC = between(f[fi], f[c]), toO = between(f[fi], f[oi]);
    const float l = length(toC), r = length(toO);
    if (l < kMinScaleSide || r < kMinScaleSide)
        return false;
    const Vec u1 = scaled(toC, 1.0f / l), u2 = scaled(toO, 1.0f / r);
    float j = dx, k = dy;
    if (!decompose({dx, dy}, u1, u2, j, k)) {
        j = dx;
        k = dy;
    }
    // The first direction points out of the frame and the second into it, hence the minus. On a
    // 100 x 50 frame, 10 pixels outwards at corner 0 give k = -10 * 50 / 100 = -5, which is 5
    // upwards.
    if (keepAspect)
        k = -j * r / l;
    const Vec a = scaled(u1, j), b = scaled(u2, k);
    add(f[c], {a.x + b.x, a.y + b.y});
    add(f[fi], b);
    add(f[gi], a);
    return true;
}

// Moves the edge along the direction of the side that follows it and ignores the part of the drag
// along the edge itself. Dragging the top edge of an upright frame by (7, -10) raises it by 10.
bool scaleEdge(FrameCorners &f, std::int32_t k, float dx, float dy) {
    k = wrap(k);
    const std::int32_t k1 = wrap(k + 1), k2 = wrap(k + 2);
    const Vec e = between(f[k], f[k1]), side = between(f[k1], f[k2]);
    const float le = length(e), ls = length(side);
    if (le < kMinScaleSide || ls < kMinScaleSide)
        return false;
    const Vec s = scaled(side, 1.0f / ls);
    float along = 0, across = dy;
    if (!decompose({dx, dy}, scaled(e, 1.0f / le), s, along, across))
        across = dy;
    const Vec d = scaled(s, across);
    add(f[k], d);
    add(f[k1], d);
    return true;
}

// Turns the frame by the angle from vector a to vector b. Cosine and sine come from the dot and
// cross products over both lengths, so the vectors need not be equally long, but a zero one fails.
// From (1, 0) to (0, 1) the sine is 1, a clockwise quarter turn with y pointing down.
bool rotate(FrameCorners &f, Point centreFixed, float ax, float ay, float bx, float by) {
    const double la = std::sqrt(double{ax} * ax + double{ay} * ay);
    const double lb = std::sqrt(double{bx} * bx + double{by} * by);
    const double n = la * lb;
    if (n == 0.0)
        return false;
    const double cosA = (double{ax} * bx + double{ay} * by) / n;
    const double sinA = (double{ax} * by - double{ay} * bx) / n;
    const double cx = centreFixed.x / kUnit, cy = centreFixed.y / kUnit;
    for (Point &p : f) {
        const double x = p.x / kUnit - cx, y = p.y / kUnit - cy;
        p = {toFixed(x * cosA - y * sinA + cx), toFixed(x * sinA + y * cosA + cy)};
    }
    return true;
}

bool moveEdge(FrameCorners &f, std::int32_t k, float dx, float dy) {
    add(f[wrap(k)], {dx, dy});
    add(f[wrap(k + 1)], {dx, dy});
    return true;
}

bool shearEdge(FrameCorners &f, std::int32_t k, float dx, float dy) {
    const Vec e = between(f[wrap(k + 1)], f[wrap(k)]);
    const float l2 = e.x * e.x + e.y * e.y;
    if (l2 == 0.0f)
        return false;
    // Projects the drag onto the edge, so both ends slide along its own line: (10, 7) on a
    // horizontal edge becomes (10, 0).
    const Vec d = scaled(e, (dx * e.x + dy * e.y) / l2);
    add(f[wrap(k)], d);
    add(f[wrap(k + 1)], d);
    return true;
}

bool freeCorner(FrameCorners &f, std::int32_t c, float dx, float dy) {
    add(f[wrap(c)], {dx, dy});
    return true;
}

// Moves both ends of the edge by equal and opposite amounts, so its midpoint stays. A drag
// pointing from corner k + 1 towards corner k shortens the edge, the other way lengthens it.
bool stretchEdge(FrameCorners &f, std::int32_t k, float dx, float dy) {
    const Vec e = between(f[wrap(k + 1)], f[wrap(k)]);
    const float len = length(e);
    const float l2 = e.x * e.x + e.y * e.y;
    const float p = l2 == 0.0f ? dx : (dx * e.x + dy * e.y) / l2;
    // The cap leaves a length of one pixel: at 100 pixels t stops at 0.495 and 100 * (1 - 0.99) =
    // 1 remains. Lengthening has no cap.
    const float t = std::min(p, (1.0f - 1.0f / std::max(len, 1.0f)) / 2.0f);
    add(f[wrap(k)], scaled(e, -t));
    add(f[wrap(k + 1)], scaled(e, t));
    return true;
}

// Finds where the dragged corner lands in the coordinates of the old quadrilateral, then reads the
// new corners off the same patch. The corner opposite k is the origin and never moves. The drag is
// applied to corner k for the edge kinds too.
bool reshape(FrameCorners &f, Reshape kind, std::int32_t index, float dx, float dy,
             bool constrain) {
    const std::int32_t k = wrap(index), o = wrap(k + 2);
    const std::int32_t i1 = wrap(o + 1), i3 = wrap(o + 3);
    // Copies of the old corners: the cases below overwrite the frame one corner at a time while
    // still evaluating the old patch.
    const Vec p0 = pixels(f[o]), p1 = pixels(f[i1]), p2 = pixels(f[k]), p3 = pixels(f[i3]);
    QuadInverseMap map;
    // This order pairs u with the side towards p3 and v with the side towards p1, as patchPoint
    // expects of s and t.
    map.setCorners(p0.x, p0.y, p3.x, p3.y, p2.x, p2.y, p1.x, p1.y);
    QuadSolution st;
    if (!map.solve(p2.x + dx, p2.y + dy, st))
        return false;
    float s = st.u, t = st.v;
    switch (kind) {
    case Reshape::Corner:
        if (constrain)
            t = s;
        // On a square of side 100 with the origin corner at (0, 0), a drag by (10, 20) gives s =
        // 1.1 and t = 1.2: the corners go to (110, 0), (0, 120) and (110, 120).
        f[i3] = patchPoint(p0, p1, p2, p3, s, 0.0f);
        f[i1] = patchPoint(p0, p1, p2, p3, 0.0f, t);
        f[k] = patchPoint(p0, p1, p2, p3, s, t);
        break;
    case Reshape::Edge:
        // Just s is used, so the edge's ends slide along the two neighbouring sides; the same drag
        // gives (110, 0) and (110, 100).
        f[i3] = patchPoint(p0, p1, p2, p3, s, 0.0f);
        f[k] = patchPoint(p0, p1, p2, p3, s, 1.0f);
        break;
    case Reshape::EdgeMove:
        // The two ends stay one unit of t apart, so the edge also shifts lengthways: the same drag
        // gives (110, 120) and (110, 20).
        f[k] = patchPoint(p0, p1, p2, p3, s, t);
        f[i3] = patchPoint(p0, p1, p2, p3, s, t - 1.0f);
        break;
    }
    return true;
}

// Rebuilds the frame as a parallelogram from corner 0, the top side and the right side; the old
// corner 3 is not used. Sides stop at 2 pixels, so 100 wide with dx = -99 gives 2. A zero width
// fails, while a zero height stays zero.
bool resizeBySteps(FrameCorners &f, float dx, float dy) {
    const Vec top = between(f[0], f[1]), side = between(f[1], f[2]);
    const float w = length(top), h = length(side);
    if (w == 0.0f)
        return false;
    const Vec newTop = scaled(top, std::max(w + dx, 2.0f) / w);
    const Vec newSide = h == 0.0f ? side : scaled(side, std::max(h + dy, 2.0f) / h);
    const Point c0 = f[0];
    f[1] = c0;
    add(f[1], newTop);
    f[2] = c0;
    add(f[2], {newTop.x + newSide.x, newTop.y + newSide.y});
    f[3] = c0;
    add(f[3], newSide);
    return true;
}

} // namespace FrameEdit

// Rounds by corner number, so that an upright frame grows outwards to whole pixels: left and top
// go down, right and bottom up. 65536 stays 1 and 65537 becomes 2.
FrameShape FrameShape::of(const FrameCorners &w) {
    const auto up = [](std::int32_t v) {
        return static_cast<std::int32_t>((std::int64_t{v} + 0xFFFF) >> 16);
    };
    return ofPixels({Point{w[0].x >> 16, w[0].y >> 16}, Point{up(w[1].x), w[1].y >> 16},
                     Point{up(w[2].x), up(w[2].y)}, Point{w[3].x >> 16, up(w[3].y)}});
}

FrameShape FrameShape::ofPixels(const std::array<Point, 4> &c) {
    FrameShape s;
    s.corners = c;
    for (std::size_t i = 0; i < 4; ++i) {
        const Point a = c[i], b = c[(i + 1) % 4];
        // Even handles are corners and odd ones edge midpoints, which puts the opposite handle
        // four places on.
        s.handles[2 * i] = a;
        s.handles[2 * i + 1] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }
    for (std::size_t i = 0; i < 8; ++i) {
        const Point h = s.handles[i], o = s.handles[(i + 4) % 8];
        const double dx = h.x - o.x, dy = h.y - o.y;
        // Half the distance to the opposite handle; dx * 6 / half therefore moves the outer handle
        // 12 pixels outwards. The minimum of 1 avoids dividing by zero when the two coincide.
        const double half = std::max(std::sqrt(dx * dx + dy * dy) / 2.0, 1.0);
        s.outer[i] = {h.x + static_cast<std::int32_t>(dx * 6.0 / half),
                      h.y + static_cast<std::int32_t>(dy * 6.0 / half)};
    }
    return s;
}

// Where hit boxes overlap on a small frame, the lowest handle number wins.
std::int32_t FrameShape::handleAt(Point p) const {
    for (std::int32_t i = 0; i < 8; ++i)
        if (inHitBox(handles[static_cast<std::size_t>(i)], p))
            return FrameZone::ofHandle(i);
    return FrameZone::kNone;
}

std::int32_t FrameShape::outerAt(Point p) const {
    for (std::int32_t i = 0; i < 8; ++i)
        if (inHitBox(outer[static_cast<std::size_t>(i)], p))
            return FrameZone::ofHandle(i);
    return FrameZone::kNone;
}

bool FrameShape::onBand(Point p) const {
    for (std::size_t k = 0; k < 4; ++k) {
        const Point a = corners[k], b = corners[(k + 1) % 4], n = corners[(k + 2) % 4];
        const Vec e{static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y)};
        Vec s{static_cast<float>(n.x - b.x), static_cast<float>(n.y - b.y)};
        const float ls = length(s);
        if (ls == 0.0f || length(e) == 0.0f)
            continue;
        // The side is made unit length but the edge is not, so along is a fraction of the edge and
        // across is in pixels. For an edge from (0, 0) to (100, 0) the point (50, -3) gives 0.5
        // and -3, a hit.
        s = scaled(s, 1.0f / ls);
        float along = 0, across = 0;
        if (!decompose({static_cast<float>(p.x - a.x), static_cast<float>(p.y - a.y)}, e, s, along,
                       across))
            continue;
        if (along >= 0.0f && along <= 1.0f && across >= -4.0f && across <= 4.0f)
            return true;
    }
    return false;
}

// The two triangles share the diagonal from corner 1 to corner 3; the slack in inTriangle makes
// them overlap there, so rounding opens no gap.
bool FrameShape::inside(Point p) const {
    return inTriangle(corners[0], corners[1], corners[3], p) ||
           inTriangle(corners[2], corners[1], corners[3], p);
}

namespace TrackerBox {

// Reads just corners 0 and 2, so it suits upright frames. From 1.5 to 3.25 pixels gives x = 1 and
// width 4 - 1 = 3.
Box publish(const FrameCorners &f) {
    const std::int32_t x = f[0].x >> 16, y = f[0].y >> 16;
    const auto up = [](std::int32_t v) {
        return static_cast<std::int32_t>((std::int64_t{v} + 0xFFFF) >> 16);
    };
    return {x, y, up(f[2].x) - x, up(f[2].y) - y};
}

bool fitToPaper(Box &rect, Size paper, bool &changed) {
    changed = false;
    if (rect.w < 1 || rect.h < 1)
        return false;
    const std::int64_t x = rect.x, y = rect.y, r = x + rect.w, b = y + rect.h;
    // Touching the paper's edge counts as inside, and such a rectangle is returned with changed
    // still false.
    if (x >= 0 && r <= paper.w && y >= 0 && b <= paper.h)
        return true;
    std::int64_t left = x, right = r, top = y, bottom = b;
    // Each side is cut in turn; a rectangle wholly beyond one edge stops the cutting there.
    [&] {
        if (x > paper.w)
            return;
        left = std::max<std::int64_t>(x, 0);
        if (r < 0)
            return;
        right = std::min<std::int64_t>(r, paper.w);
        if (y > paper.h)
            return;
        top = std::max<std::int64_t>(y, 0);
        if (b < 0)
            return;
        bottom = std::min<std::int64_t>(b, paper.h);
    }();
    rect = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
            static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
    changed = true;
    return true;
}

bool cropBox(FrameCorners &f, Size paper, bool extend, Box &out) {
    const std::int32_t x0 = f[0].x >> 16, y0 = f[0].y >> 16;
    const auto up = [](std::int32_t v) {
        return static_cast<std::int32_t>((std::int64_t{v} + 0xFFFF) >> 16);
    };
    const std::int32_t x2 = up(f[2].x), y2 = up(f[2].y);
    // The rounded corners are written back before the box is tested, so the frame changes even
    // when the result is empty; out is set on success alone.
    f[0] = {x0 * 65536, y0 * 65536};
    f[2] = {x2 * 65536, y2 * 65536};
    Box box{std::min(x0, x2), std::min(y0, y2), std::abs(x2 - x0), std::abs(y2 - y0)};
    if (!extend) {
        const std::int32_t l = std::max(box.x, 0), t = std::max(box.y, 0);
        const std::int32_t r = std::min(box.x + box.w, paper.w);
        const std::int32_t b = std::min(box.y + box.h, paper.h);
        box = {l, t, r - l, b - t};
    }
    if (box.isEmpty())
        return false;
    out = box;
    return true;
}

// Takes the deltas in whole pixels and keeps corner 0. The sums are 64-bit so that clamping to the
// side limits happens before narrowing, and the result is an upright rectangle whatever the frame
// was.
void resize(FrameCorners &f, std::int32_t dw, std::int32_t dh) {
    constexpr std::int64_t kMin = std::int64_t{kMinSide} << 16, kMax = std::int64_t{kMaxSide} << 16;
    const std::int64_t w = std::clamp<std::int64_t>(
        std::int64_t{f[1].x} - f[0].x + (std::int64_t{dw} << 16), kMin, kMax);
    const std::int64_t h = std::clamp<std::int64_t>(
        std::int64_t{f[3].y} - f[0].y + (std::int64_t{dh} << 16), kMin, kMax);
    const auto right = static_cast<std::int32_t>(f[0].x + w);
    const auto bottom = static_cast<std::int32_t>(f[0].y + h);
    f = {f[0], Point{right, f[0].y}, Point{right, bottom}, Point{f[0].x, bottom}};
}

FrameCorners settle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                    std::int32_t zone, std::int32_t keptWidth, std::int32_t keptHeight,
                    bool minimum) {
    if (keptWidth > 0)
        right = (left & ~0xFFFF) + keptWidth * 65536;
    if (keptHeight > 0)
        bottom = (top & ~0xFFFF) + keptHeight * 65536;
    constexpr std::int32_t kMin = kMinSide * 65536;
    if (minimum && right - left < kMin) {
        // The side being dragged gives way and the opposite one holds: zones 0, 3 and 6 move the
        // left side, 2, 5 and 8 the right. Other zones leave a narrow width alone. This follows
        // the kept sizes, so those are subject to the minimum as well.
        if (zone == 0 || zone == 3 || zone == 6)
            left = right - kMin;
        else if (zone == 2 || zone == 5 || zone == 8)
            right = left + kMin;
    }
    if (minimum && bottom - top < kMin) {
        if (zone == 0 || zone == 1 || zone == 2)
            top = bottom - kMin;
        else if (zone == 6 || zone == 7 || zone == 8)
            bottom = top + kMin;
    }
    return {Point{left, top}, Point{right, top}, Point{right, bottom}, Point{left, bottom}};
}

} // namespace TrackerBox

} // namespace morvane
