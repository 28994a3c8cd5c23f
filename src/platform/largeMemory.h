#pragma once

#include <cstddef>

namespace morvane {

// Memory for an array its caller is about to write whole (an image, an undo copy of a
// rectangle), from malloc. A block of 256 KiB or more is faulted in at once where the system
// can: filling fresh memory page by page as the first writes reach it costs many times more
// than the writes. std::free releases it; null when there is no memory.
void *allocateForWrite(std::size_t bytes);

// Memory in whole huge pages for a block its caller is about to write whole: bytes rounded up
// to whole 2 MiB pages (4 MiB at least, so that it is advised), starting on one, advised as
// huge pages and faulted in at once where the system can. For buffers that are written soon
// and whose slack costs less than faulting them in 4 KiB at a time. std::free releases it;
// null when there is no memory.
void *allocateHugePagesForWrite(std::size_t bytes);

// Memory for a pool that takes many blocks of one size in whole huge pages (bytes a multiple
// of 2 MiB, at most 64 MiB), each written soon: carved from regions of address space mapped
// 64 MiB at a time and advised as huge pages once a region, so that threads taking blocks side
// by side meet the address space's lock once a region instead of two or three times a block
// (each such change waits for every fault in progress, and every fault waits for it). The
// block is faulted in by the calling thread. freeHugePageBlock gives it back; null when there
// is no memory or the size is not one of whole huge pages.
void *allocateHugePageBlock(std::size_t bytes);
void freeHugePageBlock(void *memory, std::size_t bytes);

// Asks that the whole 2 MiB pages inside a block of 4 MiB or more be huge pages: a dab or a
// row read walks down a column of rows, each on another 4 KiB page, and misses the address
// cache on every one, and fresh memory is faulted in 512 times less often. Smaller blocks and
// systems without the advice are left as they are.
void adviseHugePages(void *memory, std::size_t bytes);

// Faults in the whole pages inside a block now, in one call, where the system can (Linux 5.14
// and later); elsewhere they are faulted in as they are first written.
void faultInPages(void *memory, std::size_t bytes);

} // namespace morvane
