#include "gui/materials/keptCells.h"

#include "core/base/channel.h"

#include <cstring>
#include <new>

namespace morvane {

bool KeptCells::wholeCell(const Dib32 &target, std::int32_t side, const Box &cell) {
    return side > 0 && cell.w == side && cell.h == side && cell.x >= 0 && cell.y >= 0 &&
           cell.x + side <= target.width && cell.y + side <= target.height;
}

bool KeptCells::reuse(std::int32_t n, const Channel &grey, std::int32_t side, std::int32_t key,
                      const std::string &label, Dib32 &target, const Box &cell) const {
    if (n < 0 || static_cast<std::size_t>(n) >= cells_.size() || !wholeCell(target, side, cell))
        return false;
    const Cell &kept = cells_[static_cast<std::size_t>(n)];
    if (kept.side != side || kept.key != key || kept.label != label || !grey.isValid() ||
        grey.width < side || grey.height < side)
        return false;
    for (std::int32_t y = 0; y < side; ++y)
        if (std::memcmp(grey.getPixelPtr(0, y), kept.greys() + static_cast<std::size_t>(y) * side,
                        static_cast<std::size_t>(side)) != 0)
            return false;
    for (std::int32_t y = 0; y < side; ++y)
        std::memcpy(target.pixel32(cell.x, cell.y + y), kept.pixelRow(y),
                    static_cast<std::size_t>(side) * 4);
    return true;
}

void KeptCells::keep(std::int32_t n, const Channel &grey, std::int32_t side, std::int32_t key,
                     std::string label, const Dib32 &target, const Box &cell) {
    if (n < 0 || !wholeCell(target, side, cell) || !grey.isValid() || grey.width < side ||
        grey.height < side)
        return;
    if (cells_.size() <= static_cast<std::size_t>(n))
        cells_.resize(static_cast<std::size_t>(n) + 1);
    Cell &kept = cells_[static_cast<std::size_t>(n)];
    // A cell drawn again at its size keeps its block.
    if (kept.side != side || !kept.data) {
        kept.side = 0;
        kept.data.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(side) * side * 5]);
        if (!kept.data)
            return;
        kept.side = side;
    }
    for (std::int32_t y = 0; y < side; ++y)
        std::memcpy(kept.pixelRow(y), target.pixel32(cell.x, cell.y + y),
                    static_cast<std::size_t>(side) * 4);
    for (std::int32_t y = 0; y < side; ++y)
        std::memcpy(kept.greys() + static_cast<std::size_t>(y) * side, grey.getPixelPtr(0, y),
                    static_cast<std::size_t>(side));
    kept.key = key;
    kept.label = std::move(label);
}

} // namespace morvane
