#include "core/fileio/jpegScanCount.h"

#include "platform/file.h"
#include "platform/fileException.h"

#include <array>
#include <cstddef>

namespace morvane {

namespace {

// Reads the file forward from an offset through one buffer, without touching its position.
class ByteWalk {
public:
    ByteWalk(const File &file, std::uint64_t offset) : file_(file), offset_(offset) {}

    // The next byte, or -1 at the end of the file or when it cannot be read.
    int next() {
        if (at_ == size_ && !refill())
            return -1;
        return buffer_[at_++];
    }
    // Skips count bytes (past the end of the file, the next read finds the end).
    void skip(std::uint64_t count) {
        const std::uint64_t buffered = size_ - at_;
        if (count <= buffered) {
            at_ += static_cast<std::size_t>(count);
            return;
        }
        offset_ += count - buffered;
        at_ = size_ = 0;
    }

private:
    bool refill() {
        try {
            size_ = file_.readAt(offset_, buffer_.data(), buffer_.size());
        } catch (const FileException &) {
            size_ = 0;
        }
        offset_ += size_;
        at_ = 0;
        return size_ != 0;
    }

    const File &file_;
    std::uint64_t offset_;
    std::array<std::uint8_t, 64 * 1024> buffer_{};
    std::size_t size_ = 0;
    std::size_t at_ = 0;
};

constexpr int kMarkerPrefix = 0xFF;
constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;

// Markers that stand alone, without a length: the restart markers inside a scan's data, the
// start of the image and the arithmetic coder's temporary marker.
bool standsAlone(int marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == kStartOfImage || marker == 0x01;
}

} // namespace

std::int32_t countJpegScans(const File &file, std::uint64_t start, std::int32_t stopAfter) {
    ByteWalk walk(file, start);
    if (walk.next() != kMarkerPrefix || walk.next() != kStartOfImage)
        return 0;
    std::int32_t scans = 0;
    int c = walk.next();
    while (c >= 0 && scans <= stopAfter) {
        // Outside a marker every byte is either a segment's tail the walk skipped or a scan's
        // entropy-coded data, where 0xFF is followed by a stuffed zero or a restart marker.
        if (c != kMarkerPrefix) {
            c = walk.next();
            continue;
        }
        int marker = walk.next();
        while (marker == kMarkerPrefix)
            marker = walk.next();
        if (marker < 0 || marker == kEndOfImage)
            break;
        if (marker == 0x00 || standsAlone(marker)) {
            c = walk.next();
            continue;
        }
        const int high = walk.next(), low = walk.next();
        if (high < 0 || low < 0)
            break;
        const int length = high << 8 | low;
        if (length < 2)
            break;
        walk.skip(static_cast<std::uint64_t>(length - 2));
        if (marker == kStartOfScan)
            ++scans;
        c = walk.next();
    }
    return scans;
}

} // namespace morvane
