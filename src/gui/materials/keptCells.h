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
    // side x side square inside the target and grey holds side x side pixels.
    void keep(std::int32_t n, const Channel &grey, std::int32_t side, std::int32_t key,
              std::string label, const Dib32 &target, const Box &cell);
    void clear() { cells_.clear(); }
    // Whether cell is a whole side x side square inside the target.
    static bool wholeCell(const Dib32 &target, std::int32_t side, const Box &cell);

private:
    // A cell's pixels and the greys it was drawn from in one block (side * side pixels, then
    // side * side greys): a first paint keeps every cell of the list, one allocation each.
    struct Cell {
        std::int32_t side = 0; // 0: nothing kept
        std::int32_t key = 0;
        std::string label;
        std::unique_ptr<std::uint8_t[]> data;
        std::uint8_t *pixelRow(std::int32_t y) const {
            return data.get() + static_cast<std::size_t>(y) * side * 4;
        }
        std::uint8_t *greys() const {
            return data.get() + static_cast<std::size_t>(side) * side * 4;
        }
    };
    std::vector<Cell> cells_;
};

} // namespace morvane
