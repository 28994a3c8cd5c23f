#include "core/base/blockPool.h"

#include "platform/allocationFaults.h"
#include "platform/largeMemory.h"
#include "platform/memoryShortage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <utility>

namespace morvane {

// One thread's free slots. Its lock is taken by the owner and by releaseUnused only, so it is
// almost never contended: the owner pays an uncontended lock where it paid the shared one.
struct BlockPool::ThreadCache {
    std::mutex lock;
    std::size_t count = 0;
    void *slots[kCachedSlots];
};

// The thread's cache, registered with the pool while the thread lives.
struct ThreadCacheHolder {
    BlockPool::ThreadCache cache;
    ThreadCacheHolder() { BlockPool::instance().adopt(cache); }
    ~ThreadCacheHolder();
};

namespace {
// Set when the thread's cache has gone; a plain flag, so it can still be read after the
// thread's other thread-locals are destroyed.
thread_local bool cacheGone = false;
} // namespace

ThreadCacheHolder::~ThreadCacheHolder() {
    BlockPool::instance().forget(cache);
    cacheGone = true;
}

BlockPool::Slab::~Slab() {
    freeHugePageBlock(base, kSlabBytes);
}

BlockPool &BlockPool::instance() {
    // Never destroyed: block images that outlive static destruction still give their slots
    // back safely.
    static BlockPool &pool = *new BlockPool;
    return pool;
}

BlockPool::ThreadCache *BlockPool::localCache() {
    if (cacheGone)
        return nullptr;
    thread_local ThreadCacheHolder holder;
    return &holder.cache;
}

void BlockPool::adopt(ThreadCache &cache) {
    std::lock_guard lock(cachesMutex_);
    caches_.push_back(&cache);
}

void BlockPool::forget(ThreadCache &cache) {
    bool trim = false;
    {
        std::lock_guard lock(cachesMutex_);
        caches_.erase(std::find(caches_.begin(), caches_.end(), &cache));
        std::lock_guard own(cache.lock);
        trim = giveBack(cache.slots, cache.count);
        cache.count = 0;
    }
    if (trim)
        malloc_trim(0);
}

std::unique_ptr<BlockPool::Slab> BlockPool::makeSlab() {
    auto slab = std::make_unique<Slab>();
    slab->base = static_cast<std::uint8_t *>(allocateHugePageBlock(kSlabBytes));
    if (!slab->base)
        return nullptr;
    return slab;
}

void BlockPool::addSlab(std::unique_ptr<Slab> made) {
    Slab *slab = made.get();
    slabs_.emplace(reinterpret_cast<std::uintptr_t>(slab->base), std::move(made));
    withSpace_.push_back(slab);
    slab->listed = true;
    ++emptySlabs_;
}

void *BlockPool::takeSlot() {
    while (!withSpace_.empty() && !hasSpace(*withSpace_.back())) {
        withSpace_.back()->listed = false;
        withSpace_.pop_back();
    }
    if (withSpace_.empty())
        return nullptr;
    Slab *slab = withSpace_.back();
    if (slab->used == 0)
        --emptySlabs_;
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

std::size_t BlockPool::take(void **slots, std::size_t n) {
    std::size_t count = 0;
    std::unique_ptr<Slab> made;
    for (;;) {
        const bool added = made != nullptr;
        {
            std::lock_guard lock(mutex_);
            if (made)
                addSlab(std::move(made));
            for (; count < n; ++count) {
                void *slot = takeSlot();
                if (!slot)
                    break;
                slots[count] = slot;
            }
        }
        if (count != 0 || added)
            return count;
        // Every slab is full. The new one is made, advised and faulted in before it is
        // listed, all outside the lock: a slab's system calls take the address space's lock
        // and cost far more than handing out slots, and no other thread writes into a slab
        // whose pages are still being faulted in. Threads that run out at once each make one;
        // the spare ones serve the next blocks.
        made = makeSlab();
        if (!made)
            return 0;
    }
}

void *BlockPool::allocate() {
    if (AllocationFaults::failNow()) {
        noteMemoryShortage();
        return nullptr;
    }
    ThreadCache *cache = localCache();
    if (!cache) {
        void *slot = nullptr;
        if (take(&slot, 1) != 0)
            return slot;
    } else {
        std::lock_guard own(cache->lock);
        if (cache->count == 0)
            cache->count = take(cache->slots, kBatchSlots);
        if (cache->count != 0)
            return cache->slots[--cache->count];
    }
    noteMemoryShortage();
    return nullptr;
}

void BlockPool::release(void *slot) {
    if (!slot)
        return;
    ThreadCache *cache = localCache();
    bool trim = false;
    if (!cache) {
        trim = giveBack(&slot, 1);
    } else {
        std::lock_guard own(cache->lock);
        if (cache->count == kCachedSlots) {
            // The oldest batch goes back; the slots freed last stay, warm in the caches.
            trim = giveBack(cache->slots, kBatchSlots);
            std::memmove(cache->slots, cache->slots + kBatchSlots,
                         (kCachedSlots - kBatchSlots) * sizeof(void *));
            cache->count -= kBatchSlots;
        }
        cache->slots[cache->count++] = slot;
    }
    if (trim)
        malloc_trim(0);
}

bool BlockPool::giveBack(void *const *slots, std::size_t n) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < n; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(slots[i]);
        auto it = slabs_.upper_bound(address);
        if (it == slabs_.begin())
            continue;
        --it;
        Slab *slab = it->second.get();
        if (address >= reinterpret_cast<std::uintptr_t>(slab->base) + kSlotBytes * kSlotsPerSlab)
            continue;
        std::memcpy(slots[i], &slab->freeList, sizeof(void *));
        slab->freeList = slots[i];
        if (--slab->used == 0)
            ++emptySlabs_;
        if (!slab->listed) {
            slab->listed = true;
            withSpace_.push_back(slab);
        }
    }
    if (emptySlabs_ < 2 * keptEmptySlabs_)
        return false;
    freeEmptySlabs(keptEmptySlabs_);
    return true;
}

std::uint64_t BlockPool::freeEmptySlabs(std::size_t keep) {
    if (emptySlabs_ <= keep)
        return 0;
    std::size_t excess = emptySlabs_ - keep;
    std::uint64_t freed = 0;
    // The slabs with live slots keep their order; the empty ones kept stay at the end.
    auto out = withSpace_.begin();
    for (Slab *s : withSpace_) {
        if (excess != 0 && s->used == 0) {
            --excess;
            slabs_.erase(reinterpret_cast<std::uintptr_t>(s->base));
            freed += kSlotBytes * kSlotsPerSlab;
            continue;
        }
        *out++ = s;
    }
    withSpace_.erase(out, withSpace_.end());
    emptySlabs_ = keep;
    return freed;
}

std::uint64_t BlockPool::releaseUnused() {
    {
        std::lock_guard lock(cachesMutex_);
        for (ThreadCache *cache : caches_) {
            std::lock_guard own(cache->lock);
            giveBack(cache->slots, cache->count);
            cache->count = 0;
        }
    }
    std::lock_guard lock(mutex_);
    // The commands call this every few dozen steps, with tens of thousands of slabs alive on
    // a large paper: it looks only at the slabs with space, and at none when none is empty.
    return freeEmptySlabs(0);
}

std::uint64_t BlockPool::releaseToSystem() {
    const std::uint64_t freed = releaseUnused();
    malloc_trim(0);
    return freed;
}

std::size_t BlockPool::keepEmptySlabs(std::size_t count) {
    std::lock_guard lock(mutex_);
    return std::exchange(keptEmptySlabs_, count);
}

std::uint64_t BlockPool::reservedBytes() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::uint64_t>(slabs_.size()) * kSlotBytes * kSlotsPerSlab;
}

} // namespace morvane
