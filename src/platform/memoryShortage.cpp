/*
 * Keeps one process-wide atomic counter; relaxed order is enough because the count guards no other
 * data.
 */
#include "platform/memoryShortage.h"

#include <atomic>

namespace morvane {

namespace {

std::atomic<std::uint64_t> shortages{0};

} // namespace

std::uint64_t memoryShortages() noexcept {
    return shortages.load(std::memory_order_relaxed);
}

void noteMemoryShortage() noexcept {
    shortages.fetch_add(1, std::memory_order_relaxed);
}

} // namespace morvane
