#include "core/base/streamFill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace morvane {
namespace {

// From each of the four pixel places before a 16-byte boundary and for every length up to past
// two cache lines: exactly the n pixels take the colour, the ones before and after stay.
TEST(StreamFill, WritesExactlyTheRowFromEveryAlignment) {
    constexpr std::uint32_t kMark = 0x5A5A5A5Au, kPixel = 0xFF102030u;
    alignas(16) std::uint32_t row[64 + 8];
    for (std::int32_t lead = 0; lead < 4; ++lead)
        for (std::int32_t n = 0; n <= 64; ++n) {
            SCOPED_TRACE(testing::Message() << "lead " << lead << ", n " << n);
            std::fill(std::begin(row), std::end(row), kMark);
            streamFill32(reinterpret_cast<std::uint8_t *>(row + 4 + lead), kPixel, n);
            streamFence();
            std::int32_t wrong = 0;
            for (std::int32_t i = 0; i < 64 + 8; ++i) {
                const bool inside = i >= 4 + lead && i < 4 + lead + n;
                wrong += row[i] != (inside ? kPixel : kMark);
            }
            EXPECT_EQ(wrong, 0);
        }
}

// From every source alignment and for every whole number of 16-byte steps up to past two cache
// lines: the destination holds the source's bytes, and nothing before or after it changes.
TEST(StreamFill, CopiesExactlyTheBytesFromAnySourceAlignment) {
    constexpr std::uint8_t kMark = 0x5A;
    std::uint8_t source[160 + 16];
    for (std::size_t i = 0; i < sizeof source; ++i)
        source[i] = static_cast<std::uint8_t>(i * 7 + 1);
    alignas(16) std::uint8_t to[16 + 160 + 16];
    for (std::size_t from = 0; from < 16; ++from)
        for (std::size_t n = 0; n <= 160; n += 16) {
            SCOPED_TRACE(testing::Message() << "from " << from << ", n " << n);
            std::fill(std::begin(to), std::end(to), kMark);
            streamCopy16(to + 16, source + from, n);
            streamFence();
            std::int32_t wrong = 0;
            for (std::size_t i = 0; i < sizeof to; ++i) {
                const bool inside = i >= 16 && i < 16 + n;
                wrong += to[i] != (inside ? source[from + i - 16] : kMark);
            }
            EXPECT_EQ(wrong, 0);
        }
}

} // namespace
} // namespace morvane
