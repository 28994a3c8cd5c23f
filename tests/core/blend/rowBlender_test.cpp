/*
 * Runs RowBlender's row operations and compares each pixel with a reference formula written in
 * plain integer arithmetic. A blender is built with a colour, an alpha and an optional span
 * processor, and prepare() has to succeed for a width before rows are blended. Further tests cover
 * what the blender carries from one call to the next: the filled colour row, the per-pixel alphas
 * left by a coverage call, and rows that a processor has overwritten.
 */
#include "core/blend/rowBlender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace morvane {
namespace {

// Byte i of a pixel word, counted from the low end: 0 is blue, 1 green, 2 red and 3 alpha, the
// order pack() puts together.
std::uint32_t ch(std::uint32_t v, int i) {
    return (v >> (8 * i)) & 0xFF;
}
// Divides once, after summing, and drops the remainder: d = 100, s = 200, w = 128 gives 38300 /
// 255 = 150. Equal d and s come back unchanged for any weight.
std::uint32_t mix(std::uint32_t d, std::uint32_t s, std::uint32_t w) {
    return ((255 - w) * d + w * s) / 255;
}
// Union of two coverages: 128 with 128 gives 256 - 64 = 192. A weight of 255 always gives 255, and
// the result stays within a byte for byte inputs.
std::uint32_t unite(std::uint32_t a, std::uint32_t w) {
    return a + w - a * w / 255;
}
std::uint32_t pack(std::uint32_t b, std::uint32_t g, std::uint32_t r, std::uint32_t a) {
    return b | g << 8 | r << 16 | a << 24;
}

// Destination pixels covering dark, light, transparent, half and odd values.
std::vector<std::uint32_t> destinationPixels() {
    // Seven alphas times four colours make 28 pixels, and each operation below runs over them as
    // one row.
    std::vector<std::uint32_t> out;
    const std::uint32_t alphas[] = {0, 1, 77, 128, 200, 254, 255};
    const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0x123456, 0xFE0180};
    for (std::uint32_t a : alphas)
        for (std::uint32_t c : colours)
            out.push_back(c | a << 24);
    return out;
}

std::vector<std::uint8_t> asBytes(const std::vector<std::uint32_t> &pixels) {
    std::vector<std::uint8_t> bytes(pixels.size() * 4);
    // Copied rather than cast, so that no byte buffer is read through a pointer to a wider type.
    // pixelAt() reads back the same way, so the two agree on byte order.
    std::memcpy(bytes.data(), pixels.data(), bytes.size());
    return bytes;
}
std::uint32_t pixelAt(const std::vector<std::uint8_t> &bytes, std::size_t i) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + 4 * i, 4);
    return v;
}

// Each operation against its formula, pixel by pixel, for several alphas and colours.
TEST(RowBlender, OperationsFollowTheirFormulas) {
    using Op = std::uint8_t *(RowBlender::*)(std::uint8_t *, std::int32_t, std::int32_t,
                                             std::int32_t, std::uint32_t, std::uint32_t);
    using Ref = std::uint32_t (*)(std::uint32_t d, std::uint32_t s, std::uint32_t w);
    struct Case {
        const char *name;
        Op op;
        Ref ref;
    } cases[] = {
        {"colour only", &RowBlender::blendColor,
         [](std::uint32_t d, std::uint32_t s, std::uint32_t w) {
             return pack(mix(ch(d, 0), ch(s, 0), w), mix(ch(d, 1), ch(s, 1), w),
                         mix(ch(d, 2), ch(s, 2), w), ch(d, 3));
         }},
        {"normal", &RowBlender::blendNormal,
         [](std::uint32_t d, std::uint32_t s, std::uint32_t w) {
             // The colour weight is the source's share of the united alpha, rounded to nearest
             // with ties to even. Destination alpha 1 and w = 200 unite to 201: 51000 / 201 leaves
             // 253 and 147 over, so the weight is 254. Alpha 1 and w = 1 unite to 2, and the tie
             // at 127.5 goes to 128.
             const std::uint32_t a = unite(ch(d, 3), w);
             std::uint32_t cw = 0;
             // The united alpha is 0 only if both inputs are 0. The weight then stays 0, which
             // avoids the division and keeps the old colour.
             if (a) {
                 cw = w * 255 / a;
                 const std::uint32_t rem2 = 2 * (w * 255 % a);
                 cw += rem2 > a || (rem2 == a && (cw & 1));
                 cw = std::min(cw, 255u);
             }
             return pack(mix(ch(d, 0), ch(s, 0), cw), mix(ch(d, 1), ch(s, 1), cw),
                         mix(ch(d, 2), ch(s, 2), cw), a);
         }},
        {"alpha only", &RowBlender::addAlpha,
         [](std::uint32_t d, std::uint32_t, std::uint32_t w) {
             return (d & 0xFFFFFF) | unite(ch(d, 3), w) << 24;
         }},
        {"erase", &RowBlender::eraseAlpha,
         [](std::uint32_t d, std::uint32_t, std::uint32_t w) {
             // Removes the truncated share of the alpha: 200 at w = 128 loses 25600 / 255 = 100
             // and keeps 100.
             return (d & 0xFFFFFF) | (ch(d, 3) - ch(d, 3) * w / 255) << 24;
         }},
        {"single colour", &RowBlender::blendSingleColor,
         [](std::uint32_t d, std::uint32_t s, std::uint32_t w) {
             // The three factors add up to 65536, so white gives exactly 255. The alpha moves
             // toward the inverse of the grey: white lowers it to 0 at full weight and black
             // raises it to 255.
             const std::uint32_t grey =
                 (19595 * ch(s, 2) + 38469 * ch(s, 1) + 7472 * ch(s, 0)) >> 16;
             return (d & 0xFFFFFF) | mix(ch(d, 3), 255 - grey, w) << 24;
         }},
    };
    const std::vector<std::uint32_t> pixels = destinationPixels();
    const auto n = std::int32_t(pixels.size());
    for (const Case &c : cases) {
        // The last colour carries 0x80 in its alpha byte. No formula above reads that byte, so the
        // separate alpha argument alone must set the weight.
        for (std::uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0x80C86432u}) {
            for (std::uint32_t alpha : {0u, 1u, 128u, 200u, 255u}) {
                RowBlender blender(colour, alpha, nullptr);
                ASSERT_TRUE(blender.prepare(n));
                std::vector<std::uint8_t> row = asBytes(pixels);
                // Each operation hands back the row pointer it was given, and works in place.
                EXPECT_EQ((blender.*c.op)(row.data(), 0, 0, n, colour, alpha), row.data());
                for (std::int32_t i = 0; i < n; ++i)
                    ASSERT_EQ(pixelAt(row, i), c.ref(pixels[i], colour, alpha))
                        << c.name << " colour " << std::hex << colour << " alpha " << alpha
                        << " pixel " << pixels[i];
            }
        }
    }
}

TEST(RowBlender, NormalOnTransparentTakesTheColourExactly) {
    // With a destination alpha of 0 the united alpha is 128 and the colour weight 128 * 255 / 128
    // = 255, so nothing of the old bytes 1, 2, 3 may remain.
    RowBlender blender(0xFF336699, 128, nullptr);
    ASSERT_TRUE(blender.prepare(1));
    std::uint8_t px[4] = {1, 2, 3, 0};
    blender.blendNormal(px, 0, 0, 1, 0xFF336699, 128);
    EXPECT_EQ(px[0], 0x99);
    EXPECT_EQ(px[1], 0x66);
    EXPECT_EQ(px[2], 0x33);
    EXPECT_EQ(px[3], 128);
}

TEST(RowBlender, CoverageFormsScaleTheBlendersAlpha) {
    const float coverage[] = {0.0f, 0.25f, 0.5f, 1.0f};
    for (std::uint32_t alpha : {0u, 200u, 255u}) {
        RowBlender blender(0xFF000000, alpha, nullptr);
        ASSERT_TRUE(blender.prepare(4));
        std::vector<std::uint8_t> row(16, 0);
        // Flag 0 leaves the row alone.
        blender.addAlphaCoverage(row.data(), 0, 0, 4, 0xFF000000, 0, coverage);
        EXPECT_EQ(row, std::vector<std::uint8_t>(16, 0));
        blender.addAlphaCoverage(row.data(), 0, 0, 4, 0xFF000000, 1, coverage);
        // The row starts at alpha 0, so the union equals the weight itself. nearbyint rounds ties
        // to even by default: 0.5 * 255 = 127.5 becomes 128.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(row[4 * i + 3], std::uint8_t(std::nearbyint(coverage[i] * float(alpha))))
                << alpha << " " << i;
        // A plain operation afterwards uses the constant alpha again.
        std::vector<std::uint8_t> plain(16, 0);
        // Would show the coverage steps again if the per-pixel alphas of the call before were
        // still in use.
        blender.addAlpha(plain.data(), 0, 0, 4, 0xFF000000, alpha);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(plain[4 * i + 3], alpha);
    }
}

// The middle call is longer but fills no colour. If its 40 pixels were taken as the length of the
// filled colour row, the last call would find only the first 10 pixels green.
TEST(RowBlender, ColourRowIsRefilledAfterAShorterRowOfAnotherOperation) {
    RowBlender blender(0xFF0000FF, 255, nullptr);
    ASSERT_TRUE(blender.prepare(64));
    std::vector<std::uint8_t> a(4 * 40, 0), b(4 * 40, 0), c(4 * 40, 0);
    blender.blendColor(a.data(), 0, 0, 10, 0xFF00FF00, 255); // green, 10 pixels
    blender.addAlpha(b.data(), 0, 0, 40, 0, 255);            // 40 pixels, no colour
    blender.blendColor(c.data(), 0, 0, 40, 0xFF00FF00, 255); // green, 40 pixels
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(pixelAt(c, i) & 0xFFFFFF, 0x00FF00u) << i;
}

// Halves the alpha of every row it sees.
class HalvingProcessor final : public SpanProcessor {
public:
    bool mayChangeRows() const override { return true; }
    void processRow(std::int32_t, std::int32_t, std::int32_t n, std::uint8_t *alpha,
                    std::uint32_t *colour) override {
        for (std::int32_t i = 0; i < n; ++i) {
            // Changes the rows in place, with integer halving: 200 becomes 100 and 255 becomes
            // 127.
            alpha[i] /= 2;
            colour[i] = 0xFF0000FF;
        }
    }
};

TEST(RowBlender, SpanProcessorWorksOnFreshRowsEachTime) {
    HalvingProcessor processor;
    RowBlender blender(0xFFFFFFFF, 200, &processor);
    ASSERT_TRUE(blender.prepare(8));
    // If the halved alphas were used again, the rows would show 100, 50 and 25 instead of 100
    // three times.
    for (int row = 0; row < 3; ++row) {
        std::vector<std::uint8_t> px(4 * 8, 0);
        blender.addAlpha(px.data(), 0, row, 8, 0xFFFFFFFF, 200);
        EXPECT_EQ(px[3], 100) << row;
    }
    std::vector<std::uint8_t> px(4 * 8, 0);
    blender.blendColor(px.data(), 0, 3, 8, 0xFFFFFFFF, 255);
    EXPECT_EQ(pixelAt(px, 0) & 0xFFFFFF, mix(0, 0xFF, 127)); // the processor's red at 127
}

TEST(RowBlender, PrepareRefusesNonPositiveWidths) {
    RowBlender blender(0, 0, nullptr);
    EXPECT_FALSE(blender.prepare(0));
    EXPECT_FALSE(blender.prepare(-5));
    ASSERT_TRUE(blender.prepare(33));
    // Earlier refusals do not stop a valid width from being prepared, and the capacity may exceed
    // the request: 33 gives 64.
    EXPECT_EQ(blender.capacity(), 64);
}

} // namespace
} // namespace morvane
