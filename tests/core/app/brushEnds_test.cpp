/*
 * Tests of BrushEnds, which keeps one brush for the pen end and one for the eraser end of a tablet
 * pen. The fixture links a fake brush set and a fake listener and loads the pair from the default
 * set, so each test starts on the pen end in mode 0. Tests then edit the brush in place through
 * current() and check what later mode, blend and toggle calls keep, restore or refuse. The last
 * ones follow the brush into prepareStrokeBrush, where the edited tip and the layer's protections
 * are added.
 */
#include "core/app/brushEnds.h"
#include "core/brush/penMethodEntry.h"
#include "core/brush/penMethodSet.h"
#include "core/cmd/cmdMngr.h"
#include "core/paper/layers/layerList.h"
#include "core/paper/paper.h"

#include <gtest/gtest.h>

#include <memory>

namespace morvane {
namespace {

// The brush-set window: one set whose entries the ends load from.
struct FakeBrushSet : BrushSetLink {
    // Tests move brushIndex in here directly to act as if the user had picked another entry,
    // without loading a brush into the ends.
    PenMethodSet set;
    std::int32_t commits = 0;
    std::int32_t refreshes = 0;

    FakeBrushSet() { set.buildDefaults(); }
    void refresh(bool) override { ++refreshes; }
    void commitEdits(bool, bool) override { ++commits; }
    // setIndex is written even when the entry is missing and the result is null.
    const PenMethodObj *activeSetBrush(bool isPenEnd, std::int32_t &setIndex) override {
        setIndex = isPenEnd ? set.brushIndex : set.eraserIndex;
        const PenMethodEntry *e = set.at(setIndex);
        return e != nullptr ? e->current() : nullptr;
    }
};

struct FakeWindows : BrushEndsListener {
    std::int32_t shown = 0;
    std::int32_t penTones = 0;
    PenShapeObj tip;
    bool hasTip = false;
    void showBrush(const PenMethodObj &, bool) override { ++shown; }
    void applyBrushPenTone(const PenMethodObj &, bool) override { ++penTones; }
    // Null until a test sets hasTip, so filling tip alone changes nothing.
    const PenShapeObj *editedTip() override { return hasTip ? &tip : nullptr; }
};

class BrushEndsTest : public ::testing::Test {
protected:
    // The fakes are declared before ends, which is given their addresses: members are destroyed in
    // reverse order, so both outlive it.
    FakeBrushSet brushSet;
    FakeWindows windows;
    BrushEnds ends;

    void SetUp() override {
        ends.setBrushSet(&brushSet);
        ends.setListener(&windows);
        ends.create();
        ends.loadBrushPair(brushSet.set);
    }
    // The kind is not the mode number: mode 6 has kind 2 and mode 7 has kind 3.
    std::int32_t kind() const { return ends.current().params.kind; }
};

TEST_F(BrushEndsTest, StartsWithThePenOfTheSetAndTheEraserEnd) {
    EXPECT_TRUE(ends.isPenEnd());
    EXPECT_EQ(ends.current().name, "ペン");
    EXPECT_EQ(ends.currentMode(), 0);
    ASSERT_TRUE(ends.selectEnd(false));
    EXPECT_EQ(ends.current().name, "消しゴム");
    EXPECT_EQ(ends.currentMode(), 7);
    // Counted after the switch, so that a reload by the repeated call would show as a higher
    // number.
    const std::int32_t shown = windows.shown;
    EXPECT_TRUE(ends.selectEnd(false)); // a tablet repeating the eraser state reloads nothing
    EXPECT_EQ(windows.shown, shown);
    ASSERT_TRUE(ends.selectEnd(true));
    EXPECT_EQ(ends.current().name, "ペン");
}

TEST_F(BrushEndsTest, ModeMemoryBringsBackTheWholeBrushAndModeOnlyKeepsTheRest) {
    // Leaving mode 0 stores this edit in its memory. Mode 2 then shows its own 400, and coming
    // back to mode 0 brings 420 again.
    ends.current().params.density = 420;
    ASSERT_TRUE(ends.selectMode(2, false, false, false)); // "水彩" from the menu
    EXPECT_EQ(ends.remembered(0).params.density, 420);
    EXPECT_EQ(ends.current().name, "水彩");
    EXPECT_EQ(ends.current().params.density, 400);
    ASSERT_TRUE(ends.selectMode(0, false, false, false));
    EXPECT_EQ(ends.current().params.density, 420);
    EXPECT_FALSE(ends.selectMode(0, false, false, false)); // already current
    EXPECT_FALSE(ends.selectMode(16, true, false, false));

    // The third argument takes only the kind and the mode options from mode 6; density 420, blend
    // 3 and the name stay those of the mode 0 brush.
    ends.current().params.blendMode = 3;
    ASSERT_TRUE(ends.selectMode(6, false, true, false)); // with Shift: the mode alone
    EXPECT_EQ(kind(), 2);
    EXPECT_EQ(ends.current().params.modeOptions[0], 20);
    EXPECT_EQ(ends.current().params.density, 420);
    EXPECT_EQ(ends.current().params.blendMode, 3);
    EXPECT_EQ(ends.current().name, "ペン");
}

TEST_F(BrushEndsTest, ModeToggleGoesBackToTheSetBrushsOwnMode) {
    ASSERT_TRUE(ends.runCommand(BrushEnds::kToggleModeFirst + 7)); // eraser
    EXPECT_EQ(kind(), 3);
    EXPECT_TRUE(ends.modeToggle().inForce());
    ends.current().params.density = 10; // edits while the toggle holds do not matter
    // Moving from 7 to 6 keeps the prior mode at 0, not 7, so the second toggle of 6 ends in mode
    // 0.
    ASSERT_TRUE(ends.runCommand(BrushEnds::kToggleModeFirst + 6)); // another mode moves it
    EXPECT_EQ(kind(), 2);
    EXPECT_EQ(ends.modeToggle().priorMode, 0);
    ASSERT_TRUE(ends.runCommand(BrushEnds::kToggleModeFirst + 6)); // the same one goes back
    EXPECT_EQ(kind(), 0);
    EXPECT_EQ(ends.current().params.penFlag, 1);
    EXPECT_FALSE(ends.modeToggle().active);
}

TEST_F(BrushEndsTest, ModeToggleRestartsForAnotherSetEntry) {
    ASSERT_TRUE(ends.toggleMode(7));
    // With the same entry the second toggle of 7 would go back. Under entry 2 it starts anew, with
    // that entry's mode 2 as the one to return to.
    brushSet.set.brushIndex = 2; // another entry became current
    ASSERT_TRUE(ends.toggleMode(7));
    EXPECT_TRUE(ends.modeToggle().inForce());
    EXPECT_EQ(ends.modeToggle().priorMode, 2);
    EXPECT_EQ(kind(), 3);
}

TEST_F(BrushEndsTest, WhileAToggleHoldsTheMemoryIsNotWritten) {
    const std::int32_t density = ends.remembered(7).params.density;
    ASSERT_TRUE(ends.toggleMode(7));
    // Without the toggle, selecting another mode would store this 11 as mode 7's density.
    ends.current().params.density = 11;
    ASSERT_TRUE(ends.selectMode(2, false, false, false));
    EXPECT_EQ(ends.remembered(7).params.density, density);
}

TEST_F(BrushEndsTest, BlendOnlyForBlendableKindsAndBadVariantsKeepTheOld) {
    ASSERT_TRUE(ends.setBlend(4, 1, false));
    EXPECT_EQ(ends.current().params.blendVariant, 1);
    // Variant 3 is refused but the call still succeeds: the blend becomes 5 and the variant stays
    // 1.
    ASSERT_TRUE(ends.setBlend(5, 3, false));
    EXPECT_EQ(ends.current().params.blendMode, 5);
    EXPECT_EQ(ends.current().params.blendVariant, 1);
    EXPECT_FALSE(ends.setBlend(23, 0, false));
    EXPECT_FALSE(ends.setBlend(-1, 0, false));
    // Blend 5 is still set when the loop starts, so reading 0 shows both that the mode change
    // dropped it and that the refused call did not write 1.
    for (std::int32_t mode : {7, 11, 14, 15}) { // eraser, burn, filter, colour replace
        ASSERT_TRUE(ends.selectMode(mode, false, false, true));
        EXPECT_FALSE(ends.setBlend(1, 0, false)) << mode;
        EXPECT_EQ(ends.current().params.blendMode, 0);
    }
}

TEST_F(BrushEndsTest, BlendToggleTakesThePriorFromTheSet) {
    // The toggle goes back to the set entry's blend 0, so this 9 is lost.
    ends.current().params.blendMode = 9; // edited, not stored in the set
    ASSERT_TRUE(ends.runCommand(BrushEnds::kToggleBlendFirst + 1));
    EXPECT_EQ(ends.current().params.blendMode, 1);
    ASSERT_TRUE(ends.runCommand(BrushEnds::kToggleBlendFirst + 1));
    EXPECT_EQ(ends.current().params.blendMode, 0);
    EXPECT_FALSE(ends.runCommand(BrushEnds::kSetBlendFirst + 9));
}

TEST_F(BrushEndsTest, ExtendedModes) {
    ASSERT_TRUE(ends.selectMode(13, false, false, false)); // "透明水彩"
    ASSERT_TRUE(ends.setExtMode(40));
    EXPECT_EQ(ends.current().params.modeOptions[3], 4);
    ASSERT_TRUE(ends.selectMode(14, false, false, false)); // "フィルタ"
    ASSERT_TRUE(ends.setExtMode(3));                       // gamma: option 100
    // 100 is beyond sharpen's range; getting 20 and not 50 shows that the default is taken instead
    // of the nearest limit.
    ends.current().params.modeOptions[0] = 100;
    ASSERT_TRUE(ends.setExtMode(0)); // sharpen: 0..50, default 20
    EXPECT_EQ(ends.current().params.modeOptions[0], 20);
    ASSERT_TRUE(ends.setExtMode(6)); // grey: no options
    EXPECT_EQ(ends.current().params.modeOptions[0], 0);
    ASSERT_TRUE(ends.selectMode(0, false, false, false));
    EXPECT_FALSE(ends.setExtMode(1));
}

TEST_F(BrushEndsTest, DensityByteAndTheEditedTip) {
    EXPECT_EQ(ends.densityByte(), 255);
    ends.current().params.density = 10;
    EXPECT_EQ(ends.densityByte(), 5);
    // Mode 0 is current, so a tip borrowed from mode 2 has to reach the stroke brush through
    // editedTip().
    windows.tip.assign(ends.remembered(2).tip);
    windows.hasTip = true;
    PenMethodObj &brush = ends.prepareStrokeBrush(nullptr);
    EXPECT_TRUE(brush.tip.equals(ends.remembered(2).tip));
    EXPECT_EQ(brush.params.alphaProtect, 0);
}

TEST_F(BrushEndsTest, StrokeBrushCarriesTheCurrentLayersProtections) {
    CmdMngr mgr;
    ASSERT_TRUE(mgr.paper().setup({16, 12}, 72));
    ASSERT_TRUE(mgr.setup(1, 65536, 500, 500));
    ASSERT_EQ(mgr.paper().layers().addLayer(0, {0, 0, 16, 12}, 0, 255, kLayerTypeNormal), 1);
    mgr.paper().layers().renumber();
    mgr.paper().setCurrentLayer(1, false);
    LayerAttrs &attrs = mgr.paper().layers().at(1)->attrs();
    const struct Case {
        std::uint8_t alpha;
        std::uint8_t colour;
    } cases[] = {{1, 0}, {0, 255}, {1, 255}, {0, 0}};
    // The unprotected case comes last, after both protections were on, so a flag left over from an
    // earlier stroke would be caught.
    for (const Case c : cases) {
        attrs.alphaProtect = c.alpha;
        attrs.colorProtect = c.colour;
        const PenMethodObj &brush = ends.prepareStrokeBrush(&mgr);
        EXPECT_EQ(brush.params.alphaProtect, c.alpha);
        EXPECT_EQ(brush.params.colourProtect, c.colour);
        EXPECT_TRUE(brush.valid);
    }
    // Only the current layer counts; without a paper the brush is unprotected.
    attrs.alphaProtect = 1;
    // The last case left layer 1 without colour protection, so 255 here would show up if the wrong
    // layer were read.
    mgr.paper().layers().at(0)->attrs().colorProtect = 255;
    EXPECT_EQ(ends.prepareStrokeBrush(&mgr).params.colourProtect, 0);
    EXPECT_EQ(ends.prepareStrokeBrush(nullptr).params.alphaProtect, 0);
}

TEST_F(BrushEndsTest, SettingAnInvalidBrushChangesNothing) {
    PenMethodObj blank;
    // A copy, since a reference into the current brush would change along with it and hide the
    // difference.
    const std::string name = ends.current().name;
    EXPECT_FALSE(ends.setCurrentBrush(blank));
    EXPECT_EQ(ends.current().name, name);
}

} // namespace
} // namespace morvane
