// The pattern set the program folder ships (data/program/default.pts), which a first start
// copies into the user's folder so that the pattern list starts with patterns: the file holds
// exactly the patterns drawn below, in this order and with these names. With the environment
// variable MORVANE_WRITE_DEFAULT_PATTERNS set, the file is first written anew from them.
#include "core/materials/materialFixtures.h"
#include "core/materials/materialList.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace morvane {
namespace {

struct DrawnPattern {
    const char *name;
    std::int32_t width;
    std::int32_t height;
    // Whether pixel (x, y) is ink (black) rather than paper (white).
    std::function<bool(std::int32_t, std::int32_t)> ink;
};

const std::vector<DrawnPattern> &drawnPatterns() {
    static const std::vector<DrawnPattern> patterns = {
        {"市松模様", 16, 16,
         [](std::int32_t x, std::int32_t y) { return (x / 8 + y / 8) % 2 == 1; }},
        {"横縞", 8, 8, [](std::int32_t, std::int32_t y) { return y < 4; }},
        {"斜線", 8, 8, [](std::int32_t x, std::int32_t y) { return (x + y) % 8 < 2; }},
        {"水玉", 16, 16,
         [](std::int32_t x, std::int32_t y) {
             return (x - 8) * (x - 8) + (y - 8) * (y - 8) <= 16;
         }},
        {"格子", 16, 16, [](std::int32_t x, std::int32_t y) { return x == 0 || y == 0; }},
        {"レンガ", 32, 16,
         [](std::int32_t x, std::int32_t y) {
             // Mortar between the rows, and between the bricks of each row, offset by half.
             return y % 8 == 0 || (y < 8 ? x == 0 : x == 16);
         }},
    };
    return patterns;
}

void drawInto(MaterialItemList &list) {
    for (const DrawnPattern &p : drawnPatterns()) {
        Dib32 image;
        colourImage(image, p.width, p.height, [&p](std::int32_t x, std::int32_t y) {
            return p.ink(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
        });
        const std::int32_t at = list.insertPattern(list.count(), image, false, 100, nullptr);
        ASSERT_GE(at, 0) << p.name;
        list.at(at)->setName(p.name);
    }
}

std::string shippedPath() {
    const char *source = std::getenv("MORVANE_SOURCE_DIR");
    return std::string(source != nullptr ? source : "src") + "/../data/program/default.pts";
}

TEST(DefaultPatternSet, ShippedFileHoldsTheDrawnPatterns) {
    MaterialItemList drawn;
    drawInto(drawn);
    ASSERT_EQ(drawn.count(), static_cast<std::int32_t>(drawnPatterns().size()));
    if (std::getenv("MORVANE_WRITE_DEFAULT_PATTERNS") != nullptr) {
        File out;
        ASSERT_TRUE(out.open(shippedPath(), File::ModeCreate | File::ModeWrite));
        ASSERT_EQ(drawn.writeSet(out, 0), 0);
        out.close();
    }

    File in;
    ASSERT_TRUE(in.open(shippedPath(), File::ModeRead)) << shippedPath();
    MaterialItemList shipped;
    std::int32_t count = 0;
    std::int32_t current = -1;
    ASSERT_EQ(shipped.readSet(in, count, current), 0);
    EXPECT_EQ(current, 0);
    ASSERT_EQ(count, drawn.count());
    for (std::int32_t i = 0; i < count; ++i) {
        EXPECT_EQ(shipped.at(i)->name, drawn.at(i)->name);
        EXPECT_TRUE(shipped.at(i)->equals(*drawn.at(i))) << drawn.at(i)->name;
    }
}

} // namespace
} // namespace morvane
