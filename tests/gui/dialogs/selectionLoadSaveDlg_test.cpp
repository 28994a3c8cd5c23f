// The selection load and save dialog and the mask properties dialog over a real paper with a
// selection and two stored masks.
#include "gui/dialogs/maskPropertiesDlg.h"
#include "gui/dialogs/propertyPreviewBox.h"
#include "gui/dialogs/selectionLoadSaveDlg.h"

#include "core/blend/blendDispatch.h"
#include "core/cmd/cmdMngr.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/mnemonicLabels.h"
#include "gui/doc/documentSender.h"
#include "gui/doc/selectionSenders.h"
#include "gui/doc/zarelDoc.h"
#include "platform/cpuLevel.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace morvane {
namespace {

// Mask index 0 is the selection and the stored masks follow from 1, so the count of three in SetUp
// means the selection and two masks. The tests use these indexes for the dialogs' sources and
// targets.
class MaskDialogsTest : public ::testing::Test {
protected:
    // The application and the blend engine are set up once for the whole suite, before the first
    // document is made; the document itself is new for each test.
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
    }
    void SetUp() override {
        ASSERT_TRUE(doc.newPaper({64, 48}));
        SelectionSenders s(sender);
        // The selection, then masks 1 and 2 made from it; the selection stays.
        ASSERT_TRUE(s.cmdSelection());
        // The target is the current mask count, one past the last index, which appends a new mask;
        // the count is read again for the second call because the first has raised it.
        ASSERT_TRUE(s.cmdMaskTransfer(0, doc.cmdMngr().maskCount(), 1));
        ASSERT_TRUE(s.cmdMaskTransfer(0, doc.cmdMngr().maskCount(), 1));
        ASSERT_EQ(doc.cmdMngr().maskCount(), 3);
    }
    // Runs the dialog, doing `inside` while it is open, then answering with OK or Cancel.
    static bool runWith(SelectionIODlg &dialog, const std::function<void()> &inside, bool ok,
                        const std::function<bool()> &run) {
        // The timer is set before run blocks and fires from the dialog's own event loop, so
        // `inside` sees the dialog open. The lambda holds references to this function's arguments,
        // which stay alive because run returns only after the dialog has closed.
        QTimer::singleShot(0, &dialog, [&] {
            inside();
            if (ok)
                dialog.accept();
            // A refused OK leaves the dialog open; without this reject, run would not return and
            // the test would hang.
            if (dialog.isVisible())
                dialog.reject();
        });
        return run();
    }

    // The sender refers to the document, so the document is declared first and destroyed last.
    CZarelDoc doc;
    DocumentSender sender{doc};
};

TEST_F(MaskDialogsTest, SaveListsTheMasksAndANewOneAndOffersCombiningOnlyWithContent) {
    SelectionIODlg dialog(nullptr, &doc.paperIF());
    dialog.mode = SelectionIODlg::kSave;
    dialog.sourceIndex = 0;
    // With masks 1 and 2 stored, index 3 is one past the end and stands for a new mask.
    dialog.targetIndex = 3;
    bool checked = false;
    const bool ok = runWith(
        dialog,
        [&] {
            // The list leaves out the source, index 0, and adds the new mask at its end, so a row
            // is the target index less one: row 2 is target 3 and row 0 is target 1.
            ASSERT_EQ(dialog.targetCombo->count(), 3);
            EXPECT_EQ(dialog.targetCombo->itemText(2), QString::fromUtf8("新しいマスク"));
            EXPECT_EQ(dialog.targetCombo->currentIndex(), 2);
            EXPECT_EQ(dialog.methods[0]->text(), QString::fromUtf8("新規に作成(&N)"));
            // A new mask has no content to combine with; choosing stored mask 1 below enables the
            // method again.
            EXPECT_FALSE(dialog.methods[1]->isEnabled());
            dialog.targetCombo->setCurrentIndex(0);
            EXPECT_EQ(dialog.chosenTarget, 1);
            EXPECT_EQ(dialog.methods[0]->text(), QString::fromUtf8("コピーを作成(&C)"));
            EXPECT_TRUE(dialog.methods[1]->isEnabled());
            dialog.methods[2]->setChecked(true);
            // A failed ASSERT inside the lambda leaves just the lambda, so this flag shows that it
            // ran to its end.
            checked = true;
        },
        true, [&] { return dialog.run(); });
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog.chosenTarget, 1);
    EXPECT_EQ(dialog.method, 2);
    // The operation is the method number plus two, here 2 + 2 = 4. With no method chosen, -1 gives
    // 2 and not 1.
    EXPECT_EQ(SelectionIODlg::operationOf(dialog.method), 4);
    EXPECT_EQ(SelectionIODlg::operationOf(-1), 2);
}

TEST_F(MaskDialogsTest, LoadFromAnEmptyMaskIsRefusedWithAMessage) {
    // Mask 1 emptied.
    SelectionSenders(sender).cmdDeselect(1);
    ASSERT_FALSE(doc.paperIF().maskHasPixels(1, nullptr));
    RecordingMessageSink::Installed sink;
    SelectionIODlg dialog(nullptr, &doc.paperIF());
    dialog.mode = SelectionIODlg::kLoad;
    dialog.sourceIndex = 1;
    dialog.targetIndex = 0;
    bool stayedOpen = false;
    const bool ok = runWith(
        dialog,
        [&] {
            EXPECT_EQ(dialog.sourceCombo->count(), 2);
            EXPECT_EQ(dialog.method, -1); // no method for an empty source
            // OK is tried here and not through runWith, so that the dialog can be seen still open
            // after the refusal. The final Cancel then closes it, which is why run returns false.
            dialog.accept();
            stayedOpen = dialog.isVisible();
        },
        false, [&] { return dialog.run(); });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(sink.entries().empty());
    EXPECT_EQ(sink.entries().back().text, "読み込み元が空です!");
}

TEST_F(MaskDialogsTest, TheTextToolsFixedFormRenamesTheFirstChoice) {
    SelectionIODlg dialog(nullptr, &doc.paperIF());
    // No mode or indexes are set here: runFixed is given the title and the two names as text, and
    // the target list stays hidden.
    const bool ok = runWith(
        dialog,
        [&] {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("文字選択範囲の作成"));
            EXPECT_EQ(dialog.methods[0]->text(), QString::fromUtf8("置き換える(&R)"));
            EXPECT_EQ(dialog.sourceShown->text(), QString::fromUtf8("文字選択"));
            EXPECT_FALSE(dialog.targetCombo->isVisible());
            dialog.methods[1]->setChecked(true);
        },
        true,
        [&] {
            return dialog.runFixed(QString::fromUtf8("文字選択範囲の作成"),
                                   QString::fromUtf8("文字選択"), QString::fromUtf8("選択範囲"));
        });
    EXPECT_TRUE(ok);
    // Method 1 is operation 3.
    EXPECT_EQ(SelectionIODlg::operationOf(dialog.method), 3);
    // The next dialog opens where this one closed.
    EXPECT_EQ(SelectionIODlg::sharedPosition(), dialog.geometry().topLeft());
}

// The source and target labels carry keys (保存元(&S), 保存先(&D), ...): each must show its
// key underlined, not as an "&", and its key must reach a control that is shown and takes the
// keyboard: the list beside it, or the next one when its own is hidden.
TEST_F(MaskDialogsTest, TheLabelKeysReachAShownControlInSaveAndLoad) {
    struct Case {
        const char *name;
        SelectionIODlg::Mode mode;
        const char *sourceLabel, *targetLabel;
        // Pointers to members let the table name a combo box before there is a dialog; the loop
        // applies them to the dialog of that round.
        QComboBox *SelectionIODlg::*sourceKey; // where the source label's key lands
        QComboBox *SelectionIODlg::*targetKey; // the target's, or nullptr for a method button
    };
    // When saving, the source's own list is hidden, so its key falls to the target list. When
    // loading, the target's list is hidden and its key goes on to a method button.
    const Case cases[] = {
        {"save", SelectionIODlg::kSave, "保存元(&S)", "保存先(&D)", &SelectionIODlg::targetCombo,
         &SelectionIODlg::targetCombo},
        {"load", SelectionIODlg::kLoad, "読み込み元(&S)", "読み込み先(&D)",
         &SelectionIODlg::sourceCombo, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SelectionIODlg dialog(nullptr, &doc.paperIF());
        dialog.mode = c.mode;
        dialog.sourceLabelText = QString::fromUtf8(c.sourceLabel);
        dialog.targetLabelText = QString::fromUtf8(c.targetLabel);
        // Loading goes from mask 1 to the selection, saving from the selection to a new mask.
        dialog.sourceIndex = c.mode == SelectionIODlg::kLoad ? 1 : 0;
        dialog.targetIndex = c.mode == SelectionIODlg::kLoad ? 0 : 3;
        // These are gathered while the dialog is open, since isVisible would be false for its
        // controls once run has returned. The buddy pointers can still be compared afterwards
        // because the dialog outlives the checks.
        QStringList bare;
        QWidget *sourceKey = nullptr;
        QWidget *targetKey = nullptr;
        bool reachable = false;
        runWith(
            dialog,
            [&] {
                bare = labelsWithoutBuddy(dialog);
                sourceKey = dialog.sourceLabel->buddy();
                targetKey = dialog.targetLabel->buddy();
                reachable = sourceKey != nullptr && targetKey != nullptr &&
                            sourceKey->isVisible() && targetKey->isVisible() &&
                            sourceKey->isEnabled() && targetKey->isEnabled() &&
                            sourceKey->focusPolicy() != Qt::NoFocus &&
                            targetKey->focusPolicy() != Qt::NoFocus;
            },
            false, [&] { return dialog.run(); });
        EXPECT_EQ(bare, QStringList());
        EXPECT_TRUE(reachable);
        EXPECT_EQ(sourceKey, dialog.*c.sourceKey);
        if (c.targetKey != nullptr)
            EXPECT_EQ(targetKey, dialog.*c.targetKey);
        else
            EXPECT_NE(qobject_cast<QRadioButton *>(targetKey), nullptr);
    }
}

TEST_F(MaskDialogsTest, MaskPropertiesShowSizesAndTakeANewName) {
    // Index 0 opens the selection, whose name cannot be edited, though its size and preview are
    // still shown.
    MaskPropDlg selection(nullptr, 0, &doc.paperIF(), false);
    EXPECT_EQ(selection.displaySize, QStringLiteral("64 x 48"));
    EXPECT_FALSE(selection.nameEdit->isEnabled());
    EXPECT_FALSE(selection.preview.isNull());

    MaskPropDlg mask(nullptr, 1, &doc.paperIF(), true);
    EXPECT_EQ(labelsWithoutBuddy(mask), QStringList());
    EXPECT_EQ(mask.heldSize, QStringLiteral("64 x 48"));
    // The mask was made from a selection of the whole paper, so it starts at the origin and has
    // the paper's size.
    EXPECT_EQ(mask.displayPosition, QStringLiteral("( 0, 0 )"));
    EXPECT_TRUE(mask.nameEdit->isEnabled());
    mask.nameEdit->setText(QStringLiteral("outline"));
    // The typed name is asked for after accept; nameChanged reports whether it differs and hands
    // it back through its argument.
    mask.accept();
    std::string name;
    EXPECT_TRUE(mask.nameChanged(name));
    EXPECT_EQ(name, "outline");
}

// The preview box follows the dialog's font, as the name field below it does; the mask's
// thumbnail is the largest that keeps its 4:3 shape there, with the paper framed in red.
TEST_F(MaskDialogsTest, MaskPreviewFillsTheBoxTheFontGives) {
    QFont small = QApplication::font(), large = small;
    // Pixel sizes keep the comparison independent of the screen's resolution, and both boxes are
    // asked for with the same two numbers, so the font alone can make them differ.
    small.setPixelSize(12);
    large.setPixelSize(24);
    const QSize smallBox = propertyPreviewBox(small, 61, 73);
    const QSize largeBox = propertyPreviewBox(large, 61, 73);
    EXPECT_GT(largeBox.width(), smallBox.width());
    EXPECT_GT(largeBox.height(), smallBox.height());

    MaskPropDlg mask(nullptr, 1, &doc.paperIF(), true);
    EXPECT_EQ(mask.previewBox, propertyPreviewBox(mask.font(), 61, 73));
    ASSERT_FALSE(mask.preview.isNull());
    // Qt works out the expected size: the largest 4:3 rectangle within the box, so a box of 100 x
    // 90 would give 100 x 75. One pixel of difference is allowed for rounding.
    const QSize fitted = QSize(64, 48).scaled(mask.previewBox, Qt::KeepAspectRatio);
    EXPECT_NEAR(mask.preview.width(), fitted.width(), 1);
    EXPECT_NEAR(mask.preview.height(), fitted.height(), 1);
    const QRgb red = qRgb(255, 0, 0);
    // The mask covers the whole paper, so the frame runs along the thumbnail's edge; two opposite
    // corners show that it reaches all four sides.
    EXPECT_EQ(mask.preview.pixel(0, 0), red);
    EXPECT_EQ(mask.preview.pixel(mask.preview.width() - 1, mask.preview.height() - 1), red);
}

} // namespace
} // namespace morvane
