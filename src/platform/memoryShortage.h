#pragma once

#include <cstdint>

namespace morvane {

// A count of the allocations of block data and image memory that failed, in any thread. An
// allocator that gives null cannot say why to the code far above it that sees a step fail;
// a reader or writer compares the count before and after the step to tell memory running
// short from bad input.
std::uint64_t memoryShortages() noexcept;
void noteMemoryShortage() noexcept;

} // namespace morvane
