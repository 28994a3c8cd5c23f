#include "core/base/greyPixels.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

// Every colour, with a fourth byte that changes too, through rows whose lengths leave every
// remainder of the eight-pixel steps: each grey is the weighed sum's, each grey back as a pixel
// its opaque grey, and nothing past the row is written.
TEST(GreyPixelsTest, EveryColourGivesItsWeighedGrey) {
    constexpr std::uint32_t kColours = 1u << 24;
    std::vector<std::uint32_t> from(kColours);
    for (std::uint32_t c = 0; c < kColours; ++c)
        from[c] = ((c * 0x9Du & 0xFF000000u) ^ (c << 8 & 0xFF000000u)) | c;
    std::vector<std::uint8_t> greys(kColours + 1, 0xAB);
    std::vector<std::uint32_t> back(kColours + 1, 0xABABABABu);
    for (std::uint32_t at = 0, n = 1; at < kColours; at += n, n = n % 23 + 1) {
        const std::uint32_t len = std::min(n, kColours - at);
        greysOfPixelRowsBaseline(from.data() + at, 0, greys.data() + at, 0,
                                 static_cast<std::int32_t>(len), 1);
        pixelsOfGreyRowsBaseline(greys.data() + at, 0, back.data() + at, 0,
                                 static_cast<std::int32_t>(len), 1);
    }
    for (std::uint32_t c = 0; c < kColours; ++c) {
        const std::uint32_t b = c & 0xFF, g = c >> 8 & 0xFF, r = c >> 16;
        const std::uint32_t grey = (19595 * r + 38469 * g + 7472 * b) >> 16;
        ASSERT_EQ(greys[c], grey) << std::hex << c;
        ASSERT_EQ(back[c], 0xFF000000u | grey * 0x010101u) << std::hex << c;
    }
    EXPECT_EQ(greys[kColours], 0xAB);
    EXPECT_EQ(back[kColours], 0xABABABABu);
}

// The channel form and the packed form agree, red weighs in from the third byte and blue from
// the first (swapping them changes every case but the neutral greys), and the fourth byte of a
// pixel never counts.
TEST(GreyPixelsTest, ChannelsAndPackedPixelsGiveTheSameGrey) {
    struct Case {
        std::uint32_t r, g, b;
        std::uint8_t grey;
    };
    const Case cases[] = {
        {0, 0, 0, 0},       {255, 255, 255, 255}, {128, 128, 128, 128}, {127, 127, 127, 127},
        {255, 0, 0, 76},    {0, 255, 0, 149},     {0, 0, 255, 29},      {255, 128, 0, 151},
        {0, 128, 255, 104}, {30, 20, 10, 21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << ' ' << c.g << ' ' << c.b);
        EXPECT_EQ(greyOfRgb(c.r, c.g, c.b), c.grey);
        for (std::uint32_t alpha : {0x00u, 0x80u, 0xFFu})
            EXPECT_EQ(greyOfPixel(alpha << 24 | c.r << 16 | c.g << 8 | c.b), c.grey);
    }
}

// The block forms over rows with padding beside them, top-down and bottom-up: each row gives
// what the baseline gives for that row alone, and the padding stays as it was.
TEST(GreyPixelsTest, BlocksOfRowsGiveTheRowsGreysAndLeaveTheirPadding) {
    struct Case {
        std::int32_t w, h, pad;
        bool upward;
    } cases[] = {{24, 24, 24, false}, {13, 5, 3, true}, {7, 1, 0, false}, {48, 3, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << 'x' << c.h << (c.upward ? " up" : ""));
        const std::int32_t rowPixels = c.w + c.pad, rowGreys = c.w + c.pad + 1;
        std::vector<std::uint32_t> from(static_cast<std::size_t>(rowPixels * c.h));
        for (std::size_t i = 0; i < from.size(); ++i)
            from[i] = static_cast<std::uint32_t>(i * 0x9E3779B9u);
        std::vector<std::uint8_t> greys(static_cast<std::size_t>(rowGreys * c.h), 0xAB);
        std::vector<std::uint32_t> back(from.size(), 0xABABABABu);
        // Bottom-up: the first row is the last in memory and the strides are negative.
        const std::int32_t first = c.upward ? c.h - 1 : 0, step = c.upward ? -1 : 1;
        greysOfPixelRows(from.data() + first * rowPixels, step * rowPixels * 4,
                         greys.data() + first * rowGreys, step * rowGreys, c.w, c.h);
        pixelsOfGreyRows(greys.data() + first * rowGreys, step * rowGreys,
                         back.data() + first * rowPixels, step * rowPixels * 4, c.w, c.h);
        for (std::int32_t y = 0; y < c.h; ++y) {
            std::vector<std::uint8_t> rowWanted(static_cast<std::size_t>(c.w));
            std::vector<std::uint32_t> backWanted(static_cast<std::size_t>(c.w));
            greysOfPixelRowsBaseline(from.data() + y * rowPixels, 0, rowWanted.data(), 0, c.w, 1);
            pixelsOfGreyRowsBaseline(rowWanted.data(), 0, backWanted.data(), 0, c.w, 1);
            for (std::int32_t x = 0; x < rowGreys; ++x)
                ASSERT_EQ(greys[static_cast<std::size_t>(y * rowGreys + x)],
                          x < c.w ? rowWanted[static_cast<std::size_t>(x)] : 0xAB)
                    << x << ',' << y;
            for (std::int32_t x = 0; x < rowPixels; ++x)
                ASSERT_EQ(back[static_cast<std::size_t>(y * rowPixels + x)],
                          x < c.w ? backWanted[static_cast<std::size_t>(x)] : 0xABABABABu)
                    << x << ',' << y;
        }
    }
}

// The eight-pixel forms give the baseline's bytes for every colour (as in the first test) and
// in rows whose lengths leave every remainder of their steps, and write nothing past a row.
TEST(GreyPixelsTest, Avx2FormsMatchTheBaseline) {
    if (!cpuHasAvx2())
        GTEST_SKIP() << "no AVX2";
    constexpr std::uint32_t kColours = 1u << 24;
    std::vector<std::uint32_t> from(kColours);
    for (std::uint32_t c = 0; c < kColours; ++c)
        from[c] = (c * 0x9Du & 0xFF000000u) | c;
    std::vector<std::uint8_t> greys(kColours + 1, 0xAB), wanted(kColours + 1, 0xAB);
    std::vector<std::uint32_t> back(kColours + 1, 0xABABABABu);
    for (std::uint32_t at = 0, n = 1; at < kColours; at += n, n = n % 19 + 1) {
        const std::int32_t len = static_cast<std::int32_t>(std::min(n, kColours - at));
        greysOfPixelRowsAvx2(from.data() + at, 0, greys.data() + at, 0, len, 1);
        greysOfPixelRowsBaseline(from.data() + at, 0, wanted.data() + at, 0, len, 1);
        pixelsOfGreyRowsAvx2(greys.data() + at, 0, back.data() + at, 0, len, 1);
    }
    ASSERT_TRUE(greys == wanted);
    for (std::uint32_t c = 0; c < kColours; ++c)
        ASSERT_EQ(back[c], 0xFF000000u | wanted[c] * 0x010101u) << std::hex << c;
    EXPECT_EQ(back[kColours], 0xABABABABu);
}

// Blocks of every width up to a few steps, over rows with pixels to spare on each side, in each
// build: each grey becomes its opaque grey pixel, and nothing beside the block is written (the
// eight-pixel form ends a row with a step that overlaps the one before).
TEST(GreyPixelsTest, PixelBlocksOfEveryWidthStayInsideTheirRows) {
    constexpr std::int32_t kH = 3, kPad = 2, kStride = 24 + 2 * kPad;
    std::vector<std::uint8_t> greys(kStride * kH);
    for (std::size_t i = 0; i < greys.size(); ++i)
        greys[i] = static_cast<std::uint8_t>(i * 37 + 11);
    using Form = void (*)(const std::uint8_t *, std::ptrdiff_t, std::uint32_t *, std::ptrdiff_t,
                          std::int32_t, std::int32_t);
    std::vector<std::pair<const char *, Form>> forms = {{"baseline", pixelsOfGreyRowsBaseline}};
    if (cpuHasAvx2())
        forms.emplace_back("avx2", pixelsOfGreyRowsAvx2);
    for (const auto &[name, form] : forms)
        for (std::int32_t w = 1; w <= 24; ++w) {
            SCOPED_TRACE(testing::Message() << name << ", width " << w);
            std::vector<std::uint32_t> pixels(kStride * kH, 0x12345678u);
            form(greys.data() + kPad, kStride, pixels.data() + kPad, kStride * 4, w, kH);
            for (std::int32_t y = 0; y < kH; ++y)
                for (std::int32_t x = 0; x < kStride; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * kStride + x);
                    const bool inside = x >= kPad && x < kPad + w;
                    ASSERT_EQ(pixels[i],
                              inside ? 0xFF000000u | greys[i] * 0x010101u : 0x12345678u)
                        << x << "," << y;
                }
        }
}

} // namespace
} // namespace morvane
