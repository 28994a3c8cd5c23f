/*
 * Checks the cache of drawn list cells from both sides: pixels painted into one image go in
 * through keep, and reuse either copies them into a second image and returns true, or returns
 * false. The first test holds one kept cell fixed and varies a single input per case, so each
 * refusal has one cause. The second fills many indices with distinct pixels to show that storage
 * growth mixes none of them up, then switches to a larger side. Expected pixels are read from the
 * painted image, so it has to hold the right pattern when they are compared.
 */
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "gui/materials/keptCells.h"
#include "gui/materials/tipIconKey_p.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace morvane {
namespace {

constexpr std::int32_t kSide = 4;

// Rows follow on from each other, so a 4 x 4 channel with base 10 holds 10 to 25 with no value
// repeated.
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
    // y stays below 16, so x * 16 + y differs for each pixel and a cell copied from a shifted
    // place cannot match.
    for (std::int32_t y = 0; y < 12; ++y)
        for (std::int32_t x = 0; x < 12; ++x)
            *drawn.pixel32(x, y) = 0xFF000000u | static_cast<std::uint32_t>(x * 16 + y);
    const std::int32_t key = tipIconKey(kSide, false);
    const Box cell{4, 4, kSide, kSide};
    KeptCells cells;
    cells.keep(2, grey, kSide, key, "1.5", drawn, cell);

    Channel other;
    ASSERT_TRUE(other.create(kSide, kSide, true));
    // Same grey as above except the last pixel, 25 turned into 24: one bit in one pixel must be
    // enough to refuse the cell.
    fillGrey(other, 10);
    *other.getPixelPtr(3, 3) ^= 1;
    // The box at x 10 would reach column 13 of a 12 wide target, while the 5 wide one still fits,
    // so only its size can refuse it.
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
        // A colour that drawn never holds, so pixels left by an earlier case cannot pass for a
        // copy.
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
    // The new keep replaced the old cell at index 2, so its former inputs no longer match.
    EXPECT_FALSE(cells.reuse(2, grey, kSide, key, "1.5", target, cell));
    EXPECT_EQ(*target.pixel32(cell.x + 1, cell.y + 2), *drawn.pixel32(cell.x + 1, cell.y + 2));
    // A cell cut by the target's edge is not kept; clear forgets them all.
    cells.keep(3, grey, kSide, key, "1.5", drawn, {10, 10, kSide, kSide});
    // Asked for with a box that fits, so the refusal comes from the keep and not from the target's
    // edge.
    EXPECT_FALSE(cells.reuse(3, grey, kSide, key, "1.5", target, cell));
    cells.clear();
    EXPECT_FALSE(cells.reuse(2, other, kSide, key, "1.6", target, cell));
}

// Cells kept one by one, out of order and past the room reserved, all come back with their own
// pixels when their block grows; a cell kept at another side forgets those of the old side.
TEST(KeptCellsTest, CellsSurviveTheirBlockGrowingAndGoWithTheSide) {
    constexpr std::int32_t kCells = 40;
    Channel grey, bigGrey;
    ASSERT_TRUE(grey.create(kSide, kSide, true));
    ASSERT_TRUE(bigGrey.create(kSide + 1, kSide + 1, true));
    fillGrey(grey, 3);
    fillGrey(bigGrey, 3);
    Dib32 drawn, target;
    ASSERT_TRUE(drawn.create(kSide + 1, kSide + 1, true));
    ASSERT_TRUE(target.create(kSide + 1, kSide + 1, true));
    const Box cell{0, 0, kSide, kSide};
    const std::int32_t key = tipIconKey(kSide, false);
    // x * 8 + y is at most 36 and stays in the low byte, with n above it: no two cells share a
    // pixel value.
    auto paintCell = [&](std::int32_t n) {
        for (std::int32_t y = 0; y < drawn.height; ++y)
            for (std::int32_t x = 0; x < drawn.width; ++x)
                *drawn.pixel32(x, y) = 0xFF000000u | static_cast<std::uint32_t>((n << 8) | (x * 8 + y));
    };
    for (const std::int32_t reserved : {0, 8, kCells}) {
        SCOPED_TRACE(reserved);
        KeptCells cells;
        cells.reserve(reserved, kSide);
        for (std::int32_t i = 0; i < kCells; ++i) {
            // Gives 0, 39, 2, 37 and so on to 38, 1; as kCells is even, each index comes up
            // exactly once.
            const std::int32_t n = i % 2 ? kCells - i : i; // evens up, odds down
            paintCell(n);
            cells.keep(n, grey, kSide, key, std::to_string(n), drawn, cell);
        }
        // Runs one past the last kept index, which must be refused.
        for (std::int32_t n = 0; n <= kCells; ++n) {
            target.fillAll(0);
            const bool kept = n < kCells;
            ASSERT_EQ(cells.reuse(n, grey, kSide, key, std::to_string(n), target, cell), kept) << n;
            // drawn was painted over by later cells, so the pattern of n is made again to compare
            // with.
            paintCell(n);
            for (std::int32_t y = 0; y < kSide && kept; ++y)
                ASSERT_EQ(std::memcmp(target.pixel32(0, y), drawn.pixel32(0, y), kSide * 4), 0)
                    << n << " row " << y;
        }
        cells.keep(1, bigGrey, kSide + 1, key, "1", drawn, {0, 0, kSide + 1, kSide + 1});
        EXPECT_TRUE(
            cells.reuse(1, bigGrey, kSide + 1, key, "1", target, {0, 0, kSide + 1, kSide + 1}));
        // Index 0 came back in the loop above and was not kept since, so the new side dropped it
        // too.
        EXPECT_FALSE(cells.reuse(0, grey, kSide, key, "0", target, cell));
    }
}

} // namespace
} // namespace morvane
