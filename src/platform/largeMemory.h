#pragma once

#include <cstddef>

namespace morvane {

// Memory for an array its caller is about to write whole (an image, an undo copy of a
// rectangle), from malloc. A large block is faulted in at once where the system can: filling
// fresh memory page by page as the first writes reach it costs many times more than the
// writes. std::free releases it; null when there is no memory.
void *allocateForWrite(std::size_t bytes);

} // namespace morvane
