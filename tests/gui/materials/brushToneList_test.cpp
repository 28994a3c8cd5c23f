#include "core/materials/materialList.h"
#include "core/materials/textureMaterial.h"
#include "core/materials/toneView.h"
#include "gui/base/dibDC32.h"
#include "gui/materials/toneListWnd.h"
#include "gui/platform/settingsStore.h"
#include "gui/settings/appProfile.h"
#include "gui/toolwnd/toolWndTestSupport.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

ToneParams lines(std::int32_t n) {
    ToneParams p = ToneListWnd::newToneParams();
    p.lines = n;
    return p;
}

// The brush-tone window over the selector: the library (paper tones, or a list of its own)
// followed by the tones the brushes carry.
class BrushToneListTest : public ::testing::Test {
protected:
    void make(bool each) {
        profile.userPath = dir.path();
        // The shared library is the paper tones' list, which the paper-tone window fills.
        if (!each)
            library.addDefaults();
        brush = std::make_unique<ToneListWnd>(profile, each, &selector, true);
        brush->paperHolder = &paper;
        brush->toneLinks.brushOwnsTone = [this] { return ownsTone; };
        brush->toneLinks.brushToneChanged = [this] { ++toneChanges; };
        ASSERT_TRUE(brush->createWindow(&frame, nullptr, toolRecord(18, "マチエールトーン集")));
        // Two tones a brush carries: one equal to a library tone, one the library lacks.
        ASSERT_GE(penItems.insertTone(0, *libraryTone(0), 100, nullptr), 0);
        ASSERT_GE(penItems.insertTone(1, lines(77), 100, nullptr), 0);
        sink.clear();
    }
    const ToneParams *libraryTone(std::int32_t i) {
        const ToneItem *t = library.toneAt(i);
        return t ? &t->tone : nullptr;
    }

    QApplication &app_ = guiTestApp();
    RecordingMessageSink::Installed sink;
    TempDir dir;
    FakeToolFrame frame;
    AppProfile profile;
    MaterialItemList paperItems;
    ToneMaterial paper{&paperItems, "用紙トーン"};
    MaterialItemList libraryItems;
    ToneMaterial library{&libraryItems, "マチエール"};
    MaterialItemList penItems;
    ToneMaterial penTones{&penItems, "pen tone"};
    MatiereTone selector{&library, &penTones};
    std::unique_ptr<ToneListWnd> brush;
    bool ownsTone = false;
    int toneChanges = 0;
};

TEST_F(BrushToneListTest, ExtendedTonesFollowTheLibraryAndArePickedThroughIt) {
    make(false);
    ASSERT_EQ(brush->libraryCount(), 3); // the built-in tones
    ASSERT_EQ(selector.count(), 5);
    EXPECT_FALSE(brush->isExtendedTone(2));
    EXPECT_TRUE(brush->isExtendedTone(3));
    EXPECT_NE(brush->listHint(4).toStdString().find("拡張トーン2："), std::string::npos);

    // An extended tone equal to a library tone: the library's is taken, no question.
    ASSERT_TRUE(brush->selectItem(3));
    EXPECT_EQ(selector.currentIndex(), 0);
    EXPECT_TRUE(sink.texts(RecordingMessageSink::Kind::ConfirmWindow).empty());
    EXPECT_GT(toneChanges, 0);

    // One the library lacks: Cancel selects nothing, OK appends a copy to the library.
    sink.queueAnswer(BoxResult::Cancel);
    EXPECT_FALSE(brush->selectItem(4));
    EXPECT_EQ(selector.currentIndex(), 0);
    EXPECT_EQ(brush->libraryCount(), 3);
    sink.queueAnswer(BoxResult::Ok);
    brush->selectAndApply(4);
    ASSERT_EQ(brush->libraryCount(), 4);
    EXPECT_EQ(selector.currentIndex(), 3);
    ASSERT_NE(libraryTone(3), nullptr);
    EXPECT_EQ(libraryTone(3)->lines, 77);
    EXPECT_EQ(penItems.count(), 2); // the brush's tones stay as they were
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::ConfirmWindow)
                  .find("ブラシトーンを指定することは出来ません。"),
              std::string::npos);

    // While the brush carries its own tone, its tone is selected as it is.
    ownsTone = true;
    ASSERT_TRUE(brush->selectItem(5));
    EXPECT_EQ(selector.currentIndex(), 5);
    EXPECT_EQ(penTones.currentIndex(), 1);
}

TEST_F(BrushToneListTest, NewTonesGoToTheLibraryNotAmongTheBrushTones) {
    make(false);
    brush->editor = [](ToneParams &p) {
        p.lines = 44;
        return true;
    };
    selector.select(2);
    ASSERT_TRUE(brush->runCommand(33195)); // create at the end
    EXPECT_EQ(libraryItems.count(), 4);
    EXPECT_EQ(penItems.count(), 2);
    ASSERT_NE(libraryTone(3), nullptr);
    EXPECT_EQ(libraryTone(3)->lines, 44);
    EXPECT_EQ(selector.currentIndex(), 3);
    // The brush-tone window never shows the paper tones themselves.
    EXPECT_FALSE(brush->setMaterial(&paper));
    EXPECT_EQ(brush->material(), &selector);
}

// A tone changed in the editor is the tone the brushes paint with from then on: the working
// tone is rebuilt from it and the pen windows are told.
TEST_F(BrushToneListTest, AnEditedToneReachesTheWorkingTone) {
    make(false);
    brush->selectAndApply(1);
    ASSERT_EQ(library.toneWork().tone.lines, libraryTone(1)->lines);
    const std::int32_t serial = library.toneAt(1)->serial;
    const int changes = toneChanges;
    brush->editor = [](ToneParams &p) {
        p.lines = 60;
        p.density = 50;
        return true;
    };
    ASSERT_TRUE(brush->editOrRename(1));
    EXPECT_EQ(libraryTone(1)->lines, 60);
    EXPECT_NE(library.toneAt(1)->serial, serial);
    EXPECT_EQ(library.toneWork().tone.lines, 60);
    EXPECT_EQ(library.toneWork().tone.density, 50);
    EXPECT_GT(toneChanges, changes);
}

TEST_F(BrushToneListTest, DeletingTheCurrentLastLibraryToneStaysInTheLibrary) {
    make(false);
    selector.select(2);
    ASSERT_TRUE(brush->deleteItem(2));
    EXPECT_EQ(brush->libraryCount(), 2);
    EXPECT_EQ(selector.currentIndex(), 1);
}

TEST_F(BrushToneListTest, ExtendedTonesAreFramedInBlue) {
    make(false);
    DibDC32 image;
    ASSERT_TRUE(image.create(40, 40, true));
    const Box cell{0, 0, 32, 32};
    for (const auto &[index, blue] : {std::pair{2, false}, std::pair{3, true}}) {
        image.fillAll(0xFFFFFFFF);
        brush->drawItemCell(index, image, cell);
        const std::uint8_t *p = image.getPixelPtr(1, 10);
        EXPECT_EQ(p[0] == 255 && p[1] == 0 && p[2] == 0, blue) << index;
    }
}

TEST_F(BrushToneListTest, AnOwnLibraryHasItsOwnStartUpSetAndRefusesThePaperTonesFile) {
    // The brush tones' start-up set is "default2.tns" in the user folder.
    {
        MaterialItemList items;
        ToneMaterial own(&items, "own");
        ASSERT_GE(items.insertTone(0, lines(12), 100, nullptr), 0);
        ASSERT_EQ(own.saveSetFile(dir.file("default2.tns")), 0);
    }
    make(true);
    EXPECT_EQ(brush->kindWord(), "マチエールトーン");
    ASSERT_EQ(brush->libraryCount(), 1);
    EXPECT_EQ(libraryTone(0)->lines, 12);
    EXPECT_EQ(paperItems.count(), 0);

    const std::string paperFile = dir.file("paper.tns");
    ASSERT_TRUE(brush->saveSetTo(paperFile));
    brush->toneLinks.otherSetPath = [&] { return paperFile; };
    brush->toneLinks.otherKindWord = [] { return std::string("用紙トーン"); };
    // Names are compared without case.
    EXPECT_FALSE(brush->loadSet(dir.path() + "/PAPER.TNS", false));
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning)
                  .find("このファイルは現在「用紙トーン集」として使用しています！\n"
                        "「マチエールトーン集」に同じファイルは使用できません。"),
              std::string::npos);
    EXPECT_EQ(brush->libraryCount(), 1);
    // Another file is taken, and saved from the library alone.
    const std::string mine = dir.file("mine.tns");
    ASSERT_TRUE(brush->saveSetTo(mine));
    ASSERT_TRUE(brush->loadSet(mine, true));
    EXPECT_EQ(brush->libraryCount(), 2);
    EXPECT_EQ(penItems.count(), 2);
}

// With a shared library the paper-tone window keeps the brush tone's index with its placement
// and makes the library the start-up set for the brush-tone window.
TEST_F(BrushToneListTest, ThePaperToneWindowKeepsTheSharedLibrarysBrushTone) {
    make(false);
    ToneListWnd paperWnd(profile, false, &library, false);
    ASSERT_TRUE(paperWnd.createWindow(&frame, nullptr, toolRecord(13, "用紙トーン集")));
    int restores = 0;
    paperWnd.toneLinks.brushToneIndex = [&] { return selector.currentIndex(); };
    paperWnd.toneLinks.restoreBrushTone = [&](std::int32_t i) {
        ++restores;
        if (selector.isValidIndex(i))
            selector.select(i);
    };
    const std::string set = dir.file("shared.tns");
    ASSERT_TRUE(paperWnd.saveSetTo(set));
    ASSERT_TRUE(paperWnd.loadSet(set, false));

    selector.select(2);
    profile.lastPenToneFile = "kept";
    paperWnd.savePlacement();
    brush->savePlacement();
    EXPECT_EQ(profile.lastPenToneIndex, 2);
    EXPECT_EQ(profile.lastPenToneFile, "kept"); // the brush-tone window keeps no set of its own

    selector.select(0);
    paperWnd.restorePlacement();
    brush->restorePlacement();
    EXPECT_EQ(selector.currentIndex(), 2);
    EXPECT_EQ(restores, 1);
    // The index of another set is not taken.
    profile.lastToneFile = dir.file("other.tns");
    paperWnd.restorePlacement();
    EXPECT_EQ(restores, 1);

    // "Set as start-up" of the brush-tone window takes the paper-tone window's set.
    CommandState state;
    ASSERT_TRUE(brush->commandState(33073, state));
    EXPECT_FALSE(state.enabled); // no paper-tone window
    brush->toneLinks.paperWindow = [&] { return &paperWnd; };
    ASSERT_TRUE(brush->commandState(33073, state));
    EXPECT_TRUE(state.enabled);
    sink.queueAnswer(BoxResult::Ok);
    ASSERT_TRUE(brush->runCommand(33073));
    EXPECT_EQ(profile.toneFile, set);
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::ConfirmWindow).find("起動トーン集"),
              std::string::npos);
}

// The pop-up mode comes back with a stored placement, never over a docked window.
TEST_F(BrushToneListTest, ThePopUpModeReturnsWithAStoredPlacementUnlessDocked) {
    make(false);
    ToneListWnd paperWnd(profile, false, &library, false);
    ASSERT_TRUE(paperWnd.createWindow(&frame, nullptr, toolRecord(13, "用紙トーン集")));
    SettingsStore store(dir.file("settings.ini"));
    paperWnd.setProfile(&store, "toneListWnd");
    profile.popupToneListWnd = true;
    paperWnd.restorePlacement(); // nothing stored: the layout's choice stays
    EXPECT_FALSE(paperWnd.isPopupMode());
    paperWnd.savePlacement();
    EXPECT_FALSE(profile.popupToneListWnd);
    profile.popupToneListWnd = true;
    paperWnd.restorePlacement();
    EXPECT_TRUE(paperWnd.isPopupMode());
    paperWnd.setPopupMode(false, true);
    paperWnd.docked = true;
    paperWnd.restorePlacement();
    EXPECT_FALSE(paperWnd.isPopupMode());
    paperWnd.docked = false;
}

} // namespace
} // namespace morvane
