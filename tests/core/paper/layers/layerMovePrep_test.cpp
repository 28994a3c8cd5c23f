/*
 * Prepares moves of layers, folders and masked parts on a small stack and checks which layers an
 * EditTarget holds afterwards. The fixture puts one colour inside the selection and another
 * outside it, so two pixels tell which side a layer holds. A test aims an EditTarget at a row,
 * calls a prepare function and reads the working layers, the pairs and who owns them. A prepared
 * layer is either a copy the target owns or a row borrowed from the list, and the list itself has
 * to stay as it was.
 */
#include "core/paper/layers/layerMovePrep.h"

#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/paper/layers/editTarget.h"
#include "core/paper/layers/layerBase.h"
#include "core/paper/masks/maskList.h"
#include "platform/cpuLevel.h"
#include "support/layerStackFixture.h"
#include "support/maskFixture.h"
#include "support/rationedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// What a pixel shows: the colour when opaque, 0 when transparent.
std::uint32_t shown(const LayerBase &layer, std::int32_t x, std::int32_t y) {
    const std::uint32_t v = test::pixelAt(layer, x, y);
    // A transparent pixel can still carry colour bits, so comparing v itself could fail. A partly
    // transparent pixel keeps its alpha here and so matches neither an opaque colour nor 0.
    return v >> 24 == 0 ? 0 : v;
}

// A 100 x 80 paper. Row 0 "下絵" and every layer inside folder F (row 1) hold an opaque red
// square at 12..16 x 8..12, inside the selection 10..20 x 5..15, and an opaque blue one at
// 25..29 x 20..24, outside it. F holds layer A (2), folder G (3) with layer B (4); layer C (5)
// lies above F.
class MovePreparation : public ::testing::Test {
protected:
    static constexpr Size kPaper{100, 80};
    void SetUp() override {
        list.setPaperSize(kPaper);
        masks.setPaperSize(kPaper);
        const struct {
            const char *name;
            std::int32_t depth;
            bool folder;
        } rows[] = {{"下絵", 0, false}, {"F", 0, true},  {"A", 1, false},
                    {"G", 1, true},     {"B", 2, false}, {"C", 0, false}};
        for (const auto &r : rows) {
            // The last index is passed as the place to add at, so each row goes on top of the
            // earlier ones and the table order is the row order. Only addFolder is given the
            // depth, which is why setDepth follows for both kinds.
            const std::int32_t at =
                r.folder ? list.addFolder(list.count() - 1, 255, true, r.depth, nullptr)
                         : list.addLayer(list.count() - 1, Box::fromSize(kPaper), 0, 255,
                                         kLayerTypeNormal);
            ASSERT_EQ(at, list.count() - 1);
            LayerBase &layer = *list.at(at);
            layer.setName(r.name);
            layer.setDepth(r.depth);
            if (!r.folder) {
                ASSERT_TRUE(layer.fillChannels({12, 8, 4, 4}, kRed, 15));
                ASSERT_TRUE(layer.fillChannels({25, 20, 4, 4}, kBlue, 15));
            }
        }
        list.renumber();
        test::expectConsistent(list);
        // Full strength over the whole selection and no soft edge: a cut leaves a square either
        // complete or gone, so expectSide can judge it by one pixel.
        mask = test::makeMask(masks, {10, 5, 10, 10}, [](auto, auto) { return 255; });
        ASSERT_NE(mask, nullptr);
    }
    // A cutOut of 1 asks for the source to be cut out of its row, 0 for the row to be kept. An
    // inside of 1 moves the selected part, 0 the rest. margin and wholeImage are not touched, so a
    // test that needs them sets them itself.
    static void aim(EditTarget &t, std::int32_t row, std::uint32_t kind, std::uint8_t cutOut,
                    std::uint8_t inside) {
        t.layerIndex = row;
        t.kind = kind;
        t.copyOption = cutOut;
        t.shiftOption = inside;
    }
    // The side of the selection a layer holds: the red square (inside), the blue one
    // (outside), or both.
    static void expectSide(const LayerBase &layer, bool red, bool blue) {
        EXPECT_EQ(shown(layer, 13, 9), red ? kRed : 0u) << layer.name();
        EXPECT_EQ(shown(layer, 26, 21), blue ? kBlue : 0u) << layer.name();
    }
    // list is given the address of limits, so limits is declared first and destroyed last.
    PaperLimits limits;
    test::RationedList list{&limits};
    MaskList masks;
    std::unique_ptr<Mask> mask;
};

TEST_F(MovePreparation, AWholeLayerMovesAsACopy) {
    // Margin 0 gives a copy over the paper's box. With 20 the left edge 12 - 20 = -8 and the top 8
    // - 20 = -12 pass the paper, while 29 + 20 = 49 and 24 + 20 = 44 do not, so the copy spans
    // -8..100 x -12..80, which is 108 x 92.
    const struct {
        std::int32_t margin;
        std::uint8_t cutOut;
        Box copyRect;
    } cases[] = {
        {0, 0, {0, 0, 100, 80}},
        // The content 12..29 x 8..24 grown by 20 reaches past the paper.
        {20, 1, {-8, -12, 108, 92}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.margin);
        EditTarget t;
        aim(t, 0, EditTarget::kLayer, c.cutOut, 0);
        t.margin = c.margin;
        t.setSecondLayer(list.cloneLayer(5)); // left over from an earlier preparation
        ASSERT_TRUE(prepareMove(list, t));
        ASSERT_NE(t.layerCopy.layer, nullptr);
        EXPECT_TRUE(t.layerCopy.owns());
        EXPECT_EQ(t.layerCopy.layer->name(), "下絵");
        EXPECT_EQ(t.layerCopy.layer->rect(), c.copyRect);
        expectSide(*t.layerCopy.layer, true, true);
        EXPECT_EQ(t.rect, list.at(0)->rect());
        // The clone stored above has to be gone: a whole layer has no second side.
        EXPECT_EQ(t.secondLayer.layer, nullptr);
        // A kept layer stays behind as the row itself, borrowed from the list; after a cut nothing
        // stays behind.
        EXPECT_EQ(t.backLayer, c.cutOut ? nullptr : list.at(0));
    }
}

TEST_F(MovePreparation, AFolderMovesFlattened) {
    for (std::uint8_t cutOut : {0, 1}) {
        EditTarget t;
        aim(t, 1, EditTarget::kLayer, cutOut, 0);
        ASSERT_TRUE(prepareMove(list, t));
        const LayerBase *flat = t.layerCopy.layer;
        ASSERT_NE(flat, nullptr);
        EXPECT_EQ(flat->type(), kLayerTypeNormal);
        EXPECT_EQ(flat->name(), "F");
        expectSide(*flat, true, true);
        EXPECT_EQ(t.pairCount, 3);
        EXPECT_EQ(t.rect, flat->rect());
        // For a folder the layer left behind is the flattened one and not list.at(1), so backLayer
        // and layerCopy then point at the same object.
        EXPECT_EQ(t.backLayer, cutOut ? nullptr : flat);
        // Releasing the flattened layer also lets go of it as the layer left behind.
        EXPECT_TRUE(t.releaseWorkingLayers());
        EXPECT_EQ(t.backLayer, nullptr);
    }
}

TEST_F(MovePreparation, TheSelectedPartAndTheRestAreCutApart) {
    for (std::uint8_t inside : {1, 0}) {
        SCOPED_TRACE(int{inside});
        EditTarget t;
        aim(t, 0, EditTarget::kMask, 1, inside);
        ASSERT_TRUE(prepareMaskedMove(list, t, *mask));
        ASSERT_TRUE(t.layerCopy.owns());
        ASSERT_TRUE(t.secondLayer.owns());
        // With inside 1 the first layer gets the red square and the second the blue one; with 0
        // the two swap. Together they hold the whole row.
        expectSide(*t.layerCopy.layer, inside, !inside);
        expectSide(*t.secondLayer.layer, !inside, inside);
        EXPECT_EQ(t.layerCopy.layer->name(), "下絵");
        EXPECT_EQ(t.rect, t.layerCopy.layer->rect());
        EXPECT_EQ(t.pairCount, -1) << "a layer has no pairs";
        EXPECT_EQ(t.pairs.size(), 0);
        expectSide(*list.at(0), true, true);
    }
}

TEST_F(MovePreparation, KeepingTheRowBorrowsIt) {
    EditTarget t;
    aim(t, 0, EditTarget::kMask, 0, 1);
    ASSERT_TRUE(prepareMaskedMoveKeep(list, t, *mask));
    EXPECT_EQ(t.layerCopy.layer, list.at(0));
    EXPECT_FALSE(t.layerCopy.owns());
    ASSERT_TRUE(t.secondLayer.owns());
    expectSide(*t.secondLayer.layer, false, true);
    EXPECT_EQ(t.rect, list.at(0)->rect());
    // layerCopy still points at row 0 here, so the reset may free only the second layer; freeing
    // both would destroy a layer the list holds.
    EXPECT_TRUE(t.reset()) << "the second layer was owned";
    EXPECT_EQ(t.secondLayer.layer, nullptr);
    EXPECT_NE(list.at(0), nullptr);
}

TEST_F(MovePreparation, AFolderIsCutRowByRowIntoPairs) {
    const auto rows = test::objects(list);
    {
        EditTarget t;
        aim(t, 1, EditTarget::kMask, 1, 1);
        ASSERT_TRUE(prepareMaskedMove(list, t, *mask));
        EXPECT_TRUE(t.layerCopy.layer->isFolder()) << "the folder row stands for itself";
        EXPECT_EQ(t.layerCopy.layer->name(), "F");
        ASSERT_EQ(t.pairCount, 3);
        ASSERT_EQ(t.pairs.size(), 3);
        // Pair i belongs to row 2 + i, that is A, G and B in stack order. F itself is not among
        // the pairs, since layerCopy stands for it. G gets a pair as well, of which only the
        // ownership and the name are checked.
        for (std::int64_t i = 0; i < 3; ++i) {
            const LayerPair &pair = t.pairs[i];
            ASSERT_TRUE(pair.ownsFirst && pair.ownsSecond);
            EXPECT_EQ(pair.first->name(), rows[static_cast<std::size_t>(2 + i)]->name());
            if (pair.first->isFolder())
                continue;
            expectSide(*pair.first, true, false);
            expectSide(*pair.second, false, true);
        }
    }
    {
        EditTarget t;
        aim(t, 1, EditTarget::kMask, 0, 1);
        ASSERT_TRUE(prepareMaskedMoveKeep(list, t, *mask));
        ASSERT_EQ(t.pairCount, 3);
        for (std::int64_t i = 0; i < 3; ++i) {
            EXPECT_FALSE(t.pairs[i].ownsFirst);
            // In a kept folder the first of a pair is the very row object, compared by address,
            // and only the second is a copy to be freed.
            EXPECT_EQ(t.pairs[i].first, rows[static_cast<std::size_t>(2 + i)]);
            EXPECT_TRUE(t.pairs[i].ownsSecond);
        }
    }
    EXPECT_EQ(test::objects(list), rows) << "the stack is only read";

    // A flattened folder uses no pairs, only their count; a layer has none.
    EditTarget whole;
    aim(whole, 1, EditTarget::kMask, 1, 1);
    whole.wholeImage = true;
    // The return value is 0 on success, also when there are no pairs to make, and -1 for a row
    // outside the stack, such as 9 among six rows.
    EXPECT_EQ(prepareFolderParts(list, whole, *mask, true), 0);
    EXPECT_EQ(whole.pairCount, 3);
    EXPECT_EQ(whole.pairs.size(), 0);
    EditTarget layer;
    aim(layer, 5, EditTarget::kMask, 1, 1);
    EXPECT_EQ(prepareFolderParts(list, layer, *mask, true), 0);
    EXPECT_EQ(layer.pairCount, -1);
    EditTarget missing;
    aim(missing, 9, EditTarget::kMask, 1, 1);
    EXPECT_EQ(prepareFolderParts(list, missing, *mask, true), -1);
}

TEST_F(MovePreparation, AFlattenedFolderIsCutByTheMask) {
    for (std::uint8_t cutOut : {1, 0}) {
        SCOPED_TRACE(int{cutOut});
        EditTarget t;
        aim(t, 1, EditTarget::kMask, cutOut, 1);
        t.wholeImage = true;
        ASSERT_TRUE(prepareMaskedMove(list, t, *mask));
        ASSERT_TRUE(t.layerCopy.owns());
        ASSERT_TRUE(t.secondLayer.owns());
        EXPECT_FALSE(t.layerCopy.layer->isFolder());
        // Cut out, the first layer is the selected part; else the flattened folder whole.
        expectSide(*t.layerCopy.layer, true, !cutOut);
        expectSide(*t.secondLayer.layer, false, true);
        EXPECT_EQ(t.pairCount, 3);
        EXPECT_EQ(t.pairs.size(), 0);
        EXPECT_EQ(t.rect, t.layerCopy.layer->rect());
    }
    EditTarget parts;
    aim(parts, 1, EditTarget::kMask, 1, 1);
    EXPECT_TRUE(prepareFolderMerged(list, parts, *mask)) << "nothing to do without wholeImage";
    EXPECT_EQ(parts.layerCopy.layer, nullptr);
}

TEST_F(MovePreparation, TheSourceSwitchesBetweenTheCutOutAndTheRow) {
    EditTarget t;
    aim(t, 0, EditTarget::kMask, 0, 1);
    ASSERT_TRUE(prepareMaskedMoveKeep(list, t, *mask));
    ASSERT_TRUE(setMaskedSource(list, t, mask.get(), true));
    EXPECT_EQ(t.copyOption, 1);
    ASSERT_TRUE(t.layerCopy.owns());
    expectSide(*t.layerCopy.layer, true, false);
    const LayerBase *cut = t.layerCopy.layer;
    // Asking for the state already reached succeeds without a new copy, so pointers to the cut-out
    // layer stay valid.
    EXPECT_TRUE(setMaskedSource(list, t, mask.get(), true));
    EXPECT_EQ(t.layerCopy.layer, cut) << "already cut out";
    ASSERT_TRUE(setMaskedSource(list, t, mask.get(), false));
    EXPECT_EQ(t.copyOption, 0);
    EXPECT_EQ(t.layerCopy.layer, list.at(0));
    EXPECT_FALSE(t.layerCopy.owns());

    // Without a mask, or for a target of another kind, there is nothing to cut by, and a refusal
    // must leave copyOption as it was.
    EXPECT_FALSE(setMaskedSource(list, t, nullptr, true));
    t.kind = EditTarget::kLayer;
    EXPECT_FALSE(setMaskedSource(list, t, mask.get(), true));
    EXPECT_EQ(t.copyOption, 0);
}

// A copy that cannot be made fails the preparation; the stack is untouched, the pairs made
// on the way are gone, and what an earlier step stored waits for the reset.
TEST_F(MovePreparation, FailuresLeaveTheStackAndDropPartialPairs) {
    const auto rows = test::objects(list);
    const struct {
        const char *what;
        // How many more layers the list makes before it fails; -1 lifts the ration. With 1 the
        // first side of the cut is made and the second fails, with 0 the very first copy fails.
        std::int32_t ration;
        std::function<bool(EditTarget &)> prepare;
    } cases[] = {
        {"a layer copy", 0, [&](EditTarget &t) { return prepareMove(list, t); }},
        {"the second side", 1, [&](EditTarget &t) { return prepareMaskedMove(list, t, *mask); }},
        // Two for the folder row, two for A, then G's copy fails.
        {"the second pair", 4,
         [&](EditTarget &t) {
             t.layerIndex = 1;
             return prepareMaskedMove(list, t, *mask);
         }},
        {"a flattened folder", 0,
         [&](EditTarget &t) {
             t.layerIndex = 1;
             t.wholeImage = true;
             return prepareMaskedMove(list, t, *mask);
         }},
        {"the cut-out source", 0,
         [&](EditTarget &t) { return setMaskedSource(list, t, mask.get(), true); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EditTarget t;
        aim(t, 0, EditTarget::kMask, 0, 1);
        list.ration(c.ration);
        EXPECT_FALSE(c.prepare(t));
        list.ration(-1);
        EXPECT_EQ(t.pairs.size(), 0);
        EXPECT_EQ(t.pairCount, -1);
        // aim set this to 0. The cut-out source would have turned it to 1 on success, so a failed
        // copy must not leave the option switched.
        EXPECT_EQ(t.copyOption, 0);
        EXPECT_EQ(test::objects(list), rows);
        test::expectConsistent(list);
    }
}

} // namespace
} // namespace morvane
