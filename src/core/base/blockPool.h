#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace morvane {

// The store of the pixel blocks of block images: fixed-size slots carved from large slabs, so
// that a block costs its bytes and no allocator overhead, and allocating thousands of blocks
// stays fast. Slabs whose slots are all free stay for the next blocks, up to a reserve of about
// one large layer: images are dropped and made again all the time (a warp into a new layer, an
// undo), and memory the pool kept is already mapped, where a fresh slab would fault on every
// page. When twice the reserve is empty (a large layer dropped), the rest go back to the system;
// releaseUnused gives back every empty slab when asked, and releaseToSystem also the heap's
// free pages (a document closed: its slabs are of no use to another).
//
// Each thread keeps a few free slots of its own (at most kCachedSlots), taken from the slabs
// and given back to them kBatchSlots at a time: worker threads filling layers side by side
// then meet at the shared lock once a batch instead of once a block. releaseUnused first takes
// back every thread's slots, so an empty slab is never held by a cache when memory is asked
// back.
class BlockPool {
public:
    // A slot holds a block image object (kHeaderBytes) followed by one 64 x 64 block of
    // one-byte pixels. Slots and pixels start on 64-byte boundaries, so each 64-byte pixel row
    // is exactly one cache line: a row read across many blocks touches one line per block.
    static constexpr std::size_t kHeaderBytes = 128;
    static constexpr std::size_t kPixelBytes = 64 * 64;
    static constexpr std::size_t kSlotBytes = kHeaderBytes + kPixelBytes;
    // A slab is two 2 MiB huge pages, asked for as such: a layer fills thousands of fresh
    // blocks, and faulting them in 4 KiB at a time cost more than expanding their pixels and
    // hardly got quicker with more threads. A slab starts on a huge-page boundary.
    static constexpr std::size_t kSlabAlign = std::size_t{2} << 20;
    static constexpr std::size_t kSlabBytes = 2 * kSlabAlign;
    static constexpr std::size_t kSlotsPerSlab = kSlabBytes / kSlotBytes; // 992
    static_assert(kSlotBytes % 64 == 0);
    // Emptied slabs the pool keeps for the next blocks: about 64 MiB, a little more than one
    // 4000 x 3000 layer. When twice as many are empty (a document was closed, a large layer
    // dropped), the rest go back to the system with the heap's free pages.
    static constexpr std::size_t kKeptEmptySlabs = 16;
    // A thread's free slots move to and from the slabs this many at a time, and it holds at
    // most kCachedSlots (about 270 KB).
    static constexpr std::size_t kBatchSlots = 32;
    static constexpr std::size_t kCachedSlots = 2 * kBatchSlots;

    static BlockPool &instance();

    // A free slot, or null when memory runs out. Any thread.
    void *allocate();
    // Gives a slot back (null and slots of no slab are ignored). Any thread.
    void release(void *slot);
    // Frees the slabs that hold no block, after taking back the slots every thread keeps; the
    // bytes given back.
    std::uint64_t releaseUnused();
    // releaseUnused, then the heap's free pages go back to the system; the slab bytes freed.
    std::uint64_t releaseToSystem();
    // Bytes held in slabs (used, free, or kept by a thread).
    std::uint64_t reservedBytes() const;
    // Sets the reserve of emptied slabs (kKeptEmptySlabs until set); the reserve it had. A
    // test shows the reserve at work with a few slabs instead of a layer's worth.
    std::size_t keepEmptySlabs(std::size_t count);

private:
    struct ThreadCache;
    struct Slab {
        std::uint8_t *base = nullptr; // the allocation, which starts with the first slot
        std::size_t used = 0;         // slots handed out, those in threads' caches included
        std::size_t fresh = 0;        // slots never handed out start here
        void *freeList = nullptr;
        bool listed = false; // in withSpace_
        ~Slab();
    };
    bool hasSpace(const Slab &s) const { return s.freeList || s.fresh < kSlotsPerSlab; }

    friend struct ThreadCacheHolder;
    // The calling thread's cache; null once the thread's cache is gone (blocks freed while the
    // thread ends, or by static destructors after it).
    ThreadCache *localCache();
    // Registers a thread's new cache; gives its slots back and forgets it when the thread ends.
    void adopt(ThreadCache &cache);
    void forget(ThreadCache &cache);
    // Takes up to n free slots into slots, making a slab when every slab is full; the count
    // taken, 0 when no memory is left for a new slab.
    std::size_t take(void **slots, std::size_t n);
    // Gives n slots back to their slabs, freeing empty slabs beyond twice the reserve; whether
    // any slab was freed (the caller then trims the heap, outside the lock).
    bool giveBack(void *const *slots, std::size_t n);
    // A new slab, its memory in huge pages and faulted in; null when there is no memory.
    // Outside mutex_.
    static std::unique_ptr<Slab> makeSlab();
    // Lists a slab from makeSlab, every slot of it free. Under mutex_.
    void addSlab(std::unique_ptr<Slab> made);
    // A free slot of a listed slab; null when every slab is full. Under mutex_.
    void *takeSlot();
    // Frees the empty slabs beyond `keep`. Under mutex_.
    std::uint64_t freeEmptySlabs(std::size_t keep);

    mutable std::mutex mutex_;
    std::map<std::uintptr_t, std::unique_ptr<Slab>> slabs_;
    // Every slab with a free slot, the empty ones among them (a slab is listed again when a
    // slot of it is given back, so an empty slab is always listed).
    std::vector<Slab *> withSpace_;
    std::size_t emptySlabs_ = 0;
    std::size_t keptEmptySlabs_ = kKeptEmptySlabs;

    // The caches of the threads alive; taken before a cache's lock, which comes before mutex_.
    std::mutex cachesMutex_;
    std::vector<ThreadCache *> caches_;
};

// Gives the pool's empty slabs back to the system when it goes. An owner of many blocks (a
// document) declares it before the members holding them, so that it goes after them.
struct BlockPoolReturn {
    BlockPoolReturn() = default;
    ~BlockPoolReturn() { BlockPool::instance().releaseToSystem(); }
    BlockPoolReturn(const BlockPoolReturn &) = delete;
    BlockPoolReturn &operator=(const BlockPoolReturn &) = delete;
};

} // namespace morvane
