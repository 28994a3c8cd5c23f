#pragma once

#include "platform/largeMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace morvane {

// An allocator for buffers that a reader fills whole before anything reads them: a large
// buffer is faulted in at once, in huge pages, rather than a page at a time as the reader
// reaches it, and growing a buffer leaves the new bytes as they are instead of zeroing what
// the reader overwrites anyway.
template <typename T> struct FillAllocator {
    using value_type = T;
    // From this size on a buffer takes whole huge pages: at least 4 MiB, starting on a huge
    // page. Most of a few MiB allocated anywhere else would be faulted in 4 KiB at a time,
    // which costs far more than the memory left over.
    static constexpr std::size_t kHugeFrom = std::size_t{1} << 20;

    FillAllocator() = default;
    template <typename U> FillAllocator(const FillAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        void *memory =
            bytes < kHugeFrom ? allocateForWrite(bytes) : allocateHugePagesForWrite(bytes);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T *>(memory);
    }
    void deallocate(T *memory, std::size_t) noexcept { std::free(memory); }
    // Elements made without a value are left unset.
    template <typename U> void construct(U *at) noexcept { ::new (static_cast<void *>(at)) U; }
    template <typename U, typename... Args> void construct(U *at, Args &&...args) {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }

    template <typename U> bool operator==(const FillAllocator<U> &) const noexcept { return true; }
};

// Bytes a reader fills whole (see FillAllocator).
using FillBuffer = std::vector<std::uint8_t, FillAllocator<std::uint8_t>>;

} // namespace morvane
