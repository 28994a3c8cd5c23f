#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/materials/haloText.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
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
// white and a colour, inside the image and cut by its edges (the last box ends at the image's
// last pixel; three leave a few pixels of the label in the image), at both vertical half-pixel
// places, and in a box taller than the halo, whose ink lies below the halo's rows. The texts
// give rows of every width the blend steps through (a few pixels, eight or more, sixteen or
// more), glyphs set so close that their ink shares pixels ("44", "W/W_", up to a run of 4s
// longer than the plan's layers), and spaces, which leave the halo alone.
TEST_F(HaloTextTest, MasksGiveThePixelsOfThePassesOverGrey) {
    const Box boxes[] = {{2, 20, 28, 11},  {-6, 8, 20, 11},  {30, -4, 20, 11}, {20, 28, 18, 11},
                         {1, 5, 36, 12},   {4, 24, 36, 11},  {2, 4, 30, 24},   {35, 8, 20, 11},
                         {38, 20, 20, 11}, {-16, 14, 20, 11}};
    const char *texts[] = {"9",    "88",   "8.8",  "12.5",  "300.0",  "100%",
                           "W/W_", "44.1", "4444", "44444", "1000.0", "  "};
    for (const std::uint32_t colour : {0x000000u, 0x808080u, 0xFFFFFFu, 0x3366CCu})
        for (const Box &box : boxes)
            for (const char *text : texts)
                expectSame(text, box, box.x == 4, colour, 0xFF, true);
}

// Pixels under the label that are grey but not all opaque, or opaque but not all grey, in the
// halo only or in the ink's reach only: each label still gives the pixels of the passes.
TEST_F(HaloTextTest, MixedPixelsUnderTheLabelGiveThePixelsOfThePasses) {
    // The label "12.5" in the box {2, 10, 30, 11}: its halo spans the columns from 1 to 2 + w
    // and the rows from 10 on.
    const std::int32_t w = QFontMetrics(font_).horizontalAdvance(QStringLiteral("12.5"));
    const std::int32_t h = std::min(QFontMetrics(font_).height(), 11);
    const struct {
        Box odd; // where the pixels differ from the grey around them
        std::uint32_t pixel;
    } cases[] = {
        {{1, 10, 1, h}, 0xFF336699},     // a colour in the halo's left column
        {{2 + w, 10, 1, h}, 0xFF336699}, // and in its right column
        {{1, 10, w + 2, 1}, 0xFF336699}, // and in its top row
        {{1, 10, 1, h}, 0x80808080},     // see-through in the halo's left column
        {{6, 14, 3, 3}, 0x80808080},     // see-through under the ink
        {{6, 14, 3, 3}, 0xFF102030},     // a colour under the ink
    };
    const Box box{2, 10, 30, 11};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.odd.x << "," << c.odd.y << " " << std::hex << c.pixel);
        DibDC32 passes, masks;
        ASSERT_TRUE(passes.create(40, 34, true));
        ASSERT_TRUE(masks.create(40, 34, true));
        fillNoise(passes, ++seed_, 0xFF, true);
        fillNoise(masks, seed_, 0xFF, true);
        for (DibDC32 *image : {&passes, &masks})
            for (std::int32_t y = c.odd.y; y < c.odd.y + c.odd.h; ++y)
                for (std::int32_t x = c.odd.x; x < c.odd.x + c.odd.w; ++x)
                    *image->pixel32(x, y) = c.pixel;
        const QString s = QStringLiteral("12.5");
        {
            QPainter painter(&passes.surface());
            painter.setFont(font_);
            drawHaloText(passes, painter, font_, box, s, false, 0x000000);
        }
        labels_.draw(masks, box, s, false, 0x000000);
        for (std::int32_t y = 0; y < passes.height; ++y)
            for (std::int32_t x = 0; x < passes.width; ++x)
                ASSERT_EQ(*masks.pixel32(x, y), *passes.pixel32(x, y)) << x << "," << y;
    }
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

// The box behind a label, one pixel wider each side, is mixed towards white: every byte value
// c of blue, green and red becomes (95 c + 255 * 160 + 127) / 255, the fourth byte stays, and
// nothing beyond the box moves. Spaces leave no ink, so the mix alone shows. The boxes start at
// and past the image's left edge, and their widths leave each remainder of four pixels.
TEST_F(HaloTextTest, TheHaloBoxLightensEveryByteAndNothingElse) {
    const auto before = [](std::int32_t x, std::int32_t y) {
        const auto b = static_cast<std::uint32_t>(x + 7 * y) & 0xFF;
        const auto g = static_cast<std::uint32_t>(3 * x + y) & 0xFF;
        const auto r = static_cast<std::uint32_t>(255 - x) & 0xFF;
        const std::uint32_t a = (x & 1) ? 0xFF : 0xF0 + static_cast<std::uint32_t>(y & 15);
        return a << 24 | r << 16 | g << 8 | b;
    };
    const auto lightened = [](std::uint32_t c) { return (95 * c + 255 * 160 + 127) / 255; };
    const QFontMetrics metrics(font_);
    const std::int32_t h = std::min(metrics.height(), 11);
    for (const int count : {1, 2, 197, 198, 199, 200})
        for (const std::int32_t left : {0, 5})
            for (const bool passes : {false, true}) {
                SCOPED_TRACE(testing::Message() << count << " spaces at " << left
                                                << (passes ? " by the passes" : " by the masks"));
                const QString spaces(count, QLatin1Char(' '));
                const std::int32_t w = metrics.horizontalAdvance(spaces);
                DibDC32 image;
                ASSERT_TRUE(image.create(w + 40, 20, true));
                for (std::int32_t y = 0; y < image.height; ++y)
                    for (std::int32_t x = 0; x < image.width; ++x)
                        *image.pixel32(x, y) = before(x, y);
                const Box box{left, 4, w + 10, 11};
                if (passes) {
                    QPainter painter(&image.surface());
                    painter.setFont(font_);
                    drawHaloText(image, painter, font_, box, spaces, false, 0x000000);
                } else {
                    labels_.draw(image, box, spaces, false, 0x000000);
                }
                for (std::int32_t y = 0; y < image.height; ++y)
                    for (std::int32_t x = 0; x < image.width; ++x) {
                        const std::uint32_t p = before(x, y);
                        std::uint32_t want = p;
                        if (x >= left - 1 && x <= left + w && y >= box.y && y < box.y + h)
                            want = (p & 0xFF000000u) | lightened(p >> 16 & 0xFF) << 16 |
                                   lightened(p >> 8 & 0xFF) << 8 | lightened(p & 0xFF);
                        ASSERT_EQ(*image.pixel32(x, y), want) << x << "," << y;
                    }
            }
}

} // namespace
} // namespace morvane
