/*
 * Merges layers in small randomly painted stacks and checks that the paper still looks the same. A
 * typical test builds its stack from recipes with a fixed seed, composites it, runs a merge on the
 * list and composites again, then bounds the largest channel difference. Object pointers noted
 * beforehand show which layers a merge keeps, replaces or hands to the caller. Further tests
 * compare the pixels across thread counts, check the border plane arithmetic, and make merges fail
 * to see that the stack is left alone.
 */
#include "support/compositeFixture.h"
#include "support/layerStackFixture.h"

#include "core/base/blkPlanes.h"
#include "core/base/paperLimits.h"
#include "core/base/xdib32.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendPixel.h"
#include "core/paper/layers/compositor.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/layers/layerList.h"
#include "platform/cpuLevel.h"
#include "platform/workerPool.h"
#include "support/textureFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

using test::maxChannelDiff;
using test::RationedList;

using Recipe = test::RowRecipe;

// A layer row in a mode, at an opacity and depth.
Recipe layerRecipe(const char *name, std::int32_t mode, std::uint8_t opacity, std::int32_t depth) {
    Recipe s{name};
    s.mode = mode;
    s.opacity = opacity;
    s.depth = depth;
    return s;
}

Recipe folderRecipe(const char *name, std::uint8_t opacity, std::int32_t depth = 0) {
    Recipe s{name};
    s.type = kLayerTypeFolder;
    s.opacity = opacity;
    s.depth = depth;
    return s;
}

class LayerMerge : public ::testing::Test {
protected:
    static constexpr Size kPaper{96, 80};

    // The generator starts from the same seed at each call, so the same recipes paint the same
    // pixels and a case in a loop doesn't depend on the ones before it. The loops empty the list
    // with clearList first.
    void build(const std::vector<Recipe> &recipes) {
        list.setPaperSize(kPaper);
        list.setPaperColor(0xFFF0E0D0);
        std::mt19937 rng(5);
        test::buildPaintedStack(list, recipes, rng);
    }

    std::vector<std::uint32_t> composite() const { return test::compositeOf(list, kPaper); }

    // Taking the top row first leaves the indices of the remaining rows unchanged and removes a
    // folder's contents before the folder row.
    void clearList() {
        while (list.count() > 0)
            list.removeAt(list.count() - 1);
    }

    std::vector<std::string> names() const { return test::names(list); }

    // For comparing identity only: a layer that a merge has dropped may already be destroyed, so
    // these pointers must not be followed.
    std::vector<const LayerBase *> objects() const {
        std::vector<const LayerBase *> out;
        for (std::int32_t i = 0; i < list.count(); ++i)
            out.push_back(list.at(i));
        return out;
    }

    PaperLimits limits;
    RationedList list{&limits};
};

// Rounding of the 16-bit merge against the 8-bit compositing.
constexpr int kTolerance = 2;

TEST_F(LayerMerge, MergeDownShowsWhatTheTwoLayersShowed) {
    struct Case {
        const char *what;
        Recipe lower, upper;
    };
    Recipe plain{"lower"};
    plain.opaque = true;
    Recipe faint{"lower"};
    faint.opacity = 170;
    Recipe mult{"upper"};
    mult.mode = kBlendMultiply;
    mult.opacity = 200;
    Recipe bordered{"upper"};
    bordered.border = 200;
    bordered.opacity = 230;
    Recipe single{"lower", kLayerTypeSingleColor};
    Recipe shifted{"upper"};
    shifted.rect = {-10, 20, 60, 50};
    const Case cases[] = {{"normal over an opaque layer", plain, Recipe{"upper"}},
                          {"normal over a faint layer", faint, Recipe{"upper"}},
                          {"multiply", plain, mult},
                          {"upper with a watercolour border", plain, bordered},
                          {"onto a single-colour layer", single, Recipe{"upper"}},
                          {"smaller upper reaching off the paper", faint, shifted}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clearList();
        build({Recipe{"paper"}, c.lower, c.upper});
        const std::vector<std::uint32_t> before = composite();
        const LayerBase *upper = list.at(2);
        std::unique_ptr<LayerBase> oldUpper, oldLower;
        // The 1 reports success and isn't a row number: merges onto row 0 return it as well. The
        // two pointers receive the layers the merge took out of the list; other tests pass null
        // when they don't want them.
        ASSERT_EQ(list.mergeDown(2, 1, 0, &oldUpper, &oldLower), 1);
        EXPECT_EQ(oldUpper.get(), upper);
        EXPECT_EQ(names(), (std::vector<std::string>{"paper", "lower"}));
        // Both opacities are worked into the merged pixels, so the layer is left at 255. A
        // single-colour lower layer has to turn into a normal one to hold the mixed colours.
        EXPECT_EQ(list.at(1)->type(), kLayerTypeNormal);
        EXPECT_EQ(list.at(1)->attrs().opacity, 255);
        EXPECT_LE(maxChannelDiff(composite(), before), kTolerance);
    }
}

// The third argument picks the kind of merge: 0 takes the upper row away, 1 leaves it alone, 2
// puts an empty layer in its place. The old lower layer is swapped back between the two merges
// here, so before is a valid reference for both.
TEST_F(LayerMerge, MergeDownKinds) {
    Recipe lower{"lower"};
    lower.opaque = true;
    Recipe upper{"upper"};
    upper.mode = kBlendScreen;
    build({lower, upper});
    const std::vector<std::uint32_t> before = composite();
    const LayerBase *upperObject = list.at(1);

    // Copy to the layer below: the upper layer stays as it was, drawn twice.
    std::unique_ptr<LayerBase> oldUpper, oldLower;
    ASSERT_EQ(list.mergeDown(1, 0, 1, &oldUpper, &oldLower), 1);
    EXPECT_EQ(oldUpper, nullptr);
    EXPECT_NE(oldLower, nullptr);
    EXPECT_EQ(list.at(1), upperObject);
    // The lower layer now contains the upper one, which is still drawn over it with screen, so the
    // picture must differ.
    EXPECT_GT(maxChannelDiff(composite(), before), kTolerance);

    // Move to the layer below: the upper layer is emptied in place, attributes kept.
    list.swapAt(0, oldLower);
    ASSERT_EQ(list.mergeDown(1, 0, 2, &oldUpper, nullptr), 1);
    // Row 1 now holds a new empty layer with the old one's name and mode, while the painted object
    // goes to the caller.
    EXPECT_EQ(oldUpper.get(), upperObject);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(1)->name(), "upper");
    EXPECT_EQ(list.at(1)->attrs().blendMode, kBlendScreen);
    std::uint32_t px = 0;
    ASSERT_TRUE(list.at(1)->getPixel({5, 5}, px));
    EXPECT_EQ(px >> 24, 0u);
    EXPECT_LE(maxChannelDiff(composite(), before), kTolerance);
}

TEST_F(LayerMerge, MergeDownOntoItsClippingBaseBakesTheGroup) {
    Recipe clip{"clip"};
    clip.clipped = true;
    clip.mode = kBlendOverlay;
    Recipe clip2{"clip2"};
    clip2.clipped = true;
    build({Recipe{"paper"}, Recipe{"base"}, clip, clip2});
    const std::vector<std::uint32_t> before = composite();
    // Only the lower of the two clipped layers is merged. clip2 has to stay clipped onto the new
    // base, so the count for row 1 drops from 2 to 1.
    ASSERT_EQ(list.mergeDown(2, 1, 0, nullptr, nullptr), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"paper", "base", "clip2"}));
    EXPECT_EQ(list.clippedCount(1), 1);
    EXPECT_LE(maxChannelDiff(composite(), before), kTolerance);
}

TEST_F(LayerMerge, ClipGroupMergeHandsTheGroupOut) {
    Recipe base{"base"};
    base.opacity = 180;
    base.border = 150;
    Recipe clip{"clip"};
    clip.clipped = true;
    Recipe hiddenClip{"hidden clip"};
    hiddenClip.clipped = true;
    hiddenClip.hidden = true;
    build({Recipe{"paper"}, base, clip, hiddenClip, Recipe{"top"}});
    const std::vector<std::uint32_t> before = composite();
    const std::vector<const LayerBase *> was = objects();
    LayerPtrList out;
    Box rect;
    // The result counts the clipped layers, the hidden one included, but not the base; out gets
    // all three, base first. The hidden layer leaves the list without adding to the picture.
    ASSERT_EQ(list.mergeClipGroup(1, rect, &out), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"paper", "base", "top"}));
    ASSERT_EQ(out.count(), 3);
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(out.at(i), was[static_cast<std::size_t>(1 + i)]);
    EXPECT_LE(maxChannelDiff(composite(), before), kTolerance);
    EXPECT_EQ(list.mergeClipGroup(2, rect, &out), 0) << "no clipped layers";
}

TEST_F(LayerMerge, MergeAllShowsTheSamePicture) {
    // A single-colour bottom layer, a folder with opacity, a hidden layer, a layer off the
    // paper and a clipping group.
    // The bottom layer is opaque: over transparency the modes other than normal have no
    // backdrop to work on, so a merge keeping transparency shows differently there.
    Recipe bottom{"bottom", kLayerTypeSingleColor};
    bottom.opaque = true;
    Recipe inFolder = layerRecipe("in folder", kBlendMultiply, 200, 1);
    Recipe hidden{"hidden"};
    hidden.hidden = true;
    Recipe off{"off"};
    off.rect = {-16, -8, 60, 50};
    Recipe clip{"clip"};
    clip.clipped = true;
    // With flags 0 the merged layer has to match the old composite exactly; 1 and 2 are allowed
    // the rounding.
    const struct {
        std::int32_t flags;
        int tolerance;
    } cases[] = {{0, 0}, {1, kTolerance}, {2, kTolerance}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        clearList();
        build({bottom, folderRecipe("folder", 150), inFolder, hidden, off, clip});
        const std::vector<std::uint32_t> before = composite();
        XDib32 image;
        ASSERT_TRUE(image.create(kPaper.w, kPaper.h, true));
        LayerPtrList out;
        // Six rows go in, counting the folder and the hidden layer, and the six old layers go to
        // out. The new layer takes the name of the bottom row.
        ASSERT_EQ(list.mergeAll(c.flags, &out, image), 6);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(out.count(), 6);
        EXPECT_EQ(list.at(0)->name(), "bottom");
        EXPECT_EQ(list.at(0)->type(), kLayerTypeNormal);
        EXPECT_LE(maxChannelDiff(composite(), before), c.tolerance);
        if (c.flags == 2) {
            // With flags 2 the merged layer covers the paper and the layer reaching off it: that
            // one starts at (-16, -8) and ends inside the 96 x 80 paper, so the box is {-16, -8,
            // 112, 88}.
            EXPECT_EQ(list.at(0)->rect(), (Box{-16, -8, kPaper.w + 16, kPaper.h + 8}));
        }
    }
}

TEST_F(LayerMerge, FlattenedFolderShowsItsContents) {
    Recipe inner = layerRecipe("inner", kBlendNormal, 255, 1);
    inner.rect = {40, 30, 100, 70};
    Recipe sub = layerRecipe("sub", kBlendNormal, 160, 2);
    build({Recipe{"paper"}, folderRecipe("folder", 120), inner, folderRecipe("nested", 200, 1), sub,
           Recipe{"top"}});
    const std::vector<std::uint32_t> before = composite();
    std::int32_t n = 0;
    Rect shown;
    // flattenFolder only builds the new layer. The list changes with replaceRun, which swaps the
    // folder row and the n rows above it for flat. n is 3 for inner, nested and sub, leaving out
    // the folder itself.
    std::unique_ptr<LayerBase> flat = list.flattenFolder(1, &n, &shown);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(flat->name(), "folder");
    // The paper and inner together: 40 + 100 = 140 wide and 30 + 70 = 100 high, so the part of
    // inner off the paper has room too.
    EXPECT_EQ(flat->rect(), (Box{0, 0, 140, 100}));
    LayerPtrList out;
    ASSERT_TRUE(list.replaceRun(1, std::move(flat), n, out));
    EXPECT_EQ(names(), (std::vector<std::string>{"paper", "folder", "top"}));
    EXPECT_LE(maxChannelDiff(composite(), before), kTolerance);
}

TEST_F(LayerMerge, EveryThreadCountMergesTheSameLayer) {
    // Papers of many blocks, merged on 1, 2, 3 and 8 threads: a textured layer merged down
    // onto a faint one (the faint one's opacity and the texture go into the alpha block by
    // block), a folder flattened, a layer blended into a single-colour layer and the visible
    // layers merged keeping transparency (the block merges of each layer).
    Recipe faint = layerRecipe("faint", kBlendNormal, 170, 0);
    Recipe textured = layerRecipe("textured", kBlendMultiply, 230, 0);
    textured.rect = {-30, 17, 300, 250};
    Recipe inner = layerRecipe("inner", kBlendScreen, 200, 1);
    inner.rect = {5, -9, 280, 240};
    // Reads the layer's full rectangle, so a difference off the paper counts too.
    const auto pixels = [](const LayerBase &layer) {
        std::vector<std::uint32_t> out;
        const Box r = layer.rect();
        for (std::int32_t y = r.y; y < r.y + r.h; ++y)
            for (std::int32_t x = r.x; x < r.x + r.w; ++x) {
                std::uint32_t v = 0;
                EXPECT_TRUE(layer.getPixel({x, y}, v));
                out.push_back(v);
            }
        return out;
    };
    const struct {
        const char *what;
        std::function<std::vector<std::uint32_t>()> merge;
    } cases[] = {
        {"merge down",
         [&] {
             EXPECT_EQ(list.mergeDown(2, 1, 0, nullptr, nullptr), 1);
             return pixels(*list.at(1));
         }},
        {"flatten a folder",
         [&] {
             std::unique_ptr<LayerBase> flat = list.flattenFolder(3, nullptr, nullptr);
             // ASSERT macros return without a value and can't be used in a lambda that returns a
             // vector. Failures are noted with EXPECT instead, and the empty vector keeps a null
             // layer from being read.
             EXPECT_NE(flat, nullptr);
             return flat != nullptr ? pixels(*flat) : std::vector<std::uint32_t>{};
         }},
        // A single-colour layer's colour planes give all their blocks one image: the merge
        // into them runs in one thread, where two threads once made and freed it at once.
        {"a layer blended into a single-colour copy",
         [&] {
             std::unique_ptr<LayerBase> base =
                 list.duplicateLayerObject(list.at(1), kLayerTypeSingleColor, true);
             EXPECT_NE(base, nullptr);
             if (base == nullptr)
                 return std::vector<std::uint32_t>{};
             EXPECT_TRUE(list.blendLayerInto(*base, *list.at(2), 1));
             return pixels(*base);
         }},
        {"merge all keeping transparency",
         [&] {
             XDib32 image;
             EXPECT_TRUE(image.create(260, 230, true));
             EXPECT_EQ(list.mergeAll(1, nullptr, image), 5);
             return pixels(*list.at(0));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The run on one thread is the reference, so 1 has to stay first in the list of counts.
        // The others must equal it to the bit, with no tolerance.
        std::vector<std::uint32_t> one;
        for (const std::size_t n :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}}) {
            SCOPED_TRACE(std::to_string(n) + " threads");
            clearList();
            list.setPaperSize({260, 230});
            // The merges may change the stack, so each thread count starts from a new one painted
            // with the same seed. Painting comes before the thread count is set, so only the merge
            // runs under it.
            std::mt19937 rng(9);
            test::buildPaintedStack(
                list, {Recipe{"paper"}, faint, textured, folderRecipe("folder", 190), inner}, rng);
            ASSERT_TRUE(list.at(2)->setTexture(test::rampTexture(4, true), nullptr));
            const ScopedThreadCount threads(n);
            // Small fixtures spread over the threads as large work does.
            const ScopedWorkPerThread spread(0);
            const std::vector<std::uint32_t> merged = c.merge();
            if (n == 1)
                one = merged;
            else
                EXPECT_EQ(merged, one);
        }
    }
}

TEST_F(LayerMerge, BlendLayerIntoMergesPlanesAndRestoresAttributes) {
    Recipe dst{"dst"};
    dst.border = 100;
    dst.opacity = 90;
    Recipe src{"src"};
    src.border = 100;
    src.mode = kBlendMultiply;
    src.opacity = 40;
    build({dst, src});
    LayerBase &d = *list.at(0);
    LayerBase &s = *list.at(1);
    // The last argument decides what happens to d's opacity: with 1 it is still 90 afterwards,
    // with 0 further down it becomes 255. The source's opacity and mode come out as they went in.
    ASSERT_TRUE(list.blendLayerInto(d, s, 1));
    EXPECT_EQ(d.attrs().opacity, 90);
    EXPECT_EQ(s.attrs().opacity, 40);
    EXPECT_EQ(s.attrs().blendMode, kBlendMultiply);

    // The border planes merged: value d0 = screen(d0, s0), border d1 = screen(d1 (255 -
    // s0) / 255, (255 - d0) s1 / 255) with the old d0.
    const auto u = [](int a, int b) { return a + b - a * b / 255; };
    const std::uint8_t s0 = 200;
    const Point at{3, 3};
    // With d0 = 0 the factor (255 - d0) / 255 is 1, and the first plane must come out as s0
    // itself.
    ASSERT_TRUE(list.at(0)->extraPlanes()->plane(0)->fill(0));
    std::uint8_t d1 = 0, s1 = 0, out0 = 0, out1 = 0;
    ASSERT_EQ(s.extraPlanes()->plane(0)->writeRow(at, 1, &s0, 1), 1u);
    ASSERT_EQ(d.extraPlanes()->plane(1)->readRow(at, 1, &d1, 1), 1u);
    ASSERT_EQ(s.extraPlanes()->plane(1)->readRow(at, 1, &s1, 1), 1u);
    ASSERT_TRUE(list.blendLayerInto(d, s, 0));
    ASSERT_EQ(d.extraPlanes()->plane(0)->readRow(at, 1, &out0, 1), 1u);
    ASSERT_EQ(d.extraPlanes()->plane(1)->readRow(at, 1, &out1, 1), 1u);
    EXPECT_EQ(out0, s0);
    // For d1 = s1 = 100, say: 100 * 55 / 255 = 21, then u(21, 100) = 121 - 8 = 113. The source's
    // opacity of 40 has no part in it.
    EXPECT_EQ(out1, u(d1 * (255 - s0) / 255, 255 * s1 / 255));
    EXPECT_EQ(d.attrs().opacity, 255) << "the merge took the opacity in";
}

TEST_F(LayerMerge, FailedMergesLeaveTheStackAsItWas) {
    Recipe clip{"clip"};
    clip.clipped = true;
    build({Recipe{"a"}, Recipe{"b"}, clip, folderRecipe("f", 255),
           layerRecipe("in", kBlendNormal, 255, 1)});
    const std::vector<const LayerBase *> was = objects();
    const std::vector<std::uint32_t> before = composite();
    XDib32 image;
    ASSERT_TRUE(image.create(kPaper.w, kPaper.h, true));
    struct Case {
        const char *what;
        // How many new layers the list may still hand out: 0 makes the first request fail, 1 the
        // second, and -1 lifts the limit. The cases with -1 are refused because of the rows they
        // name.
        std::int32_t ration;
        std::function<bool()> fails;
    };
    LayerPtrList out;
    Box rect;
    const Case cases[] = {
        {"merge down", 0, [&] { return list.mergeDown(1, 0, 0, nullptr, nullptr) == -1; }},
        {"move down, no empty layer", 1,
         [&] { return list.mergeDown(1, 0, 2, nullptr, nullptr) == -1; }},
        {"merge onto the clipping base", 0,
         [&] { return list.mergeDown(2, 1, 0, nullptr, nullptr) == -1; }},
        {"clip group", 0, [&] { return list.mergeClipGroup(1, rect, &out) == 0; }},
        {"merge all", 0, [&] { return list.mergeAll(0, &out, image) == 0; }},
        {"merge all keeping transparency", 0, [&] { return list.mergeAll(1, &out, image) == 0; }},
        {"folder", 0, [&] { return list.flattenFolder(3, nullptr, nullptr) == nullptr; }},
        {"not a folder", -1, [&] { return list.flattenFolder(2, nullptr, nullptr) == nullptr; }},
        {"merge down onto a folder", -1,
         [&] { return list.mergeDown(4, 3, 0, nullptr, nullptr) == -1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        list.ration(c.ration);
        EXPECT_TRUE(c.fails());
        list.ration(-1);
        // These must be the same objects in the same order, not equal copies. The cases share one
        // stack, so each also relies on the one before having left it whole.
        EXPECT_EQ(objects(), was);
        EXPECT_EQ(out.count(), 0);
    }
    // Unchanged pointers don't show writes into a layer's pixels; comparing the picture does.
    EXPECT_EQ(composite(), before);
}

} // namespace
} // namespace morvane
