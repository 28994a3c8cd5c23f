#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// A heap array whose data starts on a 16-byte boundary, for pixel rows that the vector
// routines read. The bytes between the raw block and the aligned data are 0xFF.
// Not copyable; allocation failure is a false result, never an exception.
class AlignedArray {
public:
    AlignedArray() = default;
    explicit AlignedArray(std::uint64_t elementSize) : elementSize_(elementSize) {}
    ~AlignedArray() { release(); }
    AlignedArray(const AlignedArray &) = delete;
    AlignedArray &operator=(const AlignedArray &) = delete;
    AlignedArray(AlignedArray &&other) noexcept;
    AlignedArray &operator=(AlignedArray &&other) noexcept;

    // Empties the array and sets the element size back to 1.
    void init();
    // Makes room for n elements. The same count keeps the block and its contents; any other
    // count replaces the block (contents are never kept across a change of count).
    bool resize(std::uint64_t n);
    // The same for elements the caller is about to write whole (an image): a large block is
    // faulted in at once where the system can.
    bool resizeForWrite(std::uint64_t n);
    // Frees the block; the element size stays.
    void release();

    void setElementSize(std::uint64_t size) { elementSize_ = size; }

    std::uint64_t count() const { return count_; }
    std::uint64_t elementSize() const { return elementSize_; }
    std::uint64_t byteSize() const { return byteSize_; }
    const std::uint8_t *raw() const { return raw_; }
    std::uint8_t *data() { return data_; }
    const std::uint8_t *data() const { return data_; }
    template <typename T> T *as() { return reinterpret_cast<T *>(data_); }
    template <typename T> const T *as() const { return reinterpret_cast<const T *>(data_); }

private:
    bool allocate(std::uint64_t n, bool forWrite);

    std::uint64_t count_ = 0;
    std::uint64_t elementSize_ = 1;
    std::uint64_t byteSize_ = 0;
    std::uint8_t *raw_ = nullptr;
    std::uint8_t *data_ = nullptr;
};

// A plain heap array of fixed-size elements (row-offset tables, point lists, density tables).
class ElemBuffer {
public:
    ElemBuffer() = default;
    explicit ElemBuffer(std::int32_t elementSize) : elementSize_(elementSize) {}
    ~ElemBuffer() { release(); }
    ElemBuffer(const ElemBuffer &) = delete;
    ElemBuffer &operator=(const ElemBuffer &) = delete;
    ElemBuffer(ElemBuffer &&other) noexcept;
    ElemBuffer &operator=(ElemBuffer &&other) noexcept;

    // Replaces the block by one of n elements, not cleared.
    bool alloc(std::int32_t n);
    // Replaces the block by one of n elements, cleared to zero.
    bool allocZeroed(std::int32_t n);
    // Frees the block; the element size stays.
    void release();

    void setElementSize(std::int32_t size) { elementSize_ = size; }

    std::int32_t count() const { return count_; }
    std::int32_t elementSize() const { return elementSize_; }
    std::int32_t byteSize() const { return byteSize_; }
    std::uint8_t *data() { return data_; }
    const std::uint8_t *data() const { return data_; }
    template <typename T> T *as() { return reinterpret_cast<T *>(data_); }
    template <typename T> const T *as() const { return reinterpret_cast<const T *>(data_); }

private:
    bool allocate(std::int32_t n, bool zeroed);

    std::int32_t count_ = 0;
    std::int32_t elementSize_ = 1;
    std::int32_t byteSize_ = 0;
    std::uint8_t *data_ = nullptr;
};

// Resets a re-entrancy flag when the scope ends.
class FlagGuard {
public:
    FlagGuard(std::uint8_t &flag, std::uint8_t setValue, std::uint8_t restoreValue)
        : restoreValue_(restoreValue), flag_(flag) {
        flag_ = setValue;
    }
    ~FlagGuard() { flag_ = restoreValue_; }
    FlagGuard(const FlagGuard &) = delete;
    FlagGuard &operator=(const FlagGuard &) = delete;

private:
    std::uint8_t restoreValue_;
    std::uint8_t &flag_;
};

} // namespace morvane
