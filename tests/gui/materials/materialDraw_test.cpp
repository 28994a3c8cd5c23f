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

} // namespace
} // namespace morvane
