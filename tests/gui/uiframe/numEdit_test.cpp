/*
 * Drives a NumEdit field through key, wheel and mouse events and through direct calls, and
 * compares its two halves: the integer in format and the text on screen. showValue carries the
 * integer to the text, and readValue carries the text back, clamped to the range. The integer
 * counts units of the last decimal shown, so with two decimals 1250 stands for 12.50. Events go
 * through QApplication::sendEvent, so the field's own handlers run before the next line checks the
 * result.
 */
#include "gui/uiframe/numEdit.h"

#include "gui/base/fieldPaste.h"
#include "gui/base/guiTestApp.h"
#include "support/recordingMessageSink.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

namespace morvane {
namespace {

class NumEditTest : public ::testing::Test {
protected:
    // A field of the range with its value shown, and a count of its step notifications.
    void setUpField(std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t decimals) {
        edit.format.set(value, min, max, decimals);
        edit.showValue();
    }
    // Counts the notifications that report a changed value.
    void countChanges() {
        QObject::connect(&edit, &NumEdit::editUpdate, [this] {
            // Reading with false leaves the text as it is, so the comparison sees what the step
            // itself put in the field.
            if (edit.readValue(false) && edit.text() == QString::fromStdString(edit.format.show()))
                ++changes;
        });
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&edit, &event);
    }
    void wheel(int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &event);
    }
    // Members are initialised in order of declaration, and Qt needs its application object before
    // a widget can be made.
    QApplication &app = guiTestApp(); // before the field
    NumEdit edit;
    int changes = 0;
};

TEST_F(NumEditTest, ArrowKeysStepFineAndCoarseAndNotifyOnlyOnChange) {
    setUpField(50, 0, 100, 0);
    countChanges();
    press(Qt::Key_Up);
    // A plain step adds 10 and a Ctrl step 1; the Shift step from 61 stops at the maximum, 100.
    EXPECT_EQ(edit.format.value, 60);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(edit.format.value, 61);
    press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(edit.format.value, 100);
    EXPECT_EQ(changes, 3);
    // At the maximum the step leaves the value at 100, so no fourth change is counted.
    press(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(changes, 3);
    press(Qt::Key_Down);
    EXPECT_EQ(edit.text(), QStringLiteral("90"));
}

TEST_F(NumEditTest, WheelStepsByTheStepPerNotch) {
    setUpField(50, 0, 1000, 0);
    const struct {
        int delta;
        Qt::KeyboardModifiers mods;
        // A delta of 120 is one notch. A quarter notch gives 10 * 30 / 120 = 2.5, cut to 2; with
        // Ctrl the quarter would come to 0, yet a step of 1 is still expected.
        std::int32_t added;
    } cases[] = {{120, Qt::NoModifier, 10},
                 {120, Qt::ControlModifier, 1},
                 {30, Qt::NoModifier, 2},
                 {30, Qt::ControlModifier, 1},
                 {-120, Qt::NoModifier, -10}};
    for (const auto &c : cases) {
        // The cases run on the same field, so each is measured from the value the one before it
        // left.
        const std::int32_t before = edit.format.value;
        wheel(c.delta, c.mods);
        EXPECT_EQ(edit.format.value - before, c.added) << c.delta;
    }
}

TEST_F(NumEditTest, OnlyTheCharactersOfTheFieldCanBeTyped) {
    setUpField(0, 0, 10000, 2);
    edit.clear();
    for (const char *t : {"1", "a", "2", ".", "-", "5", "x"})
        press(0, Qt::NoModifier, QString::fromLatin1(t));
    // Ctrl+V arrives with the control character 0x16 as its text, which must not end up in the
    // field.
    press(Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    ASSERT_TRUE(edit.readValue(true));
    EXPECT_EQ(edit.format.value, 1250);
    NumEdit whole;
    // Without decimals the point is refused too, so the four keys leave 42.
    whole.format.set(0, 0, 100, 0);
    whole.clear();
    for (const char *t : {"4", ".", "-", "2"}) {
        QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(t));
        QApplication::sendEvent(&whole, &event);
    }
    EXPECT_EQ(whole.text(), QStringLiteral("42"));
}

TEST_F(NumEditTest, CtrlASelectsTheNumberSoThatTypingReplacesIt) {
    setUpField(72, 36, 1200, 0);
    // With the cursor behind 72, the typed digits would be appended if Ctrl+A had not selected the
    // number.
    edit.setCursorPosition(2);
    press(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    for (const char *t : {"1", "5", "0"})
        press(0, Qt::NoModifier, QString::fromLatin1(t));
    EXPECT_EQ(edit.text(), QStringLiteral("150"));
}

TEST_F(NumEditTest, ReadingKeepsALoneMinusAndRestoresBadText) {
    setUpField(-125, -10000, 10000, 2);
    EXPECT_EQ(edit.text(), QStringLiteral("-1.25"));
    // A lone minus may be the start of a number: reading succeeds, but value and text both stay as
    // they are.
    edit.setText(QStringLiteral("-"));
    EXPECT_TRUE(edit.readValue(true));
    EXPECT_EQ(edit.format.value, -125);
    EXPECT_EQ(edit.text(), QStringLiteral("-"));
    // Text that is no number makes the read fail, and the field shows the kept value again.
    edit.setText(QStringLiteral("1.2.3"));
    EXPECT_FALSE(edit.readValue(true));
    EXPECT_EQ(edit.text(), QStringLiteral("-1.25"));
    edit.setText(QStringLiteral("   "));
    EXPECT_FALSE(edit.readValue(true));
    // 500 stands for 50000 units and is clamped to 10000; reading with false still leaves the
    // typed text alone.
    edit.setText(QStringLiteral("500"));
    EXPECT_TRUE(edit.readValue(false));
    EXPECT_EQ(edit.format.value, 10000);
    EXPECT_EQ(edit.text(), QStringLiteral("500"));
    edit.setText(QStringLiteral("500"));
    // With the value set to 0 first, the 100.00 below can only come from reading the text again
    // and writing back the clamped result.
    edit.format.value = 0;
    EXPECT_TRUE(edit.readValue(true));
    EXPECT_EQ(edit.text(), QStringLiteral("100.00"));
}

TEST_F(NumEditTest, RangeCheckWarnsWithTheBoundsAsShownAndClamps) {
    RecordingMessageSink::Installed sink;
    setUpField(50, 0, 100, 0);
    edit.setText(QStringLiteral("250"));
    // An out-of-range number is clamped, written back and selected, so that the next typing
    // replaces it.
    EXPECT_FALSE(edit.checkRange("幅"));
    EXPECT_EQ(edit.format.value, 100);
    EXPECT_EQ(edit.text(), QStringLiteral("100"));
    EXPECT_EQ(edit.selectedText(), QStringLiteral("100"));
    NumEdit fraction;
    // The bounds in the warning go through the same format as the value: 0 and 100 units with two
    // decimals read 0.00 and 1.00.
    fraction.format.set(50, 0, 100, 2);
    fraction.setText(QStringLiteral("abc"));
    EXPECT_FALSE(fraction.checkRange("不透明度"));
    // 0.75 is 75 units and in range, so it adds no third warning.
    fraction.setText(QStringLiteral("0.75"));
    EXPECT_TRUE(fraction.checkRange("不透明度"));
    const auto warnings = sink.texts(RecordingMessageSink::Kind::Warning);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "幅は 0 ～ 100 の間にしてください！\n");
    EXPECT_EQ(warnings[1], "不透明度は 0.00 ～ 1.00 の間にしてください！\n");
}

TEST_F(NumEditTest, AStepNotificationReadsAsAChangeWithoutReadingTheText) {
    edit.format.set(5, 0, 100, 0);
    edit.showValue();
    bool seen = false;
    QObject::connect(&edit, &NumEdit::editUpdate, [&] {
        // This runs inside stepValue, when the value is already 5 + 10 = 15. The read comes first
        // in the expression, so it is made even after seen has become true.
        if (edit.format.value == 15)
            seen = edit.readValue(true) || seen;
    });
    EXPECT_TRUE(edit.stepValue(Qt::NoModifier, Qt::NoButton, 10));
    EXPECT_TRUE(seen);
    // A step of 0 also returns true, so the result does not tell whether the value moved.
    EXPECT_TRUE(edit.stepValue(Qt::NoModifier, Qt::NoButton, 0));
}

// A source of pastes that has text ("42") or none, and counts the reads of the text.
struct StandInSource final : FieldPasteSource {
    bool has = false;
    int reads = 0;
    bool hasText() override { return has; }
    QString text(QClipboard::Mode) override {
        ++reads;
        return has ? QStringLiteral("42") : QString();
    }
};

// The right button's menu opens at once, its paste enabled from what the program knows the
// clipboard holds, and only choosing it reads the text; Shift+Insert pastes the same way.
TEST_F(NumEditTest, MenuAndPasteKeyTakeTheProgramsClipboard) {
    StandInSource source;
    // The field finds its source through this program-wide setting, which points at a local object
    // and must be cleared before that object goes.
    setFieldPasteSource(&source);
    setUpField(7, 0, 1000, 0);
    edit.show();
    for (const bool has : {false, true}) {
        SCOPED_TRACE(has ? "text on the clipboard" : "no text");
        source.has = has;
        source.reads = 0;
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, QPointF(4, 4), edit.mapToGlobal(QPointF(4, 4)), Qt::RightButton,
                              type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(&edit, &click);
        }
        auto *menu = edit.findChild<QMenu *>();
        ASSERT_NE(menu, nullptr);
        QAction *paste = nullptr;
        for (QAction *a : menu->actions()) {
            // The action's text may carry more than the label, such as its shortcut, so only the
            // translated beginning is compared.
            if (a->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste")))
                paste = a;
        }
        ASSERT_NE(paste, nullptr);
        EXPECT_EQ(paste->isEnabled(), has);
        EXPECT_EQ(source.reads, 0) << "the menu waited for the clipboard";
        // The menu is a child of the field; deleting it keeps the next round's findChild from
        // returning the old one.
        delete menu;
    }
    // The cursor stands behind the 7, so pasting 42 gives 742. The source still has its text from
    // the last round, whose read count is 0.
    edit.setCursorPosition(1);
    press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(source.reads, 1);
    EXPECT_EQ(edit.text(), QStringLiteral("742"));
    setFieldPasteSource(nullptr);
}

} // namespace
} // namespace morvane
