/*
 * Checks the area-averaging scalers, both the form that works per pixel and the separable forms,
 * against hand-computed averages, against each other and against stored hashes. Small images pin
 * truncation, bias and fractional weights; larger pseudo-random ones compare the plain, vector and
 * per-pixel forms and different thread counts. The usual path is a filled source, a scaler over
 * two adapters, one scale call and a comparison of destination bytes. The separable forms must
 * match exactly among themselves, while the per-pixel form may differ from them by one level.
 */
#include "core/base/scaleImageHQ.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/exScaleImageHQ.h"
#include "platform/workerPool.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

struct Grey {
    Channel image;
    DibBMPIF bmp{&image, true};
    explicit Grey(int w, int h, std::vector<std::uint8_t> px = {}) {
        // A width of zero or less leaves the image uncreated, so at must not be called on it.
        if (w <= 0)
            return;
        EXPECT_TRUE(image.create(w, h, true));
        image.fillAll(0);
        for (std::size_t i = 0; i < px.size(); ++i)
            *image.getPixelPtr(int(i % std::size_t(w)), int(i / std::size_t(w))) = px[i];
    }
    std::uint8_t at(int x, int y) const { return *image.getPixelPtr(x, y); }
};

struct Rgba {
    Dib32 image;
    DibBMPIF bmp{&image, true};
    Rgba(int w, int h, unsigned seed = 0) {
        EXPECT_TRUE(image.create(w, h, true));
        // The generator's sequence is fixed by the standard, so a seed gives the same picture on
        // each run and platform. Seed 0 means a black image, which is how the destinations are
        // made.
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k)
                    image.getPixelPtr(x, y)[k] = std::uint8_t(seed ? rng() : 0);
    }
    const std::uint8_t *at(int x, int y) const { return image.getPixelPtr(x, y); }
};

// The exact average is 138.75, so rounding would give 139; the expected 138 pins truncation in the
// one-byte form.
TEST(ScaleImageHQ, HalvingTruncatesTheExactAverage) {
    Grey src(2, 2, {0, 100, 200, 255}), dst(1, 1);
    ScaleImageHQ8 scaler(&src.bmp, &dst.bmp);
    ASSERT_TRUE(scaler.scale({0, 0, 2, 2}, {0, 0, 1, 1}));
    EXPECT_EQ(dst.at(0, 0), 138); // (555 + 0.01) / 4
}

// Each destination column covers a third of a source pixel, which has no exact 16.16 value: 0x5555
// * 3 is 0xFFFF, just short of pixel 1. Column 3 must still come out as a full 90, without a trace
// of the 40 beside it.
TEST(ScaleImageHQ, AreasInsideOnePixelTakeThatPixel) {
    Grey src(2, 1, {40, 90}), dst(6, 3);
    ScaleImageHQ8 scaler(&src.bmp, &dst.bmp);
    ASSERT_TRUE(scaler.scale({0, 0, 2, 1}, {0, 0, 6, 3}));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.at(x, y), x < 3 ? 40 : 90);
}

TEST(ScaleImageHQ, FixedBoxStartingHalfwayWeighsTheFirstColumnByHalf) {
    Grey src(3, 1, {200, 0, 0}), dst(1, 1);
    ScaleImageHQ8 scaler(&src.bmp, &dst.bmp);
    // The box is given as x, y, width and height in 16.16, so it spans 0.5 to 1.5: half of the 200
    // and half of the following 0 make 100. A start cut to whole pixels would give 200.
    ASSERT_TRUE(scaler.scaleFixed({0x8000, 0, 0x10000, 0x10000}, {0, 0, 1, 1}));
    EXPECT_EQ(dst.at(0, 0), 100);
}

TEST(ScaleImageHQ, PlaneStoreWritesOneByte) {
    Grey src(2, 2, {10, 20, 30, 40});
    Rgba dst(1, 1);
    // The last argument selects the byte within the four-byte pixel. The average of 25 goes to
    // byte 2, and the other three must keep the 0 they were created with.
    ScaleImageHQ8toPlane32 scaler(&src.bmp, &dst.bmp, 2);
    ASSERT_TRUE(scaler.scale({0, 0, 2, 2}, {0, 0, 1, 1}));
    EXPECT_EQ(std::vector<int>(dst.at(0, 0), dst.at(0, 0) + 4), (std::vector<int>{0, 0, 25, 0}));
}

TEST(ScaleImageHQ, FormatChecks) {
    RecordingMessageSink::Installed sink;
    Grey g(2, 2);
    Rgba c(2, 2);
    struct Case {
        std::unique_ptr<ScaleImage> scaler;
        std::string text; // empty: fails without a message
    };
    // Each entry breaks a format rule of its scaler, on the source, on the destination or through
    // a plane index past 3. The scalers are built without complaint; the refusal comes from scale.
    Case cases[] = {
        {std::make_unique<ScaleImageHQ8>(&c.bmp, &g.bmp),
         "ScaleImageHQ8: image data is NOT BPP8!\n"},
        {std::make_unique<ScaleImageHQ24>(&c.bmp, &c.bmp),
         "ScaleImageHQ24: image data is NOT BPP24!\n"},
        {std::make_unique<ScaleImageHQ32>(&g.bmp, &c.bmp),
         "ScaleImageHQ32: image data is NOT BPP32!\n"},
        {std::make_unique<ScaleImageHQ8toPlane32>(&g.bmp, &c.bmp, 4), ""},
        {std::make_unique<ScaleImageHQ8toPlane32>(&g.bmp, &g.bmp, 0),
         "ScaleImageHQ8toPlane32: output image is NOT BPP32!\n"},
        {std::make_unique<ExScaleImageHQ32>(&g.bmp, &c.bmp),
         "ExScaleImageHQ32: input image data is NOT BPP32!\n"},
        {std::make_unique<ExScaleImageHQ32>(&c.bmp, &g.bmp),
         "ExScaleImageHQ32: output image data is NOT BPP32!\n"},
        {std::make_unique<ExScaleImageHQ8>(&g.bmp, &c.bmp),
         "ExScaleImageHQ8: output image data is NOT BPP8!\n"},
    };
    for (auto &k : cases) {
        SCOPED_TRACE(k.text);
        // The sink collects messages across calls, so it is emptied first. The joined text is then
        // compared as a whole, which also catches an additional error message.
        sink.clear();
        EXPECT_FALSE(k.scaler->scale({0, 0, 2, 2}, {0, 0, 1, 1}));
        EXPECT_EQ(sink.joined(Kind::Error), k.text);
    }
}

TEST(ExScaleImageHQ, HalvingAddsTheBiasBeforeTheLastDivision) {
    Rgba src(2, 2), dst(1, 1);
    // Only the first channel varies. The 255 channel shows that the bias cannot push a full value
    // over the top: (255 + 255 + 0.02) / 2 is 255.01, which truncates back to 255.
    const std::uint8_t px[4][4] = {{1, 255, 0, 9}, {2, 255, 0, 9}, {2, 255, 0, 9}, {2, 255, 0, 9}};
    for (int i = 0; i < 4; ++i)
        std::memcpy(src.image.getPixelPtr(i % 2, i / 2), px[i], 4);
    // Both levels go through the same entry function and must give identical bytes, whichever
    // scaler a level selects.
    for (int level : {0, 3}) {
        ASSERT_TRUE(scaleImageHQ32(level, &src.bmp, &dst.bmp, {0, 0, 2, 2}, {0, 0, 1, 1}));
        // (1.5 + 2 + 0.02) / 2 = 1.76 truncates to 1; 255 stays; 0 stays.
        EXPECT_EQ(std::vector<int>(dst.at(0, 0), dst.at(0, 0) + 4),
                  (std::vector<int>{1, 255, 0, 9}));
    }
}

TEST(ExScaleImageHQ, ThreeRowsToTwoSplitTheMiddleRow) {
    Grey src(1, 3, {0, 90, 180}), dst(1, 2);
    ExScaleImageHQ8 scaler(&src.bmp, &dst.bmp);
    // Each destination row covers 1.5 source rows, so the middle row gives half its value, 45, to
    // both. The bias lifts the quotients to about 30.01 and 150.01, so a tiny floating-point error
    // below the whole number cannot truncate to 29 or 149.
    ASSERT_TRUE(scaler.scale({0, 0, 1, 3}, {0, 0, 1, 2}));
    EXPECT_EQ(dst.at(0, 0), 30);  // (0 + 45 + 0.02) / 1.5
    EXPECT_EQ(dst.at(0, 1), 150); // (45 + 180 + 0.02) / 1.5
}

TEST(ExScaleImageHQ, EnlargingRepeatsPixels) {
    Grey src(2, 2, {10, 20, 30, 40}), dst(4, 4);
    ExScaleImageHQ8 scaler(&src.bmp, &dst.bmp);
    ASSERT_TRUE(scaler.scale({0, 0, 2, 2}, {0, 0, 4, 4}));
    // The formula rebuilds the source pixel at (x / 2, y / 2): destination (3, 2) falls on source
    // (1, 1), 10 + 10 + 20 = 40.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst.at(x, y), 10 + 10 * (x / 2) + 20 * (y / 2));
}

// The separable forms and the per-pixel form agree within one level (the per-pixel store
// rounds, the separable one truncates after a bias), and the plain and vector forms agree.
TEST(ExScaleImageHQ, FormsAgree) {
    Rgba src(97, 61, 7);
    // The sizes cover a reduction by fractional factors both ways, one that keeps the number of
    // rows so that only the columns shrink, and a strong reduction where many source pixels fall
    // into one.
    for (auto [w, h] : {std::pair{30, 20}, std::pair{64, 61}, std::pair{13, 7}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Rgba plain(w, h), simd(w, h), single(w, h);
        ExScaleImageHQ32 a(&src.bmp, &plain.bmp);
        ExScaleImageHQ32Simd b(&src.bmp, &simd.bmp);
        ScaleImageHQ32 c(&src.bmp, &single.bmp);
        ASSERT_TRUE(a.scale({0, 0, 97, 61}, {0, 0, w, h}));
        ASSERT_TRUE(b.scale({0, 0, 97, 61}, {0, 0, w, h}));
        ASSERT_TRUE(c.scale({0, 0, 97, 61}, {0, 0, w, h}));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 4; ++k) {
                    // The vector form has no tolerance: its arithmetic must follow the plain form
                    // step by step. ASSERT stops at the first differing byte, so that one fault
                    // does not print thousands of lines.
                    ASSERT_EQ(plain.at(x, y)[k], simd.at(x, y)[k]);
                    ASSERT_LE(std::abs(plain.at(x, y)[k] - single.at(x, y)[k]), 1);
                }
    }
}

// Bands of destination rows on the worker threads give the bytes of one thread: reductions
// whose bands start inside a source row, enlargements, boxes at odd places, a last band of a
// few rows, one and four channels.
TEST(ExScaleImageHQ, BandsOnThreadsGiveTheBytesOfOneThread) {
    struct Case {
        Box from, to;
    };
    const Case cases[] = {
        {{0, 0, 301, 263}, {0, 0, 75, 65}},  // by about four
        {{3, 5, 290, 250}, {2, 1, 107, 93}}, // by 2.7, off the corners
        {{1, 2, 57, 40}, {0, 3, 120, 85}},   // enlarged
        {{0, 0, 301, 263}, {5, 0, 300, 17}}, // one band and one row
    };
    Rgba src(301, 263, 5);
    Grey grey(301, 263);
    std::mt19937 rng(3);
    for (int y = 0; y < 263; ++y)
        for (int x = 0; x < 301; ++x)
            *grey.image.getPixelPtr(x, y) = std::uint8_t(rng());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.w << "x" << c.to.h);
        // The destination is just large enough for the box at its offset, so the area left of and
        // above the box belongs to the image and stays black.
        const int w = c.to.x + c.to.w, h = c.to.y + c.to.h;
        std::vector<std::vector<std::uint8_t>> results;
        // One thread comes first, because its bytes become results[0], the reference for the other
        // two counts.
        for (std::size_t threads : {1, 2, 8}) {
            // The count applies for the lifetime of this object, so it has to exist before the
            // scale calls and end with the iteration.
            const ScopedThreadCount workers(threads);
            Rgba plain(w, h), simd(w, h);
            Grey one(w, h);
            ExScaleImageHQ32 a(&src.bmp, &plain.bmp);
            ExScaleImageHQ32Simd b(&src.bmp, &simd.bmp);
            ExScaleImageHQ8 g(&grey.bmp, &one.bmp);
            ASSERT_TRUE(a.scale(c.from, c.to));
            ASSERT_TRUE(b.scale(c.from, c.to));
            ASSERT_TRUE(g.scale(c.from, c.to));
            if (threads == 1) {
                // Bands must also sit where the rows belong: within a level of the
                // per-pixel form, which shares none of the row code.
                Rgba single(w, h);
                ScaleImageHQ32 p(&src.bmp, &single.bmp);
                ASSERT_TRUE(p.scale(c.from, c.to));
                for (int y = c.to.y; y < h; ++y)
                    for (int x = c.to.x; x < w; ++x)
                        for (int k = 0; k < 4; ++k)
                            ASSERT_LE(std::abs(plain.at(x, y)[k] - single.at(x, y)[k]), 1)
                                << x << "," << y;
            }
            std::vector<std::uint8_t> bytes;
            // Rows are collected from 0 and over the full width, not just inside the box, so a
            // band that writes into the margin under some thread count shows up as well.
            for (int y = 0; y < h; ++y) {
                bytes.insert(bytes.end(), plain.at(0, y), plain.at(0, y) + 4 * w);
                bytes.insert(bytes.end(), simd.at(0, y), simd.at(0, y) + 4 * w);
                for (int x = 0; x < w; ++x)
                    bytes.push_back(one.at(x, y));
            }
            results.push_back(std::move(bytes));
        }
        EXPECT_EQ(results[1], results[0]) << "two threads";
        EXPECT_EQ(results[2], results[0]) << "eight threads";
    }
}

// The separable scalers' bytes at both depths over reductions, enlargements, boxes at odd
// places and sizes that leave partial pixels on both sides, as a hash of the destination
// (FNV-1a over the rows): any change of arithmetic or of the order of operations shows.
TEST(ExScaleImageHQ, BothDepthsKeepTheirBytes) {
    struct Case {
        Box from, to;
        std::uint64_t hash8, hash32;
    };
    // The hashes belong to the seeds 11 and 13 below and to the order in which the pixels are
    // filled. Changing either alters the input and with it the whole table, even if the scalers
    // stay the same.
    const Case cases[] = {
        {{0, 0, 61, 47},
         {0, 0, 20, 15},
         0x8e95b20cf501da25ull,
         0x660d86d79814014dull}, // by about three
        {{0, 0, 61, 47},
         {0, 0, 61, 47},
         0xb63922dc060c3b03ull,
         0x6febb4afdd1324e8ull}, // one to one
        {{3, 2, 50, 41},
         {1, 4, 17, 29},
         0x1edb9e590711d652ull,
         0xd0c8425a5631d0bbull}, // different factors, off the corners
        {{1, 1, 9, 7}, {0, 0, 40, 33}, 0xe8b15995daa727f3ull, 0x28a9ab19f47fea83ull}, // enlarged
        {{0, 0, 61, 47},
         {2, 3, 1, 1},
         0x546803da1d10f19eull,
         0x0d614b200b9a1a38ull}, // all into one pixel
        {{0, 0, 61, 47},
         {0, 0, 59, 5},
         0x00f95a7035b64710ull,
         0xb039e35573d5e0eaull}, // nearly one to one across, by nine down
    };
    Rgba rgba(61, 47, 11);
    Grey grey(61, 47);
    std::mt19937 rng(13);
    for (int y = 0; y < 47; ++y)
        for (int x = 0; x < 61; ++x)
            *grey.image.getPixelPtr(x, y) = std::uint8_t(rng());
    // The hash of the previous rows is passed in as h, so the rows chain into one value and their
    // order counts. The multiplication wraps modulo 2^64, as FNV-1a requires; the type must stay
    // unsigned and 64 bits wide.
    const auto fnv = [](std::uint64_t h, const std::uint8_t *p, int n) {
        for (int i = 0; i < n; ++i)
            h = (h ^ p[i]) * 0x100000001b3ull;
        return h;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.w << "x" << c.to.h);
        const int w = c.to.x + c.to.w, h = c.to.y + c.to.h;
        Grey one(w, h);
        Rgba four(w, h), vector(w, h);
        ExScaleImageHQ8 a(&grey.bmp, &one.bmp);
        ExScaleImageHQ32 b(&rgba.bmp, &four.bmp);
        ExScaleImageHQ32Simd d(&rgba.bmp, &vector.bmp);
        ASSERT_TRUE(a.scale(c.from, c.to));
        ASSERT_TRUE(b.scale(c.from, c.to));
        ASSERT_TRUE(d.scale(c.from, c.to));
        std::uint64_t h8 = 0xcbf29ce484222325ull, h32 = h8;
        for (int y = 0; y < h; ++y) {
            // Hashing row by row over the visible bytes, w for one channel and 4 * w for four,
            // keeps any padding between rows out of the result.
            h8 = fnv(h8, one.image.getPixelPtr(0, y), w);
            h32 = fnv(h32, four.at(0, y), 4 * w);
            // The vector form is compared with the plain one here, so hash32 stands for both.
            ASSERT_EQ(std::memcmp(four.at(0, y), vector.at(0, y), std::size_t(4 * w)), 0);
        }
        // A mismatch prints the new hash in hexadecimal, in the form the table uses.
        EXPECT_EQ(h8, c.hash8) << std::hex << h8;
        EXPECT_EQ(h32, c.hash32) << std::hex << h32;
    }
}

TEST(ExScaleImageHQ, CreatesAMissingDestination) {
    Grey src(4, 4, std::vector<std::uint8_t>(16, 77));
    Channel none;
    DibBMPIF dst(&none, true);
    ExScaleImageHQ8 scaler(&src.bmp, &dst);
    // The image has no pixels yet, so scale creates it large enough for the box to fit at its
    // offset: 1 + 2 = 3 in both directions. The pixel read below is the far corner of the box.
    ASSERT_TRUE(scaler.scale({0, 0, 4, 4}, {1, 1, 2, 2}));
    EXPECT_EQ(none.size(), (Size{3, 3}));
    EXPECT_EQ(*none.getPixelPtr(2, 2), 77);
}

} // namespace
} // namespace morvane
