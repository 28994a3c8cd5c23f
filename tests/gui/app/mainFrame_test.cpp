/*
 * Checks the main frame from its start to its close: where it is placed, what it stores, and how
 * its status bar, pop-up menus, keys and tool bar work with its commands. The first test needs no
 * window, since it only asks whether a stored rectangle may be used. The others start the frame's
 * objects before showing it, and most share a fixture that does so with an empty profile folder,
 * so the built-in shortcuts apply. Commands go in through the frame's routing, and their effect is
 * read back from the profile, the panes and the command states.
 */
#include "core/app/shortcutCatalogue.h"
#include "core/app/shortcutSetFile.h"
#include "gui/app/frameKeyRouter_p.h"
#include "gui/app/frameMemoryPane_p.h"
#include "gui/app/frameObjects_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/app/menuPreparation_p.h"
#include "gui/app/statusBarEx_p.h"
#include "gui/app/toolBarEx_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/menuBuilder.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/view/zarelView.h"
#include "platform/file.h"
#include "support/recordingMessageSink.h"
#include "support/tempDir.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

#include <gtest/gtest.h>

namespace morvane {
namespace {

// The whole rectangle has to fit, edges included: 1120 + 800 = 1920 just reaches the right edge
// and is used, while 1121 is one pixel too far. Downwards, 481 + 600 = 1081 exceeds 1080. An empty
// width, a negative position or a primary screen of another size than the stored one also refuses
// it.
TEST(MainFrame, TheStoredPlaceIsUsedOnlyOnTheSameScreenAndInsideIt) {
    AppProfile p;
    p.lastScreenW = 1920;
    p.lastScreenH = 1080;
    const Rect32 screen{0, 0, 1920, 1080};
    struct Case {
        int x, y, w, h;
        QSize primary;
        bool used;
    } cases[] = {
        {10, 20, 800, 600, {1920, 1080}, true},    {10, 20, 800, 600, {1280, 1024}, false},
        {10, 20, 0, 600, {1920, 1080}, false},     {-1, 20, 800, 600, {1920, 1080}, false},
        {1120, 480, 800, 600, {1920, 1080}, true}, {1121, 480, 800, 600, {1920, 1080}, false},
        {0, 481, 800, 600, {1920, 1080}, false},
    };
    for (const Case &c : cases) {
        p.appWindowX = c.x;
        p.appWindowY = c.y;
        p.appWindowW = c.w;
        p.appWindowH = c.h;
        const auto rect = storedFrameRect(p, c.primary, screen);
        EXPECT_EQ(rect.has_value(), c.used) << c.x << "," << c.y << " " << c.w;
        if (rect) {
            EXPECT_EQ(*rect, QRect(c.x, c.y, c.w, c.h));
        }
    }
}

// One frame is taken through its whole life here, because what it stores can only be read after
// the close.
TEST(MainFrame, StartsItsObjectsAndStoresItsPlaceWhenClosed) {
    guiTestApp();
    RecordingMessageSink::Installed sink;
    AppProfile profile;
    TempDir profileFolder;
    profile.prfPath = profileFolder.path();
    ExtProfile ext(profile);
    // Set before the frame starts its objects; once they are started the transform is found
    // enabled.
    ext.tabletLinearTransX = "(0,0)(100,10)";
    CMainFrame frame(profile, ext);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("モルバンx64 v1.6.1"));
    EXPECT_EQ(frame.formatIds[0], frame.formatIds[4]);
    EXPECT_EQ(frame.formatIds[1], "application/x-MorvanePaperAttr");
    EXPECT_EQ(frame.formatIds[3], "");
    ASSERT_TRUE(frame.initObjects());
    EXPECT_TRUE(frame.tabletLinearTrans.enabled);
    // No shortcut file yet: the built-in keys.
    EXPECT_EQ(frame.objects().shortcuts().entries().size(), builtInShortcuts().size());

    frame.setGeometry(40, 50, 640, 480);
    frame.show();
    frame.setStatusText(0, "100%");
    frame.clearStatusPanes();
    EXPECT_EQ(frame.statusText(0), "");
    // True means the pane took the hint, false that this id already holds it.
    EXPECT_TRUE(frame.setHintPaneText(7, "hint"));
    EXPECT_FALSE(frame.setHintPaneText(7, "hint"));

    // Deliberately wrong: the frame is not maximised, so closing has to overwrite this with false.
    profile.appMaximize = true;
    frame.close();
    EXPECT_EQ(profile.appWindowW, 640);
    EXPECT_EQ(profile.appWindowH, 480);
    EXPECT_FALSE(profile.appMaximize);
    // The keys are kept for the next start.
    std::vector<ShortcutEntry> saved;
    // The folder was empty at the start, so this file can only come from the frame. Its entries
    // are compared with the table still in memory, order included.
    File file;
    ASSERT_TRUE(file.open(ShortcutTable::defaultPath(profile.prfPath), File::ModeRead));
    EXPECT_EQ(readShortcutSet(saved, file), 0);
    EXPECT_EQ(saved, frame.objects().shortcuts().entries());
}

class MainFrameCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiTestApp(); }
    void SetUp() override {
        profile.prfPath = profileFolder.path();
        frame = std::make_unique<CMainFrame>(profile, ext);
        ASSERT_TRUE(frame->initObjects());
        frame->resize(640, 480);
        frame->show();
    }
    // The view settings are static and the frame's commands write to them, so they are put back
    // for the next test.
    void TearDown() override { CZarelView::settings() = ViewSettings{}; }

    RecordingMessageSink::Installed sink;
    TempDir profileFolder;
    AppProfile profile;
    ExtProfile ext{profile};
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameCommands, StatusPanesRunLeftToRightAndTheLineStretches) {
    StatusBarEx &bar = *frame->statusBarEx();
    ASSERT_EQ(bar.paneCount(), 5);
    // The least widths; a pane grows so that its longest text fits inside its borders.
    const int widths[4] = {35, 38, 120, 8};
    const char *longest[3] = {"1600.0%", "  359.9°", "VMem 888888/888888MB"};
    // Four rounds for five panes: the last pane is looked at only as the right-hand neighbour of
    // the fourth. The text check stops after three, as the fourth pane has no longest text listed.
    // The 2 taken from the width is the room for the borders.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(bar.paneRect(i).width(), widths[i]) << i;
        EXPECT_LT(bar.paneRect(i).right(), bar.paneRect(i + 1).left()) << i;
        if (i < 3) {
            EXPECT_LE(
                QFontMetrics(bar.pane(i).font).horizontalAdvance(QString::fromUtf8(longest[i])),
                bar.paneRect(i).width() - 2)
                << i;
        }
    }
    EXPECT_EQ(bar.paneRect(3).width(), 8);
    // The line reaches to the size grip of a window that is not maximised.
    const int grip = bar.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar);
    EXPECT_EQ(bar.paneRect(4).right(), bar.width() - grip);
    // Finding a pane by a point is the reverse of asking for its rectangle, so the centre of pane
    // 1 has to lead back to 1.
    EXPECT_EQ(bar.paneAt(bar.paneRect(1).center()), 1);

    frame->setStatusText(0, "100%");
    EXPECT_EQ(frame->statusText(0), "100%");
    frame->clearStatusPanes();
    EXPECT_EQ(frame->statusText(0), "");
    // The hint is the line's own text, shown while no menu prompt is.
    EXPECT_TRUE(frame->setHintPaneText(7, "hint"));
    // The id alone decides: a new text under the id already shown is refused, and the pane keeps
    // "hint". A caller that wants another text for the same id cannot just set it again.
    EXPECT_FALSE(frame->setHintPaneText(7, "other"));
    EXPECT_EQ(frame->statusText(4), "hint");
    // A menu prompt covers the hint without replacing it, so the hint comes back when the prompt
    // is cleared.
    bar.showMessage("prompt");
    EXPECT_EQ(frame->statusText(4), "prompt");
    bar.clearMessage();
    EXPECT_EQ(frame->statusText(4), "hint");
}

// The three commands act as one choice kept in the profile's barInfoType, and the pane is
// rewritten while the command runs, not at the next idle pass.
TEST_F(MainFrameCommands, TheSizePaneShowsMemoryByCommand) {
    EXPECT_TRUE(frame->routeCommand(CMainFrame::kShowPhysicalMemory));
    EXPECT_EQ(profile.barInfoType, 1);
    EXPECT_TRUE(frame->statusText(2).startsWith("Mem ")) << frame->statusText(2).toStdString();
    EXPECT_TRUE(frame->commandState(CMainFrame::kShowPhysicalMemory).checked);
    EXPECT_FALSE(frame->commandState(CMainFrame::kShowPaperSize).checked);
    // Written just now: the idle pass leaves it for ten seconds.
    EXPECT_FALSE(frame->memoryPane().show());

    EXPECT_TRUE(frame->routeCommand(CMainFrame::kShowVirtualMemory));
    EXPECT_TRUE(frame->statusText(2).startsWith("VMem "));
    // Back to the paper size: without a view the pane is empty.
    EXPECT_TRUE(frame->routeCommand(CMainFrame::kShowPaperSize));
    EXPECT_EQ(profile.barInfoType, 0);
    // The choice is held twice, in the profile and in the view's static settings, and the command
    // has to keep both the same.
    EXPECT_EQ(CZarelView::settings().barInfoType, 0);
    EXPECT_EQ(frame->statusText(2), "");
    EXPECT_FALSE(frame->memoryPane().show());
}

// Preparing a menu changes its actions in place: it adds the bound key after a tab, sets the
// enabled and checked states, and may replace a caption.
TEST_F(MainFrameCommands, PopupMenusShowTheBoundKeysAndTheStates) {
    QMenu menu;
    QAction *undo = makeCommandAction("元に戻す(&U)", 57643, &menu);
    QAction *memory = makeCommandAction("物理メモリ表示", CMainFrame::kShowPhysicalMemory, &menu);
    // Built with the pen tone caption on purpose; the preparation puts another text in its place.
    QAction *tone = makeCommandAction("ペントーンを表示(&6)", 33174, &menu);
    menu.addAction(undo);
    // The preparation also has to get past an action that is no command.
    menu.addSeparator();
    menu.addAction(memory);
    menu.addAction(tone);
    // Set straight in the profile without running the command, so the check mark below must come
    // from the state at the time the menu is prepared.
    profile.barInfoType = 1;
    frame->preparePopupMenu(menu);
    EXPECT_EQ(undo->text(), "元に戻す(&U)\tCtrl+Z");
    // Nothing runs undo yet: the item is disabled.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(memory->isEnabled());
    EXPECT_TRUE(memory->isChecked());
    EXPECT_EQ(tone->text(), "マチエールを表示(&6)");
}

TEST_F(MainFrameCommands, BoundKeysAreTranslatedUnlessATextFieldHasThem) {
    // Ctrl+Z arrives with the control character 0x1A as its text, as a real key press would bring
    // it.
    const QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, "\x1a");
    const QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    EXPECT_TRUE(frame->keys().translateShortcut(ctrlZ));
    // F12 has no binding, and false leaves the press to go on to the widget.
    EXPECT_FALSE(frame->keys().translateShortcut(f12));

    // A plain widget stands for whatever in the frame is not a text field.
    QWidget *canvas = new QWidget(frame.get());
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->show();
    QLineEdit *field = new QLineEdit(frame.get());
    field->show();
    frame->activateWindow();
    canvas->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, "\x1a");
    // The platform may not give a test window the focus; the check is then left out instead of
    // failing.
    if (QApplication::focusWidget() == canvas) {
        // The same event object is passed both times, because an unhandled key press travels from
        // the widget up to its parents. Translating it at each stop would run the command more
        // than once.
        EXPECT_TRUE(frame->preTranslateKey(canvas, press));
        // Travelling up to the frame, the same press is not translated again.
        EXPECT_FALSE(frame->preTranslateKey(frame.get(), press));
    }
    field->setFocus();
    if (QApplication::focusWidget() == field) {
        // A line edit has its own undo on Ctrl+Z, so the frame must leave the key to it.
        EXPECT_FALSE(frame->preTranslateKey(field, press));
    }
}

TEST_F(MainFrameCommands, ARightClickOnAToolBarButtonSendsItsCommandAtOnce) {
    ToolBarEx &bar = *frame->toolBarEx();
    // Actions without a command, such as separators, are left out, so the indices below count
    // buttons only.
    QList<QAction *> buttons;
    for (QAction *a : bar.actions())
        if (commandIdOf(*a) != 0)
            buttons.push_back(a);
    ASSERT_EQ(buttons.size(), 12);
    EXPECT_EQ(commandIdOf(*buttons[7]), 33480);
    EXPECT_EQ(buttons[7]->toolTip(), "自由変型");
    // Nothing handles these commands yet: the buttons are disabled.
    EXPECT_FALSE(buttons[0]->isEnabled());

    // Records what the bar asks for, since the commands have no handler whose effect could be
    // seen.
    std::vector<int> sent;
    QObject::connect(&bar, &ToolBarEx::commandRequested, [&](int id) { sent.push_back(id); });
    EXPECT_EQ(bar.lastButtonMessage(), 0);
    QWidget *transform = bar.widgetForAction(buttons[7]);
    ASSERT_NE(transform, nullptr);
    const QPoint centre = transform->rect().center();
    QMouseEvent right(QEvent::MouseButtonPress, centre, transform->mapToGlobal(centre),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // Sent to the button's own widget, not to the bar, and without a release: the press alone has
    // to send the command.
    QApplication::sendEvent(transform, &right);
    EXPECT_EQ(sent, std::vector<int>{33480});
    EXPECT_EQ(bar.lastButtonMessage(), ToolBarEx::kRightButton);
    QMouseEvent middle(QEvent::MouseButtonPress, centre, transform->mapToGlobal(centre),
                       Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(transform, &middle);
    // The middle button is remembered as the last one pressed but sends nothing, so the count
    // stays at the one command from the right click.
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(bar.lastButtonMessage(), ToolBarEx::kMiddleButton);
}

} // namespace
} // namespace morvane
