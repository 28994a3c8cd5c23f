/*
 * Keeps label pictures in two blocks, one of grey bytes and one of 32-bit pixels, where picture n
 * starts at n times w_ * h_ in either. A label's form says which block holds its picture; the same
 * slot in the other block is then meaningless. keep chooses the form and fills the slot, holds
 * compares what a picture was drawn from, and copy writes part of it out. copy checks neither text
 * nor font, so holds must be asked first.
 */
#include "gui/uiframe/keptLabels.h"

#include "core/base/greyPixels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

namespace {

// Equal texts. Two strings sharing their characters are equal without reading them: shared
// characters are copied before either string is changed.
bool sameText(const QString &a, const QString &b) {
    if (a.size() != b.size())
        return false;
    if (a.isSharedWith(b) && a.constData() == b.constData())
        return true;
    return a == b;
}

// Whether every pixel of the w x h corner of image is an opaque grey.
bool allGrey(const Dib32 &image, std::int32_t w, std::int32_t h) {
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint32_t *row = image.pixel32(0, y);
        // The pixel is rebuilt from its lowest byte; a differing colour channel or alpha makes the
        // comparison fail, so the single byte kept later loses nothing.
        for (std::int32_t x = 0; x < w; ++x)
            if (row[x] != pixelOfGrey(row[x] & 0xFF))
                return false;
    }
    return true;
}

} // namespace

// font_ stays as it was, but w_ is now 0 and keep takes only positive widths, so the next keep
// sets size, scale and font anew.
void KeptLabels::clear() {
    labels_.clear();
    greys_.reset();
    wholes_.reset();
    room_ = 0;
    w_ = h_ = scale_ = 0;
}

bool KeptLabels::holds(std::int32_t n, std::int32_t w, std::int32_t h, const QFont &font,
                       std::int32_t scale, const QString &text) const {
    if (n < 0 || static_cast<std::size_t>(n) >= labels_.size() || w != w_ || h != h_ ||
        scale != scale_)
        return false;
    const Label &label = labels_[static_cast<std::size_t>(n)];
    return label.form != Form::kNone && font == font_ && sameText(label.text, text);
}

void KeptLabels::prefetch(std::int32_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= labels_.size())
        return;
    __builtin_prefetch(&labels_[static_cast<std::size_t>(n)]);
    const std::size_t px = pixels();
    const std::uint8_t *greys = greys_.get() + static_cast<std::size_t>(n) * px;
    for (std::size_t at = 0; at < px; at += 64)
        __builtin_prefetch(greys + at);
    // The steps may stop short of the picture's end: with 100 pixels they touch bytes 0 and 64,
    // and this one adds byte 99.
    __builtin_prefetch(greys + px - 1);
}

bool KeptLabels::grow(std::size_t count) {
    if (count <= room_)
        return true;
    const std::size_t px = pixels();
    std::unique_ptr<std::uint8_t[]> greys(new (std::nothrow) std::uint8_t[count * px]);
    std::unique_ptr<std::uint32_t[]> wholes;
    if (wholes_)
        wholes.reset(new (std::nothrow) std::uint32_t[count * px]);
    // Both blocks are in hand before a member changes, so a failed allocation leaves the kept
    // labels usable.
    if (!greys || (wholes_ && !wholes))
        return false;
    // Only labels that hold something are moved: the rest of the old room is garbage.
    for (std::size_t n = 0; n < labels_.size(); ++n) {
        if (labels_[n].form == Form::kGrey)
            std::memcpy(greys.get() + n * px, greys_.get() + n * px, px);
        else if (labels_[n].form == Form::kWhole)
            std::memcpy(wholes.get() + n * px, wholes_.get() + n * px, px * 4);
    }
    greys_ = std::move(greys);
    wholes_ = std::move(wholes);
    room_ = count;
    return true;
}

// Sized by room_, so it must run after grow has made room for the label, as it does in keep. Until
// a picture that is not grey is kept, no memory goes to this block.
bool KeptLabels::haveWholes() {
    if (!wholes_)
        wholes_.reset(new (std::nothrow) std::uint32_t[room_ * pixels()]);
    return wholes_ != nullptr;
}

void KeptLabels::keep(std::int32_t n, const Dib32 &image, std::int32_t w, std::int32_t h,
                      const QFont &font, std::int32_t scale, const QString &text) {
    if (n < 0 || w <= 0 || h <= 0 || !image.isValid() || w > image.width || h > image.height)
        return;
    if (w != w_ || h != h_ || scale != scale_ || !(font == font_)) {
        clear();
        w_ = w;
        h_ = h;
        scale_ = scale;
        font_ = font;
    }
    // Labels kept in order from 0 take the room through 16, 24 and 36: label 16 asks for max(17,
    // 24, 16).
    const std::size_t at = static_cast<std::size_t>(n);
    // Grown by half again at least, so that labels kept one by one in index order move a few
    // times, not once a label.
    if (at >= room_ && !grow(std::max({at + 1, room_ + room_ / 2, std::size_t{16}})))
        return;
    if (labels_.size() <= at)
        labels_.resize(at + 1);
    Label &label = labels_[at];
    // Reset first, so that a failure in haveWholes leaves the slot not kept rather than still
    // paired with its old text.
    label.form = Form::kNone;
    const std::size_t px = pixels();
    if (allGrey(image, w, h)) {
        std::uint8_t *to = greys_.get() + at * px;
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint32_t *row = image.pixel32(0, y);
            for (std::int32_t x = 0; x < w; ++x)
                *to++ = static_cast<std::uint8_t>(row[x]);
        }
        label.form = Form::kGrey;
    } else {
        if (!haveWholes())
            return;
        for (std::int32_t y = 0; y < h; ++y)
            std::memcpy(wholes_.get() + at * px + static_cast<std::size_t>(y) * w,
                        image.pixel32(0, y), static_cast<std::size_t>(w) * 4);
        label.form = Form::kWhole;
    }
    label.text = text;
}

void KeptLabels::copy(std::int32_t n, const Box &part, Dib32 &target, Point at) const {
    if (n < 0 || static_cast<std::size_t>(n) >= labels_.size() || part.x < 0 || part.y < 0 ||
        part.w <= 0 || part.h <= 0 || part.x + part.w > w_ || part.y + part.h > h_ || at.x < 0 ||
        at.y < 0 || at.x + part.w > target.width || at.y + part.h > target.height)
        return;
    const Form form = labels_[static_cast<std::size_t>(n)].form;
    // Counted in pixels from the block's start: for 40 x 20 labels, part (3, 5) of label 2 begins
    // at 2 * 800 + 5 * 40 + 3 = 1803.
    const std::size_t first =
        static_cast<std::size_t>(n) * pixels() + static_cast<std::size_t>(part.y) * w_ + part.x;
    std::uint32_t *to = target.pixel32(at.x, at.y);
    if (form == Form::kGrey) {
        pixelsOfGreyRows(greys_.get() + first, w_, to, target.stride, part.w, part.h);
    } else if (form == Form::kWhole) {
        const std::uint32_t *from = wholes_.get() + first;
        for (std::int32_t y = 0; y < part.h; ++y) {
            std::memcpy(to, from, static_cast<std::size_t>(part.w) * 4);
            from += w_;
            // target.stride counts bytes while w_ counts pixels, hence the byte pointer here.
            to = reinterpret_cast<std::uint32_t *>(reinterpret_cast<std::uint8_t *>(to) +
                                                   target.stride);
        }
    }
}

} // namespace morvane
