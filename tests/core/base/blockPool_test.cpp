#include "core/base/blockPool.h"

#include <gtest/gtest.h>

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

TEST(BlockPool, ReleaseUnusedKeepsSlabsWithLiveSlots) {
    BlockPool &pool = BlockPool::instance();
    pool.releaseUnused();
    std::vector<void *> slots;
    for (std::size_t i = 0; i < 2 * BlockPool::kSlotsPerSlab; ++i)
        slots.push_back(pool.allocate());
    // One live slot in each slab: no slab may go.
    for (std::size_t i = 1; i < slots.size(); ++i)
        if (i % BlockPool::kSlotsPerSlab != 0)
            pool.release(slots[i]);
    const std::uint64_t held = pool.reservedBytes();
    EXPECT_EQ(pool.releaseUnused(), 0u);
    EXPECT_EQ(pool.reservedBytes(), held);
    // The live slots still hold what was written into them.
    for (std::size_t i = 0; i < slots.size(); i += BlockPool::kSlotsPerSlab) {
        *static_cast<unsigned char *>(slots[i]) = 0x5A;
        EXPECT_EQ(*static_cast<unsigned char *>(slots[i]), 0x5A);
        pool.release(slots[i]);
    }
    EXPECT_GT(pool.releaseUnused(), 0u);
}

} // namespace
} // namespace morvane
