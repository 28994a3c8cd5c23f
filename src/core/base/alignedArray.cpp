/*
 * Implements two owning heap buffers that report a failed allocation as false. AlignedArray asks
 * for 16 bytes more than it needs and moves data_ up to the next boundary, while ElemBuffer takes
 * a plain block and keeps its sizes in 32 bits. Both free the old block before they ask for a new
 * one, so a failed request leaves them empty.
 */
#include "core/base/alignedArray.h"

#include "platform/allocationFaults.h"
#include "platform/memoryShortage.h"
#include "platform/largeMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace morvane {

// Ownership moves by clearing the source, whose destructor then frees nothing. The source keeps
// its element size and can be allocated again.
AlignedArray::AlignedArray(AlignedArray &&other) noexcept
    : count_(std::exchange(other.count_, 0)), elementSize_(other.elementSize_),
      byteSize_(std::exchange(other.byteSize_, 0)), raw_(std::exchange(other.raw_, nullptr)),
      data_(std::exchange(other.data_, nullptr)) {}

AlignedArray &AlignedArray::operator=(AlignedArray &&other) noexcept {
    // Without this test a self-move would free the block it is about to take.
    if (this != &other) {
        release();
        count_ = std::exchange(other.count_, 0);
        elementSize_ = other.elementSize_;
        byteSize_ = std::exchange(other.byteSize_, 0);
        raw_ = std::exchange(other.raw_, nullptr);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

void AlignedArray::init() {
    release();
    elementSize_ = 1;
}

bool AlignedArray::resize(std::uint64_t n) {
    return allocate(n, false);
}

bool AlignedArray::resizeForWrite(std::uint64_t n) {
    return allocate(n, true);
}

bool AlignedArray::allocate(std::uint64_t n, bool forWrite) {
    if (raw_ && data_ && n == count_)
        return true;
    release();
    // Leaves room for the 16 bytes added below. Dividing the limit avoids a product that could
    // wrap, and an element size of 0 must skip the division.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max() - 16;
    if (elementSize_ != 0 && n > kMax / elementSize_)
        return false;
    // The padding takes at most 15 of the extra bytes. They also keep the request above zero, so a
    // count of 0 still gets a block.
    const std::uint64_t bytes = n * elementSize_ + 16;
    // A simulated failure yields null here and takes the same path as a real one.
    auto *raw = AllocationFaults::failNow()
                    ? nullptr
                    : static_cast<std::uint8_t *>(forWrite ? allocateForWrite(bytes)
                                                           : std::malloc(bytes));
    if (!raw) {
        noteMemoryShortage();
        return false;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    // An address ending in hex 8 gives a pad of 8. For an aligned address the inner result is 16,
    // which the outer mask turns into 0.
    const std::size_t pad = (16 - (address & 15)) & 15;
    std::memset(raw, 0xFF, pad);
    count_ = n;
    // This is the size of the raw block, not of the elements: 10 elements of 4 bytes give 56.
    byteSize_ = bytes;
    raw_ = raw;
    data_ = raw + pad;
    return true;
}

void AlignedArray::release() {
    // The raw pointer must be freed, as data_ may lie inside the block. Freeing null does nothing,
    // so repeated calls are harmless.
    std::free(raw_);
    count_ = 0;
    byteSize_ = 0;
    raw_ = nullptr;
    data_ = nullptr;
}

ElemBuffer::ElemBuffer(ElemBuffer &&other) noexcept
    : count_(std::exchange(other.count_, 0)), elementSize_(other.elementSize_),
      byteSize_(std::exchange(other.byteSize_, 0)), data_(std::exchange(other.data_, nullptr)) {}

ElemBuffer &ElemBuffer::operator=(ElemBuffer &&other) noexcept {
    if (this != &other) {
        release();
        count_ = std::exchange(other.count_, 0);
        elementSize_ = other.elementSize_;
        byteSize_ = std::exchange(other.byteSize_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

bool ElemBuffer::alloc(std::int32_t n) {
    return allocate(n, false);
}

bool ElemBuffer::allocZeroed(std::int32_t n) {
    return allocate(n, true);
}

bool ElemBuffer::allocate(std::int32_t n, bool zeroed) {
    release();
    // The product is formed in 64 bits so that it cannot wrap before the limit test: 1048576
    // elements of 4096 bytes would come out as 0 in 32 bits.
    const std::int64_t bytes = static_cast<std::int64_t>(n) * elementSize_;
    if (n < 0 || elementSize_ < 0 || bytes > std::numeric_limits<std::int32_t>::max())
        return false;
    // A zero-byte request still yields a block, so data() is never null after success.
    auto *data = static_cast<std::uint8_t *>(zeroed ? std::calloc(bytes ? bytes : 1, 1)
                                                    : std::malloc(bytes ? bytes : 1));
    if (!data)
        return false;
    count_ = n;
    byteSize_ = static_cast<std::int32_t>(bytes);
    data_ = data;
    return true;
}

void ElemBuffer::release() {
    std::free(data_);
    count_ = 0;
    byteSize_ = 0;
    data_ = nullptr;
}

} // namespace morvane
