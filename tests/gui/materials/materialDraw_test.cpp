#include "gui/base/dibDC32.h"
#include "gui/base/guiTestApp.h"
#include "gui/materials/materialDraw.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

namespace morvane {
namespace {

// The cell frames are written without a painter: the same pixels as the painter's one-pixel
// outline, inside the target, partly outside it and in every colour channel.
TEST(MaterialDrawTest, FramesAreThePaintersOutline) {
    QApplication &app = guiTestApp();
    (void)app;
    const Box boxes[] = {{0, 0, 32, 32}, {3, 5, 10, 7}, {-4, 20, 12, 20}, {30, -3, 9, 9},
                         {2, 2, 2, 2},   {4, 4, 1, 6},  {6, 6, 5, 1},     {40, 40, 5, 5}};
    for (const ListColour colour : {0x0000FFu, 0x00AA00u, 0x330000u, 0x123456u})
        for (const Box &box : boxes) {
            DibDC32 ours, painted;
            ASSERT_TRUE(ours.create(36, 36, true));
            ASSERT_TRUE(painted.create(36, 36, true));
            for (DibDC32 *image : {&ours, &painted})
                for (std::int32_t y = 0; y < 36; ++y)
                    for (std::int32_t x = 0; x < 36; ++x)
                        *image->pixel32(x, y) = 0xFF000000u | static_cast<std::uint32_t>(x * 7 + y);
            drawFrameRect(ours, box, colour);
            {
                QPainter p(&painted.surface());
                p.setPen(QPen(QColor(static_cast<int>(colour & 0xFF),
                                     static_cast<int>(colour >> 8 & 0xFF),
                                     static_cast<int>(colour >> 16 & 0xFF)),
                              1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box.x, box.y, box.w - 1, box.h - 1);
            }
            for (std::int32_t y = 0; y < 36; ++y)
                for (std::int32_t x = 0; x < 36; ++x)
                    ASSERT_EQ(*ours.pixel32(x, y), *painted.pixel32(x, y))
                        << std::hex << colour << std::dec << " box " << box.x << "," << box.y << " "
                        << box.w << "x" << box.h << " at " << x << "," << y;
        }
}

// Every source byte s, alpha a and destination byte d of the kind marks' paste: the bytes the
// paste gave when it divided by 255 at length, s + (d (255 - a) + 127) / 255, and the strip's
// other icons, clip and the image's edges bound what changes.
TEST(MaterialDrawTest, StripIconsBlendEveryByteAsTheLongDivision) {
    // One 256-pixel icon beside another: its column is the alpha, its row the blue byte.
    Dib32 strip, image;
    ASSERT_TRUE(strip.create(512, 256, true));
    ASSERT_TRUE(image.create(256, 256, true));
    for (std::uint32_t s = 0; s < 256; ++s)
        for (std::uint32_t a = 0; a < 256; ++a) {
            *strip.pixel32(static_cast<std::int32_t>(a), static_cast<std::int32_t>(s)) = 0x1234;
            *strip.pixel32(256 + static_cast<std::int32_t>(a), static_cast<std::int32_t>(s)) =
                a << 24 | (255 - s) << 16 | (s ^ a) << 8 | s;
        }
    const Box all{0, 0, 256, 256};
    for (std::uint32_t d = 0; d < 256; ++d) {
        const std::uint32_t under = 0xFF000000u | d << 16 | (255 - d) << 8 | d;
        image.fillAll(under);
        pasteStripIcon(image, strip, 1, 0, 0, all);
        for (std::uint32_t s = 0; s < 256; ++s)
            for (std::uint32_t a = 0; a < 256; ++a) {
                const std::uint32_t src = *strip.pixel32(256 + static_cast<std::int32_t>(a),
                                                         static_cast<std::int32_t>(s));
                std::uint32_t want = a == 0 ? under : a == 255 ? src : 0xFF000000u;
                for (int shift = 0; a != 0 && a != 255 && shift < 24; shift += 8) {
                    const std::uint32_t s8 = (src >> shift) & 0xFF, d8 = (under >> shift) & 0xFF;
                    want |= ((s8 * 255 + d8 * (255 - a) + 127) / 255 & 0xFF) << shift;
                }
                ASSERT_EQ(
                    *image.pixel32(static_cast<std::int32_t>(a), static_cast<std::int32_t>(s)),
                    want)
                    << "s " << s << " a " << a << " d " << d;
            }
    }

    // Only clip, inside the image, changes; an icon the strip does not have changes nothing.
    const struct {
        std::int32_t n, x, y;
        Box clip;
        Box changed;
    } cases[] = {
        {1, 10, 20, {0, 0, 256, 256}, {10, 20, 246, 236}},
        {1, -250, -240, {0, 0, 256, 256}, {0, 0, 6, 16}},
        {1, 0, 0, {5, 7, 3, 2}, {5, 7, 3, 2}},
        {2, 0, 0, {0, 0, 256, 256}, {}},
        {-1, 0, 0, {0, 0, 256, 256}, {}},
    };
    for (const auto &c : cases) {
        image.fillAll(0xFF00FF00u);
        pasteStripIcon(image, strip, c.n, c.x, c.y, c.clip);
        for (std::int32_t y = 0; y < 256; ++y)
            for (std::int32_t x = 0; x < 256; ++x) {
                const bool in = x >= c.changed.x && y >= c.changed.y &&
                                x < c.changed.x + c.changed.w && y < c.changed.y + c.changed.h;
                // Alpha 0 leaves the pixel: the strip's column x - c.x is its alpha.
                const bool moves = in && x - c.x > 0;
                ASSERT_EQ(*image.pixel32(x, y) != 0xFF00FF00u, moves)
                    << "icon " << c.n << " at " << x << "," << y;
            }
    }
}

// Rows of one alpha each, so that whole steps of pixels are clear, opaque or partly covered
// alike, then rows where clear and opaque pixels mix (one of them with a partly covered pixel
// among them), pasted whole and moved a pixel left (the row's last pixels then fall outside
// the steps): the same bytes as the long division, and clear pixels keep what was under them.
TEST(MaterialDrawTest, StripIconsBlendRowsOfClearAndOpaqueStepsAsTheLongDivision) {
    constexpr std::int32_t kSide = 260;
    Dib32 strip, image;
    ASSERT_TRUE(strip.create(kSide, kSide, true));
    ASSERT_TRUE(image.create(kSide, kSide, true));
    for (std::uint32_t row = 0; row < kSide; ++row)
        for (std::uint32_t s = 0; s < kSide; ++s) {
            std::uint32_t a = row;
            if (row >= 256)
                a = row == 259 ? (s & 1) * 255 : (s * 7 + row) % 3 == 0 ? 0 : 255;
            if (row == 258 && s == 100)
                a = 128;
            *strip.pixel32(static_cast<std::int32_t>(s), static_cast<std::int32_t>(row)) =
                a << 24 | (s ^ 0x5A) << 16 | (255 - s % 256) << 8 | s % 256;
        }
    for (const std::int32_t x : {0, -1})
        for (const std::uint32_t d : {0u, 77u, 255u}) {
            SCOPED_TRACE(testing::Message() << "x " << x << " d " << d);
            const std::uint32_t under = 0x40000000u | d << 16 | (d ^ 0x33) << 8 | (255 - d);
            image.fillAll(under);
            pasteStripIcon(image, strip, 0, x, 0, {0, 0, kSide, kSide});
            for (std::int32_t row = 0; row < kSide; ++row)
                for (std::int32_t col = 0; col < kSide; ++col) {
                    const std::int32_t from = col - x;
                    const std::uint32_t got = *image.pixel32(col, row);
                    if (from >= kSide) {
                        ASSERT_EQ(got, under) << col << ',' << row;
                        continue;
                    }
                    const std::uint32_t src = *strip.pixel32(from, row), a = src >> 24;
                    std::uint32_t want = a == 0 ? under : a == 255 ? src : 0xFF000000u;
                    for (int shift = 0; a != 0 && a != 255 && shift < 24; shift += 8) {
                        const std::uint32_t s8 = (src >> shift) & 0xFF,
                                            d8 = (under >> shift) & 0xFF;
                        want |= ((s8 * 255 + d8 * (255 - a) + 127) / 255 & 0xFF) << shift;
                    }
                    ASSERT_EQ(got, want) << col << ',' << row;
                }
        }
}

} // namespace
} // namespace morvane
