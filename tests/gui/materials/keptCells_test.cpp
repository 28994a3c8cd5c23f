#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "gui/materials/keptCells.h"
#include "gui/materials/tipIconKey.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

constexpr std::int32_t kSide = 4;

void fillGrey(Channel &grey, std::uint8_t base) {
    for (std::int32_t y = 0; y < grey.height; ++y)
        for (std::int32_t x = 0; x < grey.width; ++x)
            *grey.getPixelPtr(x, y) = static_cast<std::uint8_t>(base + x + y * grey.width);
}

// A cell is copied back only while the grey icon, its key, the label and the cell's place
// are what it was kept from; what changed makes the caller draw it anew.
TEST(KeptCellsTest, ACellComesBackOnlyFromWhatItWasDrawnFrom) {
    Channel grey;
    ASSERT_TRUE(grey.create(kSide, kSide, true));
    fillGrey(grey, 10);
    Dib32 drawn, target;
    ASSERT_TRUE(drawn.create(12, 12, true));
    ASSERT_TRUE(target.create(12, 12, true));
    for (std::int32_t y = 0; y < 12; ++y)
        for (std::int32_t x = 0; x < 12; ++x)
            *drawn.pixel32(x, y) = 0xFF000000u | static_cast<std::uint32_t>(x * 16 + y);
    const std::int32_t key = tipIconKey(kSide, false);
    const Box cell{4, 4, kSide, kSide};
    KeptCells cells;
    cells.keep(2, grey, kSide, key, "1.5", drawn, cell);

    Channel other;
    ASSERT_TRUE(other.create(kSide, kSide, true));
    fillGrey(other, 10);
    *other.getPixelPtr(3, 3) ^= 1;
    const struct {
        const char *what;
        std::int32_t n;
        const Channel &grey;
        std::int32_t key;
        const char *label;
        Box cell;
        bool reused;
    } cases[] = {
        {"the same", 2, grey, key, "1.5", cell, true},
        {"somewhere else in the target", 2, grey, key, "1.5", {0, 8, kSide, kSide}, true},
        {"another index", 1, grey, key, "1.5", cell, false},
        {"beyond the kept ones", 9, grey, key, "1.5", cell, false},
        {"another icon pixel", 2, other, key, "1.5", cell, false},
        {"drawn reduced", 2, grey, tipIconKey(kSide, true), "1.5", cell, false},
        {"another label", 2, grey, key, "1.6", cell, false},
        {"cut by the target's edge", 2, grey, key, "1.5", {10, 4, kSide, kSide}, false},
        {"another size", 2, grey, key, "1.5", {4, 4, kSide + 1, kSide}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        target.fillAll(0xFF123456u);
        EXPECT_EQ(cells.reuse(c.n, c.grey, kSide, c.key, c.label, target, c.cell), c.reused);
        for (std::int32_t y = 0; y < kSide && c.reused; ++y)
            for (std::int32_t x = 0; x < kSide; ++x)
                EXPECT_EQ(*target.pixel32(c.cell.x + x, c.cell.y + y),
                          *drawn.pixel32(cell.x + x, cell.y + y));
    }
    // Kept again at its size, a cell gives what was drawn last.
    for (std::int32_t y = 0; y < 12; ++y)
        for (std::int32_t x = 0; x < 12; ++x)
            *drawn.pixel32(x, y) ^= 0x00FFFFFFu;
    cells.keep(2, other, kSide, key, "1.6", drawn, cell);
    ASSERT_TRUE(cells.reuse(2, other, kSide, key, "1.6", target, cell));
    EXPECT_FALSE(cells.reuse(2, grey, kSide, key, "1.5", target, cell));
    EXPECT_EQ(*target.pixel32(cell.x + 1, cell.y + 2), *drawn.pixel32(cell.x + 1, cell.y + 2));
    // A cell cut by the target's edge is not kept; clear forgets them all.
    cells.keep(3, grey, kSide, key, "1.5", drawn, {10, 10, kSide, kSide});
    EXPECT_FALSE(cells.reuse(3, grey, kSide, key, "1.5", target, cell));
    cells.clear();
    EXPECT_FALSE(cells.reuse(2, other, kSide, key, "1.6", target, cell));
}

} // namespace
} // namespace morvane
