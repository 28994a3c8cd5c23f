// The display-state dialog: it opens with the states it is given, a click on a state cell opens
// the in-place choice (one on a window's title does not), the choice is taken however the
// editor closes, and OK alone hands the states back.
#include "gui/base/guiTestApp.h"
#include "gui/dialogs/twinVisDlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>

namespace morvane {
namespace {

// The dialog is opened with show() instead of exec(), so the test body keeps control and sends the
// mouse and key events itself.
class TwinVisDlgTest : public ::testing::Test {
protected:
    // The two labels are indexed by state: 0 reads 閉じる and 1 reads 表示.
    TwinVisDlgTest()
        : dialog(nullptr, titles(), {QStringLiteral("閉じる"), QStringLiteral("表示")}) {
        // Row i starts at i % 2, so even rows are closed and odd rows shown; the expected values
        // in the tests build on this.
        for (int i = 0; i < TwinVisList::kRows; ++i)
            dialog.visStates[static_cast<std::size_t>(i)] = i % 2;
        dialog.show();
        QApplication::processEvents();
    }
    // Static, because the constructor calls it while dialog is still being built.
    static std::array<QString, TwinVisList::kRows> titles() {
        std::array<QString, TwinVisList::kRows> t;
        for (int i = 0; i < TwinVisList::kRows; ++i)
            t[static_cast<std::size_t>(i)] = QStringLiteral("window %1").arg(i);
        return t;
    }
    TwinVisList &list() { return *dialog.list(); }
    void click(int row, int column) {
        QModelIndex cell = list().model()->index(row, column);
        // A row outside the visible part has to be scrolled in first, or its centre would lie
        // outside the viewport that gets the click.
        list().scrollTo(cell);
        const QPoint p = list().visualRect(cell).center();
        // Only the press is sent, without a release; it alone must select the row and open the
        // choice.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(p),
                      QPointF(list().viewport()->mapToGlobal(p)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(list().viewport(), &e);
    }
    // Null when no choice is open, which is how the tests tell an open editor from a closed one.
    VisStateCombo *editor() { return list().findChild<VisStateCombo *>(); }
    static void key(QWidget *w, int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // The editor goes and its deletion is carried out.
    void settle() {
        // processEvents() alone does not carry out a deleteLater() made at this level, so those
        // events are sent explicitly. Without that, editor() could still find the closed combo.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Must stay declared before dialog: members are built in that order, and a widget needs the
    // QApplication to exist.
    QApplication &app_ = guiTestApp();
    TwinVisDlg dialog;
};

TEST_F(TwinVisDlgTest, OpensWithTheWindowsAndTheStatesItWasGiven) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("表示状態の選択"));
    ASSERT_EQ(list().itemCount(), 22);
    EXPECT_EQ(list().model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("ウインドウ"));
    EXPECT_EQ(list().model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("表示状態"));
    EXPECT_EQ(list().columnWidth(0), 140);
    EXPECT_EQ(list().itemText(3, 0), QStringLiteral("window 3"));
    EXPECT_EQ(list().itemText(3, 1), QStringLiteral("表示"));
    EXPECT_EQ(list().itemText(4, 1), QStringLiteral("閉じる"));
    EXPECT_EQ(list().itemData(21), 1);
}

TEST_F(TwinVisDlgTest, AClickOnATitleSelectsTheRowButOpensNoChoice) {
    click(2, 0);
    EXPECT_EQ(list().currentIndex().row(), 2);
    EXPECT_EQ(editor(), nullptr);
}

TEST_F(TwinVisDlgTest, TheChoiceIsTakenWhicheverWayItsEditorCloses) {
    // Each choice is the opposite of the row's starting state (row 0 goes 0 to 1, row 1 goes 1 to
    // 0, row 20 goes 0 to 1), so a choice that was dropped shows up.
    struct Case {
        const char *how;
        int row;
        int choice;
        std::function<void(VisStateCombo &)> close;
    } const cases[] = {
        {"the dropped list closing keeps what it shows", 0, 1,
         [](VisStateCombo &c) { c.hidePopup(); }},
        {"Escape", 1, 0, [](VisStateCombo &c) { key(&c, Qt::Key_Escape); }},
        {"Enter", 20, 1, [](VisStateCombo &c) { key(&c, Qt::Key_Return); }},
    };
    for (const Case &c : cases) {
        click(c.row, 1);
        VisStateCombo *combo = editor();
        ASSERT_NE(combo, nullptr) << c.how;
        EXPECT_TRUE(combo->view()->isVisible()) << c.how << ": the list drops down";
        EXPECT_EQ(combo->currentIndex(), c.row % 2) << c.how << ": it starts at the row's state";
        // This changes the combo only; the row is checked after the editor has closed.
        combo->setCurrentIndex(c.choice);
        c.close(*combo);
        settle();
        EXPECT_EQ(editor(), nullptr) << c.how;
        EXPECT_EQ(list().itemData(c.row), c.choice) << c.how;
        EXPECT_EQ(list().itemText(c.row, 1),
                  c.choice ? QStringLiteral("表示") : QStringLiteral("閉じる"))
            << c.how;
        // Escape and Enter would reject or accept a QDialog if the combo let them through to it.
        EXPECT_TRUE(dialog.isVisible()) << c.how << ": the keys do not end the dialog";
    }
}

TEST_F(TwinVisDlgTest, OkHandsBackStatesOfZeroOrOneAndCancelNothing) {
    // States outside 0 and 1 are put into the list on purpose: on OK, 7 comes back as 1 and -3 as
    // 0.
    list().setItemData(5, 7);
    list().setItemData(6, -3);
    dialog.reject();
    EXPECT_EQ(dialog.visStates[5], 1) << "cancel keeps the given states";
    // reject() only closes the dialog, and the list keeps its edited values, so the same object
    // can be accepted afterwards.
    dialog.accept();
    EXPECT_EQ(dialog.visStates[5], 1);
    EXPECT_EQ(dialog.visStates[6], 0);
    EXPECT_EQ(dialog.visStates[4], 0);
}

} // namespace
} // namespace morvane
