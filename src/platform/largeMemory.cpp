#include "platform/largeMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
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
constexpr std::size_t kRegion = std::size_t{64} << 20;

// The region the next huge-page blocks are carved from.
struct Region {
    std::mutex mutex;
    std::uint8_t *next = nullptr;
    std::size_t left = 0;
};

Region &region() {
    // Never destroyed: blocks may be given back by static destructors.
    static Region &r = *new Region;
    return r;
}

// A new region starting on a huge page, advised as huge pages; null when there is no memory.
std::uint8_t *mapRegion() {
    const std::size_t mapped = kRegion + kHugePage;
    void *raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned != start)
        munmap(raw, aligned - start);
    if (const std::size_t tail = start + mapped - (aligned + kRegion); tail != 0)
        munmap(reinterpret_cast<void *>(aligned + kRegion), tail);
    auto *memory = reinterpret_cast<std::uint8_t *>(aligned);
    adviseHugePages(memory, kRegion);
    return memory;
}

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

void *allocateHugePageBlock(std::size_t bytes) {
    if (bytes == 0 || bytes % kHugePage != 0 || bytes > kRegion)
        return nullptr;
    std::uint8_t *block = nullptr;
    {
        Region &r = region();
        std::lock_guard lock(r.mutex);
        if (r.left < bytes) {
            std::uint8_t *fresh = mapRegion();
            if (!fresh)
                return nullptr;
            // The end of the old region too small for a block goes back.
            if (r.left != 0)
                munmap(r.next, r.left);
            r.next = fresh;
            r.left = kRegion;
        }
        block = r.next;
        r.next += bytes;
        r.left -= bytes;
    }
    faultInPages(block, bytes);
    return block;
}

void freeHugePageBlock(void *memory, std::size_t bytes) {
    if (memory)
        munmap(memory, bytes);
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
