/*
 * Tests the window that hosts UI parts: its stored placement, hints, modal runs, mouse drags,
 * commands, refreshes and link to the active document. Most tests create a window with a single
 * label, drive it through Qt events or direct calls, and read the outcome from the window, a fake
 * frame or the settings store. Each test has its own store in a temporary directory, so no
 * placement carries over. The dock list and the active document are set through static calls that
 * affect windows in general, so the tests that use them clear them again at the end.
 */
#include "gui/base/guiTestApp.h"
#include "gui/uiframe/dockBaseList.h"
#include "gui/uiframe/toolTips_p.h"
#include "gui/uiframe/toolWndDocument.h"
#include "gui/uiframe/uiLabelPart.h"
#include "platform/qt/settingsStore.h"
#include "uiTestSupport.h"

#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvane {
namespace {

class UICtrlWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before any widget is made, and the tests build their
        // windows after this.
        guiTestApp();
        store = std::make_unique<SettingsStore>(dir.filePath("settings.ini").toStdString());
    }
    // Declared before the store so that it is destroyed after it: the directory must outlive the
    // object that keeps its file there.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
};

TEST_F(UICtrlWndTest, PlacementSectionsNestUnderTheWindowKey) {
    UICtrlWnd wnd;
    wnd.setProfile(store.get(), "layerWnd");
    EXPECT_EQ(wnd.windowSection(), "window\\layerWnd");
    // A layout's section goes in front of the window's own, so one window can have a separate
    // placement in each layout.
    EXPECT_EQ(wnd.placementSection("layout\\work"), "layout\\work\\window\\layerWnd");
}

TEST_F(UICtrlWndTest, AnIncompletePlacementIsNotUsedButItsParametersAre) {
    // Position and height are stored but no width, so no complete rectangle can be read back.
    store->writeInt("window\\optWnd", "enable", 1);
    store->writeInt("window\\optWnd", "wndX", 10);
    store->writeInt("window\\optWnd", "wndY", 20);
    store->writeInt("window\\optWnd", "wndH", 30);
    store->writeInt("window\\optWnd", "param0", 7);
    UICtrlWnd wnd;
    wnd.setProfile(store.get(), "optWnd");
    // Bit n of the mask selects parameter n: 1 reads param0 here, and 2 stands for param1 in the
    // fold test below.
    wnd.paramMask = 1;
    // True means that something was found in the section, not that the rectangle is usable; a
    // caller has to ask placementValid() for that.
    EXPECT_TRUE(wnd.loadPlacement({}, true));
    EXPECT_FALSE(wnd.placementValid());
    EXPECT_EQ(wnd.placeRect(), (Box{}));
    EXPECT_EQ(wnd.param0, 7);
    EXPECT_FALSE(wnd.applyPlacement());
    // Nothing written at all: false, and parameters still read.
    UICtrlWnd fresh;
    fresh.setProfile(store.get(), "none");
    fresh.paramMask = 3;
    EXPECT_FALSE(fresh.loadPlacement({}, true));
    // Without a profile there is neither a store nor a key, so both loading and writing report
    // false.
    UICtrlWnd keyless;
    EXPECT_FALSE(keyless.loadPlacement({}, true));
    EXPECT_FALSE(keyless.writePlacement({}, true, {0, 0, 10, 10}));
}

TEST_F(UICtrlWndTest, AFoldedWindowStoresItsFullHeightAndThePlacementComesBack) {
    UICtrlWnd wnd;
    wnd.setProfile(store.get(), "maskWnd");
    wnd.folded = true;
    wnd.unfoldedHeight = 300;
    wnd.paramMask = 2;
    wnd.param1 = -4;
    // The box is given by its edges: 290 - 100 makes it 190 wide, and 240 - 200 only 40 high.
    // Because the window is folded, its unfolded height of 300 is stored in place of the 40, and
    // reading back gives position and size, (100, 200, 190, 300).
    ASSERT_TRUE(wnd.writePlacement({}, true, {100, 200, 290, 240}));
    EXPECT_EQ(store->readInt("window\\maskWnd", "wndH", 0), 300);
    EXPECT_EQ(store->readInt("window\\maskWnd", "fold", 0), 1);
    EXPECT_EQ(store->readInt("window\\maskWnd", "param1", 0), -4);
    UICtrlWnd back;
    back.setProfile(store.get(), "maskWnd");
    back.paramMask = 2;
    ASSERT_TRUE(back.loadPlacement({}, true));
    EXPECT_TRUE(back.placementValid());
    EXPECT_EQ(back.placeRect(), (Box{100, 200, 190, 300}));
    EXPECT_TRUE(back.folded);
    EXPECT_EQ(back.param1, -4);
}

TEST_F(UICtrlWndTest, ARestoredPlacementMovesAFixedWindowAndSizesAResizableOne) {
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 10, 10}, 0, &params);
    for (bool resizable : {false, true}) {
        SCOPED_TRACE(resizable);
        UICtrlWnd wnd;
        ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 80, resizable), &d, 1));
        // Taken before the restore, since a fixed window must keep this size whatever the store
        // says.
        const QSize size = wnd.size();
        // Each pass has its own key, so the second one can't pick up values that the first one
        // wrote.
        wnd.setProfile(store.get(), resizable ? "a" : "b");
        // Edges again: 330 - 30 and 240 - 40 ask for 300 x 200, which only the resizable window
        // takes on.
        ASSERT_TRUE(wnd.writePlacement({}, true, {30, 40, 330, 240}));
        ASSERT_TRUE(wnd.restorePlacement());
        EXPECT_EQ(wnd.pos(), QPoint(30, 40));
        EXPECT_EQ(wnd.size(), resizable ? QSize(300, 200) : size);
        EXPECT_TRUE(wnd.isVisible());
    }
}

// Supplies a window index and texts for hints and tooltips, and keeps every hint id it is offered,
// so that a test can see how the id was put together.
class HintWnd : public UICtrlWnd {
public:
    std::int32_t windowIndex() const override { return 2; }
    bool partHint(int, Point *, Qt::KeyboardModifiers, QString *text,
                  std::uint32_t *hintId) override {
        offered.push_back(*hintId);
        *text = QStringLiteral("hint %1").arg(*hintId, 0, 16);
        return true;
    }
    int toolHitTest(const Point &point, QString *text) const override {
        const int hit = parts.partAt(point);
        if (hit >= 0)
            *text = QStringLiteral("tip %1").arg(hit);
        return hit;
    }
    std::vector<std::uint32_t> offered;
};

TEST_F(UICtrlWndTest, HintsNameTheWindowAndThePartUnderTheCursor) {
    FakeToolFrame frame;
    HintWnd wnd;
    UIPartParams params;
    std::vector<UIPartDesc> table;
    // Six labels side by side, each 15 pixels wide: label i covers x from 15 * i to 15 * i + 14,
    // and nothing lies below y = 14.
    for (int i = 0; i < 6; ++i)
        table.push_back(partDesc(i, kUILabel, {i * 15, 0, 15, 15}, 0, &params));
    ASSERT_TRUE(wnd.create(&frame, nullptr, windowDefaults(100, 40), table.data(), 6));
    wnd.show();
    EXPECT_TRUE(wnd.showHintAt(UIMouse::move({}, {80, 5})));
    // x = 80 falls in label 5 (75 to 89). The id carries the window index 2 in its second lowest
    // byte and the part in the lowest: 0x02 and 0x05 give 0x0205 under the fixed top bits.
    EXPECT_EQ(wnd.offered.back(), 0xF0000205u);
    EXPECT_EQ(frame.hintId, static_cast<int>(0xF0000205u));
    EXPECT_TRUE(wnd.showHintAt(UIMouse::move({}, {82, 7})));
    // The cursor is still over label 5, so the frame's hint is not written a second time.
    EXPECT_EQ(frame.hintWrites, 1);
    EXPECT_TRUE(wnd.showHintAt(UIMouse::move({}, {95, 30})));
    // At y = 30 there is no part, which the lowest byte shows as 0xFF; the window is still asked
    // for a hint of its own.
    EXPECT_EQ(wnd.offered.back(), 0xF00002FFu);
    EXPECT_EQ(frame.hintWrites, 2);
    // While a button is held no hint is shown, even over a part.
    EXPECT_FALSE(wnd.showHintAt(UIMouse::move(Qt::LeftButton, {5, 5})));
    EXPECT_TRUE(wnd.clearHint());
    EXPECT_EQ(frame.hintId, -1);
    EXPECT_TRUE(frame.hintText.isEmpty());
    // The tooltip follows the part under the cursor.
    ASSERT_TRUE(wnd.createToolTips());
    ToolTips &tips = *wnd.toolTips();
    // x = 20 lies in label 1 (15 to 29) and x = 40 in label 2 (30 to 44).
    tips.filterMessage({20, 5});
    EXPECT_EQ(tips.lastHit(), 1);
    EXPECT_EQ(tips.shownText(), QStringLiteral("tip 1"));
    tips.filterMessage({40, 5});
    EXPECT_EQ(tips.shownText(), QStringLiteral("tip 2"));
    tips.filterMessage({40, 30});
    EXPECT_EQ(tips.lastHit(), ToolTips::kNoHitId);
    EXPECT_TRUE(tips.shownText().isEmpty());
}

TEST_F(UICtrlWndTest, EscClosesOnlyAModalRun) {
    UICtrlWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 10, 10}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 40), &d, 1));
    wnd.show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Outside a modal run the key must leave the window open.
    QApplication::sendEvent(&wnd, &esc);
    EXPECT_TRUE(wnd.isVisible());
    wnd.hide();
    // Queued before exec(), which does not return until the run ends; the timer fires inside its
    // event loop.
    QTimer::singleShot(0, [&wnd] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&wnd, &key);
    });
    EXPECT_EQ(wnd.exec(), 0);
    EXPECT_FALSE(wnd.isModalRun());
    EXPECT_FALSE(wnd.isVisible());
    QTimer::singleShot(0, [&wnd] { wnd.endModal(3); });
    // The value given to endModal() is what exec() returns, whereas Esc gave 0. It also shows that
    // a window can be run modally a second time.
    EXPECT_EQ(wnd.exec(), 3);
}

TEST_F(UICtrlWndTest, UnderTheSizeLockABorderDragKeepsTheSizeAndReportsEachStep) {
    FakeToolFrame frame;
    UICtrlWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 10, 10}, 0, &params);
    ASSERT_TRUE(wnd.create(&frame, nullptr, windowDefaults(100, 80), &d, 1));
    wnd.show();
    // The lock and the drags' counter live in the dock list the windows drop into.
    DockBaseList bases(nullptr, &frame);
    // A static pointer to a local object: it has to be cleared before the test returns, or later
    // windows would reach a destroyed list.
    DockUICtrlWnd::setBaseList(&bases);
    DockDragState &state = bases.dragState();
    state.setSizeLocked(true);
    const QSize size = wnd.size();
    // Two pixels inside the right edge at half height, which is on the sizing border and away from
    // the corners.
    const QPoint edge(wnd.width() - 2, wnd.height() / 2);
    const std::int32_t before = state.sizeMoveSerial;
    sendMouse(&wnd, QEvent::MouseButtonPress, Qt::LeftButton, edge, Qt::LeftButton);
    const std::int32_t serial = state.sizeMoveSerial;
    // The serial goes up when the drag starts, not with each move, so it identifies the whole
    // drag.
    EXPECT_EQ(serial, before + 1);
    EXPECT_TRUE(state.inSizeMove);
    sendMouse(&wnd, QEvent::MouseMove, Qt::NoButton, edge + QPoint(20, 0), Qt::LeftButton);
    sendMouse(&wnd, QEvent::MouseMove, Qt::NoButton, edge + QPoint(30, 0), Qt::LeftButton);
    sendMouse(&wnd, QEvent::MouseButtonRelease, Qt::LeftButton, edge + QPoint(30, 0));
    state.setSizeLocked(false);
    EXPECT_FALSE(state.inSizeMove);
    EXPECT_EQ(wnd.size(), size);
    // Two moves give two reports to the frame, both with this drag's serial; the press and the
    // release add none.
    EXPECT_EQ(frame.sizeLocks, (std::vector<std::uintptr_t>{static_cast<std::uintptr_t>(serial),
                                                            static_cast<std::uintptr_t>(serial)}));
    // Unlocked, the same drag widens the window and its client area.
    sendMouse(&wnd, QEvent::MouseButtonPress, Qt::LeftButton, edge, Qt::LeftButton);
    sendMouse(&wnd, QEvent::MouseMove, Qt::NoButton, edge + QPoint(20, 0), Qt::LeftButton);
    sendMouse(&wnd, QEvent::MouseButtonRelease, Qt::LeftButton, edge + QPoint(20, 0));
    EXPECT_EQ(wnd.width(), size.width() + 20);
    // The client area was created 100 wide and takes the full 20 pixels, as the borders keep their
    // width.
    EXPECT_EQ(wnd.clientArea()->width(), 120);
    DockUICtrlWnd::setBaseList(nullptr);
}

TEST_F(UICtrlWndTest, TheCaptionDragsTheWindowAndItsCloseButtonHidesIt) {
    UICtrlWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 10, 10}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 80, false), &d, 1));
    wnd.show();
    // The frame adds 3 pixels on each side, so 100 becomes 106; the height gets the same 6 and the
    // small caption on top.
    EXPECT_EQ(wnd.size(), QSize(106, 80 + 6 + uimetric::kSmallCaption));
    EXPECT_EQ(wnd.clientBox(), (Box{3, 3 + uimetric::kSmallCaption, 100, 80}));
    const QPoint start = wnd.pos();
    sendMouse(&wnd, QEvent::MouseButtonPress, Qt::LeftButton, {20, 8}, Qt::LeftButton);
    sendMouse(&wnd, QEvent::MouseMove, Qt::NoButton, {45, 18}, Qt::LeftButton);
    sendMouse(&wnd, QEvent::MouseButtonRelease, Qt::LeftButton, {45, 18});
    // The pointer went from (20, 8) to (45, 18), and the window moves by that difference, (25,
    // 10).
    EXPECT_EQ(wnd.pos(), start + QPoint(25, 10));
    const QPoint close(wnd.width() - 10, 10);
    sendMouse(&wnd, QEvent::MouseButtonPress, Qt::LeftButton, close, Qt::LeftButton);
    sendMouse(&wnd, QEvent::MouseButtonRelease, Qt::LeftButton, close);
    EXPECT_FALSE(wnd.isVisible());
}

TEST_F(UICtrlWndTest, ShowBesideOpensOnTheSideWithMoreRoom) {
    QWidget anchor;
    anchor.setGeometry(700, 100, 200, 150);
    anchor.show();
    UICtrlWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 10, 10}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 80, false), &d, 1));
    // On an 800-pixel-wide screen the anchor's left edge lies in the right half.
    ASSERT_TRUE(wnd.showBeside(&anchor, {10, 20, 30, 15}));
    // The box is in the anchor's coordinates. The window ends 9 pixels left of the box and starts
    // level with its top: with the anchor at x = 700 and a window 106 wide, that is 700 + 10 - 106
    // - 9 = 595.
    const QPoint at = anchor.mapToGlobal(QPoint(10 - wnd.width() - 9, 20));
    EXPECT_EQ(wnd.pos(), at);
    // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge.
    EXPECT_EQ(wnd.frameGeometry().right() + 1, anchor.mapToGlobal(QPoint(10, 0)).x() - 9);
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_FALSE(wnd.showBeside(nullptr, {}));
}

// Accepts every command and records it, so a test can tell whether a command came as far as the
// window.
class CommandWnd : public UICtrlWnd {
public:
    bool onWindowCommand(int id) override {
        own.push_back(id);
        return true;
    }
    std::vector<int> own;
};

TEST_F(UICtrlWndTest, CommandsGoToTheFrameFirstAndThenToTheWindow) {
    FakeToolFrame frame;
    CommandWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 10, 10}, 0, &params);
    ASSERT_TRUE(wnd.create(&frame, nullptr, windowDefaults(100, 40), &d, 1));
    EXPECT_TRUE(wnd.sendCommand(0, 33000, nullptr));
    // The frame sees the command first but does not take it, so it goes on to the window.
    EXPECT_EQ(frame.routed, std::vector<int>{33000});
    EXPECT_EQ(wnd.own, std::vector<int>{33000});
    frame.takeCommands = true;
    EXPECT_TRUE(wnd.sendCommand(0, 33001, nullptr));
    // Once the frame takes commands, the window no longer gets them: its list still holds only
    // 33000.
    EXPECT_EQ(wnd.own.size(), 1u);
    // Pop-up mode: the window may not dock, and only a change is made.
    EXPECT_TRUE(wnd.setPopupMode(true, false));
    // The result tells whether anything changed. Repeating the same pair gives false and does not
    // reach the frame, which is why only two entries are found below.
    EXPECT_FALSE(wnd.setPopupMode(true, false));
    EXPECT_TRUE(wnd.setPopupMode(true, true));
    EXPECT_EQ(frame.dockables, (std::vector<std::pair<int, bool>>{{-1, false}, {-1, false}}));
}

// A window that records every mouse input its client area hands on, declining each.
class InputWnd : public UICtrlWnd {
public:
    bool filterClientMouse(const UIMouse &mouse) override {
        seen.push_back(mouse);
        return false;
    }
    std::vector<UIMouse> seen;
};

// Qt's events reach the window as one input per kind with the button that changed, the buttons
// held after it (a release no longer holds its button), the modifiers, the client point and the
// wheel's turn.
TEST_F(UICtrlWndTest, QtEventsBecomeOneInputWithButtonModifiersPointAndWheel) {
    InputWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 10, 10}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 60), &d, 1));
    wnd.show();
    QWidget *client = wnd.clientArea();
    using K = UIMouse::Kind;
    struct Case {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        Qt::KeyboardModifiers modifiers;
        K kind;
    };
    const Case cases[] = {
        {QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton | Qt::LeftButton,
         Qt::ShiftModifier, K::kPress},
        {QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, Qt::NoModifier, K::kRelease},
        {QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier,
         K::kDoubleClick},
        {QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, Qt::AltModifier, K::kMove},
    };
    for (const Case &c : cases) {
        const QPoint p(12, 7);
        QMouseEvent e(c.type, QPointF(p), QPointF(client->mapToGlobal(p)), c.button, c.held,
                      c.modifiers);
        QApplication::sendEvent(client, &e);
        // Stops here if the event did not arrive, because back() on an empty vector is undefined.
        ASSERT_FALSE(wnd.seen.empty());
        const UIMouse &m = wnd.seen.back();
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.button, c.button);
        EXPECT_EQ(m.buttons, c.held);
        EXPECT_EQ(m.modifiers, c.modifiers);
        EXPECT_EQ(m.pos, (Point{12, 7}));
    }
    // The wheel goes to the parts only.
    const std::size_t before = wnd.seen.size();
    sendWheel(client, {5, 5}, -240);
    EXPECT_EQ(wnd.seen.size(), before);
}

class ThrowingWnd : public UICtrlWnd {
public:
    bool onWindowCommand(int) override { throw std::runtime_error("bad"); }
};

TEST_F(UICtrlWndTest, AnExceptionInAHandlerIsReportedAndTheWindowGoesOn) {
    ThrowingWnd wnd;
    // There is no frame to take the command, so the window's handler runs and throws. The
    // exception must not leave sendCommand(), which turns it into false; the second call shows
    // that the window still handles commands afterwards.
    EXPECT_FALSE(wnd.sendCommand(0, 1, nullptr));
    EXPECT_FALSE(wnd.sendCommand(0, 1, nullptr));
}

TEST_F(UICtrlWndTest, ADeferredRefreshOnlyMarksTheWindow) {
    UICtrlWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {0, 0, 10, 10}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 40), &d, 1));
    // Set by hand, so that the test can tell a refresh that only leaves a mark from one that
    // discards the buffer.
    wnd.parts.setBufferValid(true);
    wnd.refresh(true);
    EXPECT_TRUE(wnd.refreshPending());
    EXPECT_TRUE(wnd.parts.bufferValid());
    // An immediate refresh also settles the pending one: the mark goes and the buffer becomes
    // invalid.
    wnd.refresh(false);
    EXPECT_FALSE(wnd.refreshPending());
    EXPECT_FALSE(wnd.parts.bufferValid());
    EXPECT_TRUE(wnd.isReady());
    // A window is not ready until create() has succeeded.
    UICtrlWnd empty;
    EXPECT_FALSE(empty.isReady());
}

// A document the windows only keep and compare; they never ask it for its paper here.
class UnaskedDocument : public ToolWndDocument {
public:
    // Throws so that a request for the paper can't pass unnoticed.
    PaperIF &paperIF() override { throw std::logic_error("the paper was asked for"); }
};

TEST_F(UICtrlWndTest, WindowsFollowTheDocumentsLife) {
    UnaskedDocument first;
    UnaskedDocument second;
    ToolWndDocument *a = &first;
    ToolWndDocument *b = &second;
    UICtrlWnd one;
    // Held by pointer so that it can be destroyed halfway: the activation that follows must no
    // longer reach it.
    auto two = std::make_unique<UICtrlWnd>();
    UICtrlWnd::documentActivated(a);
    EXPECT_EQ(one.activeDoc(), a);
    EXPECT_EQ(two->activeDoc(), a);
    two.reset();
    UICtrlWnd::documentActivated(b);
    // Made after two activations, yet it must follow the next one like the older window does.
    UICtrlWnd three;
    UICtrlWnd::documentActivated(a);
    // Document b was active earlier but has been replaced by a, so closing it must not clear
    // anything.
    UICtrlWnd::documentClosed(b);
    EXPECT_EQ(one.activeDoc(), a) << "another document's close leaves the window alone";
    UICtrlWnd::documentClosed(a);
    EXPECT_EQ(one.activeDoc(), nullptr);
    EXPECT_EQ(three.activeDoc(), nullptr);
}

} // namespace
} // namespace morvane
