/*
 * Checks how one selector runs over two tone lists laid end to end: the library tones first, then
 * the pen tones gathered from a brush set. The fixture replaces the frame's windows with callbacks
 * that count calls or hold a value, so a test can see both the selection and the redraws asked
 * for. Each test calls make() first, then picks a brush through the set's brushIndex and passes
 * the set to the holders. With three library tones, pen tone n has selector index 3 + n.
 */
#include "gui/app/frameMaterialHolders_p.h"

#include "core/brush/penMethodObj.h"
#include "core/brush/penMethodSet.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Only the line count varies, which keeps the tones of a test distinct.
ToneParams toneOf(std::int32_t lines) {
    ToneParams p;
    p.shape = 1;
    p.dpi = 300;
    p.lines = lines;
    p.density = 10;
    return p;
}

// The frame's holders over a paper-tone list of three tones, with a brush set whose entries
// 1 and 3 carry tones of their own.
class FrameMaterialHoldersTest : public ::testing::Test {
protected:
    // The paper tone is selected before the holders are built, because a shared selector takes its
    // starting index from it. The insertions expect indices 0 to 2, so a repeated call needs an
    // emptied paper list.
    void make(bool each) {
        for (std::int32_t i = 0; i < 3; ++i)
            ASSERT_EQ(paperItems.insertTone(i, toneOf(20 + i), 100, nullptr), i);
        paper.select(1);
        holders = std::make_unique<FrameMaterialHolders>(paper, each);
        holders->views.penPreview = [this] { ++previews; };
        holders->views.penToneWindow = [this] { ++toneWindow; };
        holders->views.matiereList = [this] { ++listRedraws; };
        holders->views.toneButton = [this] { ++toneButtons; };
        holders->views.editedBrush = [this] { return edited; };
        holders->views.combineMode = [this] { return combine; };
        holders->views.setCombineMode = [this](std::int32_t m) { combine = m; };
        holders->views.toneOn = [] { return true; };
        ASSERT_GT(set.buildDefaults(), 3);
        MaterialItemList tones;
        ASSERT_EQ(tones.insertTone(0, toneOf(50), 100, nullptr), 0);
        ASSERT_EQ(tones.insertTone(1, toneOf(60), 100, nullptr), 1);
        // Mode 2 differs from the starting combine value of 1, so applying brush 1 leaves a
        // visible change.
        set.at(1)->current()->setTexture(true, tones.at(0), 2);
        set.at(3)->current()->setTexture(true, tones.at(1), 1);
    }

    // Declaration order matters: members are destroyed in reverse, so the holders go before the
    // paper tones they were built over, and those before their item list.
    MaterialItemList paperItems;
    ToneMaterial paper{&paperItems, "用紙トーン"};
    std::unique_ptr<FrameMaterialHolders> holders;
    PenMethodSet set;
    PenMethodObj *edited = nullptr;
    std::int32_t combine = 1;
    int previews = 0, toneWindow = 0, listRedraws = 0, toneButtons = 0;
};

TEST_F(FrameMaterialHoldersTest, TheLibraryIsThePaperTonesUnlessEachHasItsOwn) {
    for (const bool each : {false, true}) {
        SCOPED_TRACE(each);
        paperItems.clear();
        make(each);
        EXPECT_EQ(holders->matiere().count(), each ? 0 : 3);
        holders->initMaterialSelection();
        // Shared: the selector starts on the paper tone's index.
        EXPECT_EQ(holders->selector().currentIndex(), each ? -1 : 1);
        // Removing the last paper tone while it is current re-validates the shared selector.
        paper.select(2);
        holders->selector().select(2);
        // Two tones remain, so index 2 no longer exists and the shared selector must end on 1. The
        // change is reported by hand on the next line.
        paperItems.detach(2);
        EXPECT_TRUE(holders->onMaterialListChanged(&paper, MaterialObject::kItemRemoved, 2));
        if (!each) {
            EXPECT_EQ(holders->selector().currentIndex(), 1);
        }
    }
}

TEST_F(FrameMaterialHoldersTest, AnUnknownHolderChangesNothing) {
    make(false);
    MaterialItemList other;
    ToneMaterial stranger(&other, "other");
    // Moves off the starting index 1, so that an unwanted reset would show. The counters are read
    // afterwards, leaving out any calls this selection causes.
    holders->selector().select(2);
    const int before = previews + toneButtons + listRedraws;
    EXPECT_TRUE(holders->onMaterialListChanged(&stranger, MaterialObject::kListReplaced, -1));
    EXPECT_EQ(previews + toneButtons + listRedraws, before);
    EXPECT_EQ(holders->selector().currentIndex(), 2);
}

TEST_F(FrameMaterialHoldersTest, SyncPenToneFollowsTheCurrentBrush) {
    make(false);
    struct Case {
        const char *what;
        std::int32_t brushIndex;
        bool stripTones;
        std::int32_t selector; // -2: false answered
        std::int32_t penTone;
    };
    // Brush 3 carries the second pen tone, index 1, hence selector 3 + 1 = 4. A penTone of -1 is
    // not checked.
    const Case cases[] = {
        {"a brush with its own tone: that pen tone", 3, false, 3 + 1, 1},
        {"a brush without one: the library tone", 0, false, 1, 0},
        {"a set without any tones: the library tone", 3, true, 1, -1},
        {"no current brush: false", -1, false, -2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The tones stay off for later cases, so the cases that need them come first.
        if (c.stripTones)
            for (std::int32_t i = 0; i < set.count(); ++i)
                set.at(i)->current()->textureOn = 0;
        set.brushIndex = c.brushIndex;
        // No case expects 0, so a selector left untouched fails the check.
        holders->selector().select(0);
        holders->matiere().select(1);
        const bool ok = holders->syncPenTone(&set, true);
        if (c.selector == -2) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(holders->penTones().count(), c.stripTones ? 0 : 2);
        EXPECT_EQ(holders->selector().currentIndex(), c.selector);
        if (c.penTone >= 0) {
            EXPECT_EQ(holders->penTones().currentIndex(), c.penTone);
        }
        // The library choice is remembered even while a pen tone is current.
        EXPECT_EQ(holders->savedMatiereIndex(), 1);
    }
}

TEST_F(FrameMaterialHoldersTest, ApplyingABrushTakesItsToneAndModeOrGoesBackToTheLibrary) {
    make(false);
    holders->matiere().select(2);
    set.brushIndex = 1;
    const PenMethodObj *owner = set.at(1)->current();
    ASSERT_TRUE(holders->applyBrushMatiere(owner, &set, true));
    EXPECT_EQ(holders->selector().currentIndex(), 3); // the first pen tone
    EXPECT_EQ(combine, 2);                            // the brush's own combine mode
    EXPECT_TRUE(holders->selector().isEnabled());
    EXPECT_GT(listRedraws, 0);
    EXPECT_GT(toneWindow, 0);

    // The first brush wrote 2 here; after the reset, a brush without a tone must leave the mode
    // alone.
    combine = 1;
    set.brushIndex = 0;
    ASSERT_TRUE(holders->applyBrushMatiere(set.at(0)->current(), &set, true));
    EXPECT_EQ(holders->selector().currentIndex(), 2); // the library tone chosen before
    EXPECT_EQ(combine, 1);
    EXPECT_FALSE(holders->applyBrushMatiere(nullptr, &set, true));
}

TEST_F(FrameMaterialHoldersTest, ANewBrushSetDropsThePenTones) {
    make(false);
    holders->matiere().select(1);
    set.brushIndex = 3;
    ASSERT_TRUE(holders->syncPenTone(&set, true));
    // Starting on a pen tone proves that the later return to library index 1 comes from dropping
    // the set.
    ASSERT_EQ(holders->selector().currentIndex(), 4);
    holders->onPenToneSetChanged();
    EXPECT_EQ(holders->penTones().count(), 0);
    EXPECT_EQ(holders->selector().currentIndex(), 1);
    EXPECT_FALSE(holders->selector().isEnabled());
    EXPECT_GT(listRedraws, 0);
}

} // namespace
} // namespace morvane
