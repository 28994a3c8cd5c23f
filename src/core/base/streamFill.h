#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// Writes n copies of a four-byte pixel from row (four-byte aligned) with stores that go past
// the processor's caches, a cache line a step from the first 16-byte boundary: for fills of
// megabytes that nothing reads before they leave the cache, where plain stores would fetch
// every line from memory first. The stores are seen by other reads only after streamFence.
void streamFill32(std::uint8_t *row, std::uint32_t pixel, std::int32_t n);

// Copies n bytes from from to to, a multiple of 16 bytes on a 16-byte boundary, with stores
// that go past the caches: for copies into memory that is not read again soon and is not in
// the cache, where plain stores would fetch each line first. from may lie anywhere. The stores
// are seen by other reads only after streamFence.
void streamCopy16(std::uint8_t *to, const std::uint8_t *from, std::size_t n);

// Orders the streamed stores before every later load and store; once after a fill's rows.
void streamFence();

} // namespace morvane
