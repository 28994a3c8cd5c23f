/*
 * Presents two material holders as one list by translating each view index into a holder and an
 * index within it. Lookups and selection go through map, and drawing goes to the holder of the
 * current index. Edits that add, copy, move or remove items are confined to the first holder.
 * Since the second holder's indexes start at the first one's count, a view index into it shifts
 * whenever the first grows or shrinks.
 */
#include "core/materials/toneView.h"

#include "core/base/menuModel.h"

#include <algorithm>

namespace morvane {

// With 3 items in F and 2 in S, index 4 gives S's item 1. Index 7 gives min(2, 4) = 2, one past
// S's last item. With S empty an index beyond F is handed to F unchanged, and a negative one
// becomes F's item 0, so callers that must refuse bad indexes have to check first.
MaterialObject *MatiereTone::map(std::int32_t index, std::int32_t &mapped) const {
    const std::int32_t f = first_->count();
    if (index < 0) {
        mapped = 0;
        return first_;
    }
    if (index < f) {
        mapped = index;
        return first_;
    }
    if (second_->count() > 0) {
        mapped = std::min(second_->count(), index - f);
        return second_;
    }
    mapped = index;
    return first_;
}

// After clear the current index is -1, which falls to F at index 0.
MaterialObject *MatiereTone::currentHolder(std::int32_t &mapped) const {
    if (currentIndex_ < 0 || currentIndex_ < first_->count() || second_->count() == 0) {
        mapped = currentIndex_ < 0 ? 0 : currentIndex_;
        return first_;
    }
    return map(currentIndex_, mapped);
}

bool MatiereTone::onListChanged(std::int32_t kind, std::int32_t index) {
    // A negative index names no single item, so both holders are told. Both calls are made before
    // the results are joined, as && alone would skip S when F answers false.
    if (index < 0) {
        const bool a = first_->onListChanged(kind, index);
        const bool b = second_->onListChanged(kind, index);
        return a && b;
    }
    std::int32_t m;
    MaterialObject *h = map(index, m);
    return h->onListChanged(kind, m);
}

bool MatiereTone::setEnabled(bool on) {
    enabled_ = on;
    first_->setEnabled(on);
    second_->setEnabled(on);
    return on;
}

// S keeps its tones, so count() may still be above 0 afterwards. The answer is what F's clear
// returned.
std::int32_t MatiereTone::clear() {
    const std::int32_t n = first_->clear();
    currentIndex_ = -1;
    extendedChosen_ = false;
    return n;
}

// An invalid index changes nothing. Otherwise the holder's own selection is moved along with the
// view's, because the drawing calls are passed on without an index.
bool MatiereTone::select(std::int32_t index) {
    if (!isValidIndex(index))
        return false;
    currentIndex_ = index;
    std::int32_t m;
    MaterialObject *h = map(index, m);
    h->select(m);
    extendedChosen_ = h == second_;
    return true;
}

bool MatiereTone::isValidIndex(std::int32_t index) const {
    // The range is tested before mapping, since map would turn -1 into F's item 0 and make it look
    // valid.
    if (index < 0 || index >= count())
        return false;
    std::int32_t m;
    return map(index, m)->isValidIndex(m);
}

std::int32_t MatiereTone::kindAt(std::int32_t index) const {
    std::int32_t m;
    return map(index, m)->kindAt(m);
}

bool MatiereTone::isTextureAt(std::int32_t index) const {
    std::int32_t m;
    return map(index, m)->isTextureAt(m);
}

bool MatiereTone::isToneAt(std::int32_t index) const {
    std::int32_t m;
    return map(index, m)->isToneAt(m);
}

TextureItem *MatiereTone::textureAt(std::int32_t index) const {
    std::int32_t m;
    return map(index, m)->textureAt(m);
}

ToneItem *MatiereTone::toneAt(std::int32_t index) const {
    std::int32_t m;
    return map(index, m)->toneAt(m);
}

PatternItem *MatiereTone::patternAt(std::int32_t index) const {
    std::int32_t m;
    return map(index, m)->patternAt(m);
}

// currentItem comes through here with the current index, so with nothing selected (-1) it asks F
// for item 0.
PatternParams *MatiereTone::itemAt(std::int32_t index) const {
    std::int32_t m;
    return map(index, m)->getItem(m);
}

// S is searched first, so an item found in both holders is answered with its position in S. With 3
// items in F, S's item 1 is view index 4.
std::int32_t MatiereTone::indexOf(const PatternParams *item) const {
    const std::int32_t s = second_->indexOf(item);
    if (s >= 0)
        return s + first_->count();
    return first_->indexOf(item);
}

std::int32_t MatiereTone::indexOfEqual(const PatternParams &item) const {
    const std::int32_t s = second_->indexOfEqual(item);
    if (s >= 0)
        return s + first_->count();
    return first_->indexOfEqual(item);
}

// Items of S are refused outright; for the rest F decides.
bool MatiereTone::canDuplicateAt(std::int32_t index) const {
    return !inSecond(index) && first_->canDuplicateAt(index);
}

std::int32_t MatiereTone::duplicateAt(std::int32_t index) {
    return inSecond(index) ? -1 : first_->duplicateAt(index);
}

bool MatiereTone::canRemoveAt(std::int32_t index) const {
    return !inSecond(index) && first_->canRemoveAt(index);
}

bool MatiereTone::removeAt(std::int32_t index) {
    if (inSecond(index) || !first_->removeAt(index))
        return false;
    // Keeps the current index inside the shortened list; when the last remaining item goes, it
    // becomes -1.
    if (currentIndex_ >= count())
        currentIndex_ = count() - 1;
    return true;
}

const std::string *MatiereTone::currentName() const {
    std::int32_t m;
    return currentHolder(m) == first_ ? first_->currentName() : second_->currentName();
}

std::int32_t MatiereTone::addDefaults() {
    return first_->addDefaults();
}

bool MatiereTone::renameAt(std::int32_t index, const std::string &text) {
    std::int32_t m;
    return map(index, m)->renameAt(m, text);
}

// Command ids run on across the separator, so an id minus firstId is the view index: with 3 items
// in F, S's entries start at firstId + 3. A holder without the marked item gets -1, and when F
// adds no entries S's part is not added either.
std::int32_t MatiereTone::fillMenu(MenuModel &menu, std::int32_t firstId, bool,
                                   std::int32_t marked) const {
    const std::int32_t f = first_->count();
    const bool markInFirst = marked >= 0 && marked < f;
    if (first_->fillMenu(menu, firstId, false, markInFirst ? marked : -1) <= 0)
        return -1;
    menu.appendSeparator();
    const bool markInSecond = marked >= f && marked < count();
    return second_->fillMenu(menu, firstId + f, true, markInSecond ? marked - f : -1);
}

std::int32_t MatiereTone::setReplacementColours(std::uint32_t foreground,
                                                std::uint32_t background) {
    return first_->setReplacementColours(foreground, background) +
           second_->setReplacementColours(foreground, background);
}

// Like the other insertions, this one limits the index to F's end: with 3 items in F, index 9
// inserts at 3 and -2 at 0. The answer is F's index, which is the view index as well.
std::int32_t MatiereTone::insertAt(std::int32_t index, std::unique_ptr<PatternParams> item) {
    return first_->insertAt(libraryInsert(index), std::move(item));
}

std::int32_t MatiereTone::insertTone(std::int32_t index, const ToneParams &params,
                                     std::int32_t zoom, const std::int32_t *offsets) {
    return first_->insertTone(libraryInsert(index), params, zoom, offsets);
}

std::int32_t MatiereTone::insertColourTexture(std::int32_t index, const Dib32 &image, bool invert,
                                              std::int32_t zoom, const std::int32_t *offsets) {
    return first_->insertColourTexture(libraryInsert(index), image, invert, zoom, offsets);
}

std::int32_t MatiereTone::insertGreyTexture(std::int32_t index, const Channel &image,
                                            std::int32_t zoom, const std::int32_t *offsets) {
    return first_->insertGreyTexture(libraryInsert(index), image, zoom, offsets);
}

std::int32_t MatiereTone::insertPattern(std::int32_t index, const Dib32 &image, bool flag,
                                        std::int32_t zoom, const std::int32_t *offsets) {
    return first_->insertPattern(libraryInsert(index), image, flag, zoom, offsets);
}

std::int32_t MatiereTone::insertCopy(std::int32_t index, const PatternParams &item) {
    return first_->insertCopy(libraryInsert(index), item);
}

// Both positions must lie in F; a move within S or between the holders answers -1.
std::int32_t MatiereTone::moveItem(std::int32_t from, std::int32_t to) {
    if (from < 0 || to < 0)
        return -1;
    const std::int32_t f = first_->count();
    if (from < f && to < f)
        return first_->moveItem(from, to);
    return -1;
}

bool MatiereTone::rebuild() {
    // Both holders are rebuilt even when the first fails.
    const bool a = first_->rebuild();
    const bool b = second_->rebuild();
    return a && b;
}

// Only the holder is taken from the mapping here and in the two drawing calls below; it works from
// its own selection, which select keeps in step.
bool MatiereTone::isReady() const {
    std::int32_t m;
    return currentHolder(m)->isReady();
}

bool MatiereTone::renderInto(DibCore &image) {
    std::int32_t m;
    return currentHolder(m)->renderInto(image);
}

bool MatiereTone::fillImage(DibCore &image) {
    std::int32_t m;
    return currentHolder(m)->fillImage(image);
}

// Turns a holder's own index into a view index before selecting, so S's item 0 becomes F's count.
// A holder that is neither of the two gives -1 and leaves the selection alone.
std::int32_t MatiereTone::selectIn(const MaterialObject *holder, std::int32_t index) {
    if (holder == first_)
        return select(index) ? index : -1;
    if (holder == second_) {
        const std::int32_t v = index + first_->count();
        return select(v) ? v : -1;
    }
    return -1;
}

} // namespace morvane
