/*
 * Tests the shared base of the scalers: steps, clipping, creation of the destination, exception
 * reports, buffered source rows with their borders and the clamping of sample spans. A scale call
 * turns the two boxes into steps and clipped boxes, prepares the buffers and then enters run, so
 * the tests inspect the scaler's members afterwards. Small subclasses replace run or sample to
 * isolate one layer, while ScaleImageHQ8 serves where real output is wanted. The last test checks
 * the coverage variant's stored value.
 */
#include "core/base/scaleImage.h"

#include "core/base/bmpifAdapters.h"
#include "core/base/channel.h"
#include "core/base/dib32.h"
#include "core/base/scaleImageHQ.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

// A one-byte image with its adapter.
struct Grey {
    Channel image;
    DibBMPIF bmp{&image, true};
    Grey(int w, int h, std::uint8_t fill = 0) {
        // A width of zero leaves the image uncreated, which is how a test passes in a destination
        // that scale has to create.
        if (w > 0) {
            EXPECT_TRUE(image.create(w, h, true));
            image.fillAll(fill);
        }
    }
    std::uint8_t at(int x, int y) const { return *image.getPixelPtr(x, y); }
};

TEST(ScaleImage, StepsFollowTheBoxes) {
    struct Case {
        int srcW, dstW;
        std::int32_t step, inv;
    };
    // Steps are source over destination in 16.16, truncated: 3 * 65536 / 7 = 28086, or 0x6DB6. The
    // inverse comes from the box sizes too, 7 * 65536 / 3 = 152917 or 0x25555; taken from the
    // truncated step it would be 152922.
    const Case cases[] = {
        {100, 50, 0x20000, 0x8000}, {3, 7, 0x6DB6, 0x25555}, {9, 9, 0x10000, 0x10000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.srcW) + " to " + std::to_string(c.dstW));
        Grey s(c.srcW, 1), d(c.dstW, 1);
        BMPIF &src = s.bmp, &dst = d.bmp;
        ScaleImageHQ8 scaler(&src, &dst);
        ASSERT_TRUE(scaler.scale({0, 0, c.srcW, 1}, {0, 0, c.dstW, 1}));
        EXPECT_EQ(scaler.stepX, c.step);
        EXPECT_EQ(scaler.invStepX, c.inv);
    }
}

TEST(ScaleImage, FixedSourceBox) {
    Grey s(4, 1), d(3, 1);
    BMPIF &src = s.bmp, &dst = d.bmp;
    ScaleImageHQ8 scaler(&src, &dst);
    // The box starts at 0.5 and is 1.5 wide, so three destination columns get a step of 0.5.
    ASSERT_TRUE(scaler.scaleFixed({0x8000, 0, 0x18000, 0x10000}, {0, 0, 3, 1}));
    EXPECT_EQ(scaler.stepX, 0x8000);
    EXPECT_EQ(scaler.invStepX, 0x20000);
    EXPECT_EQ(scaler.srcBox, (Box{0, 0, 2, 1})); // the integer cover of 0.5 .. 2.0
}

TEST(ScaleImage, ClippingFailures) {
    RecordingMessageSink::Installed sink;
    Grey s(10, 10, 7), d(5, 5, 99);
    BMPIF &src = s.bmp, &dst = d.bmp;
    ScaleImageHQ8 scaler(&src, &dst);
    EXPECT_FALSE(scaler.scale({20, 0, 5, 5}, {0, 0, 5, 5}));
    EXPECT_EQ(scaler.clipError, 1);
    // The source box is fine this time, while the destination box begins exactly one pixel past
    // the last one in both directions.
    EXPECT_FALSE(scaler.scale({0, 0, 5, 5}, {5, 5, 5, 5}));
    EXPECT_EQ(scaler.clipError, 1);
    EXPECT_EQ(sink.texts(Kind::Error),
              (std::vector<std::string>{"ScaleImage: srcBox clipping error!\n",
                                        "ScaleImage: dstBox clipping error!\n"}));
    // The source holds 7 and the destination 99, so this shows that a refused call writes nothing.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(d.at(x, y), 99);
}

TEST(ScaleImage, CreatesAMissingDestination) {
    Grey s(4, 4, 50), d(0, 0);
    BMPIF &src = s.bmp, &dst = d.bmp;
    ScaleImageHQ8 scaler(&src, &dst);
    ASSERT_TRUE(scaler.scale({0, 0, 4, 4}, {1, 2, 2, 2}));
    EXPECT_EQ(d.image.size(), (Size{3, 4}));
    EXPECT_EQ(d.at(2, 3), 50);
}

TEST(ScaleImage, ClipScaleBoxesMapsThePartProportionally) {
    Grey s(100, 100), d(50, 50);
    BMPIF &src = s.bmp, &dst = d.bmp;
    ScaleImageHQ8 scaler(&src, &dst);
    // The part starts at 10 of 100 and is 20 wide; at 50 to 100 that becomes a start at 5 and a
    // width of 10.
    ASSERT_TRUE(
        clipScaleBoxes(scaler, &src, {10, 10, 20, 20}, {0, 0, 100, 100}, &dst, {0, 0, 50, 50}));
    EXPECT_EQ(scaler.srcBox, (Box{10, 10, 20, 20}));
    EXPECT_EQ(scaler.dstBox, (Box{5, 5, 10, 10}));
    // This part lies right of the 100-pixel source, so nothing is left of it after clipping.
    EXPECT_FALSE(
        clipScaleBoxes(scaler, &src, {200, 10, 20, 20}, {0, 0, 100, 100}, &dst, {0, 0, 50, 50}));
}

TEST(ScaleImage, ScaleToFitCentresTheWholeSource) {
    Grey s(20, 10, 200), d(10, 10, 1);
    BMPIF &src = s.bmp, &dst = d.bmp;
    ScaleImageHQ8 scaler(&src, &dst);
    ASSERT_TRUE(scaleToFit(scaler, &src, &dst));
    // 20 x 10 fits into 10 x 10 at half size, 10 x 5. The five spare rows are split as 5 / 2 = 2
    // above and 3 below.
    EXPECT_EQ(scaler.dstBox, (Box{0, 2, 10, 5}));
    EXPECT_EQ(d.at(0, 1), 1); // margin untouched
    EXPECT_EQ(d.at(0, 2), 200);
}

// A scaler whose run throws, to see the guard's three reports.
template <typename E> class ThrowingScaler : public ScaleImageHQ8 {
public:
    using ScaleImageHQ8::ScaleImageHQ8;
    bool run() override { throw E(); }
};

// Not derived from std::exception, so only a catch-all handler can take it. OtherError tests the
// handler for standard exceptions, and std::bad_alloc, which derives from the same base, needs its
// own handler ahead of that one.
struct Unusual {};
struct OtherError : std::exception {};

TEST(ScaleImage, ExceptionsBecomeWarningsAndFalse) {
    RecordingMessageSink::Installed sink;
    Grey s(4, 4), d(2, 2);
    BMPIF &src = s.bmp, &dst = d.bmp;
    ThrowingScaler<std::bad_alloc> memory(&src, &dst);
    ThrowingScaler<OtherError> other(&src, &dst);
    ThrowingScaler<Unusual> unusual(&src, &dst);
    EXPECT_FALSE(memory.scale({0, 0, 4, 4}, {0, 0, 2, 2}));
    EXPECT_FALSE(other.scale({0, 0, 4, 4}, {0, 0, 2, 2}));
    EXPECT_FALSE(unusual.scale({0, 0, 4, 4}, {0, 0, 2, 2}));
    EXPECT_EQ(
        sink.texts(Kind::Warning),
        (std::vector<std::string>{"ScaleImageCore: メモリ不足のため変換に失敗しました！",
                                  "ScaleImageCore: 例外のため変換に失敗しました！",
                                  "ScaleImageCore: 予期しない例外のため変換に失敗しました！"}));
    // The sink's full list is counted, not just the warnings: one report per failed call and
    // nothing besides.
    ASSERT_EQ(sink.entries().size(), 3u);
    EXPECT_EQ(sink.entries()[0].style, BoxStyle::Warning);
}

// The row-buffer layer with 4-byte pixels.
class RowScaler : public ScaleImagePBuf {
public:
    using ScaleImagePBuf::ScaleImagePBuf;
    // The overrides of kind, sample and run do no work, so scale leaves just the boxes and row
    // buffers behind for the tests to examine.
    int kind() const override { return 1; }
    bool sample(std::uint8_t *, Point, Point) override { return true; }
    bool run() override { return true; }
    void copyPixel(std::uint8_t *to, const std::uint8_t *from) override {
        std::memcpy(to, from, 4);
    }
};

// A four-byte image whose pixel (x, y) holds y * 16 + x in every byte.
struct Numbered {
    Dib32 image;
    DibBMPIF bmp{&image, true};
    // The value names the pixel it came from, so a wrong row or column can be read off a failed
    // comparison. It stays unique up to 16 columns and 16 rows.
    Numbered(int w, int h) {
        EXPECT_TRUE(image.create(w, h, true));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memset(image.getPixelPtr(x, y), y * 16 + x, 4);
    }
};

TEST(ScaleImageBuf, RowsAreClampedIntoTheBoxAndBordered) {
    Numbered s(6, 6), d(2, 2);
    BMPIF &src = s.bmp, &dst = d.bmp;
    class OneRow : public RowScaler {
    public:
        using RowScaler::RowScaler;
        // These three calls go straight to ScaleImageBuf and bypass the versions in
        // ScaleImagePBuf. They belong together: the address of a pixel depends on how the buffer
        // was allocated and loaded.
        bool allocSrcRows() override { return ScaleImageBuf::allocSrcRows(); }
        bool loadSrcRow(std::int32_t y, ScaleRowBuffer &b) override {
            return ScaleImageBuf::loadSrcRow(y, b);
        }
        std::uint8_t *srcPixelAt(std::int32_t x, ScaleRowBuffer &b) override {
            return ScaleImageBuf::srcPixelAt(x, b);
        }
    } scaler(&src, &dst);
    // The box covers columns 1 to 3 and rows 2 to 4. srcPixelAt takes source columns, so 0 and 4
    // are the border cells on either side.
    ASSERT_TRUE(scaler.scale({1, 2, 3, 3}, {0, 0, 2, 2}));
    ASSERT_TRUE(scaler.loadSrcRow(0, scaler.srcRow)); // above the box: its first row
    EXPECT_EQ(scaler.srcRow.row, 2);
    EXPECT_EQ(*scaler.srcPixelAt(0, scaler.srcRow), 2 * 16 + 1); // left border
    EXPECT_EQ(*scaler.srcPixelAt(1, scaler.srcRow), 2 * 16 + 1);
    EXPECT_EQ(*scaler.srcPixelAt(4, scaler.srcRow), 2 * 16 + 3); // right border
    // Row 9 is below the box and is clamped to its last row, 4.
    ASSERT_TRUE(scaler.loadSrcRow(9, scaler.srcRow));
    EXPECT_EQ(scaler.srcRow.row, 4);
}

TEST(ScaleImagePBuf, BorderReplicatesOrTakesTheNeighbours) {
    Numbered s(6, 6), d(2, 2);
    BMPIF &src = s.bmp, &dst = d.bmp;
    for (bool replicate : {true, false}) {
        SCOPED_TRACE(replicate);
        RowScaler scaler(&src, &dst);
        // Set before scale, so that the flag already holds when the rows and their border are
        // prepared.
        scaler.replicateEdges = replicate;
        ASSERT_TRUE(scaler.scale({1, 0, 3, 3}, {0, 0, 2, 2}));
        ASSERT_TRUE(scaler.loadSrcRow(0, scaler.srcRow));
        // The box ends at row 2. Row 3 can be reached as the border of row 2, but not loaded as a
        // row of its own.
        EXPECT_FALSE(scaler.loadSrcRow(3, scaler.srcRow)); // no clamping here
        ASSERT_TRUE(scaler.loadSrcRow(2, scaler.srcRow));
        // Column 0 exists left of the box; column 4 right of it; row 3 below; none above.
        EXPECT_EQ(*scaler.srcPixelAt(0, scaler.srcRow), replicate ? 2 * 16 + 1 : 2 * 16 + 0);
        EXPECT_EQ(*scaler.srcPixelAt(4, scaler.srcRow), replicate ? 2 * 16 + 3 : 2 * 16 + 4);
        // The rows of the copy lie pitch bytes apart, so adding pitch to a pixel of the last row
        // lands in the bottom border.
        const std::uint8_t *below = scaler.srcPixelAt(2, scaler.srcRow) + scaler.pitch;
        EXPECT_EQ(*below, replicate ? 2 * 16 + 2 : 3 * 16 + 2);
        ASSERT_TRUE(scaler.loadSrcRow(0, scaler.srcRow));
        const std::uint8_t *above = scaler.srcPixelAt(2, scaler.srcRow) - scaler.pitch;
        // The box starts at the image's first row, so there is no neighbour to take and both modes
        // repeat row 0.
        EXPECT_EQ(*above, 0 * 16 + 2);
    }
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// Records what sampleClipped hands on to sample.
class RecordingScaler : public ScaleImage {
public:
    using ScaleImage::ScaleImage;
    int kind() const override { return 1; }
    bool run() override { return true; }
    bool sample(std::uint8_t *, Point a, Point b) override {
        p0 = a;
        p1 = b;
        return true;
    }
    Point p0, p1;
};

TEST(ScaleImage, SampleClippedClampsIntoTheSourceBox) {
    // The scaler has no images at all: clamping needs only srcBox, and the overridden sample does
    // not touch the pixel pointer.
    RecordingScaler s(nullptr, nullptr);
    s.srcBox = {2, 3, 4, 5}; // x 2..6, y 3..8
    struct Case {
        Point p0, p1;
        bool ok;
        Point q0, q1;
    };
    // The two sides differ. A span right of the box is pulled onto the last column, 7.0 to 9.0
    // becoming 5.0 to 6.0, while one that ends before the box is refused. An empty span in x is
    // refused even if y has height.
    const Case cases[] = {
        {{0x30000, 0x40000}, {0x48000, 0x50000}, true, {0x30000, 0x40000}, {0x48000, 0x50000}},
        {{0, 0}, {0x38000, 0x48000}, true, {0x20000, 0x30000}, {0x38000, 0x48000}},
        {{0x70000, 0x40000}, {0x90000, 0x50000}, true, {0x50000, 0x40000}, {0x60000, 0x50000}},
        {{0x30000, 0x40000}, {0x30000, 0x50000}, false, {}, {}}, // empty span
        {{0, 0}, {0x10000, 0x10000}, false, {}, {}},             // ends before the box
    };
    for (const auto &c : cases) {
        // Reset to values that no case expects, so points recorded by an earlier case cannot pass
        // for the current one.
        s.p0 = s.p1 = {-1, -1};
        EXPECT_EQ(s.sampleClipped(nullptr, c.p0, c.p1), c.ok);
        if (c.ok) {
            EXPECT_EQ(s.p0, c.q0);
            EXPECT_EQ(s.p1, c.q1);
        }
    }
}

TEST(ScaleImageHQ8Coverage, StoresSixteenSixteenCoverage) {
    // Pixel (0, 0) keeps the 0 from the fill; the other three are set to 255, which counts as
    // fully covered.
    Grey src(2, 2);
    *src.image.getPixelPtr(1, 0) = 255;
    *src.image.getPixelPtr(0, 1) = 255;
    *src.image.getPixelPtr(1, 1) = 255;
    Dib32 out;
    ASSERT_TRUE(out.create(1, 1, true));
    DibBMPIF dst(&out, true);
    ScaleImageHQ8Coverage scaler(&src.bmp, &dst);
    ASSERT_TRUE(scaler.scale({0, 0, 2, 2}, {0, 0, 1, 1}));
    std::int32_t v;
    // The four bytes of the destination pixel hold one integer, not four channels. The mean is
    // 191.25, and 191.25 / 255 * 65536 is exactly 0xC000.
    std::memcpy(&v, out.getPixelPtr(0, 0), 4);
    EXPECT_EQ(v, 0xC000); // three quarters covered
}

} // namespace
} // namespace morvane
