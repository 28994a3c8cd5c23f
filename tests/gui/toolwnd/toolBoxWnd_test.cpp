/*
 * Checks the toolbox from real mouse events sent to its buttons down to the tool that becomes
 * current. A left press chooses a row's tool and may start a hold watch that opens the row's
 * strip; a right press opens the strip at once. The strip itself is replaced by a callback that
 * records how it was opened and answers with a preset choice, and the clock is replaced by a
 * number the tests advance. A fake host supplies shortcut keys, materials and brush slots and
 * records commands.
 */
#include "core/materials/textureMaterial.h"
#include "gui/toolwnd/toolBoxWnd.h"
#include "toolWndTestSupport.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// Answers from plain members and records what the box sends.
class FakeToolBoxHost : public ToolBoxHost {
public:
    // A key that was not set comes back as an empty string, which leaves the tool without a
    // shortcut.
    QString shortcutKey(std::int32_t index) override { return keys.value(index); }
    std::array<std::int32_t, 18> *storedRowChoices() override { return &stored; }
    // Only the paper tone has a material; the other buttons get null and must cope with having
    // none.
    MaterialObject *material(MaterialButton which) override {
        return which == MaterialButton::kPaperTone ? &tone : nullptr;
    }
    bool sendViewCommand(std::int32_t id) override {
        viewCommands.push_back(id);
        return true;
    }
    std::int32_t brushSlot() override { return slot; }
    // The request is recorded but slot stays as it was, so a test sees exactly what the box asked
    // for.
    bool selectBrushSlot(std::int32_t n) override {
        slotsChosen.push_back(n);
        return true;
    }
    QString listItemTip(MaterialButton which) override {
        return which == MaterialButton::kGradient ? gradientTip : QString();
    }
    QMap<int, QString> keys;
    std::int32_t slot = -1;
    std::vector<std::int32_t> slotsChosen;
    QString gradientTip;
    std::array<std::int32_t, 18> stored{};
    ActiveTexture tone;
    std::vector<int> viewCommands;
};

// The box is held by pointer and made inside each test, as the tests need different positions and
// hold delays.
class ToolBoxWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiBitmaps::loadAll();
        initModes(modes);
        tone = host.tone.init();
    }
    // Makes the box at x with a hold delay of holdTenths and a strip that answers `pick`.
    void make(int x = 40, std::int32_t holdTenths = 4) {
        // The delay is in tenths of a second: 4 is 400 ms, and 0 turns holding off.
        wnd = std::make_unique<ToolWnd>(modes, rows, host, holdTenths);
        ASSERT_TRUE(wnd->create(&frame, nullptr, toolRecord(0, "ツールボックス", x, 50)));
        // Hold time is measured by now, so a test decides it exactly and a slow machine cannot
        // change the result.
        wnd->clock = [this] { return now; };
        wnd->runPopup = [this](std::int32_t group, Point at, bool left) {
            popups.push_back({group, at, left});
            return pick;
        };
        wnd->show();
    }
    QPoint buttonCentre(int group) const {
        // Buttons are 25 pixels wide and high in two columns after a 2-pixel margin. Group 3 is
        // column 1, row 1, with its centre at 2 + 25 + 12 = 39 both ways.
        return {2 + 25 * (group % 2) + 12, 2 + 25 * (group / 2) + 12};
    }
    void press(int group, Qt::MouseButton button = Qt::LeftButton) {
        sendMouse(wnd->clientArea(), QEvent::MouseButtonPress, button, buttonCentre(group), button);
    }
    void release(int group) {
        sendMouse(wnd->clientArea(), QEvent::MouseButtonRelease, Qt::LeftButton,
                  buttonCentre(group));
    }
    struct Popup {
        std::int32_t group;
        Point at;
        bool left;
    };

    QApplication &app_ = guiTestApp();
    ModeMngr modes;
    ToolGroupList rows;
    FakeToolBoxHost host;
    FakeToolFrame frame;
    std::unique_ptr<ToolWnd> wnd;
    std::int64_t now = 1000;
    // What the strip answers; -1 stands for closing it without a choice.
    std::int32_t pick = -1;
    std::vector<Popup> popups;
    bool tone = false;
};

// One press sets the row's tool immediately; the strip can only replace that choice later.
// Releasing ends the watch, so time passing afterwards has no effect.
TEST_F(ToolBoxWndTest, APressChoosesTheRowsToolAndAHeldPressOpensItsStrip) {
    make();
    press(3);
    EXPECT_EQ(modes.currentTool(), (ToolPair{7, 0}));
    EXPECT_EQ(rows.currentGroup(), 3);
    EXPECT_EQ(wnd->pressedGroup(), 3);
    EXPECT_TRUE(wnd->holdTimerRunning());
    // Released early: no strip.
    release(3);
    // Waiting here runs the event loop long enough for the hold timer to fire if it were still
    // going.
    EXPECT_FALSE(wnd->holdTimerRunning());
    spin(150);
    EXPECT_TRUE(popups.empty());
    // Held past 400 ms: the strip opens beside the button and its choice becomes the tool.
    pick = 2;
    press(3);
    // One millisecond short of the delay nothing opens; at exactly 400 it does.
    now += 399;
    spin(150);
    EXPECT_TRUE(popups.empty());
    now += 1;
    spin(150);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].group, 3);
    EXPECT_FALSE(popups[0].left);
    // The strip starts at the button's right edge, 2 + 25 + 25 = 52, and two pixels above its top,
    // at 25.
    const QPoint right = wnd->clientArea()->mapToGlobal(QPoint(2 + 25 * 1 + 25, 2 + 25 - 2));
    EXPECT_EQ(popups[0].at.x, right.x());
    EXPECT_EQ(popups[0].at.y, right.y());
    // Place 2 of the strip is the tool {7, 1}: the place in a row is not the tool's second number.
    EXPECT_EQ(modes.currentTool(), (ToolPair{7, 1}));
    EXPECT_EQ(rows.currentIndex(3), 2);
    // Once the strip has opened, the button no longer counts as pressed, although no release was
    // sent.
    EXPECT_EQ(wnd->pressedGroup(), -1);
}

TEST_F(ToolBoxWndTest, AHeldButtonOpensNoStripOnceTheBoxLosesTheMouse) {
    // The box hidden (the tool windows put away), or a dialog that blocks it, while the button
    // is held: the watch ends and the delay passing opens nothing.
    const std::vector<std::pair<const char *, std::function<void()>>> losses = {
        {"hidden", [this] { wnd->hide(); }},
        {"blocked by a dialog",
         [] {
             auto *dialog = new QDialog;
             // The dialog deletes itself on closing, which is why a plain pointer is enough.
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->setModal(true);
             // Shown rather than executed, so the test goes on; the short wait lets the block
             // reach the box before the dialog closes.
             dialog->show();
             spin(50);
             dialog->close();
         }},
    };
    make();
    for (const auto &[name, lose] : losses) {
        SCOPED_TRACE(name);
        // The first loss hides the box, so every pass shows it again before pressing.
        wnd->show();
        press(3);
        ASSERT_TRUE(wnd->holdTimerRunning());
        lose();
        EXPECT_FALSE(wnd->holdTimerRunning());
        EXPECT_EQ(wnd->pressedGroup(), -1);
        // Far past the delay, so a watch that had survived would open its strip here.
        now += 1000;
        spin(150);
        EXPECT_TRUE(popups.empty());
    }
    // The next hold watches again.
    wnd->show();
    press(3);
    now += 1000;
    spin(150);
    EXPECT_EQ(popups.size(), 1u);
}

// Row 6 holds a single tool and has nothing to offer on a right press, while row 4 has several.
TEST_F(ToolBoxWndTest, StripsOpenOnARightPressOnlyForRowsOfSeveralTools) {
    make(40, 0);
    press(6);
    EXPECT_EQ(modes.currentTool(), (ToolPair{5, 0}));
    // Hold switched off: no watch at all.
    EXPECT_FALSE(wnd->holdTimerRunning());
    press(6, Qt::RightButton);
    EXPECT_TRUE(popups.empty());
    // The strip closing without a change keeps the tool.
    press(4, Qt::RightButton);
    // The strip answers -1, so the right press on row 4 also does not select that row's own tool.
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(modes.currentTool(), (ToolPair{5, 0}));
}

TEST_F(ToolBoxWndTest, ABoxOnTheRightOfTheScreenOpensItsStripsToTheLeft) {
    const int width = QGuiApplication::primaryScreen()->geometry().width();
    // Sixty pixels from the right edge leave no room for a strip on that side.
    make(width - 60);
    press(4, Qt::RightButton);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(popups[0].left);
    // Opening to the left, the strip starts 4 * 23 + 8 = 100 pixels before the button's left edge,
    // so that it ends at the button.
    const QPoint left = wnd->clientArea()->mapToGlobal(QPoint(2 - 4 * 23 - 8, 2 + 50 - 2));
    EXPECT_EQ(popups[0].at.x, left.x());
}

// A stored place outside its row is ignored and the row keeps its first tool; places in range are
// taken over.
TEST_F(ToolBoxWndTest, RowChoicesComeFromTheProfileWhenInRangeAndGoBack) {
    make();
    std::array<std::int32_t, 18> stored{};
    stored[3] = 5; // outside the three shape tools
    stored[4] = 3;
    stored[17] = 1;
    wnd->loadRowChoices(stored);
    EXPECT_EQ(rows.currentIndex(3), 0);
    EXPECT_EQ(rows.currentIndex(4), 3);
    EXPECT_EQ(rows.currentIndex(17), 1);
    // The brush row is moved to place 3, yet 0 must be written for it below, since its choice
    // belongs to the brush set and not to the profile.
    rows.setGroupIndex(0, 3);
    std::array<std::int32_t, 18> out{};
    // Filled with a number no row can have, so the 0 expected for row 0 proves that it was
    // written.
    out.fill(-7);
    wnd->storeRowChoices(out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[4], 3);
    EXPECT_EQ(out[17], 1);
}

TEST_F(ToolBoxWndTest, TooltipsNameTheToolWithItsKeysAndHintsShowOnce) {
    make();
    host.keys[0] = "B";
    // Number 24 is a second shortcut for the brush, shown in square brackets after the first one
    // in round brackets.
    host.keys[24] = "Shift+B";
    host.keys[5] = "G"; // place 5 is row 7, the gradient
    QString tip;
    EXPECT_EQ(wnd->toolHitTest({10, 10}, &tip), 0);
    EXPECT_EQ(tip, "ブラシ(B)[Shift+B]");
    // The point falls in column (30 - 2) / 25 = 1 and row (85 - 2) / 25 = 3, which is group 3 * 2
    // + 1 = 7.
    EXPECT_EQ(wnd->toolHitTest({30, 85}, &tip), 7);
    EXPECT_EQ(tip, "グラデーション(G)");
    // No key is set for this tool, so the tip is the name without brackets.
    EXPECT_EQ(wnd->toolHitTest({10, 85}, &tip), 6);
    EXPECT_EQ(tip, "バケツ");
    EXPECT_EQ(wnd->toolHitTest({10, 240}, &tip), ToolWnd::kToneButton);
    // Either text is accepted, as the tone may be on or off here.
    EXPECT_TRUE(tip.startsWith("[用紙トーン]") || tip == "(トーン無効)");

    QString text;
    std::uint32_t id = 0;
    ASSERT_TRUE(wnd->partHint(0, nullptr, {}, &text, &id));
    EXPECT_EQ(id, toolHintId(1, 0));
    EXPECT_TRUE(text.startsWith("ブラシツール ："));
    // Once the hint line carries this id, asking for the same hint again answers false, so it is
    // not rewritten on every mouse move.
    frame.setHintPaneText(static_cast<int>(id), text);
    EXPECT_FALSE(wnd->partHint(0, nullptr, {}, &text, &id));
}

TEST_F(ToolBoxWndTest, ANewToolsHintComesBackWhenTheOldToolsEndEmptiedTheLine) {
    make();
    const ToolPair shapes[] = {{7, 0}, {7, 2}, {7, 1}};
    for (const ToolPair tool : shapes) {
        ASSERT_TRUE(wnd->selectTool(tool));
        // The hint is written at once, before any event is handled. The lines that follow empty it
        // and then let the posted work run, and that work has to put it back.
        EXPECT_EQ(frame.hintId, static_cast<int>(toolHintId(tool.mode, tool.sub)));
        // The views take the tool afterwards; the old area tool's end empties the prompt.
        frame.setMessageText({});
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.hintId, static_cast<int>(toolHintId(tool.mode, tool.sub)));
        EXPECT_FALSE(frame.hintText.isEmpty());
    }
    // Shown already: not written again.
    const int writes = frame.hintWrites;
    ASSERT_TRUE(wnd->selectTool({7, 0}));
    QCoreApplication::processEvents();
    // Exactly one write: selectTool writes the hint, and the later check finds it still there and
    // leaves it alone.
    EXPECT_EQ(frame.hintWrites, writes + 1);
}

TEST_F(ToolBoxWndTest, ThePaperToneCheckSwitchesTheToneAndDoubleClicksReachTheView) {
    make();
    const bool before = host.tone.isEnabled();
    const UIPart *button = wnd->parts.part(ToolWnd::kToneButton);
    ASSERT_NE(button, nullptr);
    const Box check = ToolWnd::materialCheckRect(button->rect().h);
    // The check box is given relative to the button, so the press at 5, 12 inside the button falls
    // within its 2 to 14 by 9 to 21.
    EXPECT_EQ(check, (Box{2, 9, 12, 12}));
    sendMouse(wnd->clientArea(), QEvent::MouseButtonPress, Qt::LeftButton,
              QPoint(button->rect().x + 5, button->rect().y + 12), Qt::LeftButton);
    EXPECT_NE(host.tone.isEnabled(), before);
    // A double click on the zoom button shows the paper at 100 %.
    sendMouse(wnd->clientArea(), QEvent::MouseButtonDblClick, Qt::LeftButton, buttonCentre(17),
              Qt::LeftButton);
    EXPECT_EQ(host.viewCommands, (std::vector<int>{32894}));
}

// The pixels of a picture, to tell two apart.
std::vector<std::uint32_t> pixelsOf(const Dib32 *image) {
    // A null image gives an empty list, so a test comparing two pictures first checks that one is
    // not empty.
    std::vector<std::uint32_t> out;
    for (int y = 0; image != nullptr && y < image->height; ++y)
        out.insert(out.end(), image->pixel32(0, y), image->pixel32(0, y) + image->width);
    return out;
}

TEST_F(ToolBoxWndTest, TheBrushRowShowsAndChoosesTheBrushSetsSlot) {
    make();
    // The button shows the brush-set window's slot, each slot its own picture.
    host.slot = 1;
    // The pixels are copied out before the slot changes, so the two pictures can be compared
    // whatever the box does with its image.
    const std::vector<std::uint32_t> second = pixelsOf(wnd->buttonImage(0));
    host.slot = 3;
    const std::vector<std::uint32_t> fourth = pixelsOf(wnd->buttonImage(0));
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, fourth);
    // The strip shows every slot's picture and starts at the window's slot; the place chosen
    // goes to the window, not to the row.
    EXPECT_NE(pixelsOf(wnd->placeImage(0, 0)), pixelsOf(wnd->placeImage(0, 4)));
    std::int32_t startedAt = -1;
    // Replaces the strip set by make to look at the row while it is open: the row's current place
    // must already be the host's slot.
    wnd->runPopup = [&](std::int32_t group, Point, bool) {
        startedAt = rows.currentIndex(group);
        return 4;
    };
    press(0, Qt::RightButton);
    EXPECT_EQ(startedAt, 3);
    // The host got the chosen place once. Its own slot remains 3 because the fake only records the
    // request.
    EXPECT_EQ(host.slotsChosen, (std::vector<std::int32_t>{4}));
}

TEST_F(ToolBoxWndTest, ThePatternAndGradientTipsComeFromTheirLists) {
    make();
    QString tip;
    EXPECT_EQ(wnd->toolHitTest({10, 280}, &tip), ToolWnd::kPatternButton);
    // The host has no material for this button, so the tip says that the pattern is off.
    EXPECT_EQ(tip, "(パターン無効)");
    host.gradientTip = "[グラデーション] 夕焼け";
    EXPECT_EQ(wnd->toolHitTest({10, 310}, &tip), ToolWnd::kGradientButton);
    // The host's text for the gradient is shown unchanged.
    EXPECT_EQ(tip, "[グラデーション] 夕焼け");
}

} // namespace
} // namespace morvane
