#include "core/base/blockPool.h"

#include "platform/allocationFaults.h"
#include "platform/memoryShortage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace morvane {

namespace {

// Emptied slabs the pool keeps for the next blocks: a little more than one 4000 x 3000 layer.
// When twice as many are empty (a document was closed, a large layer dropped), the rest go
// back to the system with the heap's free pages.
constexpr std::size_t kKeptEmptySlabs = 512;

} // namespace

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
    if (AllocationFaults::failNow()) {
        noteMemoryShortage();
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    while (!withSpace_.empty() && !hasSpace(*withSpace_.back())) {
        withSpace_.back()->listed = false;
        withSpace_.pop_back();
    }
    Slab *slab = nullptr;
    if (!withSpace_.empty()) {
        slab = withSpace_.back();
        if (slab->used == 0)
            --emptySlabs_;
    } else {
        auto fresh = std::make_unique<Slab>();
        // A plain allocation with room to start the first slot on a 64-byte boundary: an
        // aligned allocator of this size fragments the heap.
        fresh->raw = static_cast<std::uint8_t *>(std::malloc(kSlotBytes * kSlotsPerSlab + 48));
        if (!fresh->raw) {
            noteMemoryShortage();
            return nullptr;
        }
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
    bool trim = false;
    {
        std::lock_guard lock(mutex_);
        const auto address = reinterpret_cast<std::uintptr_t>(slot);
        auto it = slabs_.upper_bound(address);
        if (it == slabs_.begin())
            return;
        --it;
        Slab *slab = it->second.get();
        std::memcpy(slot, &slab->freeList, sizeof(void *));
        slab->freeList = slot;
        if (--slab->used == 0)
            ++emptySlabs_;
        if (!slab->listed) {
            slab->listed = true;
            withSpace_.push_back(slab);
        }
        if (emptySlabs_ >= 2 * kKeptEmptySlabs) {
            std::size_t excess = emptySlabs_ - kKeptEmptySlabs;
            auto out = withSpace_.begin();
            for (Slab *s : withSpace_) {
                if (excess != 0 && s->used == 0) {
                    --excess;
                    slabs_.erase(reinterpret_cast<std::uintptr_t>(s->base));
                    continue;
                }
                *out++ = s;
            }
            withSpace_.erase(out, withSpace_.end());
            emptySlabs_ = kKeptEmptySlabs;
            trim = true;
        }
    }
    if (trim)
        malloc_trim(0);
}

std::uint64_t BlockPool::releaseUnused() {
    std::lock_guard lock(mutex_);
    // The commands call this every few dozen steps, with tens of thousands of slabs alive on
    // a large paper: it looks only at the slabs with space, and at none when none is empty.
    if (emptySlabs_ == 0)
        return 0;
    const auto emptied = std::stable_partition(withSpace_.begin(), withSpace_.end(),
                                               [](const Slab *slab) { return slab->used != 0; });
    std::uint64_t freed = 0;
    for (auto it = emptied; it != withSpace_.end(); ++it) {
        slabs_.erase(reinterpret_cast<std::uintptr_t>((*it)->base));
        freed += kSlotBytes * kSlotsPerSlab;
    }
    withSpace_.erase(emptied, withSpace_.end());
    emptySlabs_ = 0;
    return freed;
}

std::uint64_t BlockPool::releaseToSystem() {
    const std::uint64_t freed = releaseUnused();
    malloc_trim(0);
    return freed;
}

std::uint64_t BlockPool::reservedBytes() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::uint64_t>(slabs_.size()) * kSlotBytes * kSlotsPerSlab;
}

} // namespace morvane
