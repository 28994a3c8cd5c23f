/*
 * Places a paper image in a window at a zoom scale and a rotation, and maps points between the
 * two. On each axis the placement is a pair: origin, the first layout pixel shown, and paperPos,
 * the gap in window pixels before the paper; centring and scrolling set one of them to 0. init
 * makes the first placement and sets ready, without which layoutPass refuses to run. Zoom and
 * rotation changes pick the paper point to hold under the old state, change the scale or angle,
 * run layoutPass, then call centreOn, which moves the pair and runs layoutPass again.
 */
#include "core/view/viewLayout.h"

#include "core/base/dibCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace morvane {

// Scales must stay in ascending order, because nearestZoomLevel stops at the first entry that is
// not below the current scale. Entry 9 must stay 0x10000, since init pairs kZoomLevel100 with that
// scale.
const ZoomLevel kZoomTable[kZoomLevelCount] = {
    {0x0CCC, 0, "5%"},    {0x1000, 0, "6.25%"},  {0x1555, 0, "8.3%"},   {0x2000, 0, "12.5%"},
    {0x2AAA, 0, "16%"},   {0x4000, 0, "25%"},    {0x5555, 0, "33%"},    {0x8000, 0, "50%"},
    {0xC000, 0, "75%"},   {0x10000, 0, "100%"},  {0x18000, 0, "150%"},  {0x20000, 0, "200%"},
    {0x30000, 0, "300%"}, {0x40000, 0, "400%"},  {0x50000, 0, "500%"},  {0x60000, 0, "600%"},
    {0x80000, 0, "800%"}, {0xA0000, 0, "1000%"}, {0xC0000, 0, "1200%"}, {0x100000, 0, "1600%"},
};

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kDegPerRad = 57.29577951308232;
// setFreeScale clamps to these limits. The lower one, about 1 %, keeps the scale above zero for
// the reciprocal in updateScaleValues; the upper one equals the last table entry.
constexpr std::int32_t kMinFreeScale = 655;
constexpr std::int32_t kMaxFreeScale = 0x100000;

std::int32_t roundBy(float v, bool down) {
    return static_cast<std::int32_t>(down ? std::floor(v) : std::ceil(v));
}
// A pixel position as 16.16, held within 32 bits: a window point far beside the paper at a low
// zoom (a captured pointer dragged past the window) lies beyond them.
std::int32_t fixedOf(float pixels) {
    constexpr float kLargest = 2147483520.0f; // the largest float below 2^31
    return static_cast<std::int32_t>(std::clamp(pixels * 65536.0f, -kLargest, kLargest));
}
// The shift floors, also below zero, and the other branch is a ceiling: 0x18000 (1.5) gives 1 or
// 2, and -0x8000 (-0.5) gives -1 or 0. The sum is 64-bit because adding 0xFFFF near the top of the
// range would overflow 32 bits.
std::int32_t roundFixed(std::int32_t v, bool down) {
    return down ? v >> 16 : static_cast<std::int32_t>((std::int64_t{v} + 0xFFFF) >> 16);
}
// Product of a length and a 16.16 factor, floored rather than truncated: 5 at 0x8000 gives 2, -5
// gives -3.
std::int32_t mulShift(std::int64_t a, std::int64_t b) {
    return static_cast<std::int32_t>((a * b) >> 16);
}
// (v * 256) / (s >> 8): a layout length in window pixels back to layout pixels.
std::int32_t toLayoutPixels(std::int32_t v, std::int32_t s) {
    // Dropping the low 8 bits of the scale matches the factor 256 above the line: at 50 % d is
    // 128, so 100 window pixels give 200. A scale below 256 would make d zero, hence the test
    // before the division.
    const std::int32_t d = s >> 8;
    return d == 0 ? 0 : static_cast<std::int32_t>(std::int64_t{v} * 256 / d);
}
// Where a paper coordinate lands when the paper is clamped to its pixels.
std::int32_t clampToPaper(std::int32_t v, std::int32_t size) {
    // Size 0 has no last pixel, so it yields 0 instead of -1.
    if (v < 0 || size == 0)
        return 0;
    return v >= size ? size - 1 : v;
}

} // namespace

// Turns two neighbouring corners about the centre; the other two are their mirror images, so twice
// the larger absolute offset is the full extent. A 200 x 100 paper at scale 1 with sin 1 and cos 0
// has half sizes 100 and 50 and gives 100 x 200.
Size displayBoxSize(Size paper, float scale, float sin, float cos) {
    const float a = scale * cos, b = scale * sin;
    const float hw = paper.w / 2.0f, hh = paper.h / 2.0f;
    return {static_cast<std::int32_t>(
                2 * std::max(std::fabs(hw * a + hh * b), std::fabs(hw * a - hh * b))),
            static_cast<std::int32_t>(
                2 * std::max(std::fabs(hh * a - hw * b), std::fabs(-hh * a - hw * b)))};
}

ViewLayout::ViewLayout() = default;
ViewLayout::~ViewLayout() = default;

// Must run after each change of scale, as the mappings mix the fixed and the float forms. The
// scale must not be 0 here. For 0x8000 the results are 0.5, 2.0 and 0x20000.
void ViewLayout::updateScaleValues() {
    scaleF = static_cast<float>(scale) / 65536.0f;
    invScaleF = 1.0f / scaleF;
    invScale = static_cast<std::int32_t>(invScaleF * 65536.0f);
}

// The base layout has no box. False sends rotatePoint and unrotatePoint back with their input
// unchanged, and makes layoutBasis use the paper size and zoom scale.
bool ViewLayout::getBoxSize(Size &out) {
    out = paperSize;
    return false;
}

void ViewLayout::layoutBasis(Size &size, std::int32_t &layoutScaleOut) {
    Size box;
    // The box already contains the zoom, so its scale is 1.0; applying the zoom scale as well
    // would count it twice.
    if (isRotated() && getBoxSize(box)) {
        size = box;
        layoutScaleOut = 0x10000;
    } else {
        size = paperSize;
        layoutScaleOut = scale;
    }
}

Size ViewLayout::layoutSize() {
    Size box;
    return isRotated() && getBoxSize(box) ? box : paperSize;
}

// False means the layout continues unrotated, whether it was so before or the image could not be
// made. In the second case the angle is cleared, so the steps that follow in the same pass take
// the unrotated branches.
bool ViewLayout::validateRotation() {
    if (!isRotated())
        return false;
    if (prepareRotatedImage())
        return true;
    setRotationRadians(0.0);
    return false;
}

bool ViewLayout::hasSizes() {
    return clientSize.w > 0 && clientSize.h > 0 && paperSize.w > 0 && paperSize.h > 0;
}

// init asks this before the first layout, when reset has left position, extent and counts at zero,
// so there the sizes and the zoom index decide. An index of -1 (free scale) passes and -2 (unset)
// does not.
bool ViewLayout::isLayoutConsistent() {
    return hasSizes() && zoomIndex >= -1 && zoomIndex < kZoomLevelCount && paperPos.x >= 0 &&
           paperPos.x + paperExtent.w <= clientSize.w && paperPos.y >= 0 &&
           paperPos.y + paperExtent.h <= clientSize.h &&
           (visibleCount.w <= paperSize.w || visibleCount.h <= paperSize.h) &&
           (isRotated() || origin.x < paperSize.w || origin.y < paperSize.h);
}

// Clears clientSize and paperSize too, so attachWindow afterwards sees any non-zero client size as
// a change. The scale is left at 0, which is why init sets one before it calls updateScaleValues.
bool ViewLayout::reset() {
    ready = laidOut = false;
    suspended = true;
    background = 0;
    zoomIndex = -2;
    scale = invScale = 0;
    scaleF = invScaleF = 0.0f;
    rotationDeg = 0;
    rotationRad = 0.0;
    sin16 = 0;
    cos16 = 0x10000;
    sinF = 0.0f;
    cosF = 1.0f;
    view = nullptr;
    clipRegion = {};
    clientSize = paperExtent = margin = pageStep = lineStep = paperSize = {};
    visibleCount = visibleCountExtent = scaledSize = scrollTotal = {};
    paperPos = origin = scrollPos = {};
    return true;
}

// The host is stored even when this returns false. Success depends on the client size differing
// from the stored one, so after reset a host with an empty client area fails here. The result of
// setClientSize is not passed on: with a dead window clientSize stays 0 and the consistency check
// in init refuses.
bool ViewLayout::attachWindow(ViewHost *host) {
    view = host;
    Size size;
    if (!queryClientSize(size))
        return false;
    setClientSize(size);
    return true;
}

// out is written even when the result is false because the size is unchanged; without a host it is
// left alone.
bool ViewLayout::queryClientSize(Size &out) {
    if (view == nullptr)
        return false;
    out = view->hostClientSize();
    return !(out == clientSize);
}

// Margins depend on the client size and are renewed with it. The placement and scroll sizes are
// not, so a layoutPass has to follow before they fit the new window.
bool ViewLayout::setClientSize(Size size) {
    if (!isWindowAlive())
        return false;
    const bool changed = !(size == clientSize);
    clientSize = size;
    computeMargins();
    return changed;
}

void ViewLayout::computeScrollSteps() {
    lineStep = {1, 1};
    // A page is half the visible count but at least 10, so 600 gives 300 and 12 gives 10. It needs
    // the counts computeVisible has just set.
    pageStep = {std::max(visibleCount.w / 2, 10), std::max(visibleCount.h / 2, 10)};
}

bool ViewLayout::buildClipRegion() {
    if (!useClipRegion)
        return false;
    // Valid only once paperPos and paperExtent are final, so computeVisible calls this last. With
    // the switch off the old region stays as it was.
    clipRegion = visibleWindowRect();
    return true;
}

void ViewLayout::computeMargins() {
    // The empty band on each side of the paper in the scroll range, at least a whole window wide,
    // so the paper can be scrolled nearly out of view. The minimum of 100 also keeps the upper
    // bound marg - 1 in clampOrigin from going below zero.
    margin = {std::max(100, clientSize.w), std::max(100, clientSize.h)};
}

// Turns the placement into one scroll position; scrollBy does the reverse. With a margin of 800, a
// paperPos of 50 and origin 0 give 750, while origin 100 at 200 % and paperPos 0 give 1000.
// scaledSize must come from a computeVisible at the current scale.
void ViewLayout::computeScrollExtent() {
    const std::int32_t s = layoutScale();
    scrollTotal = {2 * margin.w + scaledSize.w, 2 * margin.h + scaledSize.h};
    scrollPos = {margin.w - paperPos.x + mulShift(origin.x, s),
                 margin.h - paperPos.y + mulShift(origin.y, s)};
}

// Limits the half of the pair that is in use: paperPos when origin is 0, otherwise origin. Margins
// must have been computed before, or the clamp would get an upper bound below its lower one.
void ViewLayout::clampOrigin() {
    const bool rotated = isRotated();
    auto axis = [&](std::int32_t &o, std::int32_t &pos, std::int32_t client, std::int32_t marg,
                    std::int32_t paper, std::int32_t scaled) {
        if (o == 0) {
            pos = std::clamp(pos, 0, marg - 1);
            return;
        }
        // With a client of 100 or more, margin equals client and the limit is the full paper or
        // box size. In a smaller window the difference is negative and raises the limit: client
        // 60, margin 100 at 200 % adds 20 paper pixels. The rotated limit reads the scaledSize of
        // the preceding computeVisible.
        const std::int32_t limit =
            rotated ? scaled - client + marg : paper - mulShift(client - marg, invScale);
        if (o < 0)
            o = 0;
        else if (o > limit)
            o = limit;
    };
    axis(origin.x, paperPos.x, clientSize.w, margin.w, paperSize.w, scaledSize.w);
    axis(origin.y, paperPos.y, clientSize.h, margin.h, paperSize.h, scaledSize.h);
}

// Cuts the paper from origin onwards to the window, then derives the visible extent in window
// pixels and the count in layout pixels. It also sets scaledSize, the uncut size, on which the
// scroll range is built.
bool ViewLayout::computeVisible() {
    Size b;
    std::int32_t s;
    layoutBasis(b, s);
    std::int32_t ew = mulShift(b.w - origin.x, s);
    std::int32_t eh = mulShift(b.h - origin.y, s);
    // A scale with a fraction gives up one pixel at the far edge: 100 paper pixels at 150 % make
    // 149, not 150.
    if ((s & 0xFFFF) != 0) {
        --ew;
        --eh;
    }
    std::int32_t x0 = paperPos.x, x1 = x0 + ew, y0 = paperPos.y, y1 = y0 + eh;
    // The clamps stop at the first edge that lies wholly outside the window.
    [&] {
        if (x0 < 0)
            x0 = 0;
        else if (x0 > clientSize.w)
            return;
        if (x1 > clientSize.w)
            x1 = clientSize.w;
        else if (x1 < 0)
            return;
        if (y0 < 0)
            y0 = 0;
        else if (y0 > clientSize.h)
            return;
        if (y1 > clientSize.h)
            y1 = clientSize.h;
    }();
    paperPos = {x0, y0};
    paperExtent = {x1 - x0, y1 - y0};
    // The division truncates, so the count can come out one short and the loops below make it up.
    // With 100 window pixels at 300 % it starts at 33, which covers 99, and becomes 34, covering
    // 102.
    visibleCount = {toLayoutPixels(paperExtent.w, s), toLayoutPixels(paperExtent.h, s)};
    // Rotated counts are in box pixels and do not say how much paper is seen. Where the box ends
    // before the window does, the count is set to the whole paper size.
    if (isRotated()) {
        if (paperPos.x + paperExtent.w < clientSize.w)
            visibleCount.w = paperSize.w;
        if (paperPos.y + paperExtent.h < clientSize.h)
            visibleCount.h = paperSize.h;
    }
    visibleCount.w = std::min(visibleCount.w, paperSize.w);
    visibleCount.h = std::min(visibleCount.h, paperSize.h);
    // 64-bit products: a large paper at a high zoom does not fit 32 bits.
    visibleCountExtent = {mulShift(visibleCount.w, s), mulShift(visibleCount.h, s)};
    // Uses the full layout size without subtracting origin, so the scroll range does not shrink
    // while scrolling.
    scaledSize = {mulShift(b.w, s), mulShift(b.h, s)};
    // A partly visible pixel at the far edge counts.
    while (visibleCountExtent.w < paperExtent.w && visibleCount.w < paperSize.w)
        visibleCountExtent.w = mulShift(++visibleCount.w, s);
    while (visibleCountExtent.h < paperExtent.h && visibleCount.h < paperSize.h)
        visibleCountExtent.h = mulShift(++visibleCount.h, s);
    buildClipRegion();
    return true;
}

bool ViewLayout::isWindowAlive() {
    return view != nullptr && view->hostAlive();
}

// Guards the calls to the host's scroll bars and the redraws after a rotation: both need a living
// window and a finished layout.
bool ViewLayout::needsScrollUpdate() {
    return isWindowAlive() && laidOut;
}

void ViewLayout::requestRedraw(bool now, bool erase) {
    if (view != nullptr)
        view->hostRequestRedraw(now, erase);
}

// Clips update in place, one side at a time, and stops at the first side that shows there is no
// overlap. After a false return update may therefore already be partly clipped. Coordinates are
// window pixels, as in visibleWindowRect.
bool ViewLayout::drawPaper(DibCore &target, Rect &update) {
    if (suspended)
        return false;
    const Rect paper = visibleWindowRect();
    if (update.left < paper.left)
        update.left = paper.left;
    else if (update.left >= paper.right)
        return false;
    if (update.right > paper.right)
        update.right = paper.right;
    else if (update.right <= paper.left)
        return false;
    if (update.top < paper.top)
        update.top = paper.top;
    else if (update.top >= paper.bottom)
        return false;
    if (update.bottom > paper.bottom)
        update.bottom = paper.bottom;
    else if (update.bottom <= paper.top)
        return false;
    // Catches an update that was empty from the start and a paper extent of zero.
    if (update.isEmpty())
        return false;
    Box box = Box::fromRect(update);
    target.fillBoxClipped(box, 0xFFFFFFFF);
    return true;
}

bool ViewLayout::layoutPass() {
    if (!isReady())
        return false;
    // The order matters: dropping the rotation changes which space origin is in, the visible area
    // needs a clamped origin, the scroll extent needs scaledSize, and the steps need visibleCount.
    validateRotation();
    clampOrigin();
    computeVisible();
    computeScrollExtent();
    computeScrollSteps();
    // Set before the test below, which requires it.
    laidOut = true;
    if (needsScrollUpdate()) {
        // Sizes go before the position, since the window clamps the position it is given.
        view->hostSetScrollSizes(scrollTotal, pageStep, lineStep);
        view->hostScrollTo(scrollPos);
    }
    return true;
}

bool ViewLayout::init(ViewHost *host, std::uint32_t backgroundBgra) {
    reset();
    background = backgroundBgra;
    // Index, scale and the derived values are set before the consistency test, which rejects the
    // unset index left by reset.
    zoomIndex = kZoomLevel100;
    scale = 0x10000;
    updateScaleValues();
    // The order of the tests counts: the paper size and client size must be filled in before
    // isLayoutConsistent looks at them. On failure suspended stays true and ready false, so
    // drawPaper and layoutPass do nothing.
    if (!sourceReady() || !querySourceSize(paperSize) || !attachWindow(host) ||
        !isLayoutConsistent())
        return false;
    suspended = false;
    // Runs the steps of layoutPass directly, because layoutPass refuses while ready is false. The
    // host's scroll bars are not set here; that happens with the next layoutPass.
    validateRotation();
    clampOrigin();
    if (!computeVisible()) {
        ready = false;
        return false;
    }
    computeScrollExtent();
    computeScrollSteps();
    laidOut = true;
    ready = true;
    return true;
}

bool ViewLayout::setZoomLevel(std::int32_t level, const Point *anchor) {
    const std::int32_t i = std::clamp(level, 0, kZoomLevelCount - 1);
    if (i == zoomIndex)
        return false;
    // Must be read before the scale changes, as paperPointAt uses the current scale and placement.
    Point p = paperPointAt(anchor, true, true);
    zoomIndex = i;
    scale = kZoomTable[i].scale;
    updateScaleValues();
    // Finds which paper point must be at the window centre for p to stay under the anchor.
    // Unrotated from 100 % to 200 %, client width 800, origin and paperPos 0, anchor x 200: p is
    // 200 and now projects to 400, c.x is 400 - 200 + 400 = 600, which is paper 300. Centring on
    // 300 gives origin 100, and (200 - 100) * 2 is 200 again.
    if (anchor != nullptr) {
        const Point q =
            isRotated() ? rotatePoint({p.x << 16, p.y << 16}) : Point{p.x << 16, p.y << 16};
        const std::int32_t s = layoutScale();
        const std::int64_t wx = ((std::int64_t{q.x} - (std::int64_t{origin.x} << 16)) * s >> 16) +
                                (std::int64_t{paperPos.x} << 16);
        const std::int64_t wy = ((std::int64_t{q.y} - (std::int64_t{origin.y} << 16)) * s >> 16) +
                                (std::int64_t{paperPos.y} << 16);
        const Point c{static_cast<std::int32_t>(wx >> 16) - anchor->x + clientSize.w / 2,
                      static_cast<std::int32_t>(wy >> 16) - anchor->y + clientSize.h / 2};
        p = paperPointAt(&c, true, true);
    } else {
        // The window centre can lie beside the paper; the clamp keeps the zoom centred on a real
        // paper pixel.
        p = {clampToPaper(p.x, paperSize.w), clampToPaper(p.y, paperSize.h)};
    }
    // The first pass validates the rotation at the new scale and renews scaledSize; centreOn then
    // relies on both when it maps p and clamps the origin.
    const bool r1 = layoutPass();
    const bool r2 = centreOn(p);
    requestRedraw(true, false);
    return r1 && r2;
}

// An explicit centre takes precedence over the anchor. Unlike setZoomLevel, this moves the paper
// point under the anchor to the window centre instead of holding it in place.
bool ViewLayout::setFreeScale(std::int32_t newScale, const Point *anchor, const Point *centre) {
    const std::int32_t s = std::clamp(newScale, kMinFreeScale, kMaxFreeScale);
    if (s == scale)
        return false;
    Point p;
    if (centre != nullptr) {
        p = *centre;
    } else {
        p = paperPointAt(anchor, true, true);
        if (anchor == nullptr) {
            if (isRotated()) {
                p = {clampToPaper(p.x, paperSize.w), clampToPaper(p.y, paperSize.h)};
            } else {
                auto keep = [](std::int32_t v, std::int32_t o, std::int32_t count) {
                    // An empty range would give std::clamp an upper bound below the lower one,
                    // which is undefined.
                    if (count == 0)
                        return o;
                    return std::clamp(v, o, o + count - 1);
                };
                p = {keep(p.x, origin.x, visibleCount.w), keep(p.y, origin.y, visibleCount.h)};
            }
        }
    }
    // Marks the scale as free, so stepZoom searches for the nearest level instead of counting from
    // an index.
    zoomIndex = -1;
    scale = s;
    updateScaleValues();
    const bool r1 = layoutPass();
    const bool r2 = centreOn(p);
    requestRedraw(true, false);
    return r1 && r2;
}

bool ViewLayout::zoomToRect(const Box &r) {
    const Point c{r.x + r.w / 2, r.y + r.h / 2};
    auto toPaper = [&](std::int32_t v) {
        const std::int64_t fixed = (std::int64_t{v} << 16) * invScale >> 16;
        // At least 1, since both values are divisors below; a thin rectangle at a high zoom would
        // otherwise give 0.
        return std::max<std::int32_t>(static_cast<std::int32_t>(fixed >> 16), 1);
    };
    const std::int32_t pw = toPaper(r.w), ph = toPaper(r.h);
    if (clientSize.w <= 0 || clientSize.h <= 0)
        return false;
    // Compares aspect ratios to find the tighter direction. A 200 x 100 rectangle at 100 % in an
    // 800 x 600 window has ratio 2 against 1.33, so the width decides and the scale is 800 / 200,
    // or 400 %.
    const std::int32_t s =
        static_cast<float>(pw) / static_cast<float>(ph) <
                static_cast<float>(clientSize.w) / static_cast<float>(clientSize.h)
            ? static_cast<std::int32_t>((std::int64_t{clientSize.h} << 16) / ph)
            : static_cast<std::int32_t>((std::int64_t{clientSize.w} << 16) / pw);
    return setFreeScale(s, &c, nullptr);
}

// Unrotated, 30 pixels in total are left free per axis; rotated, the bounding box may fill the
// window. A 1000 x 500 paper in an 830 x 630 client has room 800 x 600, the width decides, and the
// scale is 52428, just under 80 %.
bool ViewLayout::fitToWindow(bool noEnlarge, bool noShrink) {
    Size need, room;
    if (!isRotated()) {
        need = paperSize;
        room = {clientSize.w - 30, clientSize.h - 30};
    } else {
        room = clientSize;
        // Half sizes in 16.16. The four values are offsets of two corners turned at scale 1.0, in
        // 64 bits, so need does not depend on the current zoom.
        const std::int64_t hw = std::int64_t{paperSize.w} * 65536 / 2;
        const std::int64_t hh = std::int64_t{paperSize.h} * 65536 / 2;
        const std::int64_t x1 = ((sin16 * hh) >> 16) + ((cos16 * hw) >> 16);
        const std::int64_t x2 = ((sin16 * -hh) >> 16) + ((cos16 * hw) >> 16);
        const std::int64_t y1 = ((-sin16 * hw) >> 16) + ((cos16 * hh) >> 16);
        const std::int64_t y2 = ((-sin16 * hw) >> 16) + ((cos16 * -hh) >> 16);
        need = {static_cast<std::int32_t>((2 * std::max(std::abs(x1), std::abs(x2))) >> 16),
                static_cast<std::int32_t>((2 * std::max(std::abs(y1), std::abs(y2))) >> 16)};
    }
    if (need.w <= 0 || need.h <= 0)
        return false;
    std::int32_t s = static_cast<float>(need.w) / static_cast<float>(need.h) <
                             static_cast<float>(room.w) / static_cast<float>(room.h)
                         ? static_cast<std::int32_t>((std::int64_t{room.h} << 16) / need.h)
                         : static_cast<std::int32_t>((std::int64_t{room.w} << 16) / need.w);
    // Either switch replaces the fitted scale by exactly 100 %. If the display is at 100 % already
    // nothing is moved, not even to the centre.
    if ((noEnlarge && s > 0x10000) || (noShrink && s < 0x10000)) {
        s = 0x10000;
        if (scale == 0x10000)
            return false;
    }
    const Point centre{paperSize.w / 2, paperSize.h / 2};
    // setFreeScale returns false without any layout when the scale is already right, so the paper
    // still has to be centred here.
    if (setFreeScale(s, nullptr, &centre))
        return true;
    const bool r1 = layoutPass();
    const bool r2 = centreOn(centre);
    requestRedraw(true, false);
    return r1 && r2;
}

// Works out the layout pixel at the left or top window edge when p is in the middle. With client
// 800 at 200 %, p = 500 gives 500 - 200 = 300 as origin; p = 100 gives -100, so origin is 0 and
// the paper starts 200 window pixels in.
bool ViewLayout::centreOn(Point p) {
    double cx, cy, s;
    if (!isRotated()) {
        cx = p.x;
        cy = p.y;
        s = scaleF;
    } else {
        const Point q = rotatePoint({p.x << 16, p.y << 16});
        cx = q.x / 65536;
        cy = q.y / 65536;
        // rotatePoint has applied the zoom already, so box pixels and window pixels are the same
        // size.
        s = 1.0;
    }
    auto axis = [&](double c, std::int32_t client, std::int32_t &o, std::int32_t &pos,
                    std::int32_t &extent) {
        const double d = c - (1.0 / s) * client * 0.5;
        if (d >= 0) {
            pos = 0;
            o = static_cast<std::int32_t>(d);
        } else {
            o = 0;
            pos = static_cast<std::int32_t>(-d * s);
            // Provisional, as computeVisible sets the extent anew in the pass below.
            extent = client - pos;
        }
    };
    axis(cx, clientSize.w, origin.x, paperPos.x, paperExtent.w);
    axis(cy, clientSize.h, origin.y, paperPos.y, paperExtent.h);
    return layoutPass();
}

bool ViewLayout::relayout() {
    const std::int32_t s = layoutScale();
    auto axis = [&](std::int32_t total, std::int32_t client, std::int32_t marg, std::int32_t &o,
                    std::int32_t &pos) {
        // Middle of the scroll range less the margin, which comes to half of scaled size minus
        // client. With client and margin 800, a scaled size of 1000 gives 100 pixels cut off at
        // the near side; 400 gives -200, so the paper starts at 200.
        const std::int32_t a = (total - client) / 2 - marg;
        if (a < 0) {
            pos = -a;
            o = 0;
        } else {
            pos = 0;
            o = toLayoutPixels(a, s);
        }
    };
    axis(scrollTotal.w, clientSize.w, margin.w, origin.x, paperPos.x);
    axis(scrollTotal.h, clientSize.h, margin.h, origin.y, paperPos.y);
    return layoutPass();
}

bool ViewLayout::scrollBy(Point d) {
    if (!isReady() || (d.x == 0 && d.y == 0))
        return false;
    const Point old = scrollPos;
    auto clampAxis = [](std::int32_t v, std::int32_t limit) {
        v = std::max(v, 0);
        return v > limit ? limit : v;
    };
    scrollPos = {clampAxis(scrollPos.x + d.x, scrollTotal.w - clientSize.w),
                 clampAxis(scrollPos.y + d.y, scrollTotal.h - clientSize.h)};
    // At the end of the range the clamp undoes the move, and the caller learns that nothing needs
    // repainting.
    if (scrollPos == old)
        return false;
    const std::int32_t s = layoutScale();
    auto axis = [&](std::int32_t sp, std::int32_t marg, std::int32_t &o, std::int32_t &pos) {
        // Splits the scroll position back into the pair: with a margin of 800, 750 gives paperPos
        // 50, and 1000 at 200 % gives origin 100.
        const std::int32_t t = sp - marg;
        if (t < 0) {
            o = 0;
            pos = -t;
        } else {
            pos = 0;
            o = toLayoutPixels(t, s);
        }
    };
    axis(scrollPos.x, margin.w, origin.x, paperPos.x);
    axis(scrollPos.y, margin.h, origin.y, paperPos.y);
    // Not a full layoutPass, because computeScrollExtent would round scrollPos to a whole layout
    // pixel. At 400 % four moves of 1 advance origin by one; with rounding after each move it
    // would stay where it is. The host's bars and the redraw are not handled here.
    computeVisible();
    return true;
}

bool ViewLayout::refreshPaperSize() {
    if (!querySourceSize(paperSize))
        return false;
    visibleCount = {std::min(visibleCount.w, paperSize.w), std::min(visibleCount.h, paperSize.h)};
    // An origin beyond a smaller paper would show nothing, so that axis starts again at the edge.
    if (origin.x >= paperSize.w)
        origin.x = 0;
    if (origin.y >= paperSize.h)
        origin.y = 0;
    layoutPass();
    return true;
}

// Brings the angle into one turn and derives the degree, float and fixed forms together.
// rotationDeg decides isRotated, so when it truncates to 0 the others are set to the exact
// identity as well. An input of -pi / 2 becomes 3 pi / 2, or 270 degrees.
bool ViewLayout::setRotationRadians(double x) {
    while (x < 0)
        x += kTwoPi;
    while (x >= kTwoPi)
        x -= kTwoPi;
    const bool changed = x != rotationRad;
    rotationRad = x;
    rotationDeg = static_cast<std::int32_t>(x * kDegPerRad * 65536);
    if (rotationDeg == 0) {
        rotationRad = 0;
        sin16 = 0;
        sinF = 0.0f;
        cos16 = 0x10000;
        cosF = 1.0f;
    } else {
        sinF = static_cast<float>(std::sin(x));
        cosF = static_cast<float>(std::cos(x));
        sin16 = static_cast<std::int32_t>(sinF * 65536.0f);
        cos16 = static_cast<std::int32_t>(cosF * 65536.0f);
    }
    return changed;
}

void ViewLayout::restoreUnrotatedOrigin(Point u) {
    origin = {std::clamp(u.x, 0, paperSize.w), std::clamp(u.y, 0, paperSize.h)};
}

bool ViewLayout::setRotation(double x, const Point *anchor, const Point *centre) {
    const bool wasRotated = isRotated();
    // Both points are taken under the old angle and box; after the change the same window position
    // means a different paper point.
    const Point u = unrotatedOrigin();
    const Point c = centre != nullptr ? *centre : paperPointAt(anchor, true, true);
    if (!setRotationRadians(x))
        return false;
    // origin was counted in box pixels and from here on counts paper pixels, so it has to be
    // converted, not just kept.
    if (wasRotated && !isRotated())
        restoreUnrotatedOrigin(u);
    clampOrigin();
    bool result = false;
    if (layoutPass()) {
        centreOn(c);
        result = true;
    }
    if (needsScrollUpdate())
        requestRedraw(false, false);
    return result;
}

// Takes the values as given, because going through std::sin and std::cos in floating point does
// not give an exact 0 at a half turn.
void ViewLayout::setExactRotation(std::int32_t deg, double rad, std::int32_t sin,
                                  std::int32_t cos) {
    rotationDeg = deg;
    rotationRad = rad;
    sin16 = sin;
    cos16 = cos;
    sinF = static_cast<float>(sin) / 65536.0f;
    cosF = static_cast<float>(cos) / 65536.0f;
}

bool ViewLayout::setQuarterTurns(std::int32_t count, const Point *anchor) {
    const Point c = paperPointAt(anchor, true, true);
    std::int32_t n = count % 4;
    if (n < 0)
        n = 0;
    // Indexed by clockwise turns, while the stored angle runs counterclockwise on screen: one turn
    // is 270 degrees (0x10E0000) with sine -1. The count selects an absolute position and is not
    // added to the present rotation.
    static constexpr struct {
        std::int32_t deg;
        double rad;
        std::int32_t sin, cos;
    } kTurns[4] = {{0, 0.0, 0, 0x10000},
                   {0x10E0000, 4.71238898038469, -0x10000, 0},
                   {0xB40000, 3.141592653589793, 0, -0x10000},
                   {0x5A0000, 1.5707963267948966, 0x10000, 0}};
    if (rotationDeg == kTurns[n].deg)
        return false;
    // Has to come before the new angle is stored, as unrotatedOrigin reads the old one.
    if (n == 0)
        restoreUnrotatedOrigin(unrotatedOrigin());
    setExactRotation(kTurns[n].deg, kTurns[n].rad, kTurns[n].sin, kTurns[n].cos);
    layoutPass();
    centreOn(c);
    if (needsScrollUpdate())
        requestRedraw(false, false);
    return true;
}

std::int32_t ViewLayout::nearestZoomLevel() const {
    if (zoomIndex >= 0)
        return zoomIndex;
    // The first level not below the scale is compared with the one before it. At 0x14000 (125 %)
    // the gaps to 100 % and 150 % are both 0x4000, so the lower index 9 is returned.
    for (std::int32_t i = 0; i < kZoomLevelCount; ++i)
        if (scale <= kZoomTable[i].scale)
            return i > 0 && scale - kZoomTable[i - 1].scale <= kZoomTable[i].scale - scale ? i - 1
                                                                                           : i;
    return kZoomLevelCount - 1;
}

// From a level the index moves by direction, and setZoomLevel clamps it and returns false at
// either end. From a free scale the step goes to the neighbouring level on that side: 110 % goes
// to 150 % or 100 %, and so does 140 %, although its nearest level is 150 %.
bool ViewLayout::stepZoom(std::int32_t direction, const Point *anchor) {
    if (zoomIndex != -1)
        return setZoomLevel(zoomIndex + direction, anchor);
    const std::int32_t n = nearestZoomLevel();
    std::int32_t target = n;
    if (scale < kZoomTable[n].scale) {
        if (direction < 0 && n > 0)
            target = n - 1;
    } else if (direction > 0 && n < kZoomLevelCount - 1) {
        target = n + 1;
    }
    return setZoomLevel(target, anchor);
}

// Takes the centre of the visible extent in box pixels, maps it back to the paper and steps back
// half an extent at the inverse scale. The result may lie outside the paper;
// restoreUnrotatedOrigin clamps it.
Point ViewLayout::unrotatedOrigin() {
    if (!isRotated())
        return origin;
    const std::int64_t hx = std::int64_t{paperExtent.w} * 65536 / 2;
    const std::int64_t hy = std::int64_t{paperExtent.h} * 65536 / 2;
    const Point q{static_cast<std::int32_t>((origin.x + (hx / 65536.0f - paperPos.x)) * 65536.0f),
                  static_cast<std::int32_t>((origin.y + (hy / 65536.0f - paperPos.y)) * 65536.0f)};
    const Point c = unrotatePoint(q);
    return {static_cast<std::int32_t>((c.x - ((hx * invScale) >> 16)) >> 16),
            static_cast<std::int32_t>((c.y - ((hy * invScale) >> 16)) >> 16)};
}

std::string ViewLayout::rotationLabel(bool isSigned) {
    if (rotationRad == 0)
        return "  0\u00B0";
    // The stored angle is counterclockwise, so 360 minus it is the clockwise one: a stored 270
    // gives 89.999, printed as 90.0. A stored 180 gives 179.999 and so stays positive in the
    // signed form.
    double v = 360 - (rotationRad * kDegPerRad + 0.001);
    if (isSigned && v > 180)
        v -= 360;
    char text[32];
    std::snprintf(text, sizeof text, "  %4.1f\u00B0", v);
    return text;
}

// Turns about the paper centre, applies the zoom and moves to the box centre, all in 16.16. y
// points down, so with sin 1 and cos 0 a point 10 to the right of the centre lands 10 above it at
// scale 1: positive angles turn counterclockwise.
Point ViewLayout::rotatePoint(Point p) {
    Size box;
    if (!isRotated() || !getBoxSize(box))
        return p;
    const float a = scaleF * cosF, b = scaleF * sinF;
    const float dx = p.x / 65536.0f - paperSize.w / 2.0f;
    const float dy = p.y / 65536.0f - paperSize.h / 2.0f;
    return {static_cast<std::int32_t>((dy * b + dx * a + box.w / 2.0f) * 65536.0f),
            static_cast<std::int32_t>((dy * a - dx * b + box.h / 2.0f) * 65536.0f)};
}

Point ViewLayout::rotatePointInt(Point p, bool roundDownX, bool roundDownY) {
    const Point v = rotatePoint({p.x << 16, p.y << 16});
    return {roundFixed(v.x, roundDownX), roundFixed(v.y, roundDownY)};
}

// Inverse of rotatePoint: the sine terms change sign and the scale is the reciprocal. At the
// lowest zoom one box pixel is about 100 paper pixels, so a point 400 away passes the 16.16 range
// and fixedOf holds it at the limit.
Point ViewLayout::unrotatePoint(Point q) {
    Size box;
    if (!isRotated() || !getBoxSize(box))
        return q;
    const float a = invScaleF * cosF, b = invScaleF * sinF;
    const float dx = q.x / 65536.0f - box.w / 2.0f;
    const float dy = q.y / 65536.0f - box.h / 2.0f;
    return {fixedOf(dx * a - dy * b + paperSize.w / 2.0f),
            fixedOf(dy * a + dx * b + paperSize.h / 2.0f)};
}

Point ViewLayout::unrotatePointInt(Point q, bool roundDownX, bool roundDownY) {
    const Point v = unrotatePoint({q.x << 16, q.y << 16});
    return {roundFixed(v.x, roundDownX), roundFixed(v.y, roundDownY)};
}

Point ViewLayout::layoutToWindowInt(Point p, bool roundDownX, bool roundDownY) {
    return {roundBy((p.x - origin.x) * scaleF, roundDownX) + paperPos.x,
            roundBy((p.y - origin.y) * scaleF, roundDownY) + paperPos.y};
}

Point ViewLayout::paperToWindowInt(Point p, bool roundDownX, bool roundDownY) {
    if (!isRotated())
        return layoutToWindowInt(p, roundDownX, roundDownY);
    const Point q = rotatePointInt(p, roundDownX, roundDownY);
    // The zoom is part of the box coordinates, so only the shift by origin and paperPos remains.
    return {q.x - origin.x + paperPos.x, q.y - origin.y + paperPos.y};
}

void ViewLayout::paperQuadToView(const Point in[4], bool keepQuad, Point out[4]) {
    const std::int32_t s = layoutScale();
    for (int i = 0; i < 4; ++i) {
        const Point q = isRotated() ? rotatePoint(in[i]) : in[i];
        out[i] = {static_cast<std::int32_t>(
                      ((std::int64_t{q.x} - (std::int64_t{origin.x} << 16)) * s >> 16) +
                      (std::int64_t{paperPos.x} << 16)),
                  static_cast<std::int32_t>(
                      ((std::int64_t{q.y} - (std::int64_t{origin.y} << 16)) * s >> 16) +
                      (std::int64_t{paperPos.y} << 16))};
    }
    if (!keepQuad) {
        out[1] = {out[2].x, out[0].y};
        out[3] = {out[0].x, out[2].y};
    }
}

void ViewLayout::paperRectToWindowQuad(const Point in[4], Point out[4]) {
    // Each corner rounded outwards: floor on its left or top side, ceiling on the other.
    static constexpr bool kDownX[4] = {true, false, false, true};
    static constexpr bool kDownY[4] = {true, true, false, false};
    if (!isRotated()) {
        for (int i = 0; i < 4; ++i)
            out[i] = layoutToWindowInt(in[i], kDownX[i], kDownY[i]);
        // Corners 1 and 3 are rebuilt from 0 and 2 so that neighbouring corners share their edges
        // exactly.
        out[1] = {out[2].x, out[0].y};
        out[3] = {out[0].x, out[2].y};
        return;
    }
    for (int i = 0; i < 4; ++i) {
        const Point q = rotatePointInt(in[i], kDownX[i], kDownY[i]);
        out[i] = {q.x - origin.x + paperPos.x, q.y - origin.y + paperPos.y};
    }
}

// The result is not limited to the paper: a window point left of or above it gives negative
// values, and flooring makes -0.5 into -1, not 0. At 300 %, 7 pixels into the paper is 2.33, so
// pixel 2 when rounded down.
Point ViewLayout::paperPointAt(const Point *window, bool roundDownX, bool roundDownY) {
    const Point w = window != nullptr ? *window : Point{clientSize.w / 2, clientSize.h / 2};
    const Point d{w.x - paperPos.x, w.y - paperPos.y};
    if (!isRotated()) {
        const float inv = 1.0f / (scale / 65536.0f);
        return {roundBy(d.x * inv, roundDownX) + origin.x,
                roundBy(d.y * inv, roundDownY) + origin.y};
    }
    return unrotatePointInt({d.x + origin.x, d.y + origin.y}, roundDownX, roundDownY);
}

// Sub-pixel counterpart of paperPointAt, in 16.16 on both sides. Points far outside the paper are
// held at the limit by fixedOf.
Point ViewLayout::viewToPaper(Point w) {
    const float tx = w.x / 65536.0f - paperPos.x;
    const float ty = w.y / 65536.0f - paperPos.y;
    if (!isRotated()) {
        const float inv = 1.0f / (scale / 65536.0f);
        return {fixedOf(origin.x + tx * inv), fixedOf(origin.y + ty * inv)};
    }
    return unrotatePoint({fixedOf(origin.x + tx), fixedOf(origin.y + ty)});
}

// The order is top-left, top-right, bottom-left, bottom-right, unlike the quads above, which run
// around the rectangle. inclusive gives the last visible pixel instead of the one after it.
// Rotated, the corners are those of the visible box area mapped to the paper, so they need not lie
// on it.
void ViewLayout::visibleCorners(Point out[4], bool inclusive) {
    const std::int32_t f = inclusive ? 1 : 0;
    if (!isRotated()) {
        out[0] = origin;
        out[1] = {origin.x + visibleCount.w - f, origin.y};
        out[2] = {origin.x, origin.y + visibleCount.h - f};
        out[3] = {origin.x + visibleCount.w - f, origin.y + visibleCount.h - f};
        return;
    }
    const std::int32_t x1 = origin.x + paperExtent.w - f, y1 = origin.y + paperExtent.h - f;
    out[0] = unrotatePointInt(origin, true, true);
    out[1] = unrotatePointInt({x1, origin.y}, false, true);
    out[2] = unrotatePointInt({origin.x, y1}, true, false);
    out[3] = unrotatePointInt({x1, y1}, false, false);
}

Box ViewLayout::visiblePaperRect() {
    if (!isRotated())
        return {origin.x, origin.y, visibleCount.w, visibleCount.h};
    Point c[4];
    visibleCorners(c, false);
    Rect r{std::min(c[0].x, c[1].x), std::min(c[0].y, c[1].y), std::max(c[0].x, c[1].x),
           std::max(c[0].y, c[1].y)};
    // Widens the rectangle of the first two corners by the other two; right and bottom are
    // exclusive, hence the + 1. The rotated result is a bounding box and is not cut to the paper.
    for (int i = 2; i < 4; ++i) {
        if (c[i].x < r.left)
            r.left = c[i].x;
        else if (c[i].x >= r.right)
            r.right = c[i].x + 1;
        if (c[i].y < r.top)
            r.top = c[i].y;
        else if (c[i].y >= r.bottom)
            r.bottom = c[i].y + 1;
    }
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Unrotated, layout pixels are paper pixels and the rectangle passes through. Rotated, it maps the
// centre-independent corner pixels, using the last pixel (w - 1, h - 1), and adds 1 at the end to
// turn the last pixel back into a size.
Box ViewLayout::paperRectToBoxRect(const Box &r) {
    if (!isRotated())
        return r;
    const Point corners[4] = {
        {r.x, r.y}, {r.x + r.w - 1, r.y}, {r.x, r.y + r.h - 1}, {r.x + r.w - 1, r.y + r.h - 1}};
    Rect out{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const Point &p : corners) {
        const Point q = rotatePoint({p.x << 16, p.y << 16});
        const Point v{q.x >> 16, q.y >> 16};
        out.left = std::min(out.left, v.x);
        out.top = std::min(out.top, v.y);
        out.right = std::max(out.right, v.x);
        out.bottom = std::max(out.bottom, v.y);
    }
    return {out.left, out.top, out.right - out.left + 1, out.bottom - out.top + 1};
}

} // namespace morvane
