#include "core/fileio/jpegScanCount.h"

#include "platform/file.h"
#include "platform/fileException.h"

#include <algorithm>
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
    // The file offset of the next byte.
    std::uint64_t position() const { return offset_ - (size_ - at_); }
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

// Reads the header of a scan whose segment holds `length` bytes after its length field.
void readScanHeader(ByteWalk &walk, std::uint64_t length, JpegScan &scan) {
    std::uint64_t read = 0;
    const auto next = [&] {
        ++read;
        return walk.next();
    };
    const int count = length >= 1 ? next() : -1;
    if (count >= 1 && count <= 4 && length >= 1 + 2 * std::uint64_t(count) + 3) {
        for (int i = 0; i < count; ++i) {
            scan.components[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(next());
            next(); // its table selectors
        }
        const int first = next();
        if (first >= 0) {
            scan.firstCoefficient = static_cast<std::uint8_t>(first);
            scan.componentCount = static_cast<std::uint8_t>(count);
        }
    }
    walk.skip(length - std::min(read, length));
}

} // namespace

std::vector<JpegScan> listJpegScans(const File &file, std::uint64_t start, std::int32_t stopAfter) {
    std::vector<JpegScan> scans;
    ByteWalk walk(file, start);
    if (walk.next() != kMarkerPrefix || walk.next() != kStartOfImage)
        return scans;
    // The last scan's data run on until the next marker.
    bool inScan = false;
    const auto endScan = [&](std::uint64_t at) {
        if (inScan)
            scans.back().end = at;
        inScan = false;
    };
    int c = walk.next();
    while (c >= 0 && static_cast<std::int64_t>(scans.size()) <= stopAfter) {
        // Outside a marker every byte is either a segment's tail the walk skipped or a scan's
        // entropy-coded data, where 0xFF is followed by a stuffed zero or a restart marker.
        if (c != kMarkerPrefix) {
            c = walk.next();
            continue;
        }
        const std::uint64_t markerAt = walk.position() - 1;
        int marker = walk.next();
        while (marker == kMarkerPrefix)
            marker = walk.next();
        if (marker < 0)
            break;
        if (marker == 0x00 || standsAlone(marker)) {
            c = walk.next();
            continue;
        }
        endScan(markerAt);
        if (marker == kEndOfImage)
            break;
        const int high = walk.next(), low = walk.next();
        if (high < 0 || low < 0)
            break;
        const int length = high << 8 | low;
        if (length < 2)
            break;
        if (marker == kStartOfScan) {
            JpegScan scan;
            scan.begin = markerAt;
            readScanHeader(walk, static_cast<std::uint64_t>(length - 2), scan);
            scans.push_back(scan);
            inScan = true;
        } else {
            walk.skip(static_cast<std::uint64_t>(length - 2));
        }
        c = walk.next();
    }
    endScan(walk.position());
    return scans;
}

std::int32_t countJpegScans(const File &file, std::uint64_t start, std::int32_t stopAfter) {
    return static_cast<std::int32_t>(listJpegScans(file, start, stopAfter).size());
}

} // namespace morvane
