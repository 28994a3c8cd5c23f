#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

// One page of a recording: a zero-filled block of a fixed capacity.
class PacketPage {
public:
    explicit PacketPage(std::uint32_t capacity) : capacity_(capacity) {}

    // Frees the block and allocates a zeroed one of the capacity. False when that fails.
    bool allocate();
    void release();
    bool isValid() const { return data_ != nullptr && capacity_ != 0; }

    // Copy min(capacity - offset, length) bytes; 0 when the page holds no block or the offset
    // lies at or beyond the capacity.
    std::uint32_t write(std::uint32_t offset, const std::uint8_t *source, std::uint32_t length);
    std::uint32_t read(std::uint32_t offset, std::uint8_t *target, std::uint32_t length) const;

    std::uint32_t capacity() const { return capacity_; }
    const std::uint8_t *data() const { return data_.get(); }
    std::uint8_t *data() { return data_.get(); }

private:
    std::uint32_t capacity_;
    std::unique_ptr<std::uint8_t[]> data_;
};

// The recording: packets back to back in a list of 64 KiB pages that only grows while the
// recording does. A write position marks the end of the data; reads never go beyond it, so
// bytes left in the pages after the recording was cut back are never seen.
//
// The paper and script files store the pages as they are: pages(), writePosition() and the
// counters below are what a writer needs, adoptPages() what a reader hands back.
class PacketPageBuffer {
public:
    static constexpr std::uint32_t kPageSize = 65536;
    static constexpr std::uint32_t kVersion = 46;

    PacketPageBuffer() = default;
    virtual ~PacketPageBuffer() = default;
    PacketPageBuffer(const PacketPageBuffer &) = delete;
    PacketPageBuffer &operator=(const PacketPageBuffer &) = delete;

    // Adds allocated pages at the end until there are n. A page that cannot be allocated ends
    // the growth with false; the pages added before it stay.
    bool reservePages(std::uint32_t n);
    // Reserves the pages that writing length more bytes at the write position takes, so that
    // those writes cannot fail for want of memory. False when they cannot be had (the pages
    // added before stay) or the bytes would run past the largest position.
    bool reserveFor(std::uint64_t length);
    // Deletes every page; capacity, write position, command count and last packet start 0.
    void clearPages();
    // Replaces the pages by pages of kPageSize bytes read elsewhere (a file) with the data's
    // end at used. False, changing nothing, when a page has another size or used lies beyond
    // them.
    bool adoptPages(std::vector<std::unique_ptr<PacketPage>> pages, std::uint32_t used);

    // Writes at most one page of bytes at a position without moving the write position; a page
    // is reserved first when the bytes run beyond the write position and the write position
    // plus the length reaches the capacity. The count written (0 for length 0, a length beyond
    // a page or a page that cannot be had).
    std::uint32_t writeAt(std::uint32_t position, const std::uint8_t *source, std::uint32_t length);
    // Writes any length in pieces of at most a page, moving the write position to the end of
    // what was written when that lies beyond it. Stops at the first short piece; the total.
    std::uint32_t append(std::uint32_t position, const std::uint8_t *source, std::uint64_t length);
    // Reads at most one page of bytes; 0 when they run beyond the write position.
    std::uint32_t read(std::uint32_t position, std::uint8_t *target, std::uint32_t length) const;
    // Reads any length in pieces of at most a page, each ending at or below the write position.
    std::uint64_t readAcross(std::uint32_t position, std::uint8_t *target,
                             std::uint64_t length) const;
    // Bytes between position and the write position (0 at or beyond it).
    std::uint32_t bytesFrom(std::uint32_t position) const {
        return position < writePos_ ? writePos_ - position : 0;
    }

    const std::vector<std::unique_ptr<PacketPage>> &pages() const { return pages_; }
    std::uint32_t pageCount() const { return static_cast<std::uint32_t>(pages_.size()); }
    std::uint32_t pageSize() const { return kPageSize; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t writePosition() const { return writePos_; }
    void setWritePosition(std::uint32_t position) { writePos_ = position; }
    std::uint32_t commandCount() const { return commandCount_; }
    void setCommandCount(std::uint32_t count) { commandCount_ = count; }
    std::uint32_t syncThreshold() const { return syncThreshold_; }
    void setSyncThreshold(std::uint32_t value) { syncThreshold_ = value; }
    std::uint32_t lastPacketStart() const { return lastPacketStart_; }
    void setLastPacketStart(std::uint32_t position) { lastPacketStart_ = position; }
    std::uint32_t version() const { return kVersion; }

private:
    std::vector<std::unique_ptr<PacketPage>> pages_;
    std::uint32_t capacity_ = 0;
    std::uint32_t writePos_ = 0;
    std::uint32_t commandCount_ = 0;
    std::uint32_t syncThreshold_ = 1;
    std::uint32_t lastPacketStart_ = 0;
};

} // namespace morvane
