#pragma once

#include <cstdint>

namespace morvane {

// Writes n copies of a four-byte pixel from row (four-byte aligned) with stores that go past
// the processor's caches, a cache line a step from the first 16-byte boundary: for fills of
// megabytes that nothing reads before they leave the cache, where plain stores would fetch
// every line from memory first. The stores are seen by other reads only after streamFence.
void streamFill32(std::uint8_t *row, std::uint32_t pixel, std::int32_t n);

// Orders the streamed stores before every later load and store; once after a fill's rows.
void streamFence();

} // namespace morvane
