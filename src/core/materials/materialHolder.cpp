/*
 * Implements a holder that works on a list it doesn't own, keeping a current index and a source
 * pointer into that list. Most calls are passed to the list after a null or index check, while
 * select is the path that sets the index, offers the item to setSource and then rebuilds the
 * working item. Calls that insert, duplicate or move items leave index and source alone, so
 * onListChanged has to follow to bring them back in line.
 */
#include "core/materials/materialHolder.h"

#include "core/base/menuModel.h"

#include <algorithm>

namespace morvane {

// Answers true when the selection was redone or emptied, false when the current index still holds
// the source.
bool ListMaterial::onListChanged(std::int32_t kind, std::int32_t index) {
    if (kind == kListReplaced || !isValidIndex(currentIndex_)) {
        if (count() == 0) {
            currentIndex_ = -1;
            source_ = nullptr;
            return true;
        }
        // The clamp keeps the position where it can: in a list of 5, a current index of 7 becomes
        // 4 and -1 becomes 0.
        select(std::clamp(currentIndex_, 0, count() - 1));
        return true;
    }
    // An item removed before the current one shifts it down: with current 5 and item 2 removed,
    // the same item is now at 4.
    if (kind == kItemRemoved && index < currentIndex_ && currentIndex_ > 0) {
        select(currentIndex_ - 1);
        return true;
    }
    // Compares pointers, so an item edited in place counts as unchanged and isn't rebuilt.
    if (currentItem() == source_)
        return false;
    select(currentIndex_);
    return true;
}

bool ListMaterial::setEnabled(bool on) {
    enabled_ = on;
    return on ? isReady() : false;
}

std::int32_t ListMaterial::clear() {
    if (!items_)
        return 1;
    const std::int32_t former = items_->count();
    items_->clear();
    currentIndex_ = -1;
    source_ = nullptr;
    return former;
}

bool ListMaterial::select(std::int32_t index) {
    if (!isValidIndex(index))
        return false;
    // The index is stored before setSource is asked, so an item of a kind the holder refuses still
    // becomes current, though the answer is false.
    currentIndex_ = index;
    if (!setSource(currentItem()))
        return false;
    rebuild();
    return true;
}

std::int32_t ListMaterial::kindAt(std::int32_t index) const {
    const PatternParams *item = itemAt(index);
    return item ? item->kind() : -1;
}

TextureItem *ListMaterial::textureAt(std::int32_t index) const {
    // The kind check comes first because static_cast verifies nothing at run time; an index
    // without an item has kind -1 and gives null.
    return isTextureAt(index) ? static_cast<TextureItem *>(itemAt(index)) : nullptr;
}

ToneItem *ListMaterial::toneAt(std::int32_t index) const {
    return isToneAt(index) ? static_cast<ToneItem *>(itemAt(index)) : nullptr;
}

PatternItem *ListMaterial::patternAt(std::int32_t index) const {
    return kindAt(index) == PatternParams::kPattern ? static_cast<PatternItem *>(itemAt(index))
                                                    : nullptr;
}

PatternParams *ListMaterial::itemAt(std::int32_t index) const {
    return items_ ? items_->at(index) : nullptr;
}

std::int32_t ListMaterial::indexOf(const PatternParams *item) const {
    return items_ ? items_->indexOf(item) : -1;
}

std::int32_t ListMaterial::indexOfEqual(const PatternParams &item) const {
    for (std::int32_t i = 0; i < count(); ++i)
        if (itemAt(i)->equals(item))
            return i;
    return -1;
}

std::int32_t ListMaterial::duplicateAt(std::int32_t index) {
    const PatternParams *item = itemAt(index);
    if (!item)
        return -1;
    return items_->insertCopy(index + 1, *item);
}

bool ListMaterial::removeAt(std::int32_t index) {
    if (!isValidIndex(index))
        return false;
    // Must come before detach, which deletes the item and would leave source_ dangling.
    if (source_ == itemAt(index))
        source_ = nullptr;
    items_->detach(index); // the item is deleted here
    // Removing the last of three items while it is current moves the index from 2 to 1; an emptied
    // list gives -1.
    if (currentIndex_ >= count())
        currentIndex_ = count() - 1;
    return true;
}

const std::string *ListMaterial::currentName() const {
    const PatternParams *item = currentItem();
    return item ? &item->name : nullptr;
}

std::int32_t ListMaterial::addDefaults() {
    return items_ ? items_->addDefaultTones() : 0;
}

bool ListMaterial::renameAt(std::int32_t index, const std::string &text) {
    PatternParams *item = itemAt(index);
    if (!item)
        return false;
    item->setName(text);
    return true;
}

std::int32_t ListMaterial::fillMenu(MenuModel &menu, std::int32_t firstId, bool append,
                                    std::int32_t marked) const {
    if (count() == 0)
        return 0;
    std::int32_t start = 0;
    // New entries go after the existing ones, and a negative item count is taken as 0.
    if (append)
        start = std::max(0, menu.itemCount());
    else
        menu.destroy();
    if (!menu.isCreated() && !menu.createPopup())
        return -1;
    std::int32_t inserted = 0;
    for (std::int32_t i = 0; i < count(); ++i) {
        // Ids follow the item index, not the menu position: with 4 entries present and firstId
        // 100, item 2 goes to position 6 with id 102. An entry that fails is left out of the
        // count.
        if (!menu.insertItem(start + i, firstId + i, itemAt(i)->name))
            continue;
        if (i == marked)
            menu.setChecked(firstId + i, true);
        ++inserted;
    }
    return inserted;
}

std::int32_t ListMaterial::setReplacementColours(std::uint32_t foreground,
                                                 std::uint32_t background) {
    std::int32_t set = 0;
    for (std::int32_t i = 0; i < count(); ++i) {
        PatternParams *item = itemAt(i);
        if (item->replaceMode == PatternParams::kReplaceForeground) {
            item->replacementColour = foreground;
            ++set;
        } else if (item->replaceMode == PatternParams::kReplaceBackground) {
            item->replacementColour = background;
            ++set;
        }
    }
    return set;
}

std::int32_t ListMaterial::insertAt(std::int32_t index, std::unique_ptr<PatternParams> item) {
    return items_ ? items_->insertAt(index, std::move(item)) : -1;
}

std::int32_t ListMaterial::insertTone(std::int32_t index, const ToneParams &params,
                                      std::int32_t zoom, const std::int32_t *offsets) {
    return items_ ? items_->insertTone(index, params, zoom, offsets) : -1;
}

std::int32_t ListMaterial::insertColourTexture(std::int32_t index, const Dib32 &image, bool invert,
                                               std::int32_t zoom, const std::int32_t *offsets) {
    return items_ ? items_->insertColourTexture(index, image, invert, zoom, offsets) : -1;
}

std::int32_t ListMaterial::insertGreyTexture(std::int32_t index, const Channel &image,
                                             std::int32_t zoom, const std::int32_t *offsets) {
    return items_ ? items_->insertGreyTexture(index, image, zoom, offsets) : -1;
}

std::int32_t ListMaterial::insertPattern(std::int32_t index, const Dib32 &image, bool flag,
                                         std::int32_t zoom, const std::int32_t *offsets) {
    return items_ ? items_->insertPattern(index, image, flag, zoom, offsets) : -1;
}

std::int32_t ListMaterial::insertCopy(std::int32_t index, const PatternParams &item) {
    return items_ ? items_->insertCopy(index, item) : -1;
}

std::int32_t ListMaterial::moveItem(std::int32_t from, std::int32_t to) {
    // A target of from or from + 1 would leave the item where it is, so for item 2 both 2 and 3
    // are refused. A null list also stops here, since its count of 0 makes every index invalid.
    if (!isValidIndex(from) || to < 0 || to == from || to == from + 1)
        return -1;
    return items_->moveItem(from, to);
}

} // namespace morvane
