#include <gtest/gtest.h>

#include "core/blend/blendDispatch.h"
#include "core/brush/dabRowCoverage.h"
#include "platform/cpuLevel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace morvane;

namespace {

// Every stamp byte 0..255 in turn.
std::vector<std::uint8_t> everyByte() {
    std::vector<std::uint8_t> bytes(256);
    for (std::uint32_t c = 0; c < 256; ++c)
        bytes[c] = static_cast<std::uint8_t>(c);
    return bytes;
}

} // namespace

// Below full pressure every row length and start gives floor(c·k / 255) in out, through the
// portable rows and the processor's own, and writes nothing outside the row.
TEST(DabRowCoverage, WeightedRowsAreTheRoundedDownProductAtEveryLengthAndStart) {
    const std::vector<std::uint8_t> stamp = everyByte();
    const auto total = static_cast<std::int32_t>(stamp.size());
    constexpr std::uint8_t kGuard = 0xA5;
    for (const int level : {0, detectCpuLevel()}) {
        initBlendEngine(level);
        for (const std::uint32_t k : {0u, 1u, 77u, 128u, 254u})
            for (std::int32_t n = 1; n <= 20; ++n)
                for (std::int32_t at = 0; at + n <= total; at += 37) {
                    std::vector<std::uint8_t> out(static_cast<std::size_t>(n) + 2, kGuard);
                    const std::uint8_t *row =
                        dabCoverageRow({0, k}, stamp.data() + at, 1, n, out.data() + 1);
                    ASSERT_EQ(row, out.data() + 1);
                    ASSERT_EQ(out.front(), kGuard);
                    ASSERT_EQ(out.back(), kGuard);
                    for (std::int32_t i = 0; i < n; ++i)
                        ASSERT_EQ(row[i], (at + i) * k / 255)
                            << "level " << level << " pressure " << k << " length " << n;
                }
    }
    initBlendEngine(0);
}

// How each option changes a row of stamp bytes 0, 10, .., 250 (every other one when the stamp
// is read in steps of two).
TEST(DabRowCoverage, ThresholdStepAndPressureAboveFull) {
    initBlendEngine(0);
    std::vector<std::uint8_t> stamp;
    for (std::uint32_t v = 0; v <= 250; v += 10)
        stamp.push_back(static_cast<std::uint8_t>(v));
    const auto n = static_cast<std::int32_t>(stamp.size());
    struct Case {
        const char *name;
        DabRowCoverage how;
        std::int32_t step;
        std::uint32_t (*expected)(std::uint32_t stampByte);
    };
    const Case cases[] = {
        {"threshold", {100, 255}, 1, [](std::uint32_t v) { return v >= 100 ? 255u : 0u; }},
        {"threshold then pressure",
         {100, 128},
         1,
         [](std::uint32_t v) { return v >= 100 ? 128u : 0u; }},
        {"steps of two", {0, 255}, 2, [](std::uint32_t v) { return v; }},
        {"pressure above full saturates",
         {0, 510},
         1,
         [](std::uint32_t v) { return std::min(255u, v * 2); }},
    };
    for (const Case &c : cases) {
        const std::int32_t count = n / c.step;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(count));
        const std::uint8_t *row = dabCoverageRow(c.how, stamp.data(), c.step, count, out.data());
        ASSERT_EQ(row, out.data()) << c.name;
        for (std::int32_t i = 0; i < count; ++i)
            EXPECT_EQ(row[i], c.expected(stamp[static_cast<std::size_t>(i * c.step)]))
                << c.name << " at " << i;
    }
    // At full pressure with nothing to change, the stamp row itself is read and out is left
    // alone.
    std::vector<std::uint8_t> out(stamp.size(), 7);
    EXPECT_EQ(dabCoverageRow({0, 255}, stamp.data(), 1, n, out.data()), stamp.data());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 7; }));
}
