/*
 * Paints a stroke's dabs into four byte planes and keeps the colour sums and work buffers that its
 * pen kinds need. A dab is first offered whole to blendStampRows, which answers false before
 * touching a pixel when its rows need filtering or merging; such rows are served by prepareRow and
 * blendRow, and single pixels by blendPixel. The fast paths share one protocol: set rowRequest,
 * call beginRow for the plane cursor, then ask rowRun how many pixels may be written there.
 * drawDab tells the owner once a dab has been drawn. Buffers are kept between calls, and a failed
 * allocation is reported as false or null.
 */
#include "core/brush/strokePenTarget.h"

#include "core/base/pixelMath.h"
#include "core/base/planarRows.h"
#include "core/base/planeArray.h"
#include "core/blend/blendDispatch.h"
#include "core/brush/dabBlend_p.h"
#include "core/brush/penCoverageFilter.h"
#include "core/brush/penShapeStamp.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace morvane {

namespace {

// Sums grow through unsigned arithmetic: a long stroke wraps instead of overflowing.
void addTo(std::int32_t &sum, std::int64_t value) {
    // The 64-bit value is reduced modulo 2^32, so a negative one subtracts: adding -5 to 3 gives
    // -2. Additions and removals therefore cancel exactly even after a wrap.
    sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) +
                                    static_cast<std::uint32_t>(value));
}

void addSumsScaled(ChannelSums &to, const ChannelSums &from, std::int32_t sign) {
    addTo(to.r, std::int64_t{sign} * from.r);
    addTo(to.g, std::int64_t{sign} * from.g);
    addTo(to.b, std::int64_t{sign} * from.b);
    addTo(to.a, std::int64_t{sign} * from.a);
    addTo(to.count, std::int64_t{sign} * from.count);
}

// Planes come in the order B, G, R, A and only the first byte of each is read, so the caller
// points them at the pixel. The count is left alone; the counted variants adjust it themselves.
void addPlanes(ChannelSums &to, const std::uint8_t *const *planes, std::int32_t sign) {
    addTo(to.b, sign * planes[0][0]);
    addTo(to.g, sign * planes[1][0]);
    addTo(to.r, sign * planes[2][0]);
    addTo(to.a, sign * planes[3][0]);
}

// Division truncates, an empty set averages to 0, and a sum that went negative is held at 0
// instead of wrapping into a large byte.
std::uint32_t byteAverage(std::int64_t sum, std::int64_t n) {
    return n == 0 ? 0 : static_cast<std::uint32_t>(std::clamp<std::int64_t>(sum / n, 0, 255));
}

} // namespace

// The owner is borrowed, never deleted here, and may be null. Both 16-bit hooks start with real
// functions, so they are callable before selectCallbacks has run.
StrokePenTarget::StrokePenTarget(StrokeTargetOwner *owner, std::int32_t kind)
    : fn16(dabKeep16), compose16(composite16Backdrop), owner_(owner), kind_(kind) {}

StrokePenTarget::~StrokePenTarget() = default;

bool StrokePenTarget::prepareRowBuffers(std::uint32_t *channels, std::int32_t count,
                                        std::uint32_t color) {
    // Nothing to fill counts as success.
    if (!channels || count <= 0)
        return true;
    std::fill(channels, channels + count, color);
    // The same colour is also split into the four scratch rows, low byte (blue) first: 0xFF102030
    // puts 0x30 in row 0 and 0xFF in row 3. This is done only while those rows may stand for the
    // colour, and no further than their padded width.
    if (keepRowBuffers() && scratchRows_[3]) {
        const auto n = static_cast<std::size_t>(std::min(count, paddedWidth_));
        for (std::int32_t i = 0; i < 4; ++i)
            std::memset(scratchRows_[i], static_cast<int>((color >> (8 * i)) & 0xFF), n);
    }
    return true;
}

// The prepared colour rows can be reused only while no filter alters colours; otherwise each row
// may differ from the dab's single colour.
bool StrokePenTarget::keepRowBuffers() const {
    return rowBuffersValid && (!coverageFilter_ || coverageFilter_->keepsColours());
}

bool StrokePenTarget::selectCallbacks() {
    return selectDabCallbacks(*this);
}

bool StrokePenTarget::changesRows() const {
    return coverageFilter_ && coverageFilter_->changesRows();
}

void StrokePenTarget::prepareRow(std::int32_t x, std::int32_t y, std::int32_t count,
                                 std::uint32_t *channels, std::uint8_t *coverage) {
    if (!coverageFilter_ || count <= 0)
        return;
    // Roughness works on the coverage alone and comes before the row steps, which thus see the
    // roughened values. The image-stamp kind goes without it.
    if (kind_ == kStrokeTargetKind || kind_ == kCoverageStrokeTargetKind)
        coverageFilter_->applyRoughness(x, y, count, coverage);
    coverageFilter_->applyRowSteps(x, y, count, channels, coverage);
}

std::uint8_t **StrokePenTarget::blendRow(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                         std::int32_t count, const std::uint32_t *channels,
                                         const std::uint8_t *coverage) {
    // Null tells the caller that the row was refused.
    if (planeCount_ < 4)
        return nullptr;
    std::uint8_t **result = PenPlaneTarget::blendRow(cursor, x, y, count, channels, coverage);
    if (kind_ != kCoverageStrokeTargetKind || !coverageMap_ || !coverageMap_->isValid() ||
        count <= 0)
        return result;
    // The part of the row inside the map is merged into it by alpha union.
    Box row{x, y, count, 1};
    // The cut may move the row's start, so the coverage is advanced by the same amount. With x =
    // -3, count = 10 and a map starting at 0, row.x becomes 0, row.w 7, and reading starts at
    // coverage + 3.
    if (!intersectBox(row, coverageMap_->box()))
        return result;
    std::uint8_t *at = nullptr;
    if (coverageMap_->getPixelPtrs(row.position(), &at, 1, nullptr))
        BlendDispatch::rowUnion(at, coverage + (row.x - x), row.w);
    return result;
}

bool StrokePenTarget::blendStampRows(const DabRows &d) {
    // One call for the whole dab where each row would reach its row operation unchanged:
    // a row operation installed, no filter changing the rows, and no coverage map to merge
    // into. Otherwise the pen kinds' row loop goes through blendRow row by row.
    const Rect &r = d.rect;
    const std::int32_t w = r.right - r.left;
    // Everything is tested before the first write, so false leaves the dab undrawn and the caller
    // can take the row-by-row path without blending twice.
    if (!rowOp || planeCount_ < 4 || !scratchRows_[0] || w <= 0 || w > paddedWidth_ ||
        kind_ == kCoverageStrokeTargetKind || changesRows())
        return false;
    const std::int32_t h = r.bottom - r.top;
    std::int32_t stride = 0;
    const std::uint8_t *block = weightedStampBlock(d, w, h, stride);
    std::int64_t sy = d.stampTop;
    // The usual pen's rows go straight to their kernel, the colour rows set up once: the
    // dab's rows share their colour and width.
    // Over tiles a row's bytes end at each tile's edge: with the coverage in one block, the dab
    // goes a column of tiles at a time, down each tile's rows.
    rowRequest = {r.left, r.top, w};
    // This beginRow only probes the first row to learn whether it is split; both paths below
    // request that row again before drawing.
    if (block && beginRow() && rowRun() < w) {
        blendTileColumns(d, block, stride);
        return true;
    }
    const std::uint8_t *colours[3] = {};
    const PaintOverMixRowFn onePass = dabPaintOverRows(*this, w, d.channels, colours);
    for (std::int32_t y = r.top; y < r.bottom; ++y, sy += 0x10000) {
        rowRequest = {r.left, y, w};
        std::uint8_t **cursor = beginRow();
        // The dab still counts as handled: rows above may already be blended, and answering false
        // would have them blended again.
        if (!cursor)
            break;
        const std::uint8_t *coverage = nullptr;
        if (block) {
            coverage = block + std::int64_t{y - r.top} * stride;
        } else {
            std::int32_t step = 1;
            const std::uint8_t *stamp =
                stampRow({d.stampLeft, static_cast<std::int32_t>(sy)}, w, step);
            // A row without stamp data is skipped, while the loop header still moves sy on,
            // keeping later rows aligned with the stamp.
            if (!stamp)
                continue;
            coverage = dabCoverageRow(d.how, stamp, step, w, d.coverage);
        }
        if (rowRun() >= w) {
            if (onePass)
                onePass(cursor, colours, coverage, w);
            else
                rowOp(*this, cursor, r.left, y, w, d.channels, coverage);
            continue;
        }
        // Over tiles the row goes a tile at a time, each piece through the row operation.
        for (std::int32_t x = r.left; cursor;) {
            // A run may reach beyond the dab, so it is cut at the right edge. Colours and coverage
            // are indexed from r.left, not from the tile.
            const std::int32_t n = std::min(rowRun(), r.right - x);
            rowOp(*this, cursor, x, y, n, d.channels + (x - r.left), coverage + (x - r.left));
            x += n;
            if (x >= r.right)
                break;
            rowRequest = {x, y, r.right - x};
            cursor = beginRow();
        }
    }
    return true;
}

// Expects a rectangle with at least one row, since the first row of a column is blended before the
// bottom is tested. Colour rows are set up once per column because their start and width change
// with it.
void StrokePenTarget::blendTileColumns(const DabRows &d, const std::uint8_t *block,
                                       std::int32_t stride) {
    const Rect &r = d.rect;
    for (std::int32_t x = r.left; x < r.right;) {
        rowRequest = {x, r.top, r.right - x};
        std::uint8_t **cursor = beginRow();
        if (!cursor)
            return;
        // With r.left = 10, r.right = 150 and a run of 54, the first column covers x 10 to 63; the
        // next starts at 64 with off = 54.
        const std::int32_t n = std::min(rowRun(), r.right - x), off = x - r.left;
        const std::uint8_t *colours[3] = {};
        const PaintOverMixRowFn onePass = dabPaintOverRows(*this, n, d.channels + off, colours);
        for (std::int32_t y = r.top;;) {
            const std::uint8_t *coverage = block + std::int64_t{y - r.top} * stride + off;
            if (onePass)
                onePass(cursor, colours, coverage, n);
            else
                rowOp(*this, cursor, x, y, n, d.channels + off, coverage);
            if (++y >= r.bottom)
                break;
            // Only n pixels are asked for now, so the rows below stay within the column fixed by
            // the top row.
            rowRequest = {x, y, n};
            if (!(cursor = beginRow()))
                return;
        }
        x += n;
    }
}

// A returned block belongs to the stamp or to weighted_; the latter is overwritten by the next
// weighted dab, so the pointer must not be kept.
const std::uint8_t *StrokePenTarget::weightedStampBlock(const DabRows &d, std::int32_t w,
                                                        std::int32_t h, std::int32_t &stride) {
    // Only the engine's own stamp is read as a block (the image-stamp target reads its own
    // image), and only a weight changes it.
    if (kind_ != kStrokeTargetKind || !stamp_ || d.how.threshold != 0 || d.how.weight > 255 ||
        d.stampTop < INT32_MIN || d.stampTop + std::int64_t{h - 1} * 0x10000 > INT32_MAX)
        return nullptr;
    // The position is passed in 32 bits, hence the range test above, which also covers the last
    // row: for h = 3 that lies 131072 below the top.
    const std::uint8_t *block =
        stamp_->alphaBlock({d.stampLeft, static_cast<std::int32_t>(d.stampTop)}, w, h, stride);
    if (!block || d.how.weight == 255)
        return block;
    // The rows and the bytes between them weighted in one pass: a small dab's rows are too
    // short for a pass of their own each.
    const auto n = static_cast<std::size_t>(std::int64_t{h - 1} * stride + w);
    if (weighted_.size() < n) {
        try {
            weighted_.resize(n);
        } catch (const std::bad_alloc &) {
            // Without memory the caller reads the stamp row by row, so the dab is still drawn.
            return nullptr;
        }
    }
    // The copy keeps the stamp's own alpha unweighted for later dabs. The last row ends at w, not
    // at the stride: h = 3, stride = 64 and w = 10 make 138 bytes.
    std::memcpy(weighted_.data(), block, n);
    BlendDispatch::rowMultiplyConst(weighted_.data(), d.how.weight, static_cast<std::int32_t>(n));
    return weighted_.data();
}

std::uint8_t **StrokePenTarget::blendPixel(std::uint8_t **cursor, std::int32_t x, std::int32_t y,
                                           std::uint32_t color, std::uint32_t coverage) {
    // The stroke's pixel operations read and write all four planes.
    if (!cursor || planeCount_ < 4)
        return nullptr;
    const std::uint32_t c = filterPixel(x, y, coverage, color);
    if (c != 0)
        pixelOp(*this, cursor, x, y, color, c);
    // A pixel filtered down to zero coverage still returns the cursor; null is kept for refusal.
    return cursor;
}

bool StrokePenTarget::drawDab() {
    if (!PenPlaneTarget::drawDab())
        return false;
    // The owner hears only of dabs that the base class reports as drawn.
    if (owner_)
        owner_->afterDab(*this);
    return true;
}

// An index outside the store reads as 0, and setChannelValue ignores it.
std::int32_t StrokePenTarget::channelValue(std::int32_t index) const {
    return index >= 0 && index < kChannelValues ? channelValues_[static_cast<std::size_t>(index)]
                                                : 0;
}

void StrokePenTarget::setChannelValue(std::int32_t value, std::int32_t index) {
    if (index >= 0 && index < kChannelValues)
        channelValues_[static_cast<std::size_t>(index)] = value;
}

// Grows only, and growth drops the old block, so earlier pointers become invalid. The whole buffer
// is zeroed on each successful call, not just the first count elements.
void *StrokePenTarget::reserveMargin(std::int32_t count) {
    if (count > 0 && static_cast<std::uint64_t>(count) > margin_.count()) {
        margin_.release();
        if (!margin_.resize(static_cast<std::uint64_t>(count)))
            return nullptr;
    }
    if (margin_.data())
        std::memset(margin_.data(), 0, margin_.count() * margin_.elementSize());
    return margin_.data();
}

// The amount is capped at 255 and scaled by the colour's own alpha: amount 128 with alpha 128
// gives 16384 / 255 = 64. A transparent colour thus gets amount 0.
std::uint32_t StrokePenTarget::mixByAlpha(std::uint32_t color, std::uint32_t other,
                                          std::uint32_t amount) {
    return mix(color, other, std::min<std::uint32_t>(amount, 255) * (color >> 24) / 255);
}

std::uint32_t StrokePenTarget::mix(std::uint32_t color, std::uint32_t other, std::uint32_t amount) {
    mixPixelColor(color, other, amount);
    return color;
}

void StrokePenTarget::copyPixel(std::uint32_t &dst, std::uint32_t src) {
    dst = src;
}

ChannelSums *StrokePenTarget::nextSums(ChannelSums *sums) {
    return sums ? sums + 1 : nullptr;
}

void StrokePenTarget::clearSums(ChannelSums &sums) {
    sums = {};
}

void StrokePenTarget::addPixel(ChannelSums *sums, std::int32_t index,
                               const std::uint8_t *const *planes) {
    if (sums && planes)
        addPlanes(sums[index], planes, 1);
}

void StrokePenTarget::subPixel(ChannelSums *sums, std::int32_t index,
                               const std::uint8_t *const *planes) {
    if (sums && planes)
        addPlanes(sums[index], planes, -1);
}

// Fully transparent pixels are left out of both sums and count, and the result says whether the
// pixel was taken in.
bool StrokePenTarget::addCountedPixel(ChannelSums *sums, std::int32_t index,
                                      const std::uint8_t *const *planes) {
    if (!sums || !planes || planes[3][0] == 0)
        return false;
    addPlanes(sums[index], planes, 1);
    addTo(sums[index].count, 1);
    return true;
}

// Must be given the same plane values that were added, or sums and count drift apart.
bool StrokePenTarget::subCountedPixel(ChannelSums *sums, std::int32_t index,
                                      const std::uint8_t *const *planes) {
    if (!sums || !planes || planes[3][0] == 0)
        return false;
    addPlanes(sums[index], planes, -1);
    addTo(sums[index].count, -1);
    return true;
}

void StrokePenTarget::addSums(ChannelSums &sums, const ChannelSums *array, std::int32_t index) {
    if (array)
        addSumsScaled(sums, array[index], 1);
}

void StrokePenTarget::subSums(ChannelSums &sums, const ChannelSums *array, std::int32_t index) {
    if (array)
        addSumsScaled(sums, array[index], -1);
}

// Packs blue in the low byte up to alpha in the high byte, every channel divided by the same n.
std::uint32_t StrokePenTarget::averageSums(const ChannelSums &sums, std::int32_t n) const {
    return byteAverage(sums.b, n) | byteAverage(sums.g, n) << 8 | byteAverage(sums.r, n) << 16 |
           byteAverage(sums.a, n) << 24;
}

std::uint32_t StrokePenTarget::colorAverage(const ChannelSums &sums, std::int32_t n) const {
    // Colour over the counted (visible) pixels, alpha over all n.
    const auto unsignedAverage = [](std::int32_t sum, std::int32_t count) {
        return count == 0 ? 0u
                          : std::min<std::uint32_t>(255, static_cast<std::uint32_t>(sum) /
                                                             static_cast<std::uint32_t>(count));
    };
    // Four pixels, two of them visible with blue 200 and alpha 255, give blue 400 / 2 = 200 and
    // alpha 510 / 4 = 127. Reading the colour sums as unsigned keeps totals past 2^31 usable.
    return unsignedAverage(sums.b, sums.count) | unsignedAverage(sums.g, sums.count) << 8 |
           unsignedAverage(sums.r, sums.count) << 16 | byteAverage(sums.a, n) << 24;
}

// Widths round up to a multiple of 16, so 100 becomes 112 and each row takes 448 bytes. An
// unchanged rounded width keeps the rows and their contents; any other, smaller ones included,
// replaces the block and invalidates workRow pointers.
bool StrokePenTarget::reserveWidth(std::int32_t count) {
    const std::int32_t w = (std::max(count, 0) + 15) & ~15;
    if (w == workWidth_ && (w == 0 || workBlock_.data()))
        return true;
    const std::uint64_t bytes = static_cast<std::uint64_t>(kWorkRows) * w * 4;
    workBlock_.release();
    std::fill(std::begin(workRows_), std::end(workRows_), nullptr);
    // Reset before allocating, so that after a failure the rows are null, the width is 0 and a
    // later call tries again.
    workWidth_ = 0;
    if (w == 0)
        return true;
    if (!workBlock_.resize(bytes))
        return false;
    std::memset(workBlock_.data(), 0, bytes);
    for (std::int32_t k = 0; k < kWorkRows; ++k)
        workRows_[k] = workBlock_.data() + static_cast<std::size_t>(k) * w * 4;
    workWidth_ = w;
    return true;
}

// Null outside the plane or before prepareCurve has succeeded, so callers can probe neighbours
// without their own bounds test.
std::uint16_t *StrokePenTarget::trackingAt(std::int32_t x, std::int32_t y) {
    if (!tracking_.data() || x < 0 || y < 0 || x >= trackingSize_.w || y >= trackingSize_.h)
        return nullptr;
    return tracking_.as<std::uint16_t>() + static_cast<std::size_t>(y) * trackingSize_.w + x;
}

bool StrokePenTarget::prepareCurve() {
    const Size size = targetRect.size();
    if (size.w <= 0 || size.h <= 0)
        return false;
    // This shortcut holds only if whoever writes the plane also widens touched; a value written
    // outside that rectangle would survive into the next stroke.
    if (tracking_.data() && size == trackingSize_) {
        // Only what the previous stroke touched needs clearing.
        Box dirty = Box::fromRect(touched);
        // Cutting to the plane keeps trackingAt from returning null in the loop.
        if (intersectBox(dirty, Box::fromSize(size)))
            for (std::int32_t y = dirty.y; y < dirty.y + dirty.h; ++y)
                std::fill_n(trackingAt(dirty.x, y), dirty.w, std::uint16_t{0});
    } else {
        tracking_.release();
        // The size is cleared with the block, so a failed allocation cannot leave a size that
        // matches on the next call.
        trackingSize_ = {};
        const std::uint64_t count = static_cast<std::uint64_t>(size.w) * size.h;
        if (!tracking_.resize(count))
            return false;
        std::memset(tracking_.data(), 0, count * sizeof(std::uint16_t));
        trackingSize_ = size;
    }
    touched = {};
    return true;
}

} // namespace morvane
