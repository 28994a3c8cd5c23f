/*
 * Serves short reads from one 64 KiB block, refilled when pos_ reaches len_. bufferStart_ is the
 * file offset of the block's first byte, so position() stays exact although the File itself has
 * already read ahead.
 */
#include "core/fileio/gifInput.h"

#include "platform/file.h"

#include <algorithm>
#include <cstring>

namespace morvane {

GifInput::GifInput(File &file)
    : file_(&file), buffer_(new std::uint8_t[kBufferSize]), bufferStart_(file.position()) {}

bool GifInput::refill() {
    // Adds the old length before len_ is overwritten: after a full block from offset 0, the next
    // starts at 65536.
    bufferStart_ += len_;
    pos_ = 0;
    len_ = file_->read(buffer_.get(), kBufferSize);
    return len_ > 0;
}

bool GifInput::read(void *dst, std::size_t n) {
    auto *out = static_cast<std::uint8_t *>(dst);
    while (n > 0) {
        if (pos_ == len_ && !refill())
            return false;
        const std::size_t take = std::min(n, len_ - pos_);
        std::memcpy(out, buffer_.get() + pos_, take);
        pos_ += take;
        out += take;
        n -= take;
    }
    return true;
}

int GifInput::readByte() {
    if (pos_ == len_ && !refill())
        return -1;
    return buffer_[pos_++];
}

bool GifInput::skip(std::size_t n) {
    while (n > 0) {
        if (pos_ == len_ && !refill())
            return false;
        const std::size_t take = std::min(n, len_ - pos_);
        pos_ += take;
        n -= take;
    }
    return true;
}

// Emptying the buffer forces a refill on the next read, and with len_ at 0 that refill leaves
// bufferStart_ at the new position.
void GifInput::seek(std::uint64_t position) {
    file_->seek(static_cast<std::int64_t>(position), File::SeekFrom::Begin);
    bufferStart_ = position;
    pos_ = len_ = 0;
}

} // namespace morvane
