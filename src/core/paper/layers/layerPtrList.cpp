/*
 * Keeps layers in two owning containers: a list of unique_ptr that takes layers in and gives them
 * back, and an array of pairs holding raw pointers with ownership flags. A pair has no destructor,
 * so setSize and clear must call destroy on entries before the vector drops them, or owned layers
 * would leak. The array counts its capacity itself, so that growth follows its own rule and not
 * the vector's.
 */
#include "core/paper/layers/layerPtrList.h"

#include "platform/memoryShortage.h"

#include <algorithm>
#include <new>

namespace morvane {

std::int32_t LayerPtrList::insertAt(std::int32_t n, std::unique_ptr<LayerBase> layer) {
    if (n < 0 || n > count()) {
        return -1;
    }
    items_.insert(items_.begin() + n, std::move(layer));
    return n;
}

bool LayerPtrList::reserveMore(std::int32_t n) noexcept {
    try {
        items_.reserve(items_.size() + static_cast<std::size_t>(std::max(n, 0)));
        return true;
    } catch (const std::bad_alloc &) {
        noteMemoryShortage();
        return false;
    }
}

std::unique_ptr<LayerBase> LayerPtrList::takeHead() {
    if (items_.empty()) {
        return nullptr;
    }
    // Moved out first: erasing the entry while it still owned the layer would delete it.
    std::unique_ptr<LayerBase> head = std::move(items_.front());
    items_.erase(items_.begin());
    return head;
}

void LayerPair::destroy() {
    if (ownsFirst != 0 && first != nullptr) {
        delete first;
    }
    if (ownsSecond != 0 && second != nullptr) {
        delete second;
    }
    *this = LayerPair{};
}

bool LayerPairArray::setSize(std::int64_t newSize, std::int64_t growBy) {
    if (newSize < 0) {
        return false;
    }
    if (growBy >= 0) {
        growBy_ = growBy;
    }
    if (newSize == 0) {
        clear();
        return true;
    }
    const std::int64_t oldSize = size();
    for (std::int64_t i = newSize; i < oldSize; ++i) {
        pairs_[static_cast<std::size_t>(i)].destroy();
    }
    if (newSize > capacity_) {
        std::int64_t newCapacity = newSize;
        if (capacity_ > 0) {
            // With no step set, 100 pairs at capacity 100 growing to 101 give a step of 100 / 8 =
            // 12 and a capacity of 112; 16 pairs would give 2, raised to 4.
            const std::int64_t step =
                growBy_ != 0 ? growBy_ : std::clamp<std::int64_t>(oldSize / 8, 4, 1024);
            newCapacity = std::max(newSize, capacity_ + step);
        } else {
            newCapacity = std::max(newSize, growBy_);
        }
        pairs_.reserve(static_cast<std::size_t>(newCapacity));
        capacity_ = newCapacity;
    }
    pairs_.resize(static_cast<std::size_t>(newSize));
    return true;
}

void LayerPairArray::clear() {
    for (LayerPair &pair : pairs_) {
        pair.destroy();
    }
    pairs_.clear();
    pairs_.shrink_to_fit();
    capacity_ = 0;
}

} // namespace morvane
