#include "platform/largeMemory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace morvane {
namespace {

// Below this the pages are few, and most small blocks come from memory malloc already holds.
constexpr std::size_t kLarge = std::size_t{1} << 20;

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
        if (end > first)
            madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
    }
#endif
    return memory;
}

} // namespace morvane
