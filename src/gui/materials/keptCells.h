#pragma once

#include "core/base/box.h"
#include "core/base/dib32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morvane {

class Channel;

// The finished cells of an icon list by index (the frame aside), each with what it was drawn
// from: the tip's grey icon, its icon key and the size label. A repaint copies a kept cell
// back only while all of these are the same, so it shows what drawing anew would.
class KeptCells {
public:
    // Copies kept cell n into cell of target when cell is a whole side x side square inside
    // the target and the cell was kept from the same side x side corner of grey, key and
    // label; false otherwise.
    bool reuse(std::int32_t n, const Channel &grey, std::int32_t side, std::int32_t key,
               const std::string &label, Dib32 &target, const Box &cell) const;
    // Keeps cell of target as cell n, drawn from those; nothing unless cell is a whole
    // side x side square inside the target and grey holds side x side pixels. Cells kept at
    // another side are forgotten: a list shows one icon size at a time.
    void keep(std::int32_t n, const Channel &grey, std::int32_t side, std::int32_t key,
              std::string label, const Dib32 &target, const Box &cell);
    // Makes room for cells 0 .. count - 1 at side in one allocation, so that a paint keeping
    // every cell of a list allocates once; cells kept at another side are forgotten.
    void reserve(std::int32_t count, std::int32_t side);
    // Forgets every cell and frees their room.
    void clear();
    // Whether cell is a whole side x side square inside the target.
    static bool wholeCell(const Dib32 &target, std::int32_t side, const Box &cell);

private:
    struct Cell {
        bool kept = false;
        std::int32_t key = 0;
        std::string label;
    };
    // Bytes of one cell in the block: side * side pixels, then side * side greys.
    std::size_t cellBytes() const { return static_cast<std::size_t>(side_) * side_ * 5; }
    std::uint8_t *pixelRow(std::int32_t n, std::int32_t y) const {
        return block_.get() + static_cast<std::size_t>(n) * cellBytes() +
               static_cast<std::size_t>(y) * side_ * 4;
    }
    std::uint8_t *greys(std::int32_t n) const {
        return block_.get() + static_cast<std::size_t>(n) * cellBytes() +
               static_cast<std::size_t>(side_) * side_ * 4;
    }
    // Room for count cells at side, the kept ones of that side moved along; false (nothing
    // changed) when it cannot be had.
    bool grow(std::size_t count, std::int32_t side);

    std::vector<Cell> cells_;
    std::int32_t side_ = 0;
    std::size_t room_ = 0; // cells the block holds
    std::unique_ptr<std::uint8_t[]> block_;
};

} // namespace morvane
