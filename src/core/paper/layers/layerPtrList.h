#pragma once

#include "core/paper/layers/layerBase.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// An owning list of layers taken out of a layer list: undo records hold the layers that a
// command removed or replaced in one of these, and the undo transport puts them back.
class LayerPtrList {
public:
    std::int32_t count() const { return static_cast<std::int32_t>(items_.size()); }
    bool empty() const { return items_.empty(); }
    LayerBase *at(std::int32_t i) const { return items_[static_cast<std::size_t>(i)].get(); }

    void append(std::unique_ptr<LayerBase> layer) { items_.push_back(std::move(layer)); }
    // Makes room for n more entries, so that the next n appends cannot fail; false when the
    // memory cannot be had (the list as it was).
    bool reserveMore(std::int32_t n) noexcept;
    // Inserts before position n (n = count appends); the position, or -1 for n outside
    // 0..count (the layer is then deleted).
    std::int32_t insertAt(std::int32_t n, std::unique_ptr<LayerBase> layer);
    // Hands out the first layer; none when the list is empty.
    std::unique_ptr<LayerBase> takeHead();
    // Exchanges the layer of entry i with `layer`.
    void swapAt(std::int32_t i, std::unique_ptr<LayerBase> &layer) {
        items_[static_cast<std::size_t>(i)].swap(layer);
    }
    void clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<LayerBase>> items_;
};

// A pair of layers used by merges and the compositor; each side may be owned.
struct LayerPair {
    std::uint8_t ownsFirst = 0;
    std::uint8_t ownsSecond = 0;
    LayerBase *first = nullptr;
    LayerBase *second = nullptr;
    // Deletes the owned sides and empties the pair.
    void destroy();
};

// A growable array of layer pairs with the class library's growth rule: without a grow step
// the array grows by an eighth of its size, at least 4 and at most 1024 pairs.
class LayerPairArray {
public:
    LayerPairArray() = default;
    ~LayerPairArray() { clear(); }
    LayerPairArray(const LayerPairArray &) = delete;
    LayerPairArray &operator=(const LayerPairArray &) = delete;

    std::int64_t size() const { return static_cast<std::int64_t>(pairs_.size()); }
    std::int64_t capacity() const { return capacity_; }
    LayerPair &operator[](std::int64_t i) { return pairs_[static_cast<std::size_t>(i)]; }
    const LayerPair &operator[](std::int64_t i) const {
        return pairs_[static_cast<std::size_t>(i)];
    }

    // Grows with empty pairs or shrinks, destroying the pairs cut off. growBy -1 keeps the
    // array's own step. False for a negative size.
    bool setSize(std::int64_t newSize, std::int64_t growBy = -1);
    // Destroys every pair and frees the storage.
    void clear();

private:
    std::vector<LayerPair> pairs_;
    std::int64_t capacity_ = 0;
    std::int64_t growBy_ = 0;
};

} // namespace morvane
