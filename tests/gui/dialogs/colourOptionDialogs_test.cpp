// The palette options and JPEG options dialogs: their starting values, checks and results.
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/jpegOptDlg.h"
#include "gui/dialogs/paletteOptDlg.h"
#include "gui/uiframe/numEdit.h"
#include "support/recordingMessageSink.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <tuple>

namespace morvane {
namespace {

TEST(PaletteOptDlgTest, NewPaletteCaptionClampsAndChecks) {
    guiTestApp();
    RecordingMessageSink::Installed sink;
    // Both starting values lie outside the limits and are pulled in: the width 120 comes down to
    // 100, the height 4 goes up to 8.
    PaletteOptDlg dlg(nullptr, 120, 4, false, "パレットの新規作成");
    // open() shows the dialog and returns at once, where exec() would block the test; the
    // isVisible() checks need the dialog shown.
    dlg.open();
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("パレットの新規作成"));
    EXPECT_FALSE(dlg.alwaysBox()->isVisible());
    EXPECT_EQ(dlg.widthField()->text(), QStringLiteral("100"));
    EXPECT_EQ(dlg.heightField()->text(), QStringLiteral("8"));
    // A typed value is refused, not clamped as the starting ones are: 101 brings a warning that
    // names the height and the dialog stays open, so the same dialog can then accept 20.
    dlg.heightField()->setText(QStringLiteral("101"));
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(sink.joined(RecordingMessageSink::Kind::Warning).find("高さ"), std::string::npos);
    dlg.heightField()->setText(QStringLiteral("20"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(std::tuple(dlg.width, dlg.height), std::tuple(100, 20));

    // Given no caption, the dialog uses its own title.
    PaletteOptDlg options(nullptr, 16, 24, true);
    options.showAlways = true;
    options.open();
    EXPECT_EQ(options.windowTitle(), QString::fromUtf8("パレットオプション"));
    EXPECT_TRUE(options.alwaysBox()->isVisible());
    options.alwaysBox()->setChecked(false);
    options.accept();
    EXPECT_FALSE(options.always);
}

TEST(JpegOptDlgTest, RemembersItsChoicesForTheRun) {
    guiTestApp();
    RecordingMessageSink::Installed sink;
    // The choices live in one object that outlasts the dialogs, so it is reset here to keep
    // anything chosen earlier in the run out of the first checks.
    jpegSaveOptions() = {};
    {
        JpegOptDlg dlg(nullptr);
        dlg.open();
        // Preset 0 stands for quality 100. The quality field stays locked until the free box is
        // ticked, the smoothing field until the smooth box is.
        EXPECT_TRUE(dlg.presetButton(0)->isChecked());
        EXPECT_EQ(dlg.qualityEdit()->text(), QStringLiteral("100"));
        EXPECT_FALSE(dlg.qualityEdit()->isEnabled());
        EXPECT_FALSE(dlg.smoothingEdit()->isEnabled());
        EXPECT_FALSE(dlg.greyBox()->isChecked());
        // Grey ticked, then a preset: grey stays, the quality shows the preset's.
        dlg.greyBox()->setChecked(true);
        dlg.presetButton(2)->click();
        EXPECT_TRUE(dlg.greyBox()->isChecked());
        EXPECT_EQ(dlg.qualityEdit()->text(), QStringLiteral("75"));
        // Ticked and unticked again, so the accepted options must carry a smoothing of 0.
        dlg.smoothBox()->click();
        EXPECT_TRUE(dlg.smoothingEdit()->isEnabled());
        dlg.smoothBox()->click();
        EXPECT_FALSE(dlg.smoothingEdit()->isEnabled());
        dlg.accept();
        const JpegOptions o = dlg.options();
        EXPECT_EQ(o.quality, 75);
        EXPECT_EQ(o.grey, 1);
        EXPECT_EQ(o.smoothing, 0);
    }
    {
        // A second dialog starts from what the first one accepted: preset 2, which is quality 75,
        // comes back.
        JpegOptDlg dlg(nullptr);
        dlg.open();
        EXPECT_TRUE(dlg.presetButton(2)->isChecked());
        EXPECT_FALSE(dlg.greyBox()->isChecked()); // not remembered
        dlg.freeBox()->click();
        EXPECT_TRUE(dlg.qualityEdit()->isEnabled());
        // Not a number, below zero and above 100: each is refused and leaves the dialog open for
        // the next try.
        for (const char *bad : {"x", "-5", "101"}) {
            dlg.qualityEdit()->setText(QString::fromUtf8(bad));
            dlg.accept();
            EXPECT_TRUE(dlg.isVisible()) << bad;
        }
        // front() is the warning for "x", the first of the refused values.
        EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).front(),
                  "正の整数を入力してください。");
        // Unlike the values above, 5 is accepted but raised to 10, the lowest quality given out.
        dlg.qualityEdit()->setText(QStringLiteral("5"));
        dlg.accept();
        EXPECT_EQ(dlg.options().quality, 10);
    }
    // What is remembered is the raised 10, not the typed 5, together with the free choice.
    JpegOptDlg again(nullptr);
    again.open();
    EXPECT_EQ(again.qualityEdit()->text(), QStringLiteral("10"));
    EXPECT_TRUE(again.freeBox()->isChecked());
    again.reject();
}

} // namespace
} // namespace morvane
