#include "gui/materials/keptCells.h"

#include "core/base/channel.h"
#include "core/base/streamFill.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace morvane {

namespace {

bool aligned16(const void *at) {
    return (reinterpret_cast<std::uintptr_t>(at) & 15) == 0;
}

// Whether the side x side corner of grey is one run of bytes, rows top-down and side wide.
bool oneRun(const Channel &grey, std::int32_t side) {
    return grey.width == side && grey.stride == side;
}

} // namespace

bool KeptCells::wholeCell(const Dib32 &target, std::int32_t side, const Box &cell) {
    return side > 0 && cell.w == side && cell.h == side && cell.x >= 0 && cell.y >= 0 &&
           cell.x + side <= target.width && cell.y + side <= target.height;
}

void KeptCells::clear() {
    cells_.clear();
    block_.reset();
    room_ = 0;
    side_ = 0;
}

bool KeptCells::grow(std::size_t count, std::int32_t side) {
    if (side != side_) {
        clear();
        side_ = side;
    }
    if (count <= room_)
        return true;
    const std::size_t bytes = static_cast<std::size_t>(side) * side * 5;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[count * bytes]);
    if (!block)
        return false;
    // Only cells that hold something are moved: the rest of the old room is garbage.
    for (std::size_t n = 0; n < cells_.size(); ++n)
        if (cells_[n].kept)
            std::memcpy(block.get() + n * bytes, block_.get() + n * bytes, bytes);
    block_ = std::move(block);
    room_ = count;
    return true;
}

void KeptCells::reserve(std::int32_t count, std::int32_t side) {
    if (count > 0 && side > 0)
        grow(static_cast<std::size_t>(count), side);
}

bool KeptCells::reuse(std::int32_t n, const Channel &grey, std::int32_t side, std::int32_t key,
                      const std::string &label, Dib32 &target, const Box &cell) const {
    if (n < 0 || static_cast<std::size_t>(n) >= cells_.size() || side != side_ ||
        !wholeCell(target, side, cell))
        return false;
    const Cell &kept = cells_[static_cast<std::size_t>(n)];
    if (!kept.kept || kept.key != key || kept.label != label || !grey.isValid() ||
        grey.width < side || grey.height < side)
        return false;
    const std::uint8_t *keptGreys = greys(n);
    if (oneRun(grey, side)) {
        if (std::memcmp(grey.getPixelPtr(0, 0), keptGreys, static_cast<std::size_t>(side) * side))
            return false;
    } else {
        for (std::int32_t y = 0; y < side; ++y)
            if (std::memcmp(grey.getPixelPtr(0, y), keptGreys + static_cast<std::size_t>(y) * side,
                            static_cast<std::size_t>(side)) != 0)
                return false;
    }
    for (std::int32_t y = 0; y < side; ++y)
        std::memcpy(target.pixel32(cell.x, cell.y + y), pixelRow(n, y),
                    static_cast<std::size_t>(side) * 4);
    return true;
}

void KeptCells::keep(std::int32_t n, const Channel &grey, std::int32_t side, std::int32_t key,
                     std::string label, const Dib32 &target, const Box &cell) {
    if (n < 0 || !wholeCell(target, side, cell) || !grey.isValid() || grey.width < side ||
        grey.height < side)
        return;
    const std::size_t at = static_cast<std::size_t>(n);
    // Grown by half again at least, so that cells kept one by one in index order move
    // a few times, not once a cell.
    const std::size_t wanted = side == side_ ? std::max(at + 1, room_ + room_ / 2) : at + 1;
    if ((side != side_ || at >= room_) && !grow(wanted, side))
        return;
    if (cells_.size() <= at)
        cells_.resize(at + 1);
    Cell &kept = cells_[at];
    // The block is read again only at a later paint, long after it has left the cache: its
    // lines are written past the cache instead of fetched first, where rows allow it.
    const std::size_t rowBytes = static_cast<std::size_t>(side) * 4;
    const bool stream = rowBytes % 16 == 0 && aligned16(pixelRow(n, 0));
    for (std::int32_t y = 0; y < side; ++y) {
        const auto *from =
            reinterpret_cast<const std::uint8_t *>(target.pixel32(cell.x, cell.y + y));
        if (stream)
            streamCopy16(pixelRow(n, y), from, rowBytes);
        else
            std::memcpy(pixelRow(n, y), from, rowBytes);
    }
    std::uint8_t *keptGreys = greys(n);
    const std::size_t greyBytes = static_cast<std::size_t>(side) * side;
    if (oneRun(grey, side) && greyBytes % 16 == 0 && aligned16(keptGreys))
        streamCopy16(keptGreys, grey.getPixelPtr(0, 0), greyBytes);
    else if (oneRun(grey, side))
        std::memcpy(keptGreys, grey.getPixelPtr(0, 0), greyBytes);
    else
        for (std::int32_t y = 0; y < side; ++y)
            std::memcpy(keptGreys + static_cast<std::size_t>(y) * side, grey.getPixelPtr(0, y),
                        static_cast<std::size_t>(side));
    streamFence();
    kept.kept = true;
    kept.key = key;
    kept.label = std::move(label);
}

} // namespace morvane
