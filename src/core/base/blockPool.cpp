#include "core/base/blockPool.h"

#include "platform/allocationFaults.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace morvane {

BlockPool::Slab::~Slab() {
    std::free(raw);
}

BlockPool &BlockPool::instance() {
    // Never destroyed: block images that outlive static destruction still give their slots
    // back safely.
    static BlockPool &pool = *new BlockPool;
    return pool;
}

void *BlockPool::allocate() {
    if (AllocationFaults::failNow())
        return nullptr;
    std::lock_guard lock(mutex_);
    while (!withSpace_.empty() && !hasSpace(*withSpace_.back())) {
        withSpace_.back()->listed = false;
        withSpace_.pop_back();
    }
    Slab *slab = nullptr;
    if (!withSpace_.empty()) {
        slab = withSpace_.back();
    } else {
        auto fresh = std::make_unique<Slab>();
        // A plain allocation with room to start the first slot on a 64-byte boundary: an
        // aligned allocator of this size fragments the heap.
        fresh->raw = static_cast<std::uint8_t *>(std::malloc(kSlotBytes * kSlotsPerSlab + 48));
        if (!fresh->raw)
            return nullptr;
        const auto address = reinterpret_cast<std::uintptr_t>(fresh->raw);
        fresh->base = fresh->raw + ((64 - (address & 63)) & 63);
        slab = fresh.get();
        slabs_.emplace(reinterpret_cast<std::uintptr_t>(slab->base), std::move(fresh));
        slab->listed = true;
        withSpace_.push_back(slab);
    }
    void *slot;
    if (slab->freeList) {
        slot = slab->freeList;
        std::memcpy(&slab->freeList, slot, sizeof(void *));
    } else {
        slot = slab->base + slab->fresh++ * kSlotBytes;
    }
    ++slab->used;
    return slot;
}

void BlockPool::release(void *slot) {
    if (!slot)
        return;
    std::lock_guard lock(mutex_);
    const auto address = reinterpret_cast<std::uintptr_t>(slot);
    auto it = slabs_.upper_bound(address);
    if (it == slabs_.begin())
        return;
    --it;
    Slab *slab = it->second.get();
    std::memcpy(slot, &slab->freeList, sizeof(void *));
    slab->freeList = slot;
    --slab->used;
    if (!slab->listed) {
        slab->listed = true;
        withSpace_.push_back(slab);
    }
}

std::uint64_t BlockPool::releaseUnused() {
    std::lock_guard lock(mutex_);
    std::erase_if(withSpace_, [](const Slab *slab) { return slab->used == 0; });
    std::uint64_t freed = 0;
    for (auto it = slabs_.begin(); it != slabs_.end();) {
        if (it->second->used == 0) {
            freed += kSlotBytes * kSlotsPerSlab;
            it = slabs_.erase(it);
        } else {
            ++it;
        }
    }
    return freed;
}

std::uint64_t BlockPool::reservedBytes() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::uint64_t>(slabs_.size()) * kSlotBytes * kSlotsPerSlab;
}

} // namespace morvane
