// A dialog that closes while it holds the keyboard gives it back to the window that opened it
// (where no window manager would), and leaves it alone when another window has it already.
#include "gui/base/dialogFocusReturn.h"

#include "gui/base/guiTestApp.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>

#include <memory>

namespace morvane {
namespace {

// Runs the event loop until WINDOW is the active window; false when it never becomes it.
bool becomesActive(QWidget *window) {
    for (int i = 0; i < 200 && QApplication::activeWindow() != window; ++i)
        QApplication::processEvents();
    return QApplication::activeWindow() == window;
}

class DialogFocusReturnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installDialogFocusReturn(guiTestApp()); }
    void SetUp() override {
        for (QWidget *w : {&main, &tool}) {
            w->resize(200, 150);
            w->show();
        }
        tool.move(300, 0);
    }

    QWidget main;
    QWidget tool;
};

// A modal dialog owned by the main window, opened from the main window or from a tool window,
// gives the keyboard back to the one it was opened from.
TEST_F(DialogFocusReturnTest, AClosingDialogActivatesTheWindowThatOpenedIt) {
    for (QWidget *opener : {&main, &tool}) {
        SCOPED_TRACE(opener == &main ? "from the main window" : "from a tool window");
        opener->activateWindow();
        ASSERT_TRUE(becomesActive(opener));
        QDialog dialog(&main);
        bool wasActive = false;
        whenModalShows<QDialog>([&wasActive](QDialog *shown) {
            wasActive = becomesActive(shown);
            shown->reject();
        });
        dialog.exec();
        EXPECT_TRUE(wasActive);
        EXPECT_TRUE(becomesActive(opener));
    }
}

// A dialog that is no longer the active window when it closes leaves the keyboard where it is;
// one whose opener has gone gives it to its owner.
TEST_F(DialogFocusReturnTest, OnlyTheActiveDialogHandsTheKeyboardOn) {
    main.activateWindow();
    ASSERT_TRUE(becomesActive(&main));
    auto dialog = std::make_unique<QDialog>(&main);
    dialog->show();
    ASSERT_TRUE(becomesActive(dialog.get()));
    tool.activateWindow();
    ASSERT_TRUE(becomesActive(&tool));
    dialog->hide();
    EXPECT_TRUE(becomesActive(&tool));

    auto opener = std::make_unique<QWidget>();
    opener->show();
    opener->activateWindow();
    ASSERT_TRUE(becomesActive(opener.get()));
    dialog->show();
    ASSERT_TRUE(becomesActive(dialog.get()));
    opener.reset();
    dialog->hide();
    EXPECT_TRUE(becomesActive(&main));
}

} // namespace
} // namespace morvane
