/*
 * Checks how PenIconRenderer draws a single dab of a pen tip into a small icon image. A renderer
 * is first bound to an icon with setTarget, which prepares its engine; setShape then shrinks the
 * tip to the limits if needed and draws it in the given colour. The limits have to be set before
 * setShape, and limited tells afterwards whether the first of them took effect. The tests read the
 * outcome from the engine's dab, from the tip it points at and from the icon's pixels.
 */
#include "core/brush/penIconRenderer.h"
#include "core/brush/penMethodObj.h"
#include "core/brush/penShapeObj.h"
#include "core/materials/materialFixtures.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Converts pixels to 16.16 fixed point, the unit of the limits and of the dab's half width; px(8)
// is 524288.
constexpr std::int32_t px(double v) {
    return static_cast<std::int32_t>(v * 65536.0);
}

Dib32 &white(Dib32 &img, std::int32_t size) {
    return colourImage(img, size, size, [](std::int32_t, std::int32_t) { return 0xFFFFFFFFu; });
}

PenShapeObj &roundTip(PenShapeObj &tip, std::int32_t radius) {
    tip.valid = 1;
    // The size is given in hundredths of a pixel: radius 30 is stored as 3000 and comes out as a
    // half width of px(30) when no limit applies.
    tip.params.shape = {radius * 100, 1000, 0, 0};
    tip.params.curve = {3, 1000, 0}; // solid to the edge
    return tip;
}

// A valid image tip: a black square of side pixels.
PenShapeObj &imageTip(PenShapeObj &tip, std::int32_t side) {
    Dib32 img;
    colourImage(img, side, side, [](std::int32_t, std::int32_t) { return 0xFF000000u; });
    tip.valid = 1;
    EXPECT_TRUE(tip.setImageFromDib32(img));
    return tip;
}

// Stands for an owner that vetoes every shape; a renderer made with a null owner has no such veto.
struct Refuser : PenIconOwner {
    bool acceptsShape(const PenShapeObj &) const override { return false; }
};

TEST(PenIconRenderer, BindingTheSameImageAgainDoesNotPrepareAgain) {
    // A blur brush cannot prepare on an icon (there is no picture to blur): the first binding
    // answers the preparation's false, the repeated one true at once.
    PenIconRenderer renderer(nullptr);
    PenMethodObj blur;
    ASSERT_TRUE(blur.loadBuiltin(6));
    blur.valid = blur.tip.valid = 1;
    // The brush has to be in the engine before the first setTarget, since binding is what prepares
    // it.
    renderer.engine().applyMethod(blur);
    Dib32 icon;
    white(icon, 16);
    EXPECT_FALSE(renderer.setTarget(&icon));
    // True here says only that the image is already bound, not that the engine is ready to draw.
    EXPECT_TRUE(renderer.setTarget(&icon));
    Dib32 larger;
    white(larger, 20);
    EXPECT_FALSE(renderer.setTarget(&larger));
    EXPECT_FALSE(renderer.setTarget(nullptr));
}

TEST(PenIconRenderer, GeneratedTipsShrinkToTheLimits) {
    // A limit of zero means no limit. With a radius of 30, limits of 40 and 8 give 8 through the
    // second one, so limited stays 0; limits of 8 and 5 stop at 8 although 5 is smaller.
    const struct {
        std::int32_t first;
        std::int32_t second;
        std::int32_t radius;
        std::uint8_t limited;
    } cases[] = {
        {px(8), 0, px(8), 1},      {0, px(8), px(8), 0},
        {px(8), px(5), px(8), 1}, // the first limit wins
        {px(40), px(8), px(8), 0}, {0, 0, px(30), 0},
    };
    for (const auto &c : cases) {
        // A new renderer for each row keeps the limited flag of one case out of the next.
        PenIconRenderer renderer(nullptr);
        renderer.firstLimit = c.first;
        renderer.secondLimit = c.second;
        Dib32 icon;
        white(icon, 24);
        ASSERT_TRUE(renderer.setTarget(&icon));
        PenShapeObj tip;
        ASSERT_TRUE(renderer.setShape(roundTip(tip, 30), 0x000000));
        EXPECT_EQ(renderer.engine().dab().halfWidth, c.radius) << c.first << " " << c.second;
        EXPECT_EQ(renderer.limited, c.limited) << c.first << " " << c.second;
    }
}

TEST(PenIconRenderer, TheDabIsCentredInTheIcon) {
    PenIconRenderer renderer(nullptr);
    Dib32 icon;
    white(icon, 24);
    ASSERT_TRUE(renderer.setTarget(&icon));
    PenShapeObj tip;
    ASSERT_TRUE(renderer.setShape(roundTip(tip, 5), 0x000000));
    EXPECT_EQ(pixel32(icon, 12, 12) & 0xFFFFFF, 0x000000u);
    // With the centre at 12, this pixel reaches 4 px to the left and the next one 4 px down, both
    // within the radius of 5; the corners are about 16 px away.
    EXPECT_EQ(pixel32(icon, 8, 12) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(pixel32(icon, 12, 15) & 0xFFFFFF, 0x000000u);
    for (const Point corner : {Point{0, 0}, Point{23, 0}, Point{0, 23}, Point{23, 23}})
        EXPECT_EQ(pixel32(icon, corner.x, corner.y), 0xFFFFFFFFu);
    // The icon keeps its alpha; the dab only moves the colour.
    EXPECT_EQ(pixel32(icon, 12, 12) >> 24, 0xFFu);
}

TEST(PenIconRenderer, ImageTipsAreDrawnFromACopyOnlyWhenShrunk) {
    Dib32 icon;
    white(icon, 32);
    PenShapeObj tip;
    // The tip is made outside the blocks because the engine may point straight at it, so it has to
    // outlive both renderers.
    imageTip(tip, 10);
    {
        PenIconRenderer renderer(nullptr);
        renderer.fit = 1;
        renderer.firstLimit = px(8);
        renderer.secondLimit = px(12);
        ASSERT_TRUE(renderer.setTarget(&icon));
        ASSERT_TRUE(renderer.setShape(tip, 0x000000));
        // Half of the 10 px side is 5, below both limits, so nothing shrinks and the engine uses
        // the caller's own tip.
        EXPECT_EQ(renderer.limited, 0);
        EXPECT_EQ(renderer.engine().imageTip(), &tip);
    }
    {
        PenIconRenderer renderer(nullptr);
        renderer.fit = 1;
        renderer.firstLimit = px(3);
        ASSERT_TRUE(renderer.setTarget(&icon));
        // No second limit is set in this block, so the tip's own zoom comes back unchanged.
        EXPECT_EQ(renderer.fitZoomSecond(tip), tip.zoom);
        ASSERT_TRUE(renderer.setShape(tip, 0x000000));
        EXPECT_EQ(renderer.limited, 1);
        // The shrunk zoom goes to another tip object, which leaves the caller's shape as it was.
        EXPECT_NE(renderer.engine().imageTip(), &tip);
        // 2 x 3 px over a 10 px side: 60 %.
        renderer.limited = 0;
        EXPECT_EQ(renderer.fitZoom(tip), 60);
    }
}

TEST(PenIconRenderer, RefusedShapesAndUnboundRenderersDrawNothing) {
    Refuser refuser;
    PenIconRenderer refusing(&refuser);
    Dib32 icon;
    white(icon, 16);
    ASSERT_TRUE(refusing.setTarget(&icon));
    PenShapeObj tip;
    EXPECT_FALSE(refusing.setShape(roundTip(tip, 4), 0x000000));
    // The middle of the icon would be black had the dab of radius 4 been drawn.
    EXPECT_EQ(pixel32(icon, 8, 8), 0xFFFFFFFFu);

    PenIconRenderer unbound(nullptr);
    // The tip is already valid and no owner objects, so the missing target alone makes this fail.
    EXPECT_FALSE(unbound.setShape(tip, 0x000000));
}

} // namespace
} // namespace morvane
