/*
 * Turns the current mask and the paper texture into 8-bit coverage rows and applies them to single
 * values, rows and images. Binding the mask fixes the area and a state, preparing the rows adds or
 * drops the texture, and the state then selects a row callback and a value callback. A row
 * callback goes through the row cache and computes a missed row across the area in shared buffers.
 * The order bind, prepare, select matters, since each step reads the state the one before it left;
 * rebind runs all three.
 */
#include "core/paper/maskRowSource.h"

#include "core/base/appException.h"
#include "core/base/bmpif.h"
#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

namespace {

bool contains(const Box &b, Point p) {
    // The right and bottom edges are exclusive, and the sums are 64-bit so that a box near the end
    // of the int range does not wrap.
    return p.x >= b.x && p.y >= b.y && std::int64_t{p.x} < std::int64_t{b.x} + b.w &&
           std::int64_t{p.y} < std::int64_t{b.y} + b.h;
}

bool ensureSize(std::vector<std::uint8_t> &buffer, std::int32_t n) {
    // Buffers grow but do not shrink, so one may be longer than the present area is wide; the
    // compute functions cut their length to the area for that reason.
    if (n <= 0 || static_cast<std::int32_t>(buffer.size()) >= n)
        return true;
    try {
        buffer.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return false;
    }
    return true;
}

} // namespace

MaskRowSource::MaskRowSource() = default;

// The paper may be half destroyed when its row source goes: nothing of it is read here.
MaskRowSource::~MaskRowSource() = default;

void MaskRowSource::attach(Paper *paper, MaskList *masks) {
    paper_ = paper;
    masks_ = masks;
    clearRows();
    reset();
}

std::int32_t MaskRowSource::cacheCapacity(std::int32_t rows, std::int32_t maxBrush) {
    // With 3000 rows and a brush of 500 this is max(200, 1000, 1500) = 1500; with 600 rows the
    // brush term wins and gives 1000.
    return std::max({kMinCapacity, 2 * maxBrush, rows / 2});
}

std::int32_t MaskRowSource::maxBrush() const {
    return paper_ && paper_->limits() ? paper_->limits()->maxBrushSize : kDefaultMaxBrush;
}

bool MaskRowSource::textureActive() const {
    return texture_ && texture_->isActive();
}

void MaskRowSource::dropRows() {
    if (cache_.cachedCount() == 0)
        return;
    for (std::int32_t y = cache_.firstRow(); y <= cache_.lastRow(); ++y)
        cache_.evictRow(y);
}

bool MaskRowSource::setRange(std::int32_t first, std::int32_t rows) {
    if (rows <= 0)
        return false;
    // The last row passed on is inclusive: first 10 with 5 rows covers 10..14.
    return cache_.configure(cacheCapacity(rows, maxBrush()), first, first + rows - 1);
}

bool MaskRowSource::lockRows(std::int32_t capacity) {
    if (!ready_ || area_.isEmpty())
        return false;
    // The requested capacity can only raise the usual one, so locking a few rows does not leave
    // drawing with a smaller cache.
    return cache_.configure(std::max(capacity, cacheCapacity(area_.h, maxBrush())), area_.y,
                            area_.y + area_.h - 1);
}

void MaskRowSource::clearRows() {
    dropRows();
    if (paper_ && paper_->lazyComposite().isValid())
        setRange(0, paper_->size().h);
}

// Forgets the binding but keeps the texture pointer, the mask switch and the buffers. The state
// ends as kNothing, for which the value callback passes values through unchanged.
void MaskRowSource::reset() {
    clearRows();
    ready_ = false;
    state_ = kNothing;
    layerIndex_ = maskIndex_ = -1;
    layerRect_ = maskRect_ = area_ = Box{};
    mask_ = nullptr;
    selectCallbacks();
}

bool MaskRowSource::bindCurrentMask(bool force) {
    Mask *mask = paper_ && masks_ ? masks_->at(paper_->currentMask()) : nullptr;
    if (!mask || !mask->hasImage()) {
        if (force || ready_)
            reset();
        ready_ = false;
        return false;
    }
    const std::int32_t layerIndex = paper_->currentLayer();
    const LayerBase *layer = paper_->layers().at(layerIndex);
    const Box layerRect = layer ? layer->rect() : Box{};
    // An unforced call keeps the cached rows only if the layer's index and rectangle and the
    // mask's index, pointer and rectangle all match. Edited mask pixels are not noticed by this
    // test, so they need force.
    if (!force && ready_ && (state_ == kMask || state_ == kMaskAndTexture) &&
        layerIndex == layerIndex_ && layerRect == layerRect_ &&
        paper_->currentMask() == maskIndex_ && mask == mask_ && mask->rect() == maskRect_)
        return true;
    // This has to come before the fields are filled, because it clears them; it also drops the
    // rows of the former binding.
    reset();
    layerIndex_ = layerIndex;
    layerRect_ = layerRect;
    state_ = kMask;
    maskIndex_ = paper_->currentMask();
    maskRect_ = mask->rect();
    mask_ = mask;
    // Joining both rectangles gives layer pixels outside the mask a row of their own, in which
    // they read 0.
    area_ = unionOfBoxes(maskRect_, layerRect_);
    if (!setRange(area_.y, area_.h) || !ensureSize(maskBuf_, area_.w))
        return false;
    ready_ = true;
    return true;
}

bool MaskRowSource::prepareRows(bool) {
    // Without a valid composite the texture is left out of account and the answer is just what the
    // binding achieved.
    if (!paper_ || !paper_->lazyComposite().isValid())
        return ready_;
    if (!textureActive()) {
        if (state_ == kMaskAndTexture) {
            state_ = kMask;
            // The rows held the texture; the mask's own area keeps its range.
            dropRows();
            setRange(area_.y, area_.h);
        }
        return ready_;
    }
    if (state_ == kMask) {
        state_ = kMaskAndTexture;
    } else if (state_ == kNothing) {
        // With no mask bound, the current layer's rectangle alone bounds the drawing.
        state_ = kTexture;
        layerIndex_ = paper_->currentLayer();
        const LayerBase *layer = paper_->layers().at(layerIndex_);
        layerRect_ = layer ? layer->rect() : Box{};
        area_ = layerRect_;
    }
    // Rows go even when the state already included the texture, because they hold finished
    // products that may come from its earlier content.
    dropRows();
    if (!setRange(area_.y, area_.h) || !ensureSize(textureBuf_, area_.w) ||
        (state_ == kMaskAndTexture && !ensureSize(maskBuf_, area_.w)))
        return false;
    ready_ = true;
    return true;
}

void MaskRowSource::rebind(bool force) {
    bindCurrentMask(force);
    prepareRows(force);
    if (ready_)
        selectCallbacks();
}

// With the mask switched off, a mask alone passes values through, while mask and texture together
// fall back to the texture. setMaskEnabled only stores the flag, so this must run again before the
// change shows. multiplyRow and applyToImage compare valueFn_ with passValue to recognise the
// pass-through case.
void MaskRowSource::selectCallbacks() {
    rowFn_ = maskRow;
    valueFn_ = scaleValue;
    switch (state_) {
    case kNothing:
        valueFn_ = passValue;
        break;
    case kMask:
        if (!maskEnabled_)
            valueFn_ = passValue;
        break;
    case kTexture:
        rowFn_ = textureRow;
        break;
    case kMaskAndTexture:
        rowFn_ = maskEnabled_ ? maskTextureRow : textureRow;
        break;
    default:
        break;
    }
}

// The result points at the coverage of point, with the rest of the area's row behind it, so
// callers can take a whole run from one call. Rows are looked up by y alone, without regard to
// which compute made them; they must therefore be dropped whenever another compute takes over.
const std::uint8_t *MaskRowSource::cachedRow(Point point, Compute compute) {
    if (!contains(area_, point))
        return nullptr;
    if (CachedRow *row = cache_.findRow(point.y);
        row && point.x >= row->x && point.x < row->x + row->length)
        return row->pixel(point.x);
    std::int32_t length = 0;
    const std::uint8_t *bytes = compute(*this, point.y, length);
    if (!bytes || length <= 0 || point.x >= area_.x + length)
        return nullptr;
    // Short of memory for the cache the row just computed serves (until the next one is),
    // so that drawing never loses a row to the cache.
    if (!cache_.insertRow(Point{area_.x, point.y}, bytes, length))
        return bytes + (point.x - area_.x);
    CachedRow *row = cache_.findRow(point.y);
    if (!row || point.x >= row->x + row->length)
        return nullptr;
    return row->pixel(point.x);
}

const std::uint8_t *MaskRowSource::computeMask(MaskRowSource &s, std::int32_t y,
                                               std::int32_t &length) {
    length = std::min(static_cast<std::int32_t>(s.maskBuf_.size()), s.area_.w);
    return s.readMaskRowInto(s.maskBuf_.data(), s.area_.x, y, length) == length ? s.maskBuf_.data()
                                                                                : nullptr;
}

const std::uint8_t *MaskRowSource::computeTexture(MaskRowSource &s, std::int32_t y,
                                                  std::int32_t &length) {
    length = std::min(static_cast<std::int32_t>(s.textureBuf_.size()), s.area_.w);
    if (!s.texture_ || length <= 0)
        return nullptr;
    // Where the texture gives nothing it reads 255: drawing is not held back.
    s.texture_->readRowA8(s.area_.x, y, s.textureBuf_.data(), length);
    return s.textureBuf_.data();
}

const std::uint8_t *MaskRowSource::computeBoth(MaskRowSource &s, std::int32_t y,
                                               std::int32_t &length) {
    const std::uint8_t *mask = computeMask(s, y, length);
    if (!mask || !s.texture_)
        return nullptr;
    const std::int32_t n = std::min(length, static_cast<std::int32_t>(s.textureBuf_.size()));
    s.texture_->readRowA8(s.area_.x, y, s.textureBuf_.data(), n);
    // The product may overwrite the mask bytes because computeMask fills the buffer afresh on each
    // call.
    BlendDispatch::rowMultiply(s.maskBuf_.data(), s.textureBuf_.data(), n);
    length = n;
    return s.maskBuf_.data();
}

const std::uint8_t *MaskRowSource::maskRow(MaskRowSource &s, Point point) {
    return s.cachedRow(point, computeMask);
}

const std::uint8_t *MaskRowSource::textureRow(MaskRowSource &s, Point point) {
    return s.cachedRow(point, computeTexture);
}

const std::uint8_t *MaskRowSource::maskTextureRow(MaskRowSource &s, Point point) {
    return s.cachedRow(point, computeBoth);
}

std::uint32_t MaskRowSource::passValue(MaskRowSource &, Point, std::uint32_t value) {
    return value;
}

std::uint32_t MaskRowSource::scaleValue(MaskRowSource &s, Point point, std::uint32_t value) {
    const std::uint8_t *coverage = s.rowFn_(s, point);
    if (!coverage)
        return 0;
    // Coverage 128 scales 200 to 25600 / 255, rounded down to 100. The 64-bit product keeps large
    // values from wrapping before the division.
    return static_cast<std::uint32_t>(std::uint64_t{*coverage} * value / 255);
}

std::uint8_t *MaskRowSource::multiplyRow(Point point, std::int32_t n, std::uint8_t *row) {
    if (valueFn_ == passValue)
        return row;
    // Nothing may be drawn outside the area: the parts of the row before and past it are
    // cleared, the part inside is multiplied by the coverage.
    const std::int64_t begin = std::clamp<std::int64_t>(std::int64_t{area_.x} - point.x, 0, n);
    // For an area at x 10 and 20 wide, a row from x 5 with n 40 gives begin 5 and end 25: bytes
    // 0..4 and 25..39 are cleared, 5..24 multiplied. Using begin as the lower bound keeps end from
    // falling before it when the area lies left of the row.
    const std::int64_t end =
        std::clamp<std::int64_t>(std::int64_t{area_.x} + area_.w - point.x, begin, n);
    const std::uint8_t *coverage =
        begin < end ? rowFn_(*this, {static_cast<std::int32_t>(point.x + begin), point.y})
                    : nullptr;
    // The row is untouched on this path, so a caller must take null as nothing to draw and not use
    // the bytes.
    if (!coverage)
        return nullptr;
    std::memset(row, 0, static_cast<std::size_t>(begin));
    BlendDispatch::rowMultiply(row + begin, coverage, static_cast<std::int32_t>(end - begin));
    std::memset(row + end, 0, static_cast<std::size_t>(n - end));
    return row;
}

bool MaskRowSource::applyToImage(BMPIF &image, Box &rect) {
    // Cutting rect to the area first puts every row and column of it within reach of the coverage
    // rows. A false return can leave rect already cut, and a failure further down leaves earlier
    // rows changed.
    if (!ready_ || !intersectBox(rect, area_) || !intersectBox(rect, image.getRect()) ||
        !image.hasDirectRows() || image.getBytesPerPixel() != 1)
        return false;
    for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
        std::uint8_t *p = image.rowAt(rect.x, y);
        if (!p)
            return false;
        if (valueFn_ != passValue) {
            // No row: nothing may be drawn there.
            if (const std::uint8_t *coverage = rowFn_(*this, Point{rect.x, y}))
                BlendDispatch::rowMultiply(p, coverage, rect.w);
            else
                std::memset(p, 0, static_cast<std::size_t>(rect.w));
        }
        image.commitRow(rect.x, y, rect.w);
    }
    return true;
}

std::int32_t MaskRowSource::readMaskRowInto(std::uint8_t *buffer, std::int32_t x, std::int32_t y,
                                            std::int32_t n) {
    if (n <= 0)
        return 0;
    const Box &m = maskRect_;
    const BlkImgChannel *plane = mask_ ? mask_->plane() : nullptr;
    if (!plane || y < m.y || std::int64_t{y} >= std::int64_t{m.y} + m.h) {
        std::memset(buffer, 0, static_cast<std::size_t>(n));
        return n;
    }
    std::int32_t done = 0;
    // The row is built as zeros, mask bytes, zeros. For a mask at x 10 and 8 wide, reading 20
    // bytes from x 4 gives left 6, inside 8 and 6 zeros at the end. A start past the mask makes
    // inside negative, and the whole row becomes 0.
    const std::int64_t left =
        std::min<std::int64_t>(n, std::max<std::int64_t>(0, std::int64_t{m.x} - x));
    std::memset(buffer, 0, static_cast<std::size_t>(left));
    done = static_cast<std::int32_t>(left);
    const std::int64_t inside =
        std::min<std::int64_t>(n - done, std::int64_t{m.x} + m.w - (std::int64_t{x} + done));
    if (inside > 0) {
        const auto got = static_cast<std::int32_t>(
            plane->readRow(Point{x + done, y}, static_cast<std::int32_t>(inside), buffer + done,
                           static_cast<std::uint32_t>(inside)));
        // After a short read the clearing below starts that much earlier, so no byte from a former
        // row remains.
        done += got;
    }
    std::memset(buffer + done, 0, static_cast<std::size_t>(n - done));
    return n;
}

} // namespace morvane
