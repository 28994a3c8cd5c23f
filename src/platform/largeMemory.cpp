#include "platform/largeMemory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace morvane {
namespace {

// Below this the pages are few, and most small blocks come from memory malloc already holds.
constexpr std::size_t kLarge = std::size_t{1} << 20;
// Images of this size and more are asked for in huge pages: a dab or a row read walks down a
// column of rows, each on another 4 KiB page, and misses the address cache on every one.
constexpr std::size_t kHuge = std::size_t{1} << 22;
constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;

} // namespace

void *allocateForWrite(std::size_t bytes) {
    void *memory = std::malloc(bytes);
#ifdef MADV_POPULATE_WRITE
    if (memory && bytes >= kLarge) {
        // The whole pages inside the block. The advice is refused before Linux 5.14, and the
        // memory is then faulted in as it is written.
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto start = reinterpret_cast<std::uintptr_t>(memory);
        const std::uintptr_t first = (start + page - 1) & ~(page - 1);
        const std::uintptr_t end = (start + bytes) & ~(page - 1);
#ifdef MADV_HUGEPAGE
        const std::uintptr_t hugeFirst = (start + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t hugeEnd = (start + bytes) & ~(kHugePage - 1);
        if (bytes >= kHuge && hugeEnd > hugeFirst)
            madvise(reinterpret_cast<void *>(hugeFirst), hugeEnd - hugeFirst, MADV_HUGEPAGE);
#endif
        if (end > first)
            madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
    }
#endif
    return memory;
}

} // namespace morvane
