#include "gui/materials/haloGreys_p.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace morvane {
namespace {

using Under = GreysUnder (*)(const std::uint32_t *, std::ptrdiff_t, std::int32_t, std::int32_t,
                             std::uint8_t *, std::ptrdiff_t);
using Blend = void (*)(std::uint8_t *, std::size_t, const std::uint8_t *const *, int, int,
                       std::uint32_t);

template <typename Form> struct Named {
    const char *name;
    Form form;
};

// The forms this processor runs: the baseline always, the AVX2 forms where they may run.
template <typename Form> std::vector<Named<Form>> forms(Form baseline, Form avx2) {
    std::vector<Named<Form>> all{{"baseline", baseline}};
    if (cpuHasAvx2())
        all.push_back({"avx2", avx2});
    return all;
}

// Blocks of every width up to a few steps of both forms, over rows with pixels to spare on
// each side, and one pixel unlike the rest at each place in turn: the last steps of a row
// overlap the ones before, and a pixel that only such a step reads still counts. Each grey is
// its pixel's blue byte; nothing beside the block is written.
TEST(HaloGreysTest, TheLookUnderABlockFindsEveryOddPixel) {
    const struct {
        std::uint32_t pixel;
        bool opaque, grey;
    } odds[] = {
        {0xFF336699u, true, false}, // a colour
        {0xFF818080u, true, false}, // red off by one
        {0xFF807F80u, true, false}, // green off by one
        {0xFE808080u, false, true}, // all but opaque
        {0x00000000u, false, true}, // clear
        {0xFF404040u, true, true},  // another grey
    };
    constexpr std::int32_t kH = 3, kPad = 2, kStride = 24 + 2 * kPad;
    for (const auto &[name, under] : forms<Under>(greysUnderBaseline, greysUnderAvx2))
        for (std::int32_t w = 1; w <= 24; ++w)
            for (const auto &odd : odds)
                for (std::int32_t at = 0; at < w * kH; ++at) {
                    SCOPED_TRACE(testing::Message() << name << " width " << w << " odd " << std::hex
                                                    << odd.pixel << " at " << at);
                    std::vector<std::uint32_t> pixels(kStride * kH, 0x00FF00FFu);
                    for (std::int32_t y = 0; y < kH; ++y)
                        for (std::int32_t x = 0; x < w; ++x)
                            pixels[y * kStride + kPad + x] =
                                0xFF000000u | static_cast<std::uint32_t>(x * 7 + y) * 0x010101u;
                    std::uint32_t &changed = pixels[at / w * kStride + kPad + at % w];
                    changed = odd.pixel;
                    std::vector<std::uint8_t> greys(kStride * kH, 0xAB);
                    const GreysUnder seen = under(pixels.data() + kPad, kStride * 4, w, kH,
                                                  greys.data() + kPad, kStride);
                    EXPECT_EQ(seen.opaque, odd.opaque);
                    EXPECT_EQ(seen.grey, odd.grey);
                    for (std::int32_t y = 0; y < kH; ++y)
                        for (std::int32_t x = 0; x < kStride; ++x) {
                            const bool inside = x >= kPad && x < kPad + w;
                            ASSERT_EQ(greys[y * kStride + x],
                                      inside ? pixels[y * kStride + x] & 0xFF : 0xAB)
                                << x << "," << y;
                        }
                }
    const GreysUnder none = greysUnder(nullptr, 0, 0, 0, nullptr, 0);
    EXPECT_TRUE(none.opaque && none.grey);
}

// One layer over every grey and every part left, and runs of up to a few glyph layers over
// random greys in black, mid grey and white ink: the forms give the painter's blend, layer by
// layer, and write no byte past the run.
TEST(HaloGreysTest, BlendedGreysAreThePaintersBlendLayerByLayer) {
    const auto painter = [](std::uint32_t g, std::uint32_t left, bool white, std::uint32_t ink) {
        return (white ? 255 - left : byteMul(ink, 255 - left)) + byteMul(g, left);
    };
    // Every grey against every part left, as white and as ink.
    std::vector<std::uint8_t> everyGrey(65536), everyLeft(65536);
    for (std::size_t i = 0; i < everyGrey.size(); ++i) {
        everyGrey[i] = static_cast<std::uint8_t>(i);
        everyLeft[i] = static_cast<std::uint8_t>(i >> 8);
    }
    std::mt19937 random(7);
    for (const auto &[name, blend] : forms<Blend>(blendGreyLayersBaseline, blendGreyLayersAvx2)) {
        for (const std::uint32_t ink : {0u, 128u, 255u})
            for (const int white : {0, 1}) {
                SCOPED_TRACE(testing::Message() << name << " ink " << ink << " white " << white);
                std::vector<std::uint8_t> greys = everyGrey;
                const std::uint8_t *layers[] = {everyLeft.data()};
                blend(greys.data(), greys.size(), layers, 1, white, ink);
                for (std::size_t i = 0; i < greys.size(); ++i)
                    ASSERT_EQ(greys[i], painter(everyGrey[i], everyLeft[i], white == 1, ink)) << i;
            }
        // The halo and one to four glyph layers with their four white passes and the ink: the
        // common count of six and the others.
        for (const int glyphLayers : {1, 2, 4})
            for (const std::uint32_t ink : {0u, 128u}) {
                const int count = 1 + 5 * glyphLayers, white = 1 + 4 * glyphLayers;
                SCOPED_TRACE(testing::Message() << name << " layers " << count << " ink " << ink);
                constexpr std::size_t kN = 64, kPast = 16;
                std::vector<std::vector<std::uint8_t>> layers(static_cast<std::size_t>(count));
                std::vector<const std::uint8_t *> at;
                for (auto &layer : layers) {
                    layer.resize(kN);
                    // Mostly nothing, as around a glyph's dots.
                    for (auto &b : layer)
                        b = random() % 3 == 0 ? static_cast<std::uint8_t>(random()) : 255;
                    at.push_back(layer.data());
                }
                std::vector<std::uint8_t> greys(kN + kPast, 0xAB);
                for (std::size_t i = 0; i < kN; ++i)
                    greys[i] = static_cast<std::uint8_t>(random());
                std::vector<std::uint8_t> want = greys;
                for (std::size_t i = 0; i < kN; ++i)
                    for (int s = 0; s < count; ++s)
                        want[i] = static_cast<std::uint8_t>(painter(
                            want[i], layers[static_cast<std::size_t>(s)][i], s < white, ink));
                blend(greys.data(), kN, at.data(), count, white, ink);
                EXPECT_EQ(greys, want);
            }
    }
}

} // namespace
} // namespace morvane
