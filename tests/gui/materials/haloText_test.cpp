#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/materials/haloText.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <random>

namespace morvane {
namespace {

// Colourful noise, so that every pixel the passes blend counts; grey noise for the labels
// over grey icons.
void fillNoise(DibDC32 &image, std::uint32_t seed, std::uint32_t alpha, bool grey) {
    std::mt19937 random(seed);
    for (std::int32_t y = 0; y < image.height; ++y)
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::uint32_t v = random() & 0xFFFFFFu;
            *image.pixel32(x, y) = alpha << 24 | (grey ? (v & 0xFF) * 0x010101u : v);
        }
}

QFont sizeLabelFont() {
    QFont f;
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(9);
    return f;
}

class HaloTextTest : public ::testing::Test {
protected:
    // The label drawn by the five text passes and by the masks over the same pixels.
    void expectSame(const char *text, const Box &box, bool right, std::uint32_t colour,
                    std::uint32_t alpha, bool grey = false) {
        expectSame(labels_, text, box, right, colour, alpha, grey);
    }
    void expectSame(HaloText &labels, const char *text, const Box &box, bool right,
                    std::uint32_t colour, std::uint32_t alpha, bool grey = false) {
        SCOPED_TRACE(text);
        SCOPED_TRACE(testing::Message() << box.x << "," << box.y << (right ? " right" : ""));
        DibDC32 passes, masks;
        ASSERT_TRUE(passes.create(40, 34, true));
        ASSERT_TRUE(masks.create(40, 34, true));
        fillNoise(passes, ++seed_, alpha, grey);
        fillNoise(masks, seed_, alpha, grey);
        const QString s = QString::fromUtf8(text);
        {
            QPainter painter(&passes.surface());
            painter.setFont(font_);
            drawHaloText(passes, painter, font_, box, s, right, colour);
        }
        labels.draw(masks, box, s, right, colour);
        std::int32_t differ = 0;
        for (std::int32_t y = 0; y < passes.height; ++y)
            for (std::int32_t x = 0; x < passes.width; ++x)
                differ += *passes.pixel32(x, y) != *masks.pixel32(x, y);
        EXPECT_EQ(differ, 0);
    }

    QApplication &app_ = guiTestApp();
    QFont font_ = sizeLabelFont();
    HaloText labels_{font_};
    std::uint32_t seed_ = 0;
};

// Every label the size labels show (radii and zooms, with their padding), right and left
// aligned, inside the image and cut by its edges, in black and in a colour: the same pixels
// as the five passes. Each label is drawn twice, the second time from the kept masks.
TEST_F(HaloTextTest, MasksGiveThePixelsOfTheFivePasses) {
    const char *texts[] = {" 0.5", "12.5", "300.0", "1000.0", " 50%", "100%", "9", "47.1", "8.8"};
    const struct {
        Box box;
        bool right;
        std::uint32_t colour;
    } places[] = {
        {{2, 20, 28, 11}, false, 0x000000},  // under a large icon
        {{2, 0, 20, 11}, true, 0x000000},    // at the top of a small icon
        {{-6, 8, 20, 11}, false, 0x3366CC},  // cut on the left
        {{30, -4, 20, 11}, false, 0x000000}, // cut at the top and the right
        {{20, 28, 18, 11}, true, 0xFFFFFF},  // cut at the bottom
    };
    for (int round = 0; round < 2; ++round)
        for (const char *text : texts)
            for (const auto &p : places)
                expectSame(text, p.box, p.right, p.colour, 0xFF);
}

// Labels over grey pixels, where a grey ink blends one channel for all three: black, mid grey,
// white and a colour, inside the image and cut by its edges.
TEST_F(HaloTextTest, MasksGiveThePixelsOfThePassesOverGrey) {
    const Box boxes[] = {{2, 20, 28, 11}, {-6, 8, 20, 11}, {30, -4, 20, 11}, {20, 28, 18, 11}};
    for (const std::uint32_t colour : {0x000000u, 0x808080u, 0xFFFFFFu, 0x3366CCu})
        for (const Box &box : boxes)
            for (const char *text : {"12.5", "300.0", "100%"})
                expectSame(text, box, false, colour, 0xFF, true);
}

// A small bound on the kept masks: labels of many glyphs at both vertical half-pixel places
// keep no more masks than the bound, forget them when it is reached, and still give the pixels
// of the passes; a text longer than the bound is left to the passes.
TEST_F(HaloTextTest, KeptMasksStayWithinTheirBound) {
    constexpr std::size_t kBound = 6;
    HaloText labels(font_, kBound);
    const char *texts[] = {" 0.5", "12.5", "34.7", "68.9", "100%", "47.1", "8.8", "12345"};
    std::size_t most = 0;
    bool forgot = false;
    for (const std::int32_t h : {11, 12})
        for (const char *text : texts) {
            const std::size_t before = labels.maskCount();
            expectSame(labels, text, {2, 10, 30, h}, false, 0x000000, 0xFF);
            forgot = forgot || labels.maskCount() < before;
            most = std::max(most, labels.maskCount());
        }
    EXPECT_LE(most, kBound);
    EXPECT_GT(most, 0u);
    EXPECT_TRUE(forgot);
    const std::size_t kept = labels.maskCount();
    expectSame(labels, "1234567", {2, 10, 36, 11}, false, 0x000000, 0xFF);
    EXPECT_EQ(labels.maskCount(), kept);
}

// What the masks leave to the passes: text beyond plain ASCII, and pixels that are not
// opaque under the label.
TEST_F(HaloTextTest, OtherTextAndSeeThroughPixelsAreDrawnByThePasses) {
    expectSame("ペン 3.0", {2, 10, 36, 11}, false, 0x000000, 0xFF);
    expectSame("12.5", {2, 10, 28, 11}, false, 0x000000, 0x80);
}

} // namespace
} // namespace morvane
