/*
 * Checks LayerCompositor against a slow second implementation that works out one pixel at a time
 * from the blend formulas. A test builds a seeded stack in the fixture's list, composes it into an
 * image, and compares pixels with reference(), which walks the rows from the bottom up and reads
 * the list as it stands at that moment. Settings changed after composing therefore change the
 * expected value but not the image, and several tests rely on this. The reference knows nothing of
 * textures or ComposeOverrides, so tests of those adjust the list, blend the expected pixel by
 * hand, or compare two composing paths with each other.
 */
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/base/planeArray.h"
#include "core/base/planeTransfers.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/materials/materialItem.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "platform/cpuLevel.h"
#include "platform/workerPool.h"
#include "support/layerStackFixture.h"
#include "support/textureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

using Px = std::array<std::uint8_t, 4>;

using test::Paint;
using LayerRecipe = test::RowRecipe;

// Fields not set here keep the recipe's defaults. The rows meant to be inside must follow the
// folder row with a greater depth.
constexpr LayerRecipe folder(std::int32_t depth, std::uint8_t opacity, bool visible = true,
                             std::int32_t mode = kBlendNormal) {
    LayerRecipe s;
    s.type = kLayerTypeFolder;
    s.depth = depth;
    s.opacity = opacity;
    s.hidden = !visible;
    s.mode = mode;
    return s;
}

class CompositorTest : public ::testing::Test {
protected:
    // The random generator is seeded afresh on each call, so the same seed and recipes give the
    // same painted stack. The list is not emptied here; a test that builds more than once removes
    // the old rows first.
    void build(Size paper, const std::vector<LayerRecipe> &recipes, std::uint32_t seed) {
        list.setPaperSize(paper);
        std::mt19937 rng(seed);
        test::buildPaintedStack(list, recipes, rng);
    }

    // --- The composite computed pixel by pixel from the blend formulas ---------------------
    static Px pixelOf(const LayerBase &layer, std::int32_t x, std::int32_t y) {
        // getPixel packs channel 0 in the lowest byte, so 0x80112233 unpacks to {0x33, 0x22, 0x11,
        // 0x80}. When it fails, the result has alpha 0 and so gives the layer no weight at that
        // position.
        std::uint32_t v = 0;
        if (!layer.getPixel({x, y}, v))
            return {0, 0, 0, 0};
        return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                std::uint8_t(v >> 24)};
    }

    // The layer's colour with its watercolour border darkening at (x, y).
    static Px darkened(const LayerBase &layer, std::int32_t x, std::int32_t y) {
        // Darkening scales a channel by 255 - m + p * m / 255, so white and black stay as they are
        // and middle values sink. With p = 100, border byte 255 and border value 200, m is 200,
        // the factor is 255 - 200 + 78 = 133 and the channel becomes 52. Alpha is left alone.
        Px p = pixelOf(layer, x, y);
        const BlkPlaneGA8 *extra = layer.extraPlanes();
        if (extra == nullptr || layer.borderValue() == 0)
            return p;
        std::uint32_t b = 0;
        // A failed read puts b back to 0. Then m is 0, the factor is 255 and the colour comes out
        // unchanged.
        if (!extra->plane(1)->readRow({x, y}, 1, reinterpret_cast<std::uint8_t *>(&b), 4))
            b = 0;
        const std::uint32_t m = div255((b & 0xFF) * layer.borderValue());
        for (int c = 0; c < 3; ++c)
            p[c] = std::uint8_t(div255(p[c] * (255 - m + div255(p[c] * m))));
        return p;
    }

    // Blends colour s with weight w into d by mode; d's alpha stays.
    static void blend(Px &d, const Px &s, std::uint32_t w, std::int32_t mode) {
        const BlendModeEntry &e = BlendModeTable::entry(mode);
        // Modes with a hueRowFn need the three colour channels together, so they cannot go through
        // blendElement channel by channel.
        if (e.hueRowFn != nullptr) {
            // The row function takes separate planes, so one pixel is laid out as single bytes
            // with a pointer to each. The source's fourth byte carries the weight w, not the alpha
            // of s. sw and bw are work space that is not read afterwards.
            std::uint8_t base[4] = {d[0], d[1], d[2], d[3]};
            std::uint8_t src[4] = {s[0], s[1], s[2], std::uint8_t(w)};
            std::uint8_t out[3], sw[3], bw[3];
            std::uint8_t *const o[3] = {out, out + 1, out + 2};
            const std::uint8_t *const bp[4] = {base, base + 1, base + 2, base + 3};
            const std::uint8_t *const sp[4] = {src, src + 1, src + 2, src + 3};
            std::uint8_t *const swp[3] = {sw, sw + 1, sw + 2};
            std::uint8_t *const bwp[3] = {bw, bw + 1, bw + 2};
            e.hueRowFn(o, 1, 1, 1, bp, 1, sp, 1, swp, 1, bwp, 1);
            // out holds the blended colour, and the weight is applied here by mixing it into the
            // old colour.
            for (int c = 0; c < 3; ++c)
                d[c] = std::uint8_t(mix255(d[c], out[c], w));
            return;
        }
        // A mode without a row function that lies outside 0 to kSeparableModeCount - 1 is blended
        // as normal.
        const int m = mode >= 0 && mode < kSeparableModeCount ? mode : kBlendNormal;
        for (int c = 0; c < 3; ++c)
            d[c] = blendElement(m, d[c], s[c], w, true);
    }

    // Draws the layer at row, with the layers clipped onto it, into d. The return value is the
    // number of clipped rows, which the caller must skip because they have been dealt with here.
    std::int32_t refLayer(Px &d, std::int32_t row, std::uint32_t parent, std::int32_t x,
                          std::int32_t y) const {
        const LayerBase &layer = *list.at(row);
        const std::int32_t k = list.clippedCount(row);
        // The count is returned for a hidden base too, so its clipped layers disappear with it
        // instead of being drawn as layers of their own.
        if (!layer.visible())
            return k;
        if (k > 0) {
            // The group is built up in g, starting from the base's darkened colour. blend() leaves
            // the alpha of g alone, so the base's alpha remains the shape of the whole group.
            Px g = darkened(layer, x, y);
            for (std::int32_t c = row + 1; c <= row + k; ++c) {
                const LayerBase &clip = *list.at(c);
                if (!clip.visible())
                    continue;
                const Px s = darkened(clip, x, y);
                // The clipped layer's weight takes its own alpha and opacity but not the parent's,
                // which is applied once to the finished group. Integer division cuts the fraction
                // off: alpha 200 at opacity 128 gives 100.
                blend(g, s, s[3] * clip.attrs().opacity / 255, clip.attrs().blendMode);
            }
            // The two opacities are multiplied and cut to an integer before the alpha comes in. A
            // parent of 100 and a layer of 128 give 50. Keep this order, as the comparison with
            // the compositor is exact.
            const std::uint32_t op = parent * layer.attrs().opacity / 255;
            blend(d, g, g[3] * op / 255, layer.attrs().blendMode);
            return k;
        }
        const Px s = darkened(layer, x, y);
        const std::uint32_t op = parent * layer.attrs().opacity / 255;
        blend(d, s, s[3] * op / 255, layer.attrs().blendMode);
        return k;
    }

    // Draws a folder's contents straight into d, with no image of its own in between. The folder
    // passes on its visibility and opacity, while its blend mode is not read.
    void refFolder(Px &d, std::int32_t row, std::uint32_t parent, std::int32_t x,
                   std::int32_t y) const {
        const LayerBase &f = *list.at(row);
        const std::int32_t n = list.descendantCount(row);
        // Opacity multiplies down the nesting: a folder of 200 inside one of 128 passes on 128 *
        // 200 / 255 = 100.
        const std::uint32_t e = parent * f.attrs().opacity / 255;
        if (!f.visible() || e == 0)
            return;
        // g is the offset from the folder row and jumps over whatever the call has drawn. For a
        // folder at row 1 holding a layer at 2 and a folder at 3 with a layer at 4, n is 3: g = 1
        // draws row 2, g = 2 recurses for rows 3 and 4, and g = 4 ends the loop.
        for (std::int32_t g = 1; g <= n;) {
            const std::int32_t c = row + g;
            if (list.at(c)->isFolder()) {
                refFolder(d, c, e, x, y);
                g += 1 + list.descendantCount(c);
            } else {
                g += 1 + refLayer(d, c, e, x, y);
            }
        }
    }

    // The expected pixel starts as opaque paper, and the top-level rows go over it from row 0
    // upwards with a parent opacity of 255. Skipping by descendantCount also passes over the
    // contents of a folder that refFolder left undrawn.
    std::uint32_t reference(std::int32_t x, std::int32_t y) const {
        const std::uint32_t paper = list.paperColor() | 0xFF000000u;
        Px d = {std::uint8_t(paper), std::uint8_t(paper >> 8), std::uint8_t(paper >> 16), 255};
        for (std::int32_t row = 0; row < list.count();) {
            if (list.at(row)->isFolder()) {
                refFolder(d, row, 255, x, y);
                row += 1 + list.descendantCount(row);
            } else {
                row += 1 + refLayer(d, row, 255, x, y);
            }
        }
        // d[3] is widened before the shift because 255 << 24 does not fit a signed int.
        return d[0] | d[1] << 8 | d[2] << 16 | std::uint32_t(d[3]) << 24;
    }

    // Gives up after five wrong pixels, since one mistake can spoil a whole image and flood the
    // log. The list must be in the state the image should show, because reference() reads it now.
    void expectReference(const XDib32 &image, const std::string &what) const {
        std::int32_t wrong = 0;
        for (std::int32_t y = 0; y < image.height && wrong < 5; ++y)
            for (std::int32_t x = 0; x < image.width && wrong < 5; ++x)
                if (*image.pixel32(x, y) != reference(x, y)) {
                    ++wrong;
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                                  << *image.pixel32(x, y) << ", expected " << reference(x, y);
                }
    }

    // The stack flattened into planes over the paper and made a 32-bit image is the composite,
    // which image receives.
    void expectFlatteningMatchesComposite(XDib32 &image) {
        const Size paper = list.paperSize();
        // An ASSERT that fails here leaves this helper but not the test that called it, so the
        // caller goes on with image as it is.
        ASSERT_TRUE(image.create(paper.w, paper.h, true));
        ASSERT_TRUE(composeAll(image));
        BlkPlaneBGRA8 planes;
        ASSERT_TRUE(planes.create({0, 0, paper.w, paper.h}, true));
        ASSERT_TRUE(compositor.composeRangeToPlanes(planes, 0, list.count() - 1, false));
        XDib32 flat;
        ASSERT_TRUE(flat.create(paper.w, paper.h, true));
        Point at{0, 0};
        Box box{0, 0, paper.w, paper.h};
        ASSERT_TRUE(putDib32(planes, flat, at, box));
        EXPECT_TRUE(image.equals(flat));
    }

    bool composeAll(XDib32 &image, const ComposeOverrides *ov = nullptr) {
        // composeRect takes the rectangle by reference and writes the clipped one back, so it
        // needs a variable of its own.
        Box rect{0, 0, image.width, image.height};
        return compositor.composeRect(image, rect, ov);
    }

    // The order of these members matters: list keeps a pointer to limits and compositor is built
    // from list, so each must be constructed after the one it uses and destroyed before it.
    PaperLimits limits;
    LayerList list{&limits};
    LayerCompositor compositor{list};
};

struct StackCase {
    // The text is not copied, so it must outlive the case; string literals do.
    const char *name;
    Size paper;
    std::vector<LayerRecipe> layers;
};

std::vector<StackCase> stackCases() {
    std::vector<StackCase> cases;
    LayerRecipe base;
    // Most recipes below are copied from this one and so inherit its random paint.
    base.paint = Paint::Random;
    // Every blend mode over a random base, on a paper whose blocks are cut at both edges.
    for (std::int32_t mode = 0; mode <= kBlendDefault; ++mode) {
        // Even modes run at opacity 255 and odd ones at 200, so the sweep meets both full and
        // partial weights.
        LayerRecipe top;
        top.mode = mode;
        top.opacity = mode % 2 == 0 ? 255 : 200;
        cases.push_back({BlendModeTable::modeName(mode), {70, 67}, {base, top}});
    }
    LayerRecipe half = base, none = base, hidden = base;
    half.opacity = 128;
    none.opacity = 0;
    hidden.hidden = true;
    cases.push_back(
        {"opacities 255, 128, 0 and a hidden layer", {70, 70}, {base, half, none, hidden}});
    LayerRecipe inner = base;
    inner.depth = 1;
    inner.opacity = 128;
    LayerRecipe deeper = base;
    deeper.depth = 2;
    deeper.mode = kBlendScreen;
    // inner is drawn at 128 * 128 / 255 = 64, and deeper gets a parent opacity of 128 * 200 / 255
    // = 100. Multiply on the outer folder must have no effect.
    cases.push_back({"folder passes through, its own mode unused",
                     {65, 40},
                     {base, folder(0, 128, true, kBlendMultiply), inner, folder(1, 200), deeper}});
    // The nested folder and both layers are visible by their own settings; the outer folder alone
    // hides them.
    cases.push_back({"hidden folder hides nested folders",
                     {40, 30},
                     {base, folder(0, 255, false), inner, folder(1, 255), deeper}});
    cases.push_back({"folder of opacity 0", {20, 20}, {base, folder(0, 0), inner}});
    LayerRecipe clipBase = base, clipA = base, clipB = base;
    clipBase.paint = Paint::Patches;
    clipBase.opacity = 128;
    clipBase.mode = kBlendMultiply;
    clipA.clipped = true;
    clipA.mode = kBlendScreen;
    clipB.clipped = true;
    clipB.opacity = 128;
    clipB.mode = kBlendHue;
    cases.push_back({"clipping group", {70, 70}, {base, clipBase, clipA, clipB}});
    LayerRecipe hiddenBase = clipBase;
    hiddenBase.hidden = true;
    // clipA is itself visible but must vanish with its base, leaving the bottom layer by itself.
    cases.push_back({"clipped layers over a hidden base", {30, 30}, {base, hiddenBase, clipA}});
    LayerRecipe hiddenClip = clipA;
    hiddenClip.hidden = true;
    LayerRecipe borderBase = clipBase;
    borderBase.border = 200;
    // The border darkens the base before clipB is blended onto it, so the order of these two steps
    // shows in the result.
    cases.push_back({"hidden clipped layer, base with a border",
                     {64, 64},
                     {base, borderBase, hiddenClip, clipB}});
    LayerRecipe single = base;
    single.type = kLayerTypeSingleColor;
    single.opacity = 180;
    LayerRecipe uniform = base;
    uniform.paint = Paint::Uniform;
    uniform.mode = kBlendOverlay;
    cases.push_back({"single colour and uniform layers", {70, 70}, {uniform, single, uniform}});
    LayerRecipe offset = base, bordered = base;
    // This layer spans x from -13 to 36 and y from 5 to 84 on a paper 70 by 60, so it is cut at
    // the left and at the bottom. The bordered one is cut at the top and at the right.
    offset.rect = {-13, 5, 50, 80};
    bordered.rect = {20, -7, 60, 40};
    bordered.border = 255;
    bordered.mode = kBlendDarken;
    cases.push_back({"layers beyond the paper, a border", {70, 60}, {base, offset, bordered}});
    LayerRecipe inFolder = clipBase, clipInFolder = clipA;
    inFolder.depth = clipInFolder.depth = 1;
    // The group as a whole is weighted by 100 * 128 / 255 = 50, the folder's opacity times that of
    // the clipping base.
    cases.push_back(
        {"clipping group inside a folder", {8, 8}, {base, folder(0, 100), inFolder, clipInFolder}});
    return cases;
}

TEST_F(CompositorTest, StacksMatchThePixelFormulas) {
    std::uint32_t seed = 1;
    for (const StackCase &c : stackCases()) {
        SCOPED_TRACE(c.name);
        // The fixture's list lives through the whole loop, so the rows of the case before must go
        // before new ones are built.
        while (list.count() > 0)
            list.removeAt(list.count() - 1);
        build(c.paper, c.layers, seed++);
        XDib32 image;
        ASSERT_TRUE(image.create(c.paper.w, c.paper.h, true));
        // Filled with an arbitrary value so that a pixel the compositor fails to write shows up as
        // wrong.
        image.fillAll(0x12345678);
        ASSERT_TRUE(composeAll(image));
        expectReference(image, c.name);
    }
}

TEST_F(CompositorTest, PartialRecompositesAddUpToTheFull) {
    LayerRecipe a, b, c, d;
    b.mode = kBlendMultiply;
    b.opacity = 128;
    c.clipped = true;
    c.mode = kBlendLuminosity;
    d.paint = Paint::Patches;
    d.mode = kBlendSoftLight;
    build({150, 130}, {a, b, c, folder(0, 190), d}, 7);
    // Row 4 is moved into the folder at row 3 by writing its depth directly, and renumber()
    // follows before anything is composed.
    list.at(4)->attrs().depth = 1;
    list.renumber();
    XDib32 full, parts;
    ASSERT_TRUE(full.create(150, 130, true));
    ASSERT_TRUE(parts.create(150, 130, true));
    ASSERT_TRUE(composeAll(full));
    parts.fillAll(0);
    std::mt19937 rng(3);
    // Random rectangles until every pixel was repainted at least once.
    std::vector<bool> done(150 * 130, false);
    std::int32_t left = 150 * 130;
    while (left > 0) {
        // x runs from -10 to 159 and y from -10 to 139, with sides of 1 to 70, so rectangles may
        // stick out of the paper or miss it entirely.
        Box r{std::int32_t(rng() % 170) - 10, std::int32_t(rng() % 150) - 10,
              std::int32_t(rng() % 70) + 1, std::int32_t(rng() % 70) + 1};
        // On success r has been clipped to the paper, which keeps the indices into done below
        // within range. On a miss nothing was painted, so nothing is counted.
        if (!compositor.composeRect(parts, r))
            continue;
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x)
                if (!done[y * 150 + x]) {
                    done[y * 150 + x] = true;
                    --left;
                }
    }
    // Many pixels were painted several times, so equality also shows that composing starts from
    // the paper and not from what the image held.
    EXPECT_TRUE(full.equals(parts));
}

TEST_F(CompositorTest, WidePaperCompositesEveryMode) {
    // Rows far wider than one tile, in a mode that is not normal.
    LayerRecipe base, top;
    base.paint = Paint::Patches;
    top.mode = kBlendColor;
    top.opacity = 77;
    // The modes set in this test are kBlendColor and kBlendScreen; the sweep through the mode
    // table is in stackCases.
    LayerRecipe screen;
    screen.mode = kBlendScreen;
    build({6000, 3}, {base, top, screen}, 11);
    XDib32 image;
    ASSERT_TRUE(image.create(6000, 3, true));
    ASSERT_TRUE(composeAll(image));
    expectReference(image, "6000 wide");
}

TEST_F(CompositorTest, EveryThreadCountComposesTheSameImage) {
    // Many tiles of a stack with every kind of draw: uniform and patchy layers, a clipping
    // group with a border, a folder, a layer beyond the paper and a moved layer; then the
    // same stack with textures on a layer in the folder (a tone, whose pattern is built on
    // its first read), on the clipping base (the group's alpha) and on the moved layer.
    LayerRecipe base, uniform, clipBase, clipped, inFolder, offset, moved;
    uniform.paint = Paint::Uniform;
    uniform.mode = kBlendOverlay;
    clipBase.paint = Paint::Patches;
    clipBase.mode = kBlendMultiply;
    clipBase.border = 200;
    clipped.clipped = true;
    clipped.mode = kBlendHue;
    clipped.opacity = 150;
    inFolder.depth = 1;
    inFolder.mode = kBlendSoftLight;
    offset.rect = {-40, 70, 200, 150};
    offset.opacity = 99;
    moved.paint = Paint::Patches;
    // The rows are base 0, uniform 1, clipBase 2, clipped 3, the folder 4, inFolder 5, offset 6
    // and moved 7. The indices used below for the override and the textures depend on this order.
    build({333, 290}, {base, uniform, clipBase, clipped, folder(0, 180), inFolder, offset, moved},
          21);
    ComposeOverrides ov;
    ov.targetLayer = 7;
    ov.movePreview = 1;
    ov.keepOldPlace = 1;
    ov.moveDx = 37;
    ov.moveDy = -20;
    const Box rects[] = {{0, 0, 333, 290}, {13, 50, 300, 201}};
    XDib32 plain;
    // The plain round must come first: it saves the image that the textured round is compared
    // with, and the textures stay on the layers once set.
    for (const bool textured : {false, true}) {
        SCOPED_TRACE(textured ? "textured" : "plain");
        if (textured) {
            auto tone = std::make_unique<ToneItem>();
            ToneParams tp;
            tp.shape = 3;
            tp.dpi = 300.0f;
            tp.lines = 40;
            tp.density = 35.5f; // held whole by the pattern
            tp.angle = 30.0f;
            ASSERT_TRUE(tone->setTone(tp, nullptr, true));
            ASSERT_TRUE(list.at(5)->setTexture(std::move(tone), nullptr));
            ASSERT_TRUE(list.at(2)->setTexture(test::rampTexture(5), nullptr));
            ASSERT_TRUE(list.at(7)->setTexture(test::rampTexture(0, true), nullptr));
        }
        for (const Box &rect : rects) {
            for (const ComposeOverrides *o :
                 std::array<const ComposeOverrides *, 2>{nullptr, &ov}) {
                XDib32 one;
                ASSERT_TRUE(one.create(333, 290, true));
                // Both images get the same filling because equals compares them whole, including
                // what lies outside the smaller rectangle.
                one.fillAll(0x12345678);
                {
                    // The inner braces end the one-thread setting before the other thread counts
                    // are tried.
                    const ScopedThreadCount threads(1);
                    Box r = rect;
                    ASSERT_TRUE(compositor.composeRect(one, r, o));
                }
                // reference() covers neither overrides nor textures, so just the plain image of
                // the full paper is checked against it. The other combinations are checked by
                // comparing thread counts.
                if (o == nullptr && rect.w == 333) {
                    if (!textured) {
                        expectReference(one, "one thread");
                        ASSERT_TRUE(plain.copyFrom(one));
                    } else {
                        EXPECT_FALSE(one.equals(plain)) << "the textures are drawn";
                    }
                }
                for (const std::size_t n : {std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
                    SCOPED_TRACE(std::to_string(n) + " threads");
                    const ScopedThreadCount threads(n);
                    // Small fixtures spread over the threads as large work does.
                    const ScopedWorkPerThread spread(0);
                    XDib32 many;
                    ASSERT_TRUE(many.create(333, 290, true));
                    many.fillAll(0x12345678);
                    Box r = rect;
                    ASSERT_TRUE(compositor.composeRect(many, r, o));
                    EXPECT_TRUE(many.equals(one));
                }
            }
        }
    }
}

TEST_F(CompositorTest, EmptyListAndRectanglesOutside) {
    XDib32 image;
    ASSERT_TRUE(image.create(20, 20, true));
    image.fillAll(0x01020304);
    Box r{0, 0, 20, 20};
    // With no layers the call reports false and does not even paint the paper colour.
    EXPECT_FALSE(compositor.composeRect(image, r));
    EXPECT_EQ(*image.pixel32(5, 5), 0x01020304u);
    build({20, 20}, {LayerRecipe{}}, 1);
    // x = 30 lies beyond the 20 pixel wide paper, so the rectangle comes back empty and the image
    // stays as it was.
    r = {30, 2, 10, 10};
    EXPECT_FALSE(compositor.composeRect(image, r));
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(*image.pixel32(5, 5), 0x01020304u);
    // The right edge is -5 + 10 = 5 and the bottom edge -5 + 12 = 7, so clipping leaves {0, 0, 5,
    // 7}. Pixel (4, 6) is the last one inside and column 5 the first one outside.
    r = {-5, -5, 10, 12};
    EXPECT_TRUE(compositor.composeRect(image, r));
    EXPECT_EQ(r, (Box{0, 0, 5, 7}));
    EXPECT_EQ(*image.pixel32(4, 6), reference(4, 6));
    EXPECT_EQ(*image.pixel32(5, 5), 0x01020304u);
}

TEST_F(CompositorTest, OpacityPreviewInsideAFolderShowsExactlyThePreview) {
    LayerRecipe inner;
    inner.depth = 1;
    inner.paint = Paint::Uniform;
    build({16, 16}, {folder(0, 128), inner}, 5);
    XDib32 image;
    ASSERT_TRUE(image.create(16, 16, true));
    ComposeOverrides ov;
    ov.targetLayer = 1;
    ov.opacityPreview = 1;
    ov.previewOpacity = 90;
    ASSERT_TRUE(composeAll(image, &ov));
    // The same layer outside any folder with opacity 90.
    list.at(0)->attrs().opacity = 255;
    list.at(1)->attrs().opacity = 90;
    // With the folder at 255 the expected weight factor is 255 * 90 / 255 = 90. Had the preview
    // been multiplied by the folder's 128, it would be 45.
    EXPECT_EQ(*image.pixel32(3, 3), reference(3, 3));
}

TEST_F(CompositorTest, MovePreviewKeepsTheOldPlaceAndStaysInsideTheRectangle) {
    LayerRecipe spot;
    // A layer of one pixel at (10, 10), moved by 10, must appear at (20, 10) as well, with bare
    // paper between the two.
    spot.rect = {10, 10, 1, 1};
    spot.paint = Paint::Uniform;
    build({40, 20}, {spot}, 9);
    const std::uint32_t paper = list.paperColor() | 0xFF000000u;
    std::uint32_t colour = 0;
    ASSERT_TRUE(list.at(0)->getPixel({10, 10}, colour));
    XDib32 image;
    ASSERT_TRUE(image.create(40, 20, true));
    image.fillAll(0);
    ComposeOverrides ov;
    ov.targetLayer = 0;
    ov.movePreview = 1;
    ov.keepOldPlace = 1;
    ov.moveDx = 10;
    // The rectangle ends at x = 30, so (35, 10) must keep the 0 it was filled with.
    Box r{0, 0, 30, 20};
    ASSERT_TRUE(compositor.composeRect(image, r, &ov));
    Px d = {std::uint8_t(paper), std::uint8_t(paper >> 8), std::uint8_t(paper >> 16), 255};
    // The source's alpha can be 0 here because blend() takes the weight from its third argument.
    blend(d, {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16), 0},
          colour >> 24, kBlendNormal);
    const std::uint32_t shown = d[0] | d[1] << 8 | d[2] << 16 | 0xFF000000u;
    EXPECT_EQ(*image.pixel32(10, 10), shown);
    EXPECT_EQ(*image.pixel32(20, 10), shown);
    EXPECT_EQ(*image.pixel32(15, 10), paper);
    EXPECT_EQ(*image.pixel32(35, 10), 0u) << "outside the rectangle";
}

TEST_F(CompositorTest, OverlayMixesByCoverageTimesValue) {
    build({8, 8}, {LayerRecipe{}}, 2);
    XDib32 image;
    ASSERT_TRUE(image.create(8, 8, true));
    PlaneArray1 overlay;
    ASSERT_TRUE(overlay.create({0, 0, 8, 8}, true));
    // Coverage is 0 apart from the two pixels set next. At (1, 1) the weight is 255 * 128 / 255 =
    // 128; at (2, 1) it is 1 * 128 / 255, a fraction of one step, and the pixel must stay
    // unchanged.
    overlay.fill(0);
    *overlay.entryAt(0)->getPixelPtr(1, 1) = 255;
    *overlay.entryAt(0)->getPixelPtr(2, 1) = 1;
    ComposeOverrides ov;
    ov.overlay = 1;
    ov.overlayImage = &overlay;
    ov.overlayValue = 128;
    // The low byte is channel 0, so this colour is the {0xFF, 0, 0, 0} blended in below.
    ov.overlayColor = 0x0000FF;
    ASSERT_TRUE(composeAll(image, &ov));
    std::uint32_t expected = reference(1, 1);
    Px p = {std::uint8_t(expected), std::uint8_t(expected >> 8), std::uint8_t(expected >> 16), 255};
    blend(p, {0xFF, 0, 0, 0}, 128, kBlendNormal);
    EXPECT_EQ(*image.pixel32(1, 1), p[0] | p[1] << 8 | p[2] << 16 | 0xFF000000u);
    EXPECT_EQ(*image.pixel32(2, 1), reference(2, 1));
}

TEST_F(CompositorTest, CachedCompositeIsUsedOnlyAtAUnitBoundary) {
    LayerRecipe a, b, clipped;
    clipped.clipped = true;
    build({24, 24}, {a, b, clipped}, 4);
    PlaneArray4 cache;
    ASSERT_TRUE(cache.create({0, 0, 24, 24}, true));
    ASSERT_TRUE(cache.fill(0xFF00FF00)); // never a real composite
    XDib32 image;
    ASSERT_TRUE(image.create(24, 24, true));
    ComposeOverrides ov;
    ov.cachedComposite = &cache;
    ov.cachedTopRow = 1; // row 2 is clipped onto row 1: the cache cannot be used
    ASSERT_TRUE(composeAll(image, &ov));
    expectReference(image, "cache declined");
    ov.cachedTopRow = 0; // row 1 starts a unit: rows 1 and 2 go over the cache
    ASSERT_TRUE(composeAll(image, &ov));
    // Hiding row 0 and making the paper 0x00FF00 gives the reference the same opaque colour as the
    // cache, so rows 1 and 2 are expected over it. The image is already composed and is not
    // affected.
    list.at(0)->attrs().visible = 0;
    list.setPaperColor(0x00FF00);
    expectReference(image, "over the cache");
}

// A texture whose value is x * 37 + y * 11 (mod 256) at paper position (x, y).
class RampTexture : public LayerTextureSource {
public:
    bool enabled() const override { return on; }
    bool ready() const override { return true; }
    // The value depends on the paper position and not on where a read starts, so splitting a row
    // into several reads gives the same bytes. The cast wraps at 256: at (10, 3) the sum 403
    // becomes 147.
    bool readRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint8_t *dst) const override {
        for (std::int32_t i = 0; i < n; ++i)
            dst[i] = std::uint8_t((x + i) * 37 + y * 11);
        return true;
    }
    // Tests clear this to have the same stack composed without the texture.
    bool on = true;
};

TEST_F(CompositorTest, TextureMultipliesTheCoverage) {
    LayerRecipe base, top;
    top.paint = Paint::Uniform;
    top.opacity = 200;
    top.rect = {-3, 0, 80, 70};
    build({70, 70}, {base, top}, 8);
    RampTexture texture;
    // The lookup captures locals by reference while the compositor belongs to the fixture, so
    // nothing may be composed after this body ends.
    compositor.setTextureLookup([&](const LayerBase &layer) -> const LayerTextureSource * {
        return &layer == list.at(1) ? &texture : nullptr;
    });
    XDib32 image;
    ASSERT_TRUE(image.create(70, 70, true));
    ASSERT_TRUE(composeAll(image));
    // The layer is uniform, so its pixel at (0, 0) stands for all the sampled positions.
    std::uint32_t colour = 0;
    ASSERT_TRUE(list.at(1)->getPixel({0, 0}, colour));
    for (std::int32_t y = 0; y < 70; y += 13)
        for (std::int32_t x = 0; x < 70; x += 9) {
            // Row 1 is hidden for a moment so that reference() returns what lies under it. The
            // image was composed earlier and is untouched.
            list.at(1)->attrs().visible = 0;
            const std::uint32_t below = reference(x, y);
            list.at(1)->attrs().visible = 1;
            Px d = {std::uint8_t(below), std::uint8_t(below >> 8), std::uint8_t(below >> 16), 255};
            const std::uint32_t t = std::uint8_t(x * 37 + y * 11);
            // The texture scales the alpha first and the opacity follows, with rounding at both
            // steps. At (0, 13) the ramp is 143, so a layer alpha of 255 gives a weight of 143 *
            // 200 / 255 = 112.
            const std::uint32_t w = div255(div255((colour >> 24) * t) * 200);
            blend(d, {std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16)},
                  w, kBlendNormal);
            EXPECT_EQ(*image.pixel32(x, y), d[0] | d[1] << 8 | d[2] << 16 | 0xFF000000u)
                << x << ", " << y;
        }
    texture.on = false;
    ASSERT_TRUE(composeAll(image));
    expectReference(image, "texture switched off");
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

TEST_F(CompositorTest, PlanesFlattenLikeTheCompositeImage) {
    LayerRecipe a, b, inner, clipBase, clipped;
    b.mode = kBlendMultiply;
    b.opacity = 128;
    inner.depth = 1;
    inner.mode = kBlendScreen;
    clipBase.rect = {10, 5, 60, 50};
    clipBase.border = 150;
    clipped.clipped = true;
    clipped.mode = kBlendDarken;
    build({80, 70}, {a, b, folder(0, 200), inner, clipBase, clipped}, 21);
    XDib32 image;
    expectFlatteningMatchesComposite(image);
    // Transparent: nothing drawn leaves white of alpha 0; layers accumulate alpha.
    list.at(0)->attrs().visible = 0;
    BlkPlaneBGRA8 planes;
    ASSERT_TRUE(planes.create({0, 0, 80, 70}, true));
    // Rows 2 and 3 are the folder and its one child, so the alpha at (0, 0) should be the child's
    // times 200 / 255; a child alpha of 255 would give 200.
    ASSERT_TRUE(compositor.composeRangeToPlanes(planes, 2, 3, true));
    std::uint32_t v = 0;
    ASSERT_TRUE(planes.getPixel({0, 0}, v));
    std::uint32_t layerPx = 0;
    ASSERT_TRUE(list.at(3)->getPixel({0, 0}, layerPx));
    // The merge widens to 16 bits; its alpha may round one level apart.
    EXPECT_NEAR(double(v >> 24), double((layerPx >> 24) * 200 / 255), 1.0);
}

TEST_F(CompositorTest, TexturedPlanesFlattenLikeTheCompositeImage) {
    // Textures on a plain layer (in a folder), a clipping base, a clipped layer and a layer in a
    // non-separable mode; borders on a textured layer and on the base.
    LayerRecipe a, inner, clipBase, clipped, hue;
    inner.depth = 1;
    inner.mode = kBlendExclusion;
    inner.opacity = 170;
    inner.border = 120;
    inner.rect = {-5, 3, 70, 60};
    clipBase.rect = {10, 5, 60, 50};
    clipBase.border = 150;
    clipBase.mode = kBlendScreen;
    clipped.clipped = true;
    clipped.mode = kBlendMultiply;
    hue.mode = kBlendColor;
    hue.opacity = 140;
    build({80, 70}, {a, folder(0, 200), inner, clipBase, clipped, hue}, 22);
    RampTexture texture;
    // These are inner, clipBase, clipped and hue. Row 0 and the folder get a null source from the
    // lookup.
    const std::vector<const LayerBase *> textured = {list.at(2), list.at(3), list.at(4),
                                                     list.at(5)};
    compositor.setTextureLookup([&](const LayerBase &layer) -> const LayerTextureSource * {
        return std::find(textured.begin(), textured.end(), &layer) != textured.end() ? &texture
                                                                                     : nullptr;
    });
    XDib32 image;
    // reference() has no textures, so the two composing paths are checked against each other. The
    // image is kept to show below that the textures made a difference.
    expectFlatteningMatchesComposite(image);
    texture.on = false;
    XDib32 plain;
    ASSERT_TRUE(plain.create(80, 70, true));
    ASSERT_TRUE(composeAll(plain));
    EXPECT_FALSE(image.equals(plain)) << "the textures showed";

    // Merged onto transparent white, a textured layer keeps its colours and takes its alpha
    // times the texture.
    texture.on = true;
    // Full opacity and normal mode take the other factors away, leaving the layer's alpha times
    // the texture.
    list.at(5)->attrs().opacity = 255;
    list.at(5)->attrs().blendMode = kBlendNormal;
    BlkPlaneBGRA8 merged;
    ASSERT_TRUE(merged.create({0, 0, 80, 70}, true));
    ASSERT_TRUE(compositor.composeRangeToPlanes(merged, 5, 5, true));
    for (std::int32_t y = 0; y < 70; y += 3)
        for (std::int32_t x = 0; x < 80; x += 5) {
            std::uint32_t got = 0, layerPx = 0;
            ASSERT_TRUE(merged.getPixel({x, y}, got));
            ASSERT_TRUE(list.at(5)->getPixel({x, y}, layerPx));
            const std::uint32_t alpha = div255((layerPx >> 24) * std::uint8_t(x * 37 + y * 11));
            // Where the alpha comes to 0 the planes keep their white. At (0, 0) the ramp is 0, so
            // the expected pixel is 0x00FFFFFF.
            const std::uint32_t colour = alpha != 0 ? layerPx & 0xFFFFFF : 0xFFFFFF;
            ASSERT_EQ(got, alpha << 24 | colour) << x << ", " << y;
        }
}

} // namespace
} // namespace morvane
