/*
 * Drives the small modal dialogs for a number, a choice or a text, and the progress window, as a
 * user would. For a modal dialog the test first hands whenModalShows a callback and then calls
 * exec(), which returns only when that callback has accepted or rejected the dialog, so the order
 * cannot be swapped. A refused OK is recognised by the dialog still being visible after accept().
 * The progress window is not run modally: the tests step it directly and read its labels and bar.
 */
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/choiceDlg.h"
#include "gui/dialogs/progDlg.h"
#include "gui/dialogs/textInputDlg.h"
#include "gui/dialogs/valueDlg.h"
#include "support/recordingMessageSink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// Types text into the dialog's field as it shows and presses OK; once more when the first OK
// was refused (then the second text is used).
template <typename Dlg>
void typeAndOk(const QString &text, bool *stayedOpen = nullptr, const QString &again = {}) {
    // Captured by copy, because this function returns before exec() shows the dialog and its
    // parameters are gone by then. stayedOpen still points at the caller's variable, which must
    // live until exec() returns.
    whenModalShows<Dlg>([=](Dlg *dlg) {
        dlg->field()->setText(text);
        dlg->accept();
        if (stayedOpen)
            *stayedOpen = dlg->isVisible();
        if (dlg->isVisible()) {
            // Without a second text the next OK takes whatever the dialog left in the field, such
            // as a clamped value.
            if (!again.isEmpty())
                dlg->field()->setText(again);
            dlg->accept();
            // Last resort: a dialog that refuses twice is cancelled, since otherwise exec() would
            // never return and the test would hang.
            if (dlg->isVisible())
                dlg->reject();
        }
    });
}

TEST(InputDialogsTest, ValueDialogTakesTenthsAndRefusesTheOutOfRange) {
    guiTestApp();
    // Limits and result are whole numbers of the smallest decimal: with one decimal, 3600 means
    // 360.0, the typed 45.5 comes back as 455, and a step of 10 is one full degree.
    ValueDlg rotation(nullptr, 0, 0, 3600, 1);
    rotation.caption = "レイヤの回転";
    rotation.label = "回転角(&D)";
    typeAndOk<ValueDlg>(QStringLiteral("45.5"));
    ASSERT_EQ(rotation.exec(), QDialog::Accepted);
    EXPECT_EQ(rotation.result, 455);
    EXPECT_EQ(rotation.windowTitle(), QStringLiteral("レイヤの回転"));
    EXPECT_EQ(rotation.field()->step, 10);

    ValueDlg over(nullptr, 0, 0, 3600, 1);
    bool stayed = false;
    QString shown;
    whenModalShows<ValueDlg>([&](ValueDlg *dlg) {
        // 360.1 is 3601 tenths, one past the maximum. The first OK refuses it and rewrites the
        // field as 360.0.
        dlg->field()->setText(QStringLiteral("360.1"));
        dlg->accept();
        stayed = dlg->isVisible();
        shown = dlg->field()->text();
        dlg->accept(); // the clamped 360.0 is now taken
    });
    ASSERT_EQ(over.exec(), QDialog::Accepted);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(shown, QStringLiteral("360.0"));
    EXPECT_EQ(over.result, 3600);
}

TEST(InputDialogsTest, ValueDialogComputesAStepWhenAskedAndClampsTheStart) {
    guiTestApp();
    // The start value 0 lies below the minimum 1, so the dialog opens showing 1.
    ValueDlg grow(nullptr, 0, 1, 50, 0);
    // A step of -1 asks the dialog to work one out from its range; for 1 to 50 it comes to 2.
    grow.field()->step = -1;
    QString first;
    whenModalShows<ValueDlg>([&](ValueDlg *dlg) {
        first = dlg->field()->text();
        dlg->reject();
    });
    EXPECT_EQ(grow.exec(), QDialog::Rejected);
    EXPECT_EQ(first, QStringLiteral("1"));
    EXPECT_EQ(grow.field()->step, 2);
}

TEST(InputDialogsTest, ChangeValueDialogKeepsTheDpiRange) {
    guiTestApp();
    ChangeValueDlg dpi(nullptr, 72);
    dpi.currentText = "72";
    bool stayed = false;
    // 35 is just below the lowest resolution, 36. No second text is given, so the second OK
    // accepts the 36 that the refusal put in the field.
    typeAndOk<ChangeValueDlg>(QStringLiteral("35"), &stayed);
    ASSERT_EQ(dpi.exec(), QDialog::Accepted);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dpi.newValue, 36);
}

TEST(InputDialogsTest, ChoiceAndTextDialogsAnswerWhatWasChosen) {
    guiTestApp();
    ChoiceDlg untouched(nullptr, "貼り付け", "32bit 画像の扱い", "一(&1)", "二(&2)");
    whenModalShows<ChoiceDlg>([](ChoiceDlg *dlg) { dlg->accept(); });
    ASSERT_EQ(untouched.exec(), QDialog::Accepted);
    EXPECT_EQ(untouched.selection, 0);
    ChoiceDlg second(nullptr, "貼り付け", "32bit 画像の扱い", "一(&1)", "二(&2)");
    whenModalShows<ChoiceDlg>([](ChoiceDlg *dlg) {
        dlg->findChild<QRadioButton *>(QStringLiteral("second"))->setChecked(true);
        dlg->accept();
    });
    ASSERT_EQ(second.exec(), QDialog::Accepted);
    EXPECT_EQ(second.selection, 1);

    TextInputDlg empty(nullptr, "名前(&N)");
    // Starts non-empty, so the later isEmpty() check also proves that the callback ran and read
    // the field.
    QString start = QStringLiteral("x");
    whenModalShows<TextInputDlg>([&](TextInputDlg *dlg) {
        start = dlg->edit()->text();
        // 70 two-byte characters typed: cut at 64, the last whole character within 128 bytes.
        dlg->edit()->setText(QString(70, QChar(0x3042)));
        // QLineEdit emits textEdited only for user edits, not for setText(), so the signal is sent
        // by hand to trigger the length limit.
        emit dlg->edit()->textEdited(dlg->edit()->text());
        dlg->accept();
    });
    ASSERT_EQ(empty.exec(), QDialog::Accepted);
    EXPECT_TRUE(start.isEmpty());
    EXPECT_EQ(QString::fromStdString(empty.text), QString(64, QChar(0x3042)));

    RecordingMessageSink::Installed sink;
    // 130 bytes exceed the limit of 128. A text passed in at construction is not cut like typed
    // text; OK refuses it with one warning.
    TextInputDlg tooLong(nullptr, "名前(&N)", std::string(130, 'a'));
    bool stayed = false;
    whenModalShows<TextInputDlg>([&](TextInputDlg *dlg) {
        dlg->accept();
        stayed = dlg->isVisible();
        dlg->reject();
    });
    EXPECT_EQ(tooLong.exec(), QDialog::Rejected);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(sink.texts(RecordingMessageSink::Kind::Warning).size(), 1u);
}

TEST(ProgDlgTest, StepsShowThePercentageAndTheBar) {
    guiTestApp();
    ProgDlg dlg;
    dlg.caption = "用紙の読み込み";
    dlg.create();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("用紙の読み込み"));
    dlg.begin(0);
    dlg.step();
    EXPECT_EQ(dlg.percentLabel()->text(), QStringLiteral("0%")) << "no total: only counting";
    EXPECT_EQ(dlg.count, 1);
    // begin() also restarts the count, so the next step() returns 1 although a step was already
    // counted.
    dlg.begin(3);
    const char *texts[] = {"33.3%", "66.7%", "100.0%"};
    // The label rounds and the bar truncates: 2 of 3 is 66.67 per cent, shown as 66.7% with the
    // bar at 66.
    const int bars[] = {33, 66, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dlg.step(), i + 1);
        EXPECT_EQ(dlg.percentLabel()->text(), QString::fromLatin1(texts[i]));
        EXPECT_EQ(dlg.bar()->value(), bars[i]);
    }
    dlg.begin(1000);
    dlg.step();
    // The number is padded to four characters, hence the leading space.
    EXPECT_EQ(dlg.percentLabel()->text(), QStringLiteral(" 0.1%"));
    EXPECT_EQ(dlg.bar()->value(), 0);
    dlg.setMessage("(レイヤ1) を読み込んでいます...");
    EXPECT_EQ(dlg.messageLabel()->text(), QStringLiteral("(レイヤ1) を読み込んでいます..."));
}

// The work the window reports on cannot be stopped half-way: Escape and a close request leave
// it shown.
TEST(ProgDlgTest, NeitherEscapeNorACloseRequestTakesItAway) {
    guiTestApp();
    ProgDlg dlg;
    dlg.caption = "用紙の保存";
    // create() also shows the window; the visibility checks below rely on it, as nothing calls
    // show().
    dlg.create();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.close());
    EXPECT_TRUE(dlg.isVisible());
}

TEST(ProgDlgTest, TheDesktopDialogsOpenAWindowPerCommand) {
    guiTestApp();
    DesktopProgressDialogs dialogs;
    std::unique_ptr<ProgressSink> sink = dialogs.open("用紙の保存");
    ASSERT_NE(sink, nullptr);
    // Counts visible windows only, so one that is hidden but not yet deleted counts as gone.
    const auto windows = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->objectName() == QStringLiteral("progDlg") && w->isVisible();
        return n;
    };
    EXPECT_EQ(windows(), 1);
    sink->setTotal(2);
    sink->step();
    // The sink owns its window: destroying it takes the window away, even here with one of two
    // steps done.
    sink.reset();
    EXPECT_EQ(windows(), 0);
}

} // namespace
} // namespace morvane
