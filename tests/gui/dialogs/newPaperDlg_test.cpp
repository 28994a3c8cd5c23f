/*
 * Opens the new paper dialog on a temporary preset folder and checks its presets, its unit
 * conversion and what OK accepts. The fixture holds the start values, limits and reported memory;
 * a test changes them first and then calls open(). Presets pass from one dialog to the next only
 * through the file in that folder, which OK writes and Cancel does not. Confirmation boxes take
 * their answers from the recording sink, so an answer has to be queued before the call that asks.
 */
#include "gui/dialogs/newPaperDlg.h"

#include "gui/base/guiTestApp.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/uiframe/numEdit.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace morvane {
namespace {

using Kind = RecordingMessageSink::Kind;

class NewPaperDlgTest : public ::testing::Test {
protected:
    NewPaperDlgTest() {
        guiTestApp();
        start.presetFolder = folder.path();
        // Unit 0 is pixels, followed by the resolution and the size: 640 x 480 at 72 dpi.
        start.paper = {0, 72, 640, 480};
    }
    std::unique_ptr<NewPaperDlg> open(bool allowBuiltInDelete = false) {
        auto dlg = std::make_unique<NewPaperDlg>(nullptr, limits, allowBuiltInDelete, start);
        // The hook reads the fixture's memory member each time it is called, through this, so the
        // dialog must not outlive the fixture.
        dlg->availableMemory = [this] { return memory; };
        return dlg;
    }
    // Picks the list item of id as the user does.
    static void pick(NewPaperDlg &dlg, std::int32_t id) {
        const int item = dlg.presetCombo()->findData(id);
        // A fatal assertion in a helper leaves only the helper; the calling test runs on with the
        // selection unchanged.
        ASSERT_GE(item, 0) << id;
        dlg.presetCombo()->setCurrentIndex(item);
        // QComboBox emits activated only for a choice by the user, not for setCurrentIndex(), so
        // the helper sends it itself.
        emit dlg.presetCombo()->activated(item);
    }
    static void pickUnit(NewPaperDlg &dlg, int unit) {
        dlg.unitCombo()->setCurrentIndex(unit);
        emit dlg.unitCombo()->activated(unit);
    }
    static std::int32_t shownId(NewPaperDlg &dlg) {
        return dlg.presetCombo()->currentData().toInt();
    }
    // Registers the current size under name through the name dialog.
    static void registerAs(NewPaperDlg &dlg, const QString &name) {
        // The callback must be in place before onRegister(), which opens the name dialog modally
        // and returns only once it is closed.
        whenModalShows<TextInputDlg>([name](TextInputDlg *ask) {
            ask->edit()->setText(name);
            ask->accept();
        });
        dlg.onRegister();
    }

    RecordingMessageSink::Installed sink;
    TempDir folder;
    PaperSizeLimits limits;
    NewPaperStart start;
    // 1 TiB, enough that the low memory question stays out of tests that don't lower it.
    std::uint64_t memory = std::uint64_t{1} << 40;
};

TEST_F(NewPaperDlgTest, WithoutAPresetFileTheBuiltInListShowsTheUserEntry) {
    auto dlg = open();
    EXPECT_EQ(dlg->presetCombo()->count(), 20);
    EXPECT_EQ(dlg->presetCombo()->itemText(5), QStringLiteral("-----------------"));
    EXPECT_EQ(shownId(*dlg), kUserPresetId);
    EXPECT_FALSE(dlg->deleteButton()->isEnabled());
    EXPECT_EQ(dlg->widthEdit()->text(), QStringLiteral("640"));
    EXPECT_EQ(dlg->dpiEdit()->text(), QStringLiteral("72"));
    EXPECT_EQ(dlg->dpiEdit()->step, 10);
}

TEST_F(NewPaperDlgTest, TheWidthRangeFollowsTheUnit) {
    auto dlg = open();
    const struct {
        int unit;
        std::int32_t min, max;
        const char *width;
    } cases[] = {{1, 28, 42333, "225.8"}, {2, 11, 16666, "8.89"}, {0, 8, 12000, "640"}};
    for (const auto &c : cases) {
        pickUnit(*dlg, c.unit);
        EXPECT_EQ(dlg->widthEdit()->format.min, c.min) << c.unit;
        EXPECT_EQ(dlg->widthEdit()->format.max, c.max) << c.unit;
        EXPECT_EQ(dlg->widthEdit()->step, 10) << c.unit;
        EXPECT_EQ(dlg->widthEdit()->text(), QString::fromLatin1(c.width)) << c.unit;
        EXPECT_EQ(shownId(*dlg), kUserPresetId);
    }
}

TEST_F(NewPaperDlgTest, APresetShowsItsUnitKeepsTheResolutionAndTypingLeavesIt) {
    // Differs from the default 72, so the check below can tell that the preset left the resolution
    // alone.
    start.paper.dpi = 300;
    auto dlg = open();
    pick(*dlg, 5); // JIS A4 (縦)
    EXPECT_EQ(dlg->unitCombo()->currentText(), QStringLiteral("mm"));
    EXPECT_EQ(dlg->widthEdit()->text(), QStringLiteral("210.0"));
    EXPECT_EQ(dlg->heightEdit()->text(), QStringLiteral("297.0"));
    EXPECT_EQ(dlg->dpiEdit()->text(), QStringLiteral("300"));
    EXPECT_EQ(dlg->currentPresetId, 5);
    EXPECT_FALSE(dlg->deleteButton()->isEnabled()) << "a built-in preset";
    // A separator snaps back.
    dlg->presetCombo()->setCurrentIndex(5);
    // This 5 is the list row of the separator, while the 5 expected next is the id of the preset
    // chosen before.
    emit dlg->presetCombo()->activated(5);
    EXPECT_EQ(shownId(*dlg), 5);
    // Typing the resolution keeps the preset; typing a size leaves it.
    dlg->dpiEdit()->setText(QStringLiteral("350"));
    EXPECT_EQ(shownId(*dlg), 5);
    dlg->widthEdit()->setText(QStringLiteral("100.0"));
    EXPECT_EQ(shownId(*dlg), kUserPresetId);
    EXPECT_EQ(dlg->currentPresetId, kUserPresetId);
}

TEST_F(NewPaperDlgTest, DeleteIsForUserPresetsOrEveryPresetWithTheVariant) {
    auto variant = open(true);
    // Preset 2 is built in and can be deleted only because open(true) allows it. The user entry
    // stays protected even then.
    pick(*variant, 2);
    EXPECT_TRUE(variant->deleteButton()->isEnabled());
    pick(*variant, kUserPresetId);
    EXPECT_FALSE(variant->deleteButton()->isEnabled());
    sink.queueAnswer(BoxResult::Ok);
    pick(*variant, 2);
    variant->onDelete();
    EXPECT_EQ(variant->presetCombo()->findData(2), -1);
    EXPECT_EQ(sink.texts(Kind::Confirm).back(), "設定 '1024 x 768' を削除してもよろしいですか？\n");
    EXPECT_EQ(shownId(*variant), kUserPresetId);
}

TEST_F(NewPaperDlgTest, ARegisteredPresetIsSavedOnOkAndForgottenOnCancel) {
    const std::string file = folder.file("paparSettings.pgs");
    {
        // The block destroys this dialog before the next one opens, so the registered preset could
        // survive only through the file.
        auto dlg = open();
        dlg->widthEdit()->setText(QStringLiteral("321"));
        registerAs(*dlg, QStringLiteral("漫画原稿"));
        EXPECT_EQ(dlg->currentPresetId, 128);
        EXPECT_TRUE(dlg->deleteButton()->isEnabled());
        dlg->reject();
        EXPECT_FALSE(std::filesystem::exists(file)) << "cancel saves nothing";
    }
    {
        auto dlg = open();
        // The cancelled preset is not in the list, and its id 128 is free to be given out again
        // below.
        EXPECT_EQ(dlg->presetCombo()->findData(128), -1);
        dlg->widthEdit()->setText(QStringLiteral("321"));
        registerAs(*dlg, QStringLiteral("漫画原稿"));
        dlg->accept();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->presetFile, file);
        EXPECT_EQ(dlg->currentPresetId, 128);
    }
    // Asks the next dialog to open on the saved preset. Its width of 321 then replaces the start
    // width of 640, which proves that the size came from the file.
    start.presetId = 128;
    auto again = open();
    EXPECT_EQ(shownId(*again), 128);
    EXPECT_EQ(again->presetCombo()->currentText(), QStringLiteral("漫画原稿"));
    EXPECT_EQ(again->widthEdit()->text(), QStringLiteral("321"));
    EXPECT_EQ(again->presetFile, file);
}

TEST_F(NewPaperDlgTest, ADamagedPresetFileGivesTheBuiltInList) {
    File bad;
    ASSERT_TRUE(bad.open(folder.file("paparSettings.pgs"), File::ModeCreate | File::ModeWrite));
    // The length is passed explicitly because the data contains zero bytes, where a string length
    // would stop early.
    bad.write("PGST\x10\0\0\0", 8);
    bad.close();
    auto dlg = open();
    EXPECT_EQ(dlg->presetCombo()->count(), 20);
    // An empty path shows that the damaged file was not taken as the source of the list.
    EXPECT_TRUE(dlg->presetFile.empty());
}

TEST_F(NewPaperDlgTest, OkClipsASizeBelowTheMinimumWhenTheUserAgrees) {
    // Unit 1 is mm, at 1200 dpi. A width of 0.1 mm passes the field's own range, yet 0.1 x 1200 /
    // 25.4 = 4.7 makes only 4 whole pixels, below the minimum of 8, so OK has to ask.
    start.paper = {1, 1200, 10.0f, 10.0f};
    auto dlg = open();
    dlg->widthEdit()->setText(QStringLiteral("0.1"));
    sink.queueAnswer(BoxResult::Cancel);
    dlg->accept();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(sink.texts(Kind::Confirm).size(), 1u);
    EXPECT_EQ(sink.texts(Kind::Confirm)[0],
              "指定された幅 4 は 最小幅 8 以下です！\n最小幅にクリップします...\n");
    sink.queueAnswer(BoxResult::Ok);
    dlg->accept();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The New command makes the paper at least the minimum from this size.
    EXPECT_EQ(static_cast<int>(dlg->pixelWidth + 0.1f), 4);
    // The field still holds one tenth of a mm: agreeing to the clip closes the dialog without
    // rewriting the size.
    EXPECT_EQ(dlg->widthField(), 1);
}

TEST_F(NewPaperDlgTest, TooLittleMemoryAsksAndBadTextWarns) {
    // 12000 x 12000 is 144 million pixels, so even one byte for each would exceed this.
    memory = 100u << 20; // 100 MiB for 12000 x 12000 pixels
    auto dlg = open();
    dlg->widthEdit()->setText(QStringLiteral("12000"));
    dlg->heightEdit()->setText(QStringLiteral("12000"));
    sink.queueAnswer(BoxResult::Cancel);
    dlg->accept();
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(sink.texts(Kind::Confirm).back(),
              "用紙サイズ(w12000 x h12000) に対して 使用可能メモリ(100MB) が少なすぎます！\n"
              "メモリが不足すると動作速度は大幅に低下します...\n");
    // Above the maximum of 12000, so this OK ends in a warning, not a question, and the field goes
    // back to 12000.
    dlg->heightEdit()->setText(QStringLiteral("99999"));
    dlg->accept();
    EXPECT_EQ(sink.texts(Kind::Warning).back(), "設定値が範囲外か不正です！(51)\n");
    EXPECT_EQ(dlg->heightEdit()->text(), QStringLiteral("12000"));
}

} // namespace
} // namespace morvane
