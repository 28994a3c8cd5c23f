/*
 * Keeps an ordered list of owned masks and at most one traced outline that belongs to one of them.
 * New masks are built detached by createMask, newMask or copyMask and become part of the list
 * through insertAt or replaceAt, which take ownership and set the owner. Changes to the order end
 * in renumber, so a mask's stored index matches its position again. loadDrawMask fills the outline
 * and records whose it is, tickOutline advances it, and detachAt and moveMask shift that record
 * along with the masks.
 */
#include "core/paper/masks/maskList.h"

#include "core/base/appException.h"
#include "core/base/blockAdapters.h"
#include "core/base/messageSink.h"
#include "core/base/planeArray.h"
#include "core/paper/masks/maskTraceScratch.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

namespace morvane {

MaskList::MaskList(PaperSizeFn paperSize) : paperSize_(std::move(paperSize)) {}

MaskList::~MaskList() = default;

Size MaskList::paperSize() const {
    return paperSize_ ? paperSize_() : size_;
}

Mask *MaskList::at(std::int32_t index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return masks_[static_cast<std::size_t>(index)].get();
}

// Must run after any change to the order of masks_, since each mask carries its own copy of its
// position.
std::int32_t MaskList::renumber() {
    for (std::int32_t i = 0; i < count(); ++i)
        masks_[static_cast<std::size_t>(i)]->setIndex(i);
    return count();
}

// A null rect gives a mask without image, which selects nothing. Exceptions from the allocation
// pass through to the caller here; newMask is the variant that catches them.
std::unique_ptr<Mask> MaskList::createMask(std::int32_t index, std::int32_t kind, const Box *rect) {
    if (kind != kMaskKind)
        return nullptr;
    auto mask = std::make_unique<Mask>(index, this);
    if (rect && (!isBlockImageRect(*rect) || !mask->createImage(paperSize(), *rect)))
        return nullptr;
    return mask;
}

std::unique_ptr<Mask> MaskList::newMask(std::int32_t index, const Box *rect) {
    try {
        return createMask(index, kMaskKind, rect);
    } catch (const std::exception &e) {
        // Only exceptions are reported here; a refused kind or rectangle comes back from
        // createMask as a plain null without a message.
        threadSink().error(AppException::messageOf(isMemoryFailure(e) ? 5 : 4));
    }
    return nullptr;
}

// Each call uses up a number, renaming included: with the counter at 0 the next name ends in 1.
std::string MaskList::makeNewName() {
    ++nameCounter_;
    return defaultName_ + " " + std::to_string(nameCounter_);
}

// The new mask goes directly behind the one at index, which is clamped into the list. With 3
// masks, index 1 inserts at position 2, and index 9 is clamped to 2 and appends at position 3. An
// empty list takes it at 0.
std::int32_t MaskList::addMask(std::int32_t index, const Box *rect) {
    const std::int32_t at = masks_.empty() || index < 0 ? 0 : std::min(index, count() - 1);
    auto mask = newMask(at, rect);
    if (!mask)
        return -1;
    mask->setName(makeNewName());
    if (mask->hasImage() && !mask->fill(0))
        return -1;
    const std::int32_t position = masks_.empty() ? 0 : at + 1;
    return insertAt(position, std::move(mask));
}

// Lands at position 0 only when the list is empty, as addMask inserts behind an existing first
// mask. collectImageIndices treats position 0 as the selection, so this has to come before other
// masks are added.
std::int32_t MaskList::createSelectionMask() {
    const std::int32_t position = addMask(0, nullptr);
    if (position < 0)
        return -1;
    at(position)->setName(kSelectionName);
    // addMask has just used a number for a name that was overwritten; from here numbering starts
    // at 1 again.
    nameCounter_ = 0;
    return position;
}

std::int32_t MaskList::insertAt(std::int32_t index, std::unique_ptr<Mask> mask) {
    if (!mask || index < 0 || index > count())
        return -1;
    mask->setOwner(this);
    masks_.insert(masks_.begin() + index, std::move(mask));
    renumber();
    return index;
}

bool MaskList::replaceAt(std::int32_t index, std::unique_ptr<Mask> mask,
                         std::unique_ptr<Mask> *out) {
    if (!mask || !at(index))
        return false;
    mask->setOwner(this);
    // After the swap, mask holds the old entry: it goes to the caller through out, or is destroyed
    // on return when out is null.
    std::swap(masks_[static_cast<std::size_t>(index)], mask);
    if (out)
        *out = std::move(mask);
    renumber();
    return true;
}

bool MaskList::detachAt(std::int32_t index, std::unique_ptr<Mask> *out) {
    if (!at(index))
        return false;
    std::unique_ptr<Mask> old = std::move(masks_[static_cast<std::size_t>(index)]);
    masks_.erase(masks_.begin() + index);
    if (outlineIndex_ == index) {
        outlineIndex_ = -1;
        outline_.clear();
    } else if (outlineIndex_ > index) {
        --outlineIndex_; // the outline stays with its mask
    }
    renumber();
    if (out)
        *out = std::move(old);
    return true;
}

// Moving to the same position returns -1, just like an invalid index, so -1 here means that
// nothing changed.
std::int32_t MaskList::moveMask(std::int32_t from, std::int32_t to) {
    if (from == to || !at(from) || !at(to))
        return -1;
    const auto first = masks_.begin();
    // Rotating shifts the masks in between by one. For A B C D, moving 1 to 3 gives A C D B, and
    // an outline on C goes from 2 to 1; moving 3 to 1 gives A D B C, and an outline on B goes from
    // 1 to 2.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
    if (outlineIndex_ == from)
        outlineIndex_ = to;
    else if (outlineIndex_ >= std::min(from, to) && outlineIndex_ <= std::max(from, to))
        outlineIndex_ += from < to ? -1 : 1;
    renumber();
    return to;
}

bool MaskList::renameToDefault(std::int32_t index) {
    Mask *mask = at(index);
    if (!mask)
        return false;
    mask->setName(makeNewName());
    return true;
}

// Swaps position by position, so a second call with the same untouched lists restores the first
// state.
bool MaskList::exchangeAll(OwnedMaskList &other) {
    if (other.count() != count())
        return false;
    for (std::size_t i = 0; i < masks_.size(); ++i) {
        std::swap(masks_[i], other.masks[i]);
        if (masks_[i])
            masks_[i]->setOwner(this);
    }
    renumber();
    return true;
}

std::unique_ptr<Mask> MaskList::copyMask(std::int32_t index) {
    const Mask *source = at(index);
    if (!source || source->kind() != kMaskKind)
        return nullptr;
    auto copy = newMask(index, nullptr);
    if (!copy || !copy->copyFrom(*source))
        return nullptr;
    return copy;
}

// The copy ends up at position to, pushing later masks back; to equal to count() appends.
std::int32_t MaskList::duplicate(std::int32_t from, std::int32_t to) {
    if (to < 0 || to > count())
        return -1;
    auto copy = copyMask(from);
    if (!copy)
        return -1;
    return insertAt(to, std::move(copy));
}

bool MaskList::cropToPaper(std::int32_t index, std::unique_ptr<Mask> *out) {
    Mask *old = at(index);
    if (!old || !old->hasImage() || old->kind() != kMaskKind)
        return false;
    const Box paper = Box::fromSize(paperSize());
    auto mask = newMask(index, &paper);
    if (!mask)
        return false;
    Box from = paper;
    // When the old mask lies wholly off the paper nothing is copied, and the result is a
    // paper-sized mask that selects nothing.
    if (intersectBox(from, old->rect())) {
        Point to = from.position();
        if (!mask->image()->copyRectFrom(*old->image(), to, from))
            return false;
    }
    mask->setName(*old);
    mask->compact();
    mask->updateThumbnail(mask->rect());
    return replaceAt(index, std::move(mask), out);
}

bool MaskList::tickOutline(std::int32_t slot) {
    if (!at(outlineIndex_) || outline_.points().total() == 0)
        return false;
    return outline_.tick(slot);
}

// Returns how many positions were written, or -1 when memory runs out. Entries behind them stay
// -1: with images at 0, 2 and 3 of 4 masks and the selection skipped, out starts 2, 3 and the
// result is 2. The early return of 0 leaves out untouched.
std::int32_t MaskList::collectImageIndices(std::vector<std::int32_t> &out,
                                           bool skipSelection) const {
    if (masks_.empty() || (skipSelection && count() == 1))
        return 0;
    try {
        // Always room for every position as a 32-bit value.
        out.assign(static_cast<std::size_t>(count()) + 2, -1);
    } catch (const std::exception &e) {
        if (!isMemoryFailure(e))
            throw;
        return -1;
    }
    std::int32_t n = 0;
    for (std::int32_t i = skipSelection ? 1 : 0; i < count(); ++i)
        if (at(i)->hasImage())
            out[static_cast<std::size_t>(n++)] = i;
    return n;
}

// Tracing the border of a mask for the marching ants.
bool MaskList::loadDrawMask(std::int32_t index, MaskTraceScratch &scratchSource, const Box *limit) {
    // The old outline is dropped first, so after any failure below tickOutline finds no mask at -1
    // and returns false.
    outlineIndex_ = -1;
    outline_.clear();
    Mask *mask = at(index);
    if (!mask || !mask->hasImage())
        return false;
    mask->compact();
    Box work = mask->rect();
    if (limit && !intersectBox(work, *limit))
        return false;
    PlaneArray1 *scratch = scratchSource.maskPlane(work);
    if (!scratch)
        return false;
    Channel *plane = scratch->entryAt(0);
    const BlkImgChannel *source = mask->plane();
    if (!plane || !source)
        return false;
    // work is in paper coordinates, but the plane is addressed from the corner of scratch->rect:
    // with that corner at x = -64, paper column -10 is plane column 54.
    for (std::int32_t y = work.y; y < work.y + work.h; ++y)
        if (source->readRow(Point{work.x, y}, work.w,
                            plane->getPixelPtr(work.x - scratch->rect.x, y - scratch->rect.y),
                            static_cast<std::uint32_t>(work.w)) !=
            static_cast<std::uint32_t>(work.w))
            return false;
    // An all-zero mask has no content bounds and so ends here without an outline.
    Box content;
    if (!mask->contentBounds(content) || !intersectBox(content, scratch->rect))
        return false;
    outline_.beginTrace();
    BMPIFProxy image(scratch);
    // Box holds a size, Rect exclusive far edges: x 10 with width 5 becomes left 10, right 15.
    const Rect area{content.x, content.y, content.x + content.w, content.y + content.h};
    OutlinePoints &points = outline_.points();
    // Both passes are needed for a complete border; if either fails, the edges already gathered
    // are discarded.
    if (!points.traceRowEdges(image, &area) || !points.traceColumnEdges(image, &area)) {
        outline_.clear();
        return false;
    }
    outlineIndex_ = index;
    return true;
}

} // namespace morvane
