// The compositor's previews: what an edit target, a move or a replacement shows in a layer's
// place must composite exactly like a stack that holds those layers instead.
#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/base/planeArray.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/blend/blkPlanesBlend.h"
#include "core/blend/blkPlanesMerge.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/masks/mask.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace morvane {
namespace {

// Both stacks and the composed images use this size, so a composite is a flat list of 90 * 75 =
// 6750 pixels in which (x, y) sits at y * 90 + x.
constexpr Size kPaper{90, 75};

// Paper-fixed grain: 90 + (x * 5 + y * 3) mod 166 at paper position (x, y).
class Grain : public LayerTextureSource {
public:
    bool enabled() const override { return true; }
    bool ready() const override { return true; }
    bool readRow(std::int32_t x, std::int32_t y, std::int32_t n, std::uint8_t *dst) const override {
        // On the paper the remainder is 0 to 165, so the grain is 90 to 255 and fits a byte. At
        // (40, 10) it is 90 + 230 % 166 = 154. The position is the paper's, so a moved layer
        // slides under a grain that stays put.
        for (std::int32_t i = 0; i < n; ++i)
            dst[i] = std::uint8_t(90 + ((x + i) * 5 + y * 3) % 166);
        return true;
    }
};

// The tests fill this by position, as in {kBlendNormal, 255, 1} for a layer at depth 1. Reordering
// the fields, or inserting one before the end, would change the layers those lists describe.
struct LayerLook {
    std::int32_t mode = kBlendNormal;
    std::uint8_t opacity = 255;
    std::int32_t depth = 0;
    bool clipped = false;
    std::uint8_t border = 0; // a watercolour border plane of this value
};

// Two stacks on one paper: `shown` composited with the overrides, and `expected` holding the
// layers the preview stands for, composited without any.
struct Scene {
    // Both lists take the address of limits, so it must be declared before them. A case may also
    // point ov at this scene's own target, so a filled scene must stay where it is and is passed
    // by reference.
    PaperLimits limits;
    LayerList shown{&limits};
    LayerList expected{&limits};
    EditTarget target;
    ComposeOverrides ov;
    Grain grain;
    // Layers are looked up by address, which stays the same when a unique_ptr is moved into a
    // list. The edit target's copies are not entered, so a preview's grain has to come from the
    // row the copy stands for.
    std::set<const LayerBase *> textured;

    Scene() {
        shown.setPaperSize(kPaper);
        expected.setPaperSize(kPaper);
    }

    // A layer over rect with random pixels from seed (alpha 0, 255 and between), not inserted.
    std::unique_ptr<LayerBase> painted(const Box &rect, std::uint32_t seed,
                                       const LayerLook &look = {}) {
        auto layer = shown.createLayer(0, rect, kLayerTypeNormal, look.mode, look.opacity);
        EXPECT_NE(layer, nullptr);
        layer->attrs().depth = look.depth;
        layer->attrs().clipping = look.clipped ? 1 : 0;
        layer->attrs().borderValue = look.border;
        // A fresh generator per call makes two calls with the same rect, seed and look give equal
        // layers, so one picture can sit in a stack and also be an edit target's copy. The border
        // amounts are drawn after the pixels, so asking for a border does not change the pixels.
        std::mt19937 rng(seed);
        std::vector<std::uint8_t> row(std::size_t(rect.w) * 4);
        for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
            for (std::int32_t x = 0; x < rect.w; ++x) {
                for (int c = 0; c < 3; ++c)
                    row[4 * x + c] = std::uint8_t(rng());
                // A quarter of the pixels gets alpha 0, a quarter 255, and the rest a random byte.
                const std::uint32_t r = rng() % 4;
                row[4 * x + 3] = r == 0 ? 0 : r == 1 ? 255 : std::uint8_t(rng());
            }
            layer->image()->writeRow({rect.x, y}, rect.w, row.data(), rect.w * 4);
        }
        if (look.border != 0) {
            EXPECT_TRUE(layer->createExtraPlanes());
            std::vector<std::uint8_t> amounts(std::size_t(rect.w));
            for (std::int32_t y = rect.y; y < rect.y + rect.h; ++y) {
                for (auto &a : amounts)
                    a = std::uint8_t(rng());
                layer->extraPlanes()->plane(1)->writeRow({rect.x, y}, rect.w, amounts.data(),
                                                         rect.w);
            }
        }
        return layer;
    }

    std::unique_ptr<LayerBase> folder(std::int32_t depth, std::uint8_t opacity) {
        auto f = shown.createLayer(0, {0, 0, kPaper.w, kPaper.h}, kLayerTypeFolder, 0, opacity);
        EXPECT_NE(f, nullptr);
        f->attrs().depth = depth;
        return f;
    }

    // A copy of a layer (attributes, pixels, border) moved by offset.
    std::unique_ptr<LayerBase> moved(const LayerBase &from, Point offset) {
        Box r = from.rect();
        auto layer = shown.createLayer(0, {r.x + offset.x, r.y + offset.y, r.w, r.h},
                                       kLayerTypeNormal, 0, 255);
        EXPECT_NE(layer, nullptr);
        // The mode 0 and opacity 255 given to createLayer are placeholders; this brings in the
        // source's mode, opacity, depth, clipping and border value. The copy has a new address, so
        // it has no grain until the caller enters it in textured.
        layer->attrs() = from.attrs();
        std::vector<std::uint8_t> row(std::size_t(r.w) * 4), amounts(std::size_t(r.w));
        for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
            for (std::int32_t x = 0; x < r.w; ++x) {
                std::uint32_t v = 0;
                EXPECT_TRUE(from.getPixel({r.x + x, y}, v));
                std::memcpy(&row[4 * x], &v, 4);
            }
            layer->image()->writeRow({r.x + offset.x, y + offset.y}, r.w, row.data(), r.w * 4);
        }
        // The border plane shifts by the same offset as the pixels, so each amount stays with its
        // pixel.
        if (from.hasExtraPlanes()) {
            EXPECT_TRUE(layer->createExtraPlanes());
            for (std::int32_t y = r.y; y < r.y + r.h; ++y) {
                from.extraPlanes()->plane(1)->readRow({r.x, y}, r.w, amounts.data(), r.w);
                layer->extraPlanes()->plane(1)->writeRow({r.x + offset.x, y + offset.y}, r.w,
                                                         amounts.data(), r.w);
            }
        }
        return layer;
    }

    // ASSERT_NE returns from this function alone: a null layer fails the test, but the caller
    // carries on with one row fewer.
    static void add(LayerList &list, std::unique_ptr<LayerBase> layer) {
        ASSERT_NE(layer, nullptr);
        list.addTail(std::move(layer));
        list.renumber();
    }
    // The same layer (made twice from one seed) in both stacks.
    void both(const Box &rect, std::uint32_t seed, const LayerLook &look = {}) {
        add(shown, painted(rect, seed, look));
        add(expected, painted(rect, seed, look));
    }
    void bothFolders(std::int32_t depth, std::uint8_t opacity) {
        add(shown, folder(depth, opacity));
        add(expected, folder(depth, opacity));
    }

    // Composes into a cleared image and returns the whole paper whatever rect is, so pixels
    // outside rect come back as 0. A null `with` composites the stack plainly, which is how the
    // expected side is made.
    std::vector<std::uint32_t> compose(const LayerList &list, const ComposeOverrides *with,
                                       Box rect = {0, 0, kPaper.w, kPaper.h}) const {
        LayerCompositor compositor(list);
        compositor.setTextureLookup([this](const LayerBase &l) -> const LayerTextureSource * {
            return textured.count(&l) != 0 ? &grain : nullptr;
        });
        XDib32 image;
        EXPECT_TRUE(image.create(kPaper.w, kPaper.h, true));
        image.fillAll(0);
        EXPECT_TRUE(compositor.composeRect(image, rect, with));
        std::vector<std::uint32_t> out;
        for (std::int32_t y = 0; y < kPaper.h; ++y)
            for (std::int32_t x = 0; x < kPaper.w; ++x)
                out.push_back(*image.pixel32(x, y));
        return out;
    }
};

// The first pixel where two composites differ, or "none".
std::string firstDifference(const std::vector<std::uint32_t> &a,
                            const std::vector<std::uint32_t> &b) {
    // The index is turned back into a position: 185 gives (185 % 90, 185 / 90) = (5, 2). Lists
    // that agree over their common part but differ in length give "sizes", not "none".
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "(%d, %d): %08x, expected %08x",
                          int(i % std::size_t(kPaper.w)), int(i / std::size_t(kPaper.w)), a[i],
                          b[i]);
            return text;
        }
    return a.size() == b.size() ? "none" : "sizes";
}

// The fixture holds nothing; tests build their own Scene, one per case where they loop, so no
// layer or override carries over.
class CompositorPreview : public ::testing::Test {};

const Box kFull{0, 0, kPaper.w, kPaper.h};

struct PreviewCase {
    const char *name;
    bool changesTheComposite; // the preview shows something else than the stack
    // Fills both stacks, the edit target and the overrides the case needs. A case that leaves
    // target.layerIndex negative gets row 1 from the test.
    std::function<void(Scene &)> build;
};

// The target row 1 between a background and a multiplied top layer, in both stacks; `middle`
// puts what each stack holds at row 1.
void aroundRow1(Scene &s, const std::function<void()> &middle) {
    // The background goes in first to become row 0, so what middle adds starts at row 1. The
    // expected stack may get two rows there, which only pushes its own top layer up.
    s.both(kFull, 1);
    middle();
    s.both({20, -10, 60, 70}, 3, {kBlendMultiply, 230});
}

// A layer in the shown stack and the edit target's copy of another picture in its place.
std::vector<PreviewCase> previewCases() {
    // The cases run after this function has returned, so they capture look by value. The inner
    // lambdas can capture by reference because aroundRow1 calls them at once.
    const LayerLook look{kBlendScreen, 200};
    return {
        {"layer copy", true,
         [look](Scene &s) {
             aroundRow1(s, [&] {
                 Scene::add(s.shown, s.painted({-6, 4, 80, 60}, 2, look));
                 // The grain is entered for the row in each stack but not for the target's copy,
                 // so this case passes only if the copy is drawn with the grain of the row it
                 // replaces.
                 s.textured.insert(s.shown.at(1));
                 Scene::add(s.expected, s.painted({10, 12, 50, 40}, 5, look));
                 s.textured.insert(s.expected.at(1));
             });
             s.target.kind = EditTarget::kLayer;
             s.target.layerCopy.own(s.painted({10, 12, 50, 40}, 5, look));
         }},
        {"back layer under the layer copy", true,
         [look](Scene &s) {
             aroundRow1(s, [&] {
                 Scene::add(s.shown, s.painted({-6, 4, 80, 60}, 2, look));
                 Scene::add(s.expected, s.painted({-6, 4, 80, 60}, 2, look));
                 Scene::add(s.expected, s.painted({30, 40, 50, 30}, 6, {kBlendNormal, 150}));
             });
             s.target.kind = EditTarget::kLayer;
             // This points at the layer in row 1, so it can be set only after aroundRow1 has put
             // one there. The preview then shows that layer with the copy above it in the copy's
             // own mode and opacity, which the expected stack holds as rows 1 and 2.
             s.target.backLayer = s.shown.at(1);
             s.target.layerCopy.own(s.painted({30, 40, 50, 30}, 6, {kBlendNormal, 150}));
         }},
        {"layer with a margin, with a border", true,
         [look](Scene &s) {
             LayerLook bordered = look;
             bordered.border = 180;
             aroundRow1(s, [&] {
                 Scene::add(s.shown, s.painted({-6, 4, 80, 60}, 2, look));
                 Scene::add(s.expected, s.painted({-8, 2, 84, 64}, 7, bordered));
             });
             s.target.kind = EditTarget::kLayerWithMargin;
             // A margin of 2 widens {-6, 4, 80, 60} on each side to {-8, 2, 84, 64}, the rect of
             // both the copy and the expected layer.
             s.target.margin = 2;
             s.target.layerCopy.own(s.painted({-8, 2, 84, 64}, 7, bordered));
         }},
        {"part of a layer and its moved second part", true,
         [look](Scene &s) {
             aroundRow1(s, [&] {
                 Scene::add(s.shown, s.painted({-6, 4, 80, 60}, 2, look));
                 s.textured.insert(s.shown.at(1));
                 Scene::add(s.expected, s.painted({0, 0, 40, 45}, 8, look));
                 LayerLook bordered = look;
                 bordered.border = 255;
                 Scene::add(s.expected,
                            s.moved(*s.painted({30, 20, 50, 40}, 9, bordered), {11, -7}));
                 s.textured.insert(s.expected.at(1));
                 s.textured.insert(s.expected.at(2));
             });
             s.target.kind = EditTarget::kMask;
             s.target.layerCopy.own(s.painted({0, 0, 40, 45}, 8, look));
             LayerLook bordered = look;
             bordered.border = 255;
             s.target.secondLayer.own(s.painted({30, 20, 50, 40}, 9, bordered));
             // Only secondLayer follows the move, from (30, 20) to (41, 13), while layerCopy stays
             // at (0, 0). Both parts take the grain of row 1, hence the two textured rows in the
             // expected stack.
             s.ov.movePreview = 1;
             s.ov.moveDx = 11;
             s.ov.moveDy = -7;
         }},
        {"a mask copy ends the preview", false,
         [look](Scene &s) {
             aroundRow1(s, [&] {
                 Scene::add(s.shown, s.painted({-6, 4, 80, 60}, 2, look));
                 Scene::add(s.expected, s.painted({-6, 4, 80, 60}, 2, look));
             });
             s.target.kind = EditTarget::kMask;
             s.target.layerCopy.own(s.painted({0, 0, 40, 45}, 8, look));
             s.target.ownedMask = std::make_unique<Mask>(0, nullptr);
             ASSERT_TRUE(s.target.ownedMask->createImage(kPaper, {0, 0, 30, 30}));
             // maskCopy is a plain pointer to the mask that ownedMask keeps alive. With it set,
             // row 1 shows its own layer even though layerCopy is filled, so both stacks hold the
             // same layers.
             s.target.maskCopy = s.target.ownedMask.get();
         }},
        {"pairs stand for a folder's rows", true,
         [](Scene &s) {
             s.both(kFull, 1);
             s.bothFolders(0, 170);
             Scene::add(s.shown, s.painted({0, 0, 60, 60}, 11, {kBlendScreen, 255, 1}));
             Scene::add(s.shown, s.painted({20, 20, 60, 50}, 12, {kBlendNormal, 255, 1}));
             Scene::add(s.shown, s.painted({20, -10, 60, 70}, 3, {kBlendMultiply, 230}));
             const LayerLook inFolder{kBlendNormal, 220, 1};
             const LayerLook secondInFolder{kBlendDifference, 160, 1};
             Scene::add(s.expected, s.painted({5, 5, 40, 40}, 13, inFolder));
             Scene::add(s.expected,
                        s.moved(*s.painted({40, 10, 40, 40}, 14, secondInFolder), {5, 9}));
             Scene::add(s.expected, s.painted({10, 30, 70, 40}, 15, inFolder));
             Scene::add(s.expected, s.painted({20, -10, 60, 70}, 3, {kBlendMultiply, 230}));
             s.target.kind = EditTarget::kLayer;
             s.target.layerIndex = 1;
             // This layer is in no expected row, because the pairs are drawn instead. It is still
             // needed: a kLayer target without a layer copy has no edit preview.
             s.target.layerCopy.own(s.painted({0, 0, 8, 8}, 16));
             s.target.pairCount = 2;
             ASSERT_TRUE(s.target.pairs.setSize(2));
             LayerPair &first = s.target.pairs[0];
             // release() gives up ownership, so the flags hand both layers to the pair. The second
             // pair has no second layer and flags its first alone.
             first.ownsFirst = first.ownsSecond = 1;
             first.first = s.painted({5, 5, 40, 40}, 13, inFolder).release();
             first.second = s.painted({40, 10, 40, 40}, 14, secondInFolder).release();
             LayerPair &second = s.target.pairs[1];
             second.ownsFirst = 1;
             second.first = s.painted({10, 30, 70, 40}, 15, inFolder).release();
             // The move applies to a pair's second layer only: it goes from (40, 10) to (45, 19),
             // while both first layers stay in place.
             s.ov.movePreview = 1;
             s.ov.moveDx = 5;
             s.ov.moveDy = 9;
         }},
        {"a folder drawn as one image", true,
         [](Scene &s) {
             s.both(kFull, 1);
             s.bothFolders(0, 128);
             Scene::add(s.shown, s.folder(1, 90));
             Scene::add(s.shown, s.painted({0, 0, 60, 60}, 11, {kBlendScreen, 255, 2}));
             Scene::add(s.shown, s.painted({20, 20, 60, 50}, 12, {kBlendNormal, 255, 2}));
             Scene::add(s.shown, s.painted({20, -10, 60, 70}, 3, {kBlendMultiply, 230}));
             Scene::add(s.expected, s.painted({-4, 6, 90, 60}, 17, {kBlendNormal, 255, 1}));
             Scene::add(s.expected, s.painted({20, -10, 60, 70}, 3, {kBlendMultiply, 230}));
             s.target.kind = EditTarget::kLayer;
             s.target.layerIndex = 2;
             // The copy stands for the inner folder at row 2 and its two children. It is drawn at
             // that folder's depth 1 although its own depth is 0, and the inner opacity 90 is not
             // applied to it; the outer folder's 128 still is.
             s.target.wholeImage = true;
             s.target.layerCopy.own(s.painted({-4, 6, 90, 60}, 17));
         }},
    };
}

TEST_F(CompositorPreview, EditPreviewsCompositeLikeTheLayersTheyStandFor) {
    for (const PreviewCase &c : previewCases()) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.build(s);
        if (s.target.layerIndex < 0)
            s.target.layerIndex = 1;
        // The overrides' target row must equal the edit target's own index, or hasEditPreview() is
        // false and the stack would be composited plainly.
        s.ov.targetLayer = s.target.layerIndex;
        s.ov.editTarget = &s.target;
        EXPECT_TRUE(s.ov.hasEditPreview());
        const auto got = s.compose(s.shown, &s.ov);
        const auto want = s.compose(s.expected, nullptr);
        EXPECT_EQ(firstDifference(got, want), "none");
        // Keeps the comparison meaningful: a scene where the preview changes no pixel would fail
        // here, while the mask copy case must match the plain stack.
        EXPECT_EQ(got != s.compose(s.shown, nullptr), c.changesTheComposite);
    }
}

TEST_F(CompositorPreview, EditPreviewNeedsItsTargetAndCopies) {
    Scene s;
    s.both(kFull, 1);
    s.target.kind = EditTarget::kLayer;
    s.target.layerIndex = 0;
    s.ov.editTarget = &s.target;
    s.ov.targetLayer = 0;
    EXPECT_FALSE(s.ov.hasEditPreview()) << "no layer copy";
    s.target.layerCopy.own(s.painted({0, 0, 10, 10}, 2));
    EXPECT_TRUE(s.ov.hasEditPreview());
    s.ov.targetLayer = 1;
    EXPECT_FALSE(s.ov.hasEditPreview()) << "another layer is the overrides' target";
    s.ov.targetLayer = 0;
    // The layer copy is still owned here, but kMask also asks for a second layer or a mask copy.
    s.target.kind = EditTarget::kMask;
    EXPECT_FALSE(s.ov.hasEditPreview()) << "nothing in the mask copy's place";
    s.target.secondLayer.own(s.painted({0, 0, 10, 10}, 3));
    EXPECT_TRUE(s.ov.hasEditPreview());
    s.target.kind = EditTarget::kNone;
    EXPECT_FALSE(s.ov.hasEditPreview());
    // A back layer that is no four-plane layer leaves the row as it is.
    s.target.kind = EditTarget::kLayer;
    s.target.secondLayer.release();
    s.target.layerCopy.own(s.folder(0, 255));
    EXPECT_TRUE(s.ov.hasEditPreview());
    // The pointer is read after own() has put the folder in, as the earlier copy is no longer
    // held. hasEditPreview() stays true with a folder as back layer, but the composite equals the
    // plain one.
    s.target.backLayer = s.target.layerCopy.layer;
    EXPECT_EQ(s.compose(s.shown, &s.ov), s.compose(s.shown, nullptr));
}

// The clipping group of row 1 (a multiplied base with a border and the grain) and its clipped
// layer (screen, the grain) over a background.
void clipGroup(Scene &s, const std::function<void(LayerList &, bool shown)> &base,
               const std::function<void(LayerList &, bool shown)> &clipped) {
    // The order fixes the rows in both stacks: background 0, base 1, clipped layer 2. The flag
    // tells a callback which stack it is filling, so it can give the expected one the moved or
    // replaced layer.
    s.both(kFull, 1);
    base(s.shown, true);
    base(s.expected, false);
    clipped(s.shown, true);
    clipped(s.expected, false);
}

const LayerLook kBase{kBlendMultiply, 200, 0, false, 160};
const LayerLook kClipped{kBlendScreen, 210, 0, true};

TEST_F(CompositorPreview, ClippingGroupsShowTheirMovedAndReplacedLayers) {
    const std::function<void(Scene &)> cases[] = {
        // The clipped layer moves; its grain stays on the paper.
        [](Scene &s) {
            clipGroup(
                s,
                [&](LayerList &l, bool) {
                    Scene::add(l, s.painted({5, 0, 70, 60}, 21, kBase));
                },
                [&](LayerList &l, bool shown) {
                    // One picture at two places: the shown stack keeps it at (0, 10) and leaves
                    // the move to the overrides, while the expected stack holds it at (-9, 16).
                    auto layer = s.painted({0, 10, 60, 60}, 22, kClipped);
                    Scene::add(l, shown ? std::move(layer) : s.moved(*layer, {-9, 6}));
                    s.textured.insert(l.at(2));
                });
            s.ov.targetLayer = 2;
            s.ov.movePreview = 1;
            s.ov.moveDx = -9;
            s.ov.moveDy = 6;
        },
        // ... and keeps its old place.
        [](Scene &s) {
            clipGroup(
                s,
                [&](LayerList &l, bool) {
                    Scene::add(l, s.painted({5, 0, 70, 60}, 21, kBase));
                },
                [&](LayerList &l, bool shown) {
                    Scene::add(l, s.painted({0, 10, 60, 60}, 22, kClipped));
                    // The expected stack gets a second clipped layer at (20, 13) above the first.
                    // moved() copies the attributes, so it belongs to the same clipping group.
                    if (!shown)
                        Scene::add(l, s.moved(*s.painted({0, 10, 60, 60}, 22, kClipped), {20, 3}));
                });
            s.ov.targetLayer = 2;
            s.ov.movePreview = 1;
            s.ov.keepOldPlace = 1;
            s.ov.moveDx = 20;
            s.ov.moveDy = 3;
        },
        // The base moves with its border; the group's grain stays on the paper.
        [](Scene &s) {
            clipGroup(
                s,
                [&](LayerList &l, bool shown) {
                    auto layer = s.painted({5, 0, 70, 60}, 21, kBase);
                    // The expected base sits at (9, -5) with its border plane shifted along, while
                    // the clipped layer stays at (0, 10) in both stacks.
                    Scene::add(l, shown ? std::move(layer) : s.moved(*layer, {4, -5}));
                    s.textured.insert(l.at(1));
                },
                [&](LayerList &l, bool) {
                    Scene::add(l, s.painted({0, 10, 60, 60}, 22, kClipped));
                });
            s.ov.targetLayer = 1;
            s.ov.movePreview = 1;
            s.ov.moveDx = 4;
            s.ov.moveDy = -5;
        },
        // The clipped layer is replaced by a moved flat image.
        [](Scene &s) {
            // The overrides keep a pointer to this image after the lambda has returned, so it is
            // static to outlive the composites.
            static PlaneArray4 flat;
            ASSERT_TRUE(flat.create({10, 5, 50, 40}, true));
            auto picture = s.painted({10, 5, 50, 40}, 23, kClipped);
            for (std::int32_t y = 5; y < 45; ++y)
                for (std::int32_t x = 10; x < 60; ++x) {
                    std::uint32_t v = 0;
                    ASSERT_TRUE(picture->getPixel({x, y}, v));
                    // Plane p takes byte p of the pixel. The planes are indexed from their own
                    // corner, so paper position (10, 5) is entry (0, 0).
                    for (int p = 0; p < 4; ++p)
                        *flat.entryAt(p)->getPixelPtr(x - 10, y - 5) = std::uint8_t(v >> 8 * p);
                }
            clipGroup(
                s,
                [&](LayerList &l, bool) {
                    Scene::add(l, s.painted({5, 0, 70, 60}, 21, kBase));
                },
                [&](LayerList &l, bool shown) {
                    // The expected picture sits at (16, 7) with the look of row 2: the flat image
                    // carries only pixels, so mode, opacity and clipping come from the row it
                    // replaces.
                    Scene::add(l, shown ? s.painted({0, 10, 60, 60}, 22, kClipped)
                                        : s.moved(*picture, {6, 2}));
                });
            s.ov.targetLayer = 2;
            s.ov.replacement = 1;
            s.ov.replacementImage = &flat;
            s.ov.movePreview = 1;
            s.ov.moveDx = 6;
            s.ov.moveDy = 2;
        },
        // The base's edit preview: its copy, and the moved second part merged over it.
        [](Scene &s) {
            const Point shift{7, 3};
            clipGroup(
                s,
                [&](LayerList &l, bool shown) {
                    if (shown) {
                        Scene::add(l, s.painted({5, 0, 70, 60}, 21, kBase));
                        s.textured.insert(l.at(1));
                        return;
                    }
                    // One base made of both parts, merged as two layers are: the first with
                    // its border, the second over it.
                    auto first = s.painted({0, 0, 50, 40}, 24, kBase);
                    // The shift takes the second part from (30, 30) to (37, 33), so it ends at 37
                    // + 45 = 82 and 33 + 40 = 73. That is the size of the merged layer below.
                    auto second = s.moved(*s.painted({30, 30, 45, 40}, 25), shift);
                    auto merged = s.painted({0, 0, 82, 73}, 1, {kBlendMultiply, 200});
                    // The random pixels are wiped, as painted() serves only to make a layer with
                    // the base's mode and opacity. It gets no border of its own, because the first
                    // part's border is worked into the pixels by the copy below.
                    ASSERT_TRUE(merged->image()->fill(0));
                    BlendParams withBorder, into, over;
                    setFromLayer(withBorder, *first);
                    ASSERT_TRUE(copyWithBorderFrom(*merged->image(), *first->image(),
                                                   first->rect().position(), first->rect(),
                                                   withBorder));
                    // The second part is merged after the first has been copied in, since it has
                    // to lie over it.
                    const Box r = second->rect();
                    ASSERT_TRUE(mergeRectFrom(*merged->image(), *second->image(), r.position(), r,
                                              into, over));
                    Scene::add(l, std::move(merged));
                    s.textured.insert(l.at(1));
                },
                [&](LayerList &l, bool) {
                    Scene::add(l, s.painted({0, 10, 60, 60}, 22, kClipped));
                });
            s.target.kind = EditTarget::kMask;
            s.target.layerIndex = 1;
            s.target.layerCopy.own(s.painted({0, 0, 50, 40}, 24, kBase));
            s.target.secondLayer.own(s.painted({30, 30, 45, 40}, 25));
            s.ov.editTarget = &s.target;
            s.ov.targetLayer = 1;
            s.ov.movePreview = 1;
            s.ov.moveDx = shift.x;
            s.ov.moveDy = shift.y;
        },
    };
    int n = 0;
    for (const auto &build : cases) {
        SCOPED_TRACE(n++);
        Scene s;
        build(s);
        const auto got = s.compose(s.shown, &s.ov);
        EXPECT_EQ(firstDifference(got, s.compose(s.expected, nullptr)), "none");
        // The preview must also differ from the plain stack, so a scene whose overrides change
        // nothing cannot pass.
        EXPECT_NE(got, s.compose(s.shown, nullptr));
    }
}

TEST_F(CompositorPreview, PartialRecompositesOfAPreviewAddUpToTheFull) {
    Scene s;
    s.both(kFull, 1);
    Scene::add(s.shown, s.painted({5, 0, 70, 60}, 21, kBase));
    Scene::add(s.shown, s.painted({0, 10, 60, 60}, 22, kClipped));
    Scene::add(s.shown, s.painted({-20, 30, 120, 40}, 26, {kBlendOverlay, 180}));
    s.textured.insert(s.shown.at(2));
    s.textured.insert(s.shown.at(3));
    s.target.kind = EditTarget::kMask;
    s.target.layerIndex = 3;
    // The back layer is the row's own layer, so three layers show at row 3: the old one, the copy
    // at (0, 0) and the bordered second part moved to (17, 47).
    s.target.backLayer = s.shown.at(3);
    s.target.layerCopy.own(s.painted({0, 0, 50, 40}, 24));
    s.target.secondLayer.own(s.painted({30, 30, 45, 40}, 25, {kBlendNormal, 255, 0, false, 90}));
    s.ov.editTarget = &s.target;
    s.ov.targetLayer = 3;
    s.ov.movePreview = 1;
    s.ov.moveDx = -13;
    s.ov.moveDy = 17;
    const auto full = s.compose(s.shown, &s.ov);
    LayerCompositor compositor(s.shown);
    compositor.setTextureLookup([&](const LayerBase &l) -> const LayerTextureSource * {
        return s.textured.count(&l) != 0 ? &s.grain : nullptr;
    });
    XDib32 parts;
    ASSERT_TRUE(parts.create(kPaper.w, kPaper.h, true));
    parts.fillAll(0);
    std::mt19937 rng(5);
    std::vector<bool> done(std::size_t(kPaper.w) * kPaper.h, false);
    std::size_t left = done.size();
    while (left > 0) {
        // x runs from -10 to 99, y from -10 to 84 and each side from 1 to 50. A rect can thus lie
        // wholly off the paper, as at x = 95; when composeRect returns false another one is drawn.
        Box r{std::int32_t(rng() % 110) - 10, std::int32_t(rng() % 95) - 10,
              std::int32_t(rng() % 50) + 1, std::int32_t(rng() % 50) + 1};
        if (!compositor.composeRect(parts, r, &s.ov))
            continue;
        // done is indexed by paper position, so these loops rely on composeRect having cut r to
        // the paper. The rects overlap and the image is not cleared between them, so composing a
        // pixel again must replace it, not blend over it.
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x)
                if (!done[std::size_t(y) * kPaper.w + x]) {
                    done[std::size_t(y) * kPaper.w + x] = true;
                    --left;
                }
    }
    std::vector<std::uint32_t> pieced;
    for (std::int32_t y = 0; y < kPaper.h; ++y)
        for (std::int32_t x = 0; x < kPaper.w; ++x)
            pieced.push_back(*parts.pixel32(x, y));
    EXPECT_EQ(firstDifference(pieced, full), "none");
}

} // namespace
} // namespace morvane

namespace morvane {
namespace {

// The temporary layer (the text being typed) shows directly above its row, as if the stack held
// it there, and nowhere when its row is not in the stack.
TEST_F(CompositorPreview, TemporaryLayerShowsDirectlyAboveItsRow) {
    const LayerLook temp{kBlendScreen, 190};
    // The temporary layer itself is made at depth 0. This twin at depth 1 is for the expected
    // stack, where the layer must take the depth of the row it follows and so fade with the
    // folder.
    const LayerLook tempInFolder{kBlendScreen, 190, 1};
    struct Case {
        const char *name;
        std::int32_t tempIndex;
        std::function<void(Scene &)> build;
    };
    const Case cases[] = {
        {"above the bottom layer", 0,
         [&](Scene &s) {
             Scene::add(s.shown, s.painted(kFull, 1));
             Scene::add(s.shown, s.painted({20, -10, 60, 70}, 3, {kBlendMultiply, 230}));
             Scene::add(s.expected, s.painted(kFull, 1));
             Scene::add(s.expected, s.painted({8, 6, 50, 30}, 31, temp));
             Scene::add(s.expected, s.painted({20, -10, 60, 70}, 3, {kBlendMultiply, 230}));
         }},
        {"above a hidden layer", 1,
         [&](Scene &s) {
             s.both(kFull, 1);
             Scene::add(s.shown, s.painted({0, 0, 40, 40}, 4));
             s.shown.at(1)->attrs().visible = 0;
             // The hidden row is left out of the expected stack, but the temporary layer above it
             // must still show.
             Scene::add(s.expected, s.painted({8, 6, 50, 30}, 31, temp));
         }},
        {"inside a half-transparent folder", 2,
         [&](Scene &s) {
             s.both(kFull, 1);
             s.bothFolders(0, 170);
             Scene::add(s.shown, s.painted({0, 0, 60, 60}, 11, {kBlendNormal, 255, 1}));
             Scene::add(s.shown, s.painted({20, 20, 60, 50}, 12, {kBlendNormal, 255, 1}));
             Scene::add(s.expected, s.painted({0, 0, 60, 60}, 11, {kBlendNormal, 255, 1}));
             Scene::add(s.expected, s.painted({8, 6, 50, 30}, 31, tempInFolder));
             Scene::add(s.expected, s.painted({20, 20, 60, 50}, 12, {kBlendNormal, 255, 1}));
         }},
        {"above a whole folder", 1,
         [&](Scene &s) {
             s.both(kFull, 1);
             s.bothFolders(0, 170);
             s.both({0, 0, 60, 60}, 11, {kBlendNormal, 255, 1});
             // Row 1 is the folder itself, so the temporary layer goes above the folder's child
             // and outside the folder, where the opacity 170 does not reach it.
             Scene::add(s.expected, s.painted({8, 6, 50, 30}, 31, temp));
         }},
        {"past the stack", 5, [&](Scene &s) { s.both(kFull, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        c.build(s);
        auto layer = s.painted({8, 6, 50, 30}, 31, temp);
        s.ov.tempIndex = c.tempIndex;
        // The overrides hold a plain pointer and the layer is in neither stack, so it has to live
        // until both composites are done.
        s.ov.tempLayer = layer.get();
        EXPECT_EQ(firstDifference(s.compose(s.shown, &s.ov), s.compose(s.expected, nullptr)),
                  "none");
    }
}

} // namespace
} // namespace morvane
