#include "core/base/blockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace morvane {
namespace {

TEST(BlockPool, KeepsFreedSlabsForReuseUntilAskedToReleaseThem) {
    BlockPool &pool = BlockPool::instance();
    const std::uint64_t slab = BlockPool::kSlotBytes * BlockPool::kSlotsPerSlab;
    // Enough slots to need new slabs whatever other blocks are alive.
    const std::size_t n = 4 * BlockPool::kSlotsPerSlab;
    std::vector<void *> slots;
    for (std::size_t i = 0; i < n; ++i) {
        slots.push_back(pool.allocate());
        ASSERT_NE(slots.back(), nullptr);
    }
    const std::uint64_t held = pool.reservedBytes();
    for (void *s : slots)
        pool.release(s);
    EXPECT_EQ(pool.reservedBytes(), held) << "freed slabs stay";

    // The same number of blocks again takes the kept slots: nothing new is reserved.
    slots.clear();
    for (std::size_t i = 0; i < n; ++i)
        slots.push_back(pool.allocate());
    EXPECT_EQ(pool.reservedBytes(), held);
    for (void *s : slots)
        pool.release(s);

    const std::uint64_t freed = pool.releaseUnused();
    EXPECT_GE(freed, 3 * slab);
    EXPECT_EQ(pool.reservedBytes(), held - freed);
    EXPECT_EQ(pool.releaseUnused(), 0u);
}

// A closed document frees thousands of slabs at once: beyond a reserve for the next images
// they go back to the system without being asked. A reserve of two slabs shows it in
// 32 MiB.
TEST(BlockPool, ManyEmptiedSlabsGoBackBeyondAReserve) {
    BlockPool &pool = BlockPool::instance();
    pool.releaseUnused();
    const std::size_t kept = 2;
    const std::size_t reserve = pool.keepEmptySlabs(kept);
    const std::uint64_t before = pool.reservedBytes();
    const std::uint64_t slab = BlockPool::kSlotBytes * BlockPool::kSlotsPerSlab;
    std::vector<void *> slots((2 * kept + 4) * BlockPool::kSlotsPerSlab);
    for (void *&s : slots) {
        s = pool.allocate();
        ASSERT_NE(s, nullptr);
    }
    EXPECT_GE(pool.reservedBytes(), before + (2 * kept + 4) * slab);
    for (void *s : slots)
        pool.release(s);
    // Between the reserve and twice it, with a slab or two the thread keeps spare slots of.
    EXPECT_LE(pool.reservedBytes(), before + (2 * kept + 2) * slab);
    EXPECT_GE(pool.reservedBytes(), kept * slab) << "a reserve stays";
    pool.keepEmptySlabs(reserve);
    pool.releaseUnused();
}

TEST(BlockPool, EveryBlockPixelRowStartsACacheLine) {
    BlockPool &pool = BlockPool::instance();
    std::vector<void *> slots;
    for (std::size_t i = 0; i < 2 * BlockPool::kSlotsPerSlab + 3; ++i) {
        slots.push_back(pool.allocate());
        ASSERT_NE(slots.back(), nullptr);
        const auto pixels =
            reinterpret_cast<std::uintptr_t>(slots.back()) + BlockPool::kHeaderBytes;
        EXPECT_EQ(pixels % 64, 0u) << "slot " << i;
    }
    for (void *s : slots)
        pool.release(s);
}

TEST(BlockPool, ReleaseUnusedKeepsSlabsWithLiveSlots) {
    BlockPool &pool = BlockPool::instance();
    pool.releaseUnused();
    const std::uint64_t before = pool.reservedBytes();
    const std::uint64_t slab = BlockPool::kSlotBytes * BlockPool::kSlotsPerSlab;
    std::vector<void *> slots;
    for (std::size_t i = 0; i < 2 * BlockPool::kSlotsPerSlab; ++i)
        slots.push_back(pool.allocate());
    // Two live slots, each in a slab of its own (slots come out of a thread's spare slots in
    // batches, so which two is not fixed): those two slabs may not go.
    std::vector<void *> live;
    for (void *s : slots) {
        const bool shares = std::any_of(live.begin(), live.end(), [&](void *l) {
            const auto a = reinterpret_cast<std::uintptr_t>(s);
            const auto b = reinterpret_cast<std::uintptr_t>(l);
            return (a > b ? a - b : b - a) < slab;
        });
        if (live.size() < 2 && !shares)
            live.push_back(s);
        else
            pool.release(s);
    }
    ASSERT_EQ(live.size(), 2u);
    slots = live;
    const std::uint64_t held = pool.reservedBytes();
    EXPECT_EQ(pool.reservedBytes(), held - pool.releaseUnused());
    EXPECT_GE(pool.reservedBytes(), before + 2 * slab);
    // The live slots still hold what was written into them (a freed slab would be caught).
    for (void *s : slots) {
        *static_cast<unsigned char *>(s) = 0x5A;
        EXPECT_EQ(*static_cast<unsigned char *>(s), 0x5A);
        pool.release(s);
    }
    EXPECT_GT(pool.releaseUnused(), 0u);
}

// Slabs emptied and taken again in any order, some while others fill: when everything the
// test took is back, every slab it made goes, and nothing else.
TEST(BlockPool, ReleaseUnusedFreesEverySlabEmptiedWhateverTheOrder) {
    BlockPool &pool = BlockPool::instance();
    pool.releaseUnused();
    const std::uint64_t before = pool.reservedBytes();
    const std::size_t n = 5 * BlockPool::kSlotsPerSlab;
    std::vector<void *> slots;
    for (std::size_t i = 0; i < n; ++i)
        slots.push_back(pool.allocate());
    std::vector<bool> live(n, true);
    std::vector<void *> taken;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = (i * 7) % n;
        pool.release(slots[k]);
        live[k] = false;
        if (i % 11 == 0) // a slot taken in between, maybe from a slab just emptied
            taken.push_back(pool.allocate());
        if (i % 29 == 0) {
            pool.releaseUnused();
            // The slots still held are still the holder's (a freed slab would be caught here).
            for (std::size_t j = 0; j < n; ++j)
                if (live[j])
                    std::memset(static_cast<char *>(slots[j]) + BlockPool::kHeaderBytes, 0x33, 64);
            for (void *t : taken)
                std::memset(static_cast<char *>(t) + BlockPool::kHeaderBytes, 0x44, 64);
        }
    }
    for (void *s : taken)
        pool.release(s);
    pool.releaseUnused();
    EXPECT_EQ(pool.reservedBytes(), before);
    EXPECT_EQ(pool.releaseUnused(), 0u);
}

// A thread keeps some freed slots for its next blocks. Asking memory back (a document closed)
// takes them from a thread that is still alive, so its slabs go; and a thread that has ended
// leaves nothing behind for the next request to touch.
TEST(BlockPool, SlotsKeptByAThreadGoBackWhenMemoryIsAskedFor) {
    BlockPool &pool = BlockPool::instance();
    pool.releaseUnused();
    const std::uint64_t before = pool.reservedBytes();
    std::mutex mutex;
    std::condition_variable changed;
    int step = 0; // 1: the worker has freed its slots; 2: the pool has been asked
    const auto waitFor = [&](int wanted) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return step >= wanted; });
    };
    const auto advance = [&](int to) {
        {
            const std::lock_guard lock(mutex);
            step = to;
        }
        changed.notify_all();
    };
    std::thread worker([&] {
        std::vector<void *> slots;
        for (std::size_t i = 0; i < 4 * BlockPool::kSlotsPerSlab; ++i)
            slots.push_back(pool.allocate());
        for (void *s : slots)
            pool.release(s);
        advance(1);
        waitFor(2);
        // The thread works on after its slots were taken back.
        void *again = pool.allocate();
        EXPECT_NE(again, nullptr);
        pool.release(again);
    });
    waitFor(1);
    EXPECT_GT(pool.reservedBytes(), before);
    pool.releaseUnused();
    EXPECT_EQ(pool.reservedBytes(), before) << "slabs held by a live thread's spare slots";
    advance(2);
    worker.join();
    pool.releaseUnused();
    EXPECT_EQ(pool.reservedBytes(), before);
}

// Worker threads warping or filtering side by side take and give back blocks at once: every
// slot handed out is one no other thread holds, and what a thread wrote stays.
TEST(BlockPool, ThreadsTakingAndGivingBackSlotsAtOnceNeverShareOne) {
    BlockPool &pool = BlockPool::instance();
    constexpr int kThreads = 8;
    constexpr std::size_t kRounds = 300;
    std::vector<std::vector<void *>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<void *> mine;
            for (std::size_t i = 0; i < kRounds; ++i) {
                void *slot = pool.allocate();
                if (slot == nullptr)
                    continue;
                const std::uint32_t tag = static_cast<std::uint32_t>(t) << 16 | i;
                std::memcpy(static_cast<char *>(slot) + BlockPool::kHeaderBytes, &tag, 4);
                mine.push_back(slot);
                if (i % 3 == 0) { // give one back now and then
                    pool.release(mine.front());
                    mine.erase(mine.begin());
                }
            }
            kept[t] = std::move(mine);
        });
    for (std::thread &thread : threads)
        thread.join();
    std::vector<void *> all;
    for (int t = 0; t < kThreads; ++t) {
        for (void *slot : kept[t]) {
            std::uint32_t tag = 0;
            std::memcpy(&tag, static_cast<char *>(slot) + BlockPool::kHeaderBytes, 4);
            EXPECT_EQ(tag >> 16, static_cast<std::uint32_t>(t));
            all.push_back(slot);
        }
    }
    EXPECT_EQ(all.size(), kThreads * (kRounds - kRounds / 3));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a slot handed out twice";
    for (void *slot : all)
        pool.release(slot);
}

} // namespace
} // namespace morvane
