#include "platform/largeMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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

} // namespace
} // namespace morvane
