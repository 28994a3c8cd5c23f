#pragma once

#include "core/base/box.h"
#include "gui/materials/materialDraw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class DibDC32;

// The labels of an icon list (drawHaloText in the list font), kept as the pixels they left.
// A label is drawn again from its pixels when its text, colour, box and target size are the
// same and so are the pixels under it: the same drawing over the same pixels gives the same
// result. Only the rows of the box widened by kMargin above and below are kept and compared.
class HaloLabelCache {
public:
    static constexpr std::int32_t kMargin = 3;
    static constexpr std::size_t kCapacity = 96;

    void draw(DibDC32 &target, const Box &box, const std::string &text, ListColour colour);
    void clear() { entries_.clear(); }

private:
    struct Entry {
        std::string text;
        ListColour colour = 0;
        Box box;
        std::int32_t targetW = 0, targetH = 0;
        std::vector<std::uint32_t> under, over;
    };
    // The area a label may touch: the rows of its box widened, within the target.
    static Box touchedArea(const DibDC32 &target, const Box &box);
    static void readArea(const DibDC32 &target, const Box &area, std::vector<std::uint32_t> &out);
    Entry *find(const DibDC32 &target, const Box &box, const std::string &text, ListColour colour,
                const Box &area);

    std::vector<Entry> entries_;
    std::size_t next_ = 0;
};

} // namespace morvane
