/*
 * Pins the bytes that the bilinear and nearest-neighbour scalers produce on images small enough to
 * work out by hand. The scaler tests fill a source, build a scaler over the adapters of two
 * images, call scale (or prepare for the direct form) and compare destination bytes or single
 * samples. Positions and steps are 16.16 fixed point, so 0x8000 is half a pixel. Calls to
 * sampleClipped come after scale or prepare, because those set up what it samples from.
 */
#include "core/base/scaleImageBL.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/scaleImageNN.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

struct Rgba {
    Dib32 image;
    DibBMPIF bmp{&image, true};
    // Pixels given as one byte value each, repeated in all four bytes.
    Rgba(int w, int h, std::vector<std::uint8_t> px = {}) {
        EXPECT_TRUE(image.create(w, h, true));
        image.fillAll(0);
        // The list runs along the rows: with w = 2, entry 3 lands in column 1 of row 1. Pixels
        // past the end of the list keep the 0 from fillAll.
        for (std::size_t i = 0; i < px.size(); ++i)
            std::memset(image.getPixelPtr(int(i % std::size_t(w)), int(i / std::size_t(w))), px[i],
                        4);
    }
    std::uint8_t at(int x, int y, int k = 0) const { return image.getPixelPtr(x, y)[k]; }
};

TEST(BilinearWeights, SumToOne) {
    struct Case {
        std::int32_t x, y;
        std::int32_t w[4];
    };
    // The weights are in the order own pixel, right, below, below right, and add up to 0x10000. In
    // the last case the first three products truncate to 14564, 7281 and 29126; the fourth would
    // truncate to 14563 but gets the remainder instead, 65536 - 50971 = 14565.
    const Case cases[] = {
        {0x8000, 0x8000, {0x4000, 0x4000, 0x4000, 0x4000}},
        {0x4000, 0, {0xC000, 0x4000, 0, 0}},
        {0x30000, 0x20000, {0x10000, 0, 0, 0}},
        {0x5555, 0xAAAA, {14564, 7281, 29126, 14565}}}; // the last takes the rounding
    for (const auto &c : cases) {
        std::int32_t w[4];
        bilinearWeights(c.x, c.y, w);
        EXPECT_EQ(std::vector<std::int32_t>(w, w + 4), std::vector<std::int32_t>(c.w, c.w + 4));
    }
}

// 0 and 255 columns enlarged to four pixels with stepX 0x8000: the last column blends the last
// pixel with its border copy.
TEST(ScaleImageBL32, EnlargingBlendsWithTheBorderCopy) {
    // The four columns are read at 0, 0.5, 1 and 1.5, which gives 0, then 127.5 cut to 127, then
    // 255 twice. Both source rows are equal, so the vertical step of two rows cannot affect the
    // result.
    Rgba src(2, 2, {0, 255, 0, 255});
    std::vector<std::unique_ptr<ScaleImage>> scalers;
    Rgba a(4, 1), b(4, 1);
    scalers.push_back(std::make_unique<ScaleImageBL32>(&src.bmp, &a.bmp));
    scalers.push_back(std::make_unique<ScaleImagePBufBL32>(&src.bmp, &b.bmp));
    for (auto *d : {&a, &b}) {
        auto &s = *scalers[d == &a ? 0 : 1];
        ASSERT_TRUE(s.scale({0, 0, 2, 2}, {0, 0, 4, 1}));
        EXPECT_EQ(s.stepX, 0x8000);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(
                (std::vector<int>{d->at(0, 0, k), d->at(1, 0, k), d->at(2, 0, k), d->at(3, 0, k)}),
                (std::vector<int>{0, 127, 255, 255}));
    }
}

TEST(ScaleImageBL32, WrongDepthFails) {
    RecordingMessageSink::Installed sink;
    Channel grey;
    ASSERT_TRUE(grey.create(2, 2, true));
    // Only the source has the wrong depth here; the destination is a four-byte image. Both scalers
    // refuse it in scale, each under its own name.
    DibBMPIF src(&grey, true);
    Rgba dst(2, 2);
    ScaleImageBL32 a(&src, &dst.bmp);
    ScaleImagePBufBL32 b(&src, &dst.bmp);
    EXPECT_FALSE(a.scale({0, 0, 2, 2}, {0, 0, 2, 2}));
    EXPECT_FALSE(b.scale({0, 0, 2, 2}, {0, 0, 2, 2}));
    EXPECT_EQ(sink.texts(Kind::Error),
              (std::vector<std::string>{"ScaleImageBL32: image data must be BPP32!\n",
                                        "ScaleImagePBufBL32: image data must be BPP32!\n"}));
}

TEST(ScaleImageDirectBL32, EdgesPairWithThemselves) {
    Rgba src(2, 2, {10, 20, 30, 40}), dst(1, 1);
    ScaleImageDirectBL32 scaler(&src.bmp, &dst.bmp);
    // This form samples without a scale call: prepare is enough, and run reports false. The
    // samples below also succeed with a default end point, so the start alone decides where they
    // are taken.
    ASSERT_TRUE(scaler.prepare());
    EXPECT_FALSE(scaler.run());
    std::uint8_t px[4];
    // Halfway right and down from the bottom-right pixel: only that pixel.
    ASSERT_TRUE(scaler.sampleClipped(px, {0x18000, 0x18000}, {}));
    EXPECT_EQ(px[0], 40);
    // From the top-left pixel: all four.
    ASSERT_TRUE(scaler.sampleClipped(px, {0x8000, 0x8000}, {}));
    // The position lies half a pixel from the centre pair in both directions, so the weights are
    // equal: (10 + 20 + 30 + 40) / 4 = 25.
    EXPECT_EQ(px[0], 25);
    // The last column pairs with itself, the rows still blend.
    ASSERT_TRUE(scaler.sampleClipped(px, {0x18000, 0x8000}, {}));
    EXPECT_EQ(px[0], 30);
    // A start at 2.0 is already past the two columns, and -1 is the smallest step left of them;
    // both are refused, not clamped.
    EXPECT_FALSE(scaler.sampleClipped(px, {0x20000, 0}, {}));
    EXPECT_FALSE(scaler.sampleClipped(px, {-1, 0}, {}));
}

// Four-byte nearest-neighbour scalers as the users of these classes build them.
template <typename Base> class NN32 : public Base {
public:
    using Base::Base;
    // Both bases used below declare these two functions as virtual, so one template serves the row
    // form and the bordered-copy form. The pixel size is fixed here, at four bytes.
    void copyPixel(std::uint8_t *to, const std::uint8_t *from) override {
        std::memcpy(to, from, 4);
    }
    void putSample(std::uint8_t *dst, const std::uint8_t *src) override {
        std::memcpy(dst, src, 4);
    }
};

TEST(ScaleImageNN, EnlargingRepeatsThePixel) {
    Rgba src(1, 1, {99});
    Rgba a(3, 3), b(3, 3);
    NN32<ScaleImageNN> rowForm(&src.bmp, &a.bmp);
    NN32<ScaleImagePBufNN> copyForm(&src.bmp, &b.bmp);
    ASSERT_TRUE(rowForm.scale({0, 0, 1, 1}, {0, 0, 3, 3}));
    ASSERT_TRUE(copyForm.scale({0, 0, 1, 1}, {0, 0, 3, 3}));
    for (auto *d : {&a, &b})
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(d->at(x, y), 99);
}

TEST(ScaleImageNN, ReducingTakesTheTopLeftPixelOfEachArea) {
    Rgba src(4, 1, {1, 2, 3, 4}), dst(2, 1);
    NN32<ScaleImageNN> scaler(&src.bmp, &dst.bmp);
    // Four columns into two is a step of 2.0, so destination column 1 starts at source column 2
    // and takes its value, 3.
    ASSERT_TRUE(scaler.scale({0, 0, 4, 1}, {0, 0, 2, 1}));
    EXPECT_EQ(dst.at(0, 0), 1);
    EXPECT_EQ(dst.at(1, 0), 3);
}

// The bordered copy covers srcBox and one pixel around it: a span centred farther out is
// refused instead of read from outside the copy.
TEST(ScaleImagePBufNN, ClippedSamplingStaysInsideTheCopy) {
    Rgba src(8, 8), dst(2, 2);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::memset(src.image.getPixelPtr(x, y), y * 8 + x, 4);
    NN32<ScaleImagePBufNN> scaler(&src.bmp, &dst.bmp);
    // The box covers columns and rows 2 to 3, so the copy with its border reaches from 1 to 4.
    ASSERT_TRUE(scaler.scale({2, 2, 2, 2}, {0, 0, 2, 2}));
    std::uint8_t px[4];
    ASSERT_TRUE(scaler.sampleClipped(px, {0x20000, 0x20000}, {0x30000, 0x30000}));
    EXPECT_EQ(px[0], 2 * 8 + 2);
    // The span lies over column 1, row 4, where the source itself holds 33. The expected 26 is
    // pixel (2, 3), the nearest one inside the box, so the border repeats the box's edge.
    ASSERT_TRUE(scaler.sampleClipped(px, {0x10000, 0x40000}, {0x20000, 0x50000})); // border
    EXPECT_EQ(px[0], 3 * 8 + 2);
    EXPECT_FALSE(scaler.sampleClipped(px, {0, 0}, {0x10000, 0x10000}));
    EXPECT_FALSE(scaler.sampleClipped(px, {0x60000, 0x20000}, {0x70000, 0x30000}));
}

} // namespace
} // namespace morvane
