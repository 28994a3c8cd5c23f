#include "platform/largeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace morvane {
namespace {

// Whether this system can fault pages in with one call (Linux 5.14 and later).
bool canFaultInAtOnce() {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void *probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool ok = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    return ok;
#else
    return false;
#endif
}

// The whole pages inside [memory, memory + bytes) that are not in memory.
std::size_t pagesNotResident(void *memory, std::size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    std::vector<unsigned char> resident((end - first) / page);
    if (mincore(reinterpret_cast<void *>(first), end - first, resident.data()) != 0)
        return resident.size();
    std::size_t missing = 0;
    for (const unsigned char r : resident)
        missing += (r & 1) == 0;
    return missing;
}

// A layer's preview of a large paper is some 750 KiB: it is written whole right after it is
// made, and its pages must be there before, not faulted in one by one by the writes.
TEST(LargeMemory, BlocksFromAQuarterMebibyteUpArriveFaultedIn) {
    if (!canFaultInAtOnce())
        GTEST_SKIP() << "no way to fault pages in at once here";
    for (const std::size_t bytes : {std::size_t{256} << 10, std::size_t{758} << 10,
                                    std::size_t{3} << 20, std::size_t{9} << 20}) {
        void *memory = allocateForWrite(bytes);
        ASSERT_NE(memory, nullptr) << bytes;
        EXPECT_EQ(pagesNotResident(memory, bytes), 0u) << bytes;
        std::free(memory);
    }
}

// The block pool takes its slabs here, many at once from several threads: each block must be
// its own whole huge pages, in memory, across the regions they are carved from, and a block
// given back must leave the others as they were.
TEST(LargeMemory, HugePageBlocksAreApartAlignedAndKeepTheirBytes) {
    constexpr std::size_t kBlock = std::size_t{4} << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    // More blocks than one 64 MiB region holds.
    std::vector<std::uint8_t *> blocks;
    for (std::size_t i = 0; i < 20; ++i) {
        auto *block = static_cast<std::uint8_t *>(allocateHugePageBlock(kBlock));
        ASSERT_NE(block, nullptr) << i;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 0u) << i;
        if (canFaultInAtOnce())
            EXPECT_EQ(pagesNotResident(block, kBlock), 0u) << i;
        for (const std::uint8_t *other : blocks)
            EXPECT_TRUE(block + kBlock <= other || other + kBlock <= block) << i;
        std::memset(block, static_cast<int>(i + 1), kBlock);
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        freeHugePageBlock(blocks[i], kBlock);
    for (std::size_t i = 1; i < blocks.size(); i += 2) {
        EXPECT_EQ(blocks[i][0], i + 1) << i;
        EXPECT_EQ(blocks[i][kBlock - 1], i + 1) << i;
        freeHugePageBlock(blocks[i], kBlock);
    }
}

TEST(LargeMemory, HugePageBlocksOnlyOfWholeHugePagesWithinARegion) {
    for (const std::size_t bytes :
         {std::size_t{0}, std::size_t{3} << 20, std::size_t{1} << 12, std::size_t{66} << 20})
        EXPECT_EQ(allocateHugePageBlock(bytes), nullptr) << bytes;
}

} // namespace
} // namespace morvane
