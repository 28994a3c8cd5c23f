/*
 * Keeps a four-plane 8-bit copy of the layer area around a dab and lets pen code walk, filter and
 * blend it. setup moves the rectangle, allocate gives planes_ that rectangle, and load fills them
 * through the derived class's loadFromSource; load refuses while planes_ and rect differ, so the
 * order matters. beginRow then fills rows_ and steps_, which the other cursor methods advance or
 * read. The square filters and the convolution meet in filterFrom, which checks bounds and copes
 * with filtering in place, while the whole-buffer blends go through blendBuffer.
 */
#include "core/brush/penBufPlaneBGRA8_p.h"

#include "core/base/planarRows.h"
#include "core/blend/planeArrayBlend.h"
#include "core/brush/strokePenTarget.h"
#include "core/filters/planeKernels.h"

#include <algorithm>
#include <new>
#include <vector>

namespace morvane {

namespace {

// Right and bottom edges are exclusive: growing by 2 on each side turns the columns 10..20 into
// 8..22.
Rect grown(const Rect &r, std::int32_t left, std::int32_t top, std::int32_t right,
           std::int32_t bottom) {
    return {r.left - left, r.top - top, r.right + right, r.bottom + bottom};
}

// The planes of a pen buffer that another operation reads, or null for another class.
PenBufPlaneBGRA8 *planarBuffer(PenBufCore &buffer) {
    return dynamic_cast<PenBufPlaneBGRA8 *>(&buffer);
}

bool planeSelected(std::uint32_t planeMask, std::int32_t i) {
    return (planeMask >> i) & 1;
}

} // namespace

PenBufPlaneBGRA8::PenBufPlaneBGRA8(std::int32_t type, PlaneArray *source)
    : PenBufCore(type), source_(source) {}

// Null rows mean there is no current row: pixel then gives zeros and readRow copies nothing.
void PenBufPlaneBGRA8::clearCursor() {
    std::fill(std::begin(steps_), std::end(steps_), 0);
    std::fill(std::begin(rows_), std::end(rows_), nullptr);
}

// The source is let go, not deleted, and planes_ are left as they are.
std::int32_t PenBufPlaneBGRA8::reset() {
    PenBufCore::reset();
    source_ = nullptr;
    clearCursor();
    return 0;
}

bool PenBufPlaneBGRA8::saveBmp(const std::string &path) {
    return planes_.isValid() && planes_.saveAsBmp(path);
}

// With color 0xFF112233 and mask 0xF the planes get B = 0x33, G = 0x22, R = 0x11, A = 0xFF. A
// partial mask such as 0x7 still fills its planes but returns false, so the result tells of
// failure only when all four were asked for.
bool PenBufPlaneBGRA8::fillPlanes(std::uint32_t color, std::uint32_t mask) {
    if (!planes_.isValid())
        return false;
    bool all = true;
    for (std::int32_t i = 0; i < 4; ++i) {
        if (!planeSelected(mask, i)) {
            all = false;
            continue;
        }
        Channel *plane = planes_.entryAt(i);
        if (!plane) {
            all = false;
            continue;
        }
        plane->fillAll((color >> (8 * i)) & 0xFF);
    }
    return all;
}

bool PenBufPlaneBGRA8::addressesAt(std::int32_t x, std::int32_t y, std::uint8_t **addresses,
                                   std::int32_t *steps) const {
    return planes_.isValid() && planes_.getPixelPtrs(Point{x, y}, addresses, 4, steps);
}

// The box ends are summed in 64 bits so that a box near the int32 limit cannot wrap and seem to
// cover r.
bool PenBufPlaneBGRA8::covers(const Rect &r) const {
    if (!planes_.isValid())
        return false;
    const Box &b = planes_.rect;
    return r.left >= b.x && r.top >= b.y && std::int64_t{r.right} <= std::int64_t{b.x} + b.w &&
           std::int64_t{r.bottom} <= std::int64_t{b.y} + b.h;
}

// Starts from the rowX and rowY the caller has set; rowLength plays no part, as whole rows are
// already in memory.
std::uint8_t **PenBufPlaneBGRA8::beginRow() {
    cursor_ = {rowX, rowY};
    if (!addressesAt(rowX, rowY, rows_, steps_))
        return nullptr;
    return rows_;
}

// Stops at the buffer's last column, not after rowLength pixels: with rect.x = 10 and rect.w = 4,
// a cursor at 13 stays there and null is returned.
std::uint8_t **PenBufPlaneBGRA8::nextPixel() {
    if (cursor_.x + 1 > rect.x + rect.w - 1)
        return nullptr;
    ++cursor_.x;
    for (std::uint8_t *&row : rows_)
        ++row;
    return rows_;
}

// Each plane moves by its own step and the column is kept, so after a walk to the right the next
// row goes on below the current pixel, not at rowX.
std::uint8_t **PenBufPlaneBGRA8::nextRow() {
    if (cursor_.y + 1 > rect.y + rect.h - 1)
        return nullptr;
    ++cursor_.y;
    for (std::int32_t i = 0; i < 4; ++i)
        rows_[i] += steps_[i];
    return rows_;
}

// The result points at the member pixel_, which the next call overwrites.
const std::uint8_t *PenBufPlaneBGRA8::pixel() {
    for (std::int32_t i = 0; i < 4; ++i)
        pixel_[i] = rows_[i] ? *rows_[i] : 0;
    return pixel_;
}

std::int32_t PenBufPlaneBGRA8::readRow(std::int32_t n, std::uint8_t *dst) {
    if (!rows_[0] || !dst)
        return 0;
    // Cut at the buffer's right edge: with rect.x = 10, rect.w = 20 and the cursor at 25, a
    // request for 8 pixels gives 5. cursor_ does not move.
    const std::int32_t count = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{rect.x} + rect.w - cursor_.x, 0, n));
    interleave4(rows_, dst, count);
    return count;
}

// The target is given the address of planes_, not a copy, so what it paints lands in this buffer,
// which must stay alive while the target paints.
std::unique_ptr<PenTarget> PenBufPlaneBGRA8::makeTarget(PenEngineLink *engine,
                                                        PenCoverageFilter *filter) {
    auto target = std::make_unique<StrokePenTarget>();
    target->setPlaneSource(&planes_, engine, filter);
    return target;
}

// The target keeps the coverage filter it already has; a target that is not a PenPlaneTarget is
// left untouched.
void PenBufPlaneBGRA8::bindTarget(PenTarget &target, PenEngineLink *engine) {
    if (auto *planeTarget = dynamic_cast<PenPlaneTarget *>(&target))
        planeTarget->setPlaneSource(&planes_, engine, planeTarget->coverageFilter());
}

// Runs filter over r on each selected plane. area is r plus the margin the filter reads around it,
// and both buffers must cover it, as the filter gets bare pointers and cannot check edges itself.
// An empty mask or rectangle succeeds without work, but only after that check.
bool PenBufPlaneBGRA8::filterFrom(PenBufPlaneBGRA8 &from, const Rect &r, const Rect &area,
                                  std::uint32_t planeMask, const PlaneFilter &filter) {
    if (!covers(area) || !from.covers(area))
        return false;
    if ((planeMask & 0xF) == 0 || r.isEmpty())
        return true;
    const Size size{r.right - r.left, r.bottom - r.top};
    std::uint8_t *src[4], *dst[4];
    std::int32_t srcSteps[4], dstSteps[4];
    if (!from.addressesAt(r.left, r.top, src, srcSteps) ||
        !addressesAt(r.left, r.top, dst, dstSteps))
        return false;
    // A filter reads pixels it has already written when both sides are one plane: it then
    // reads from a copy of the area it reaches.
    std::vector<std::uint8_t> copy;
    // One plane's worth of memory serves all selected planes in turn. It is obtained before the
    // first write, so running out of memory leaves the pixels unchanged.
    const std::int32_t cw = area.right - area.left, ch = area.bottom - area.top;
    if (&from == this) {
        try {
            copy.resize(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch));
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    const std::int32_t dx = r.left - area.left, dy = r.top - area.top;
    for (std::int32_t i = 0; i < 4; ++i) {
        if (!planeSelected(planeMask, i))
            continue;
        // An empty copy stands for two different buffers: area contains the non-empty r, so an
        // in-place run has at least one byte here.
        if (copy.empty()) {
            filter(src[i], srcSteps[i], dst[i], dstSteps[i], size);
            continue;
        }
        // src[i] points at r's corner, so going back dy rows and dx pixels gives the corner of
        // area. For a 10 x 10 r and radius 2 the copy is 14 x 14, and the filter starts at byte 2
        // * 14 + 2 = 30.
        copy8(src[i] - std::int64_t{dy} * srcSteps[i] - dx, srcSteps[i], copy.data(), cw, {cw, ch});
        filter(copy.data() + static_cast<std::size_t>(dy) * cw + dx, cw, dst[i], dstSteps[i], size);
    }
    return true;
}

// A null from is how medianFrom passes on a buffer of another class. Radius 2 makes a 5 x 5 square
// anchored at (2, 2), hence an area 2 pixels larger on every side.
bool PenBufPlaneBGRA8::squareFilterFrom(PenBufPlaneBGRA8 *from, const Rect &r, std::int32_t radius,
                                        std::uint32_t planeMask, SquareKernel kernel) {
    if (!from || radius < 0)
        return false;
    const std::int32_t side = 2 * radius + 1;
    const BoxKernel square{side, side, radius, radius};
    return filterFrom(*from, r, grown(r, radius, radius, radius, radius), planeMask,
                      [&](const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst,
                          std::int32_t dstStep,
                          Size size) { kernel(src, srcStep, dst, dstStep, size, square); });
}

bool PenBufPlaneBGRA8::boxBlur(const Rect &r, std::int32_t radius, std::uint32_t planeMask) {
    // The mean of the square, rounded to nearest with halves up.
    return squareFilterFrom(this, r, radius, planeMask, boxFilter8);
}

bool PenBufPlaneBGRA8::medianFrom(PenBufCore &other, const Rect &r, std::int32_t radius,
                                  std::uint32_t planeMask) {
    return squareFilterFrom(planarBuffer(other), r, radius, planeMask, medianFilter8);
}

bool PenBufPlaneBGRA8::convolveFrom(PenBufCore &other, const Rect &r, const std::int32_t *kernel,
                                    Size kernelSize, Point anchor, std::int32_t divisor,
                                    std::uint32_t planeMask) {
    PenBufPlaneBGRA8 *from = planarBuffer(other);
    if (!from || !kernel || divisor == 0 || kernelSize.w <= 0 || kernelSize.h <= 0 ||
        anchor.x < 0 || anchor.y < 0 || anchor.x >= kernelSize.w || anchor.y >= kernelSize.h)
        return false;
    // Weights in row order over the neighbourhood from (x - anchor), the sum divided with
    // rounding to nearest and saturated.
    const BoxKernel mask{kernelSize.w, kernelSize.h, anchor.x, anchor.y};
    // The margins differ when the anchor is off centre: a kernel 4 wide with anchor.x = 1 reads 1
    // pixel to the left and 2 to the right.
    const Rect area =
        grown(r, anchor.x, anchor.y, kernelSize.w - 1 - anchor.x, kernelSize.h - 1 - anchor.y);
    return filterFrom(
        *from, r, area, planeMask,
        [&](const std::uint8_t *src, std::int32_t srcStep, std::uint8_t *dst, std::int32_t dstStep,
            Size size) { convolve8(src, srcStep, dst, dstStep, size, mask, kernel, divisor); });
}

// margin is the caller's word for how far fn reads around r: it is checked here but not passed on.
// Unlike filterFrom this makes no copy, so with other being this same buffer fn sees its own
// writes.
bool PenBufPlaneBGRA8::applyRowFunction(const Rect &r, PenBufCore &other, std::int32_t margin,
                                        RowFunction fn, std::int32_t first, std::int32_t second) {
    PenBufPlaneBGRA8 *with = planarBuffer(other);
    const Rect area = grown(r, margin, margin, margin, margin);
    if (!with || !fn || margin < 0 || !covers(area) || !with->covers(area))
        return false;
    std::uint8_t *rows[4], *otherRows[4];
    std::int32_t steps[4], otherSteps[4];
    if (!addressesAt(r.left, r.top, rows, steps) ||
        !with->addressesAt(r.left, r.top, otherRows, otherSteps))
        return false;
    return fn(rows, steps, otherRows, otherSteps, {r.right - r.left, r.bottom - r.top}, first,
              second);
}

bool PenBufPlaneBGRA8::blendBuffer(PenBufCore &other, std::uint32_t amount, PlaneBlend blend) {
    PenBufPlaneBGRA8 *from = planarBuffer(other);
    if (!from || other.type != type || !planes_.isValid() || !from->planes_.isValid())
        return false;
    // Both plane arrays sit at their buffer rectangles: the blend takes their intersection.
    return blend(planes_, from->planes_.rect.position(), from->planes_, from->planes_.rect, amount);
}

bool PenBufPlaneBGRA8::blendFrom(PenBufCore &other, std::uint32_t weight) {
    // The qualified name is needed: inside the class, blendFrom alone would name the member and
    // not the plane-array function.
    return blendBuffer(other, weight, morvane::blendFrom);
}

bool PenBufPlaneBGRA8::blendRaw(const Box &box, std::uint8_t *const *srcAddresses,
                                const std::int32_t *srcSteps, std::uint32_t weight) {
    return planes_.isValid() && morvane::blendFromRaw(planes_, box, srcAddresses, srcSteps, weight);
}

bool PenBufPlaneBGRA8::compositeRaw(const Box &box, std::uint8_t *const *srcAddresses,
                                    const std::int32_t *srcSteps) {
    return planes_.isValid() && morvane::compositeFromRaw(planes_, box, srcAddresses, srcSteps);
}

bool PenBufPlaneBGRA8::blendByAlphaFrom(PenBufCore &other, std::uint32_t opacity) {
    return blendBuffer(other, opacity, morvane::blendFromByAlpha);
}

bool PenBufPlaneBGRA8::unionAlpha(const Box &box, std::uint32_t value) {
    return planes_.isValid() && morvane::unionAlpha(planes_, box, value);
}

// The geometry is already updated when an unsuitable source makes this return false.
bool PenBufPlaneBGRA8::setup(Point c, std::int32_t radiusX, std::int32_t radiusY) {
    PenBufCore::setup(c, radiusX, radiusY);
    if (!acceptsSource())
        return false;
    // The old row pointers go before allocate, which may replace the planes they point into.
    clearCursor();
    return true;
}

bool PenBufPlaneBGRA8::allocate() {
    // The plane array keeps its planes when only the position changed.
    return planes_.create(rect, true);
}

bool PenBufPlaneBGRA8::load() {
    // Unequal rectangles mean setup has moved the buffer without an allocate after it; loading
    // then would put pixels at the wrong place.
    if (!planes_.isValid() || !source_ || !source_->isValid() || !acceptsSource() ||
        !(planes_.rect == rect))
        return false;
    return loadFromSource();
}

} // namespace morvane
