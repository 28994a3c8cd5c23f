/*
 * Checks the pen tone window with fakes for the brush, the frame's tone and the tone list. Presses
 * and double clicks on the tone button either switch the tone or open the list, depending on where
 * they land and on whether the list is a pop-up or docked. The list is reached through a set of
 * callbacks that the fixture fills with counters. Storing a tone in the brush goes through the
 * brush link, the frame's tone and these same callbacks.
 */
#include "core/brush/penMethodObj.h"
#include "core/materials/materialList.h"
#include "gui/toolwnd/penToneWnd.h"
#include "toolWndTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The brush being edited, counting the edits reported.
class FakeBrush : public BrushEditLink {
public:
    // With present set to false this answers null, which stands for no brush being edited.
    PenMethodObj *editedBrush() override { return present ? &brush : nullptr; }
    void reportEdit() override { ++edits; }
    PenMethodObj brush;
    bool present = true;
    int edits = 0;
};

// The frame's matiere tone.
class FakeTone : public PenToneControl {
public:
    std::int32_t combineMode() const override { return mode; }
    void setCombineMode(std::int32_t m) override { mode = m; }
    bool toneOn() const override { return on; }
    void setToneOn(bool o) override { on = o; }
    std::int32_t mode = 1;
    bool on = false;
};

// The callbacks capture the fixture and read its members when called, so a test can switch popup
// between steps without building the window again.
class PenToneWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToneParams p;
        p.shape = 1;
        p.dpi = 300;
        p.lines = 40;
        p.density = 20;
        // The list needs one real tone at place 0, since selectedTone below hands it out as the
        // selection.
        ASSERT_EQ(tones.insertTone(0, p, 100, nullptr), 0);
        // The callbacks are filled in before create, so they are in place for whatever the window
        // asks while it is being built.
        PenToneWnd::ToneList &l = wnd.toneList;
        l.exists = [] { return true; };
        l.popup = [this] { return popup; };
        l.visible = [] { return false; };
        l.syncPenTone = [this] {
            ++syncs;
            return true;
        };
        // Keeps the last flag only: -1 means never called, 1 that the window passed own as true.
        l.showBeside = [this](const Box &, bool own) { shownOwn = own ? 1 : 0; };
        l.showWindow = [this] { ++windowShows; };
        l.rebind = [this] { ++rebinds; };
        l.selectedTone = [this] { return tones.at(0); };
        l.selectShared = [this] { ++sharedSelections; };
        ASSERT_TRUE(wnd.create(&frame, nullptr, toolRecord(17, "マチエール")));
    }
    // Asks for the hint afresh each time, so it follows the current popup setting. The id is
    // required by the call but not looked at.
    std::string hint() {
        QString text;
        std::uint32_t id = 0;
        wnd.partHint(PenToneWnd::kToneButton, nullptr, {}, &text, &id);
        return text.toStdString();
    }

    QApplication &app_ = guiTestApp();
    FakeToolFrame frame;
    FakeBrush brush;
    FakeTone tone;
    MaterialItemList tones;
    PenToneWnd wnd{nullptr, &brush, &tone};
    bool popup = true;
    int syncs = 0, windowShows = 0, rebinds = 0, sharedSelections = 0, shownOwn = -1;
};

// The rows build on each other: counters and tone are not reset, so each row states the totals so
// far. After the pop-up opened in the second row, a docked press must leave syncs at 1. Points are
// relative to the button, which is why x may be 5 although the button starts at 10.
TEST_F(PenToneWndTest, TheButtonTogglesOnItsCheckBoxAndOpensTheListBesideIt) {
    const Box button{10, 10, 38, 32};
    struct Case {
        const char *what;
        bool popup;
        Point at;
        bool doubleClick;
        bool toneOn;
        int syncs, shows, windowShows;
    } cases[] = {
        {"the check box switches the tone on", true, {5, 16}, false, true, 0, -1, 0},
        {"beside it a pop-up list opens", true, {25, 16}, false, true, 1, 1, 0},
        {"a docked list does not open on a press", false, {25, 16}, false, true, 1, 1, 0},
        {"a docked list is shown on a double click", false, {25, 16}, true, true, 1, 1, 1},
        {"a pop-up list is not shown by a double click", true, {25, 16}, true, true, 1, 1, 1},
    };
    for (const Case &c : cases) {
        popup = c.popup;
        if (c.doubleClick)
            wnd.doubleClickTone(c.at, button);
        else
            wnd.pressTone(c.at, button);
        EXPECT_EQ(tone.on, c.toneOn) << c.what;
        EXPECT_EQ(syncs, c.syncs) << c.what;
        EXPECT_EQ(shownOwn, c.shows) << c.what;
        EXPECT_EQ(windowShows, c.windowShows) << c.what;
    }
}

TEST_F(PenToneWndTest, TheBrushKeepsTheSelectedToneOrGivesItsFlagUp) {
    // Docked, because rebinds is expected to count the list following the brush.
    popup = false;
    wnd.setBrushTone(true);
    ASSERT_TRUE(brush.brush.textureOn);
    ASSERT_NE(brush.brush.texture, nullptr);
    // Compared by content: the brush's tone has to match the selected one, whether or not it is
    // the same object.
    EXPECT_TRUE(brush.brush.texture->equals(*tones.at(0)));
    EXPECT_EQ(brush.brush.textureMode, 1); // the frame's combine mode
    EXPECT_TRUE(tone.on);
    EXPECT_EQ(rebinds, 1); // a docked list follows the brush's tone
    EXPECT_GT(brush.edits, 0);
    // Off: only the flag goes, and the frame selects the shared tone again.
    wnd.storeBrushTone(false, -1);
    EXPECT_FALSE(brush.brush.textureOn);
    EXPECT_NE(brush.brush.texture, nullptr);
    EXPECT_EQ(sharedSelections, 1);
}

// The same button is described by a click for a pop-up list and by a double click for a docked
// one, matching the presses tested above.
TEST_F(PenToneWndTest, TheButtonHintSaysHowTheListOpens) {
    popup = true;
    EXPECT_NE(hint().find("[クリック]トーン選択、"), std::string::npos);
    popup = false;
    EXPECT_NE(hint().find("[ダブルクリック]トーンウインドウ表示、"), std::string::npos);
}

} // namespace
} // namespace morvane
