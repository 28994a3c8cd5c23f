/*
 * Keeps a popup menu as a plain list of items plus a flag telling whether a menu exists.
 * Insertions are refused until createPopup() sets the flag. Both createPopup() and destroy() empty
 * the list, so without a menu it stays empty and the lookups by id simply find nothing.
 */
#include "core/base/menuModel.h"

#include <algorithm>

namespace morvane {

bool MenuModel::createPopup() {
    items_.clear();
    created_ = true;
    return true;
}

void MenuModel::destroy() {
    items_.clear();
    created_ = false;
}

bool MenuModel::appendItem(std::int32_t id, std::string_view text) {
    return insertItem(std::int32_t(items_.size()), id, text);
}

bool MenuModel::appendSeparator() {
    if (!created_)
        return false;
    // The id stays 0, which is why lookups by id test the separator flag first: a command with id
    // 0 must not match a separator.
    MenuItem item;
    item.separator = true;
    items_.push_back(std::move(item));
    return true;
}

bool MenuModel::insertItem(std::int32_t position, std::int32_t id, std::string_view text) {
    if (!created_)
        return false;
    MenuItem item;
    item.id = id;
    item.text = std::string(text);
    // A negative position inserts at the front; with 3 items, position 99 becomes 3.
    const auto at = std::clamp<std::int64_t>(position, 0, std::int64_t(items_.size()));
    items_.insert(items_.begin() + at, std::move(item));
    return true;
}

std::int32_t MenuModel::itemCount() const {
    return created_ ? std::int32_t(items_.size()) : -1;
}

bool MenuModel::setChecked(std::int32_t id, bool checked) {
    bool found = false;
    for (MenuItem &item : items_) {
        if (!item.separator && item.id == id) {
            item.checked = checked;
            found = true;
        }
    }
    return found;
}

bool MenuModel::removeItem(std::int32_t id) {
    const auto it = std::find_if(items_.begin(), items_.end(), [id](const MenuItem &item) {
        return !item.separator && item.id == id;
    });
    if (it == items_.end())
        return false;
    items_.erase(it);
    return true;
}

bool MenuModel::removeLastSeparator() {
    if (items_.empty() || !items_.back().separator)
        return false;
    items_.pop_back();
    return true;
}

// The pointer refers into the vector, so inserting or removing items can invalidate it.
const MenuItem *MenuModel::findItem(std::int32_t id) const {
    for (const MenuItem &item : items_)
        if (!item.separator && item.id == id)
            return &item;
    return nullptr;
}

} // namespace morvane
