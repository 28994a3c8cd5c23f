/*
 * Drives layer undo records through a real paper and undo stack to pin down who owns a layer or
 * mask at each moment. A change is first made on the paper, which hands out the old object; that
 * object moves into an UndoInfo, and a successful push moves it on into the record. Undo and redo
 * then exchange it with the one in the list. A refused push has to leave the objects with the
 * caller, and a failed undo has to leave both paper and record as they were.
 */
#include "core/cmd/layerUndoRecord_p.h"

#include "core/base/paperLimits.h"
#include "core/blend/blendDispatch.h"
#include "core/blend/blendModeTable.h"
#include "core/cmd/undoStack.h"
#include "core/paper/layers/layerCache.h"
#include "core/paper/layers/layerPtrList.h"
#include "core/paper/masks/maskList.h"
#include "core/paper/paper.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <memory>

namespace morvane {
namespace {

// Counts the layers that die, to see who owns a layer when a record goes.
int deletedLayers = 0;
// Only layers made as this type are counted; the ones the paper makes for itself die without
// touching the counter.
class CountedLayer : public Layer {
public:
    using Layer::Layer;
    ~CountedLayer() override { ++deletedLayers; }
};

class LayerUndoRecordTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initBlendEngine(detectCpuLevel());
        BlendModeTable::init();
    }
    // The paper comes with row 0, so the layer added here is row 1 and each test begins with two
    // rows. The paper must be set up before the history is attached to it.
    void SetUp() override {
        limits.maxWidth = 4000;
        limits.maxHeight = 4000;
        ASSERT_TRUE(paper.setup({32, 32}, 72));
        ASSERT_EQ(paper.layers().addLayer(0, {0, 0, 32, 32}, 0, 255, 1), 1);
        paper.layers().renumber();
        history.attach(&paper, &cache);
        history.setLimit(10);
        // The counter is shared by all tests, and layers of an earlier fixture may die after that
        // test's body has ended, so it is cleared for each test.
        deletedLayers = 0;
    }
    // Pushes and binds, as the command path does.
    std::int32_t push(UndoInfo &info) {
        // A refused push gives 0 and leaves no new record, so peekUndo must not be marked then: it
        // could be an older record or none.
        const std::int32_t serial = history.push(info);
        if (serial > 0)
            history.peekUndo()->bound = true;
        return serial;
    }
    // The layer belongs to the caller until it is moved into the paper or an UndoInfo. EXPECT is
    // used because ASSERT can't return from a function that gives back a value.
    std::unique_ptr<LayerBase> countedLayer() {
        auto layer = std::make_unique<CountedLayer>(0, &paper.layers());
        LayerAttrs attrs;
        EXPECT_TRUE(layer->create({32, 32}, {0, 0, 32, 32}, attrs));
        return layer;
    }

    // The order of these members matters. The paper takes the address of limits, and the history
    // is given those of paper and cache; members are destroyed in reverse order, so the history
    // and its records go while the paper still exists.
    PaperLimits limits;
    Paper paper{&limits};
    LayerCacheCtx cache;
    UndoStack history;
};

TEST_F(LayerUndoRecordTest, CaptureRefusesMissingObjectsAndKeepsThemForTheCaller) {
    struct Case {
        std::uint8_t op;
        std::int32_t layer;
        bool withLayer;
    };
    // A swap without its old layer, a swap at a row that does not exist, an unknown
    // operation, a deletion without the deleted layer.
    for (const Case c : {Case{kLayerOpRefill, 0, false}, Case{kLayerOpRefill, 5, true},
                         Case{69, 0, true}, Case{0, 0, true}, Case{kLayerOpDelete, 0, false}}) {
        UndoInfo info(c.op);
        std::unique_ptr<LayerBase> layer = c.withLayer ? countedLayer() : nullptr;
        if (c.op == kLayerOpDelete)
            info.changes = {undoChange::RemovedLayer{c.layer, std::move(layer)}};
        else
            info.changes = {undoChange::ReplacedLayer{c.layer, std::move(layer)}};
        // Zero means refused. The checks after it look into info.changes, which must still hold
        // what was put there, since the push may take ownership only once it accepts.
        EXPECT_EQ(history.push(info), 0) << int(c.op);
        const auto *removal = std::get_if<undoChange::RemovedLayer>(&info.changes[0]);
        const bool kept =
            removal ? removal->layer.owned != nullptr
                    : std::get<undoChange::ReplacedLayer>(info.changes[0]).old.owned != nullptr;
        EXPECT_EQ(kept, c.withLayer) << "the block keeps its layer";
    }
    // Changes of other kinds handed to a layer record: a paper change and a mask change.
    const UndoRecordMaker layerRecord =
        [](const UndoRecordSetup &s) -> std::unique_ptr<UndoRecord> {
        // Makes a layer record whatever the change is, so the refusal has to come from the record
        // itself and not from the choice of record type.
        return std::make_unique<LayerUndoRecord>(s);
    };
    UndoInfo paperChange(kLayerOpDelete);
    paperChange.changes = {undoChange::LayerAndMask{0, countedLayer(), {}}};
    EXPECT_EQ(history.push(paperChange, layerRecord), 0) << "a layer record refuses a paper change";
    EXPECT_NE(std::get<undoChange::LayerAndMask>(paperChange.changes[0]).layer, nullptr);
    UndoInfo maskChange(kLayerOpNew);
    maskChange.changes = {undoChange::MaskInverted{0}};
    EXPECT_EQ(history.push(maskChange, layerRecord), 0) << "a layer record refuses a mask change";
    // None of the refusals in this test may have left a record behind.
    EXPECT_TRUE(history.undoList().empty());
}

TEST_F(LayerUndoRecordTest, ARecordDeletesOnlyTheLayerItOwns) {
    // A deletion: the record holds the deleted layer until it is undone.
    ASSERT_EQ(paper.layers().insertAt(2, countedLayer()), 2);
    std::unique_ptr<LayerBase> removed;
    ASSERT_TRUE(paper.removeLayer(2, &removed));
    UndoInfo info(kLayerOpDelete);
    info.changes[0].emplace<undoChange::RemovedLayer>(2, std::move(removed));
    ASSERT_GT(push(info), 0);
    UndoResult result;
    ASSERT_TRUE(history.undo(result));
    // Rows 0 and 1 from the setup and the restored row 2.
    EXPECT_EQ(paper.layers().count(), 3);
    // After the undo the record waits in the redo list. Clearing that list destroys it, and the
    // count stays 0 only if the undo gave its layer back to the paper.
    history.clearList(UndoStack::kRedoList);
    EXPECT_EQ(deletedLayers, 0) << "the layer is back in the paper";

    ASSERT_TRUE(paper.removeLayer(2, &removed));
    UndoInfo again(kLayerOpDelete);
    again.changes = {undoChange::RemovedLayer{2, std::move(removed)}};
    ASSERT_GT(push(again), 0);
    // This time nothing was undone, so the record still holds the layer and takes it along: the
    // count goes to exactly 1.
    history.clearList(UndoStack::kUndoList);
    EXPECT_EQ(deletedLayers, 1) << "the record owned the deleted layer";
}

TEST_F(LayerUndoRecordTest, ASwapBeyondTheListFailsWithoutChange) {
    std::unique_ptr<LayerBase> old;
    // Puts a new layer in row 1 and hands the replaced one to old, which the record will own.
    ASSERT_TRUE(paper.layers().clearLayer(1, 0xFF112233, &old));
    UndoInfo info(kLayerOpRefill);
    info.changes[0].emplace<undoChange::ReplacedLayer>(1, std::move(old));
    info.rect = {0, 0, 32, 32};
    ASSERT_GT(push(info), 0);
    // Something outside the history took the row away.
    std::unique_ptr<LayerBase> gone;
    // Only row 0 is left, so the record's row 1 now lies beyond the list.
    ASSERT_TRUE(paper.layers().detachAt(1, &gone));
    UndoResult result;
    EXPECT_FALSE(history.undo(result));
    EXPECT_EQ(paper.layers().count(), 1);
    // The record is still the next to undo and still in state 0, so the same undo can be tried
    // again once the row is back.
    EXPECT_EQ(history.peekUndo()->state(), 0);
    ASSERT_EQ(paper.layers().insertAt(1, std::move(gone)), 1);
    ASSERT_TRUE(history.undo(result));
    EXPECT_EQ(result.change.picture, ChangeReport::Picture::Area);
    EXPECT_EQ(result.change.rect, (Box{0, 0, 32, 32}));
}

TEST_F(LayerUndoRecordTest, UndoClampsTheCurrentLayerToTheList) {
    UndoInfo info(kLayerOpNew);
    info.before.currentLayer = 7;
    // Row 1 from the setup plays the added layer: undo takes it out and redo must put it back.
    info.changes = {undoChange::AddedLayer{.index = 1}};
    ASSERT_GT(push(info), 0);
    UndoResult result;
    ASSERT_TRUE(history.undo(result));
    EXPECT_EQ(paper.currentLayer(), 0) << "row 1 went, so the last row is 0";
    // State 1 marks a record that has been undone; the redo below brings it back to 0.
    EXPECT_EQ(history.peek(1)->state(), 1);
    ASSERT_TRUE(history.redo(result));
    EXPECT_EQ(history.peekUndo()->state(), 0);
}

TEST_F(LayerUndoRecordTest, ALayerChangeAndTheMaskBesideItGoBackAndForthTogether) {
    const Box square{4, 4, 8, 8};
    ASSERT_EQ(paper.masks().addMask(0, &square), 1);
    std::unique_ptr<LayerBase> oldLayer;
    ASSERT_TRUE(paper.layers().clearLayer(1, 0xFF112233, &oldLayer));
    std::unique_ptr<Mask> oldMask;
    ASSERT_TRUE(paper.masks().replaceAt(1, paper.masks().newMask(1, &square), &oldMask));
    // Plain pointers are noted before ownership moves, so the checks can tell that the very same
    // objects return and not equal copies.
    const LayerBase *layerBefore = oldLayer.get(), *layerAfter = paper.layers().at(1);
    const Mask *maskBefore = oldMask.get(), *maskAfter = paper.masks().at(1);

    // A mask that is not in the list: the record refuses both changes and takes neither.
    UndoInfo refused(kLayerOpMatrixMask);
    // The layer change alone would be fine, but there is no mask 5. The record has to check both
    // changes before it takes either; otherwise the layer would be lost to a record that never
    // comes about.
    refused.changes = {undoChange::ReplacedLayer{1, countedLayer()},
                       undoChange::MaskSlotChanged{
                           5, MaskSlotChange::exchanged(5, paper.masks().newMask(5, &square))}};
    EXPECT_EQ(push(refused), 0);
    EXPECT_NE(std::get<undoChange::ReplacedLayer>(refused.changes[0]).old.owned, nullptr);
    EXPECT_TRUE(std::get<undoChange::MaskSlotChanged>(refused.changes[1]).change.holdsMask());

    UndoInfo info(kLayerOpMatrixMask);
    info.changes = {
        undoChange::ReplacedLayer{1, std::move(oldLayer)},
        undoChange::MaskSlotChanged{1, MaskSlotChange::exchanged(1, std::move(oldMask))}};
    info.rect = {0, 0, 16, 16};
    ASSERT_GT(push(info), 0);
    UndoResult result;
    ASSERT_TRUE(history.undo(result));
    EXPECT_EQ(paper.layers().at(1), layerBefore);
    EXPECT_EQ(paper.masks().at(1), maskBefore);
    EXPECT_TRUE(result.change.has(ChangeReport::kLayerPixels));
    EXPECT_TRUE(result.change.has(ChangeReport::kMaskPixels));
    EXPECT_EQ(result.change.mask, 1);
    // Cleared so that what is checked after the redo can't be left over from the undo.
    result = {};
    ASSERT_TRUE(history.redo(result));
    EXPECT_EQ(paper.layers().at(1), layerAfter);
    EXPECT_EQ(paper.masks().at(1), maskAfter);
    EXPECT_EQ(result.change.rect, (Box{0, 0, 16, 16}));
}

} // namespace
} // namespace morvane
