/*
 * Checks the one-line hint composed for a tool from its entry, the modes, the key settings and the
 * document's state. Whole texts are compared where the wording matters, otherwise only fragments
 * and the length. The length is counted in CP932 bytes, as the hint line is limited in that
 * encoding and not in UTF-8.
 */
#include "gui/toolwnd/toolBoxHints.h"
#include "platform/cp932.h"
#include "toolWndTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class ToolBoxHintsTest : public ::testing::Test {
protected:
    void SetUp() override { initModes(modes); }
    // The defaults let a test name only what it varies.
    std::string hint(ToolPair tool, ToolHintSettings s = {}, ToolHintState state = {}) {
        const ToolEntry *entry = modes.toolEntry(tool);
        // An ASSERT cannot be used in a function that returns a string, so a missing entry is
        // reported here and the next line returns an empty hint without dereferencing it.
        EXPECT_NE(entry, nullptr);
        return entry ? composeToolHint(*entry, modes, s, state) : std::string();
    }
    QApplication &app_ = guiTestApp();
    ModeMngr modes;
};

TEST_F(ToolBoxHintsTest, TheBrushHintWithDefaultSettingsNamesItsKeysAndTheMiddleButton) {
    const std::string text = hint({1, 0});
    EXPECT_EQ(text, "ブラシツール ： [Alt+クリック]スポイトツール、 [Shift+ドラッグ]直線描画、 "
                    "[Ctrl+ドラッグ]レイヤ移動、 [Ctrl+クリック]レイヤ選択、 [中ボタン]拡大ツール");
    EXPECT_EQ(utf8ToCp932(text).size(), 150u);
}

TEST_F(ToolBoxHintsTest, HintsFollowTheSettingsAndTheDocument) {
    ToolHintSettings noAlt;
    noAlt.altSpuit = false;
    ToolHintSettings quiet;
    quiet.moveAutoSel = false;
    ToolHintState selected;
    selected.hasSelection = true;
    struct Case {
        ToolPair tool;
        ToolHintSettings settings;
        ToolHintState state;
        // Null where only the length limit is checked.
        const char *expected;
    } cases[] = {
        {{0, 0}, {}, {}, "NOPツール  (このツールは何もしません)、 [中ボタン]拡大ツール"},
        // The zoom tools never name the middle button.
        {{2, 0},
         {},
         {},
         "拡大ツール ： [Alt+クリック][右クリック]縮小、 [ドラッグ]自由ズーム、 "
         "[右ドラッグ]範囲選択ズーム、 [Ctrl+クリック]縮小"},
        {{3, 1}, noAlt, {}, nullptr},
        // Nothing of its own: the middle button's comma stays a comma.
        {{9, 0}, quiet, {}, "矩形選択ツール 、 [中ボタン]拡大ツール"},
        {{9, 0}, quiet, selected, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool.mode * 100 + c.tool.sub);
        const std::string text = hint(c.tool, c.settings, c.state);
        if (c.expected) {
            EXPECT_EQ(text, c.expected);
        }
        EXPECT_LE(utf8ToCp932(text).size(), kToolHintBytes);
    }
    // Even with automatic layer selection off, a selection in the document brings in the fragment
    // about adding to it.
    EXPECT_NE(hint({9, 0}, quiet, selected).find("選択追加"), std::string::npos);
    // With the Alt picker switched off, Alt and drag is announced as turning the view instead.
    EXPECT_NE(hint({5, 0}, noAlt).find("バケツツール ： [Alt+ドラッグ]表示回転"),
              std::string::npos);
}

TEST_F(ToolBoxHintsTest, ALongHintGetsNoMiddleButtonAndIsCutOnACharacter) {
    // The free transform's fragments alone pass 160 bytes.
    const std::string text = hint({6, 11});
    EXPECT_EQ(text.find("中ボタン"), std::string::npos);
    EXPECT_LE(utf8ToCp932(text).size(), kToolHintBytes);
    // Each of the three characters takes two bytes in CP932, six in all. Five bytes would split
    // the third, so two characters and four bytes remain.
    const std::string cut = cutToCp932Bytes("あいう", 5);
    EXPECT_EQ(cut, "あい");
    EXPECT_EQ(cutToCp932Bytes("abc", 80), "abc");
}

} // namespace
} // namespace morvane
