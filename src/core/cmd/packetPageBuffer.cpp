/*
 * Stores a byte stream in fixed-size pages and moves bytes in and out across page borders. append
 * cuts a long run into pieces, writeAt splits a piece between two neighbouring pages and
 * PacketPage::write copies each part; readAcross, read and PacketPage::read mirror that path. The
 * methods share capacity_, which decides when writeAt adds a page, and writePos_, which bounds
 * what can be read. writeAt leaves writePos_ alone, so bytes it puts beyond that mark stay
 * unreadable until the mark moves.
 */
#include "core/cmd/packetPageBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace morvane {

bool PacketPage::allocate() {
    data_.reset();
    // The trailing () zero-fills the block; nothrow turns a lack of memory into a null pointer,
    // which reservePages reports as false.
    data_.reset(new (std::nothrow) std::uint8_t[capacity_]());
    return data_ != nullptr;
}

void PacketPage::release() {
    data_.reset();
}

std::uint32_t PacketPage::write(std::uint32_t offset, const std::uint8_t *source,
                                std::uint32_t length) {
    if (!isValid() || offset >= capacity_)
        return 0;
    // The offset check above keeps this subtraction from wrapping.
    const std::uint32_t n = std::min(capacity_ - offset, length);
    std::memcpy(data_.get() + offset, source, n);
    return n;
}

std::uint32_t PacketPage::read(std::uint32_t offset, std::uint8_t *target,
                               std::uint32_t length) const {
    if (!isValid() || offset >= capacity_)
        return 0;
    const std::uint32_t n = std::min(capacity_ - offset, length);
    std::memcpy(target, data_.get() + offset, n);
    return n;
}

bool PacketPageBuffer::reservePages(std::uint32_t n) {
    try {
        while (pages_.size() < n) {
            auto page = std::make_unique<PacketPage>(kPageSize);
            if (!page->allocate())
                return false;
            pages_.push_back(std::move(page));
            // Updated with each page, so capacity_ still matches pages_ when a later page fails.
            // The cap matters at 65536 pages, whose 2^32 bytes do not fit in 32 bits.
            capacity_ = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(std::uint64_t{kPageSize} * pages_.size(), UINT32_MAX));
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool PacketPageBuffer::reserveFor(std::uint64_t length) {
    // writeAt takes a page once a write reaches the capacity: keep one byte beyond the end.
    const std::uint64_t need = std::uint64_t{writePos_} + length + 1;
    if (need <= capacity_)
        return true;
    if (need > UINT32_MAX)
        return false;
    // Rounds up to whole pages: with writePos_ 65530 and length 6, need is 65537, which takes two
    // pages.
    return reservePages(static_cast<std::uint32_t>((need + kPageSize - 1) / kPageSize));
}

void PacketPageBuffer::clearPages() {
    pages_.clear();
    capacity_ = 0;
    writePos_ = 0;
    commandCount_ = 0;
    lastPacketStart_ = 0;
}

bool PacketPageBuffer::adoptPages(std::vector<std::unique_ptr<PacketPage>> pages,
                                  std::uint32_t used) {
    for (const auto &page : pages)
        if (!page || !page->isValid() || page->capacity() != kPageSize)
            return false;
    const std::uint64_t capacity = std::uint64_t{kPageSize} * pages.size();
    if (used > capacity || capacity > UINT32_MAX)
        return false;
    // The command count and last packet start keep their values here; they have their own setters.
    pages_ = std::move(pages);
    capacity_ = static_cast<std::uint32_t>(capacity);
    writePos_ = used;
    return true;
}

std::uint32_t PacketPageBuffer::writeAt(std::uint32_t position, const std::uint8_t *source,
                                        std::uint32_t length) {
    if (length == 0 || length > kPageSize)
        return 0;
    const std::uint64_t end = std::uint64_t{position} + length;
    // Overwriting recorded bytes adds no page. The >= adds one even on an exact fit: writePos_
    // 65000 plus 536 bytes reaches 65536, so a second page is taken.
    if (end > writePos_ && std::uint64_t{writePos_} + length >= capacity_ &&
        !reservePages(pageCount() + 1))
        return 0;
    const std::uint32_t index = position / kPageSize;
    const std::uint32_t offset = position % kPageSize;
    if (index >= pages_.size())
        return 0;
    // A piece is at most one page long, so it touches two pages at most: 10 bytes at 65530 put 6
    // on page 0 and 4 on page 1.
    std::uint32_t written = pages_[index]->write(offset, source, length);
    if (written < length) {
        if (index + 1 >= pages_.size())
            return written;
        written += pages_[index + 1]->write(0, source + written, length - written);
    }
    return written;
}

std::uint32_t PacketPageBuffer::append(std::uint32_t position, const std::uint8_t *source,
                                       std::uint64_t length) {
    std::uint64_t total = 0;
    while (total < length) {
        const auto piece =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(length - total, kPageSize));
        const std::uint64_t at = std::uint64_t{position} + total;
        if (at + piece > UINT32_MAX)
            break;
        const std::uint32_t n = writeAt(static_cast<std::uint32_t>(at), source + total, piece);
        total += n;
        // Moved after each piece because the next writeAt decides from it whether to add a page;
        // rewriting earlier bytes never pulls it back.
        if (std::uint64_t{position} + total > writePos_)
            writePos_ = static_cast<std::uint32_t>(position + total);
        if (n < piece)
            break;
    }
    return static_cast<std::uint32_t>(total);
}

std::uint32_t PacketPageBuffer::read(std::uint32_t position, std::uint8_t *target,
                                     std::uint32_t length) const {
    // All or nothing at the write position: the sum is 64-bit so that a high position cannot wrap
    // past the test.
    if (std::uint64_t{position} + length > writePos_ || length > kPageSize)
        return 0;
    if (length == 0)
        return 0;
    const std::uint32_t index = position / kPageSize;
    const std::uint32_t offset = position % kPageSize;
    if (index >= pages_.size())
        return 0;
    std::uint32_t got = pages_[index]->read(offset, target, length);
    if (got < length && index + 1 < pages_.size())
        got += pages_[index + 1]->read(0, target + got, length - got);
    return got;
}

std::uint64_t PacketPageBuffer::readAcross(std::uint32_t position, std::uint8_t *target,
                                           std::uint64_t length) const {
    std::uint64_t total = 0;
    while (total < length) {
        const auto piece =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(length - total, kPageSize));
        const std::uint64_t at = std::uint64_t{position} + total;
        // The last piece is not shortened to fit: with writePos_ 70000, asking for 80000 bytes
        // from 0 returns 65536.
        if (at + piece > writePos_)
            break;
        const std::uint32_t n = read(static_cast<std::uint32_t>(at), target + total, piece);
        total += n;
        if (n < piece)
            break;
    }
    return total;
}

} // namespace morvane
