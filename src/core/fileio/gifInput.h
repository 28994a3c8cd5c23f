#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace morvane {

class File;

// Buffered reading of a GIF file: the format is read a byte or a short block at a time, which
// would otherwise be one system call each. File errors other than the end of the file come
// out as the file's FileException.
class GifInput {
public:
    explicit GifInput(File &file);

    // Reads n bytes; false when the file ends first (what there was is consumed).
    bool read(void *dst, std::size_t n);
    // The next byte, or -1 at the end of the file.
    int readByte();
    // Skips n bytes; false when the file ends first.
    bool skip(std::size_t n);
    std::uint64_t position() const { return bufferStart_ + pos_; }
    void seek(std::uint64_t position);

private:
    bool refill();

    static constexpr std::size_t kBufferSize = 64 * 1024;
    File *file_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint64_t bufferStart_ = 0;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

} // namespace morvane
