#include "gui/uiframe/wideFill_p.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace morvane {
namespace {

// Wide boxes are streamed sixteen bytes at a time from the first aligned pixel of each row:
// whatever the box's left edge and width, exactly its pixels take the colour, as the plain
// fill gives them, and nothing beside it changes.
TEST(WideFill, FillsExactlyTheBoxAsThePlainFillDoes) {
    constexpr std::int32_t kW = 700, kH = 200;
    struct Case {
        const char *what;
        Box box;
    } cases[] = {
        {"small, plain stores", {3, 5, 17, 9}},
        {"the whole image", {0, 0, kW, kH}},
        {"wide, from an unaligned pixel, a ragged tail", {1, 2, kW - 4, kH - 3}},
        {"wide, every lead length", {3, 0, 690, 120}},
        {"wide, whole lines and a few vectors beyond", {4, 0, 16 * 40 + 12, 120}},
        {"tall and two pixels wide", {5, 0, 2, kH}},
        {"one row", {2, 7, kW - 2, 1}},
        {"empty", {10, 10, 0, kH - 10}},
    };
    Dib32 wide, plain;
    ASSERT_TRUE(wide.create(kW, kH, true));
    ASSERT_TRUE(plain.create(kW, kH, true));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (std::int32_t y = 0; y < kH; ++y)
            for (std::int32_t x = 0; x < kW; ++x)
                *wide.pixel32(x, y) = *plain.pixel32(x, y) =
                    static_cast<std::uint32_t>(x * 7919 + y * 104729);
        fillWide(wide, c.box, 0xFFF8F0E8u);
        plain.fillBox(c.box, 0xFFF8F0E8u);
        int differing = 0;
        for (std::int32_t y = 0; y < kH; ++y)
            for (std::int32_t x = 0; x < kW; ++x)
                differing += *wide.pixel32(x, y) != *plain.pixel32(x, y);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
} // namespace morvane
