#include "platform/largeMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace morvane {
namespace {

// Below this the pages are few, and most small blocks come from memory malloc already holds.
// From here up one call is far cheaper than a fault a page: a layer's reduced preview (some
// 750 KiB for a large paper) would otherwise take about 190 faults, made on every thread that
// builds layers at once, where faults hardly run side by side.
constexpr std::size_t kLarge = std::size_t{1} << 18;
constexpr std::size_t kHuge = std::size_t{1} << 22;
constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;

// The advice for the whole pages of `page` bytes inside [memory, memory + bytes).
void adviseWholePages(void *memory, std::size_t bytes, std::uintptr_t page, int advice) {
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + bytes) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, advice);
}

} // namespace

void *allocateForWrite(std::size_t bytes) {
    void *memory = std::malloc(bytes);
    if (memory && bytes >= kLarge) {
        adviseHugePages(memory, bytes);
        faultInPages(memory, bytes);
    }
    return memory;
}

void *allocateHugePagesForWrite(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(-1) - kHugePage)
        return nullptr;
    const std::size_t whole =
        std::max<std::size_t>(kHuge, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    void *memory = std::aligned_alloc(kHugePage, whole);
    adviseHugePages(memory, whole);
    faultInPages(memory, whole);
    return memory;
}

void adviseHugePages(void *memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (memory && bytes >= kHuge)
        adviseWholePages(memory, bytes, kHugePage, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

void faultInPages(void *memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    // The advice is refused before Linux 5.14; the pages then fault in as they are written.
    if (memory)
        adviseWholePages(memory, bytes, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)),
                         MADV_POPULATE_WRITE);
#else
    (void)memory;
    (void)bytes;
#endif
}

} // namespace morvane
