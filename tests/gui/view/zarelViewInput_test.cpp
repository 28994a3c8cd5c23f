// Input reaches the current tool's handlers through a real canvas view: tool switching, the
// temporary tools of the modifier keys, Space and the middle button, the flip, lost captures,
// the wheel and the scroll bars.
#include "gui/view/zarelView.h"

#include "core/blend/blendDispatch.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/zarelDoc.h"
#include "gui/modes/modifierState.h"
#include "gui/view/viewInputRouter.h"
#include "gui/view/viewScrollZoom.h"
#include "gui/view/viewTemporaryTool.h"
#include "platform/cpuLevel.h"
#include "platform/keyboardLayout.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

namespace morvane {
namespace {

// What the handlers saw: the mode of the table, the slot's name, the point and an argument.
struct Call {
    // Fixed at compile time by the recorder's template argument, so it names the table a call came
    // through even while the view is changing tools.
    std::int32_t mode;
    // For a notification the code is part of the name: "notify2" goes to the table being left,
    // "notify1" to the one being entered, "notify3" reports a changed display.
    std::string slot;
    // In client pixels, already mirrored when the view is flipped. It stays {0, 0} for "end" and
    // the notifications, and is {-1, -1} for a release that came without a mouse event.
    Point point;
    // The bits of a notification, zero for the other slots. After "notify3", 1 stands for a
    // changed scale and 2 for a changed rotation.
    std::uint32_t arg;
};
// Global because the recorders are free functions without an object to keep state in. Tests clear
// it just before the step they look at, so that earlier tool changes do not mix in.
std::vector<Call> gCalls;
// The last event a press, move or release handler saw.
ViewMouse gLastMouse;

// The slot names in call order. A negative mode takes the calls of all tables; filtering by one
// mode drops the other table's half of a tool change.
std::vector<std::string> slotsOf(std::int32_t mode) {
    std::vector<std::string> out;
    for (const Call &c : gCalls)
        if (mode < 0 || c.mode == mode)
            out.push_back(c.slot);
    return out;
}

// The handler's arguments do not say which table it was called from, so the mode is a template
// argument and one body yields a distinct function for each table.
template <std::int32_t M> bool press(CZarelView &, const ViewMouse &mouse) {
    gLastMouse = mouse;
    gCalls.push_back({M, "press", mouse.point, 0});
    return true;
}
template <std::int32_t M> bool move(CZarelView &, const ViewMouse &mouse) {
    gLastMouse = mouse;
    gCalls.push_back({M, "move", mouse.point, 0});
    return true;
}
// A null mouse means that the press is being ended without a release event. gLastMouse then keeps
// the event seen before.
template <std::int32_t M> bool release(CZarelView &, const ViewMouse *mouse) {
    const Point *p = pointOf(mouse);
    if (mouse != nullptr)
        gLastMouse = *mouse;
    gCalls.push_back({M, "release", p ? *p : Point{-1, -1}, 0});
    return true;
}
template <std::int32_t M> bool doubleClick(CZarelView &, const ViewMouse &mouse) {
    gCalls.push_back({M, "double", mouse.point, 0});
    return true;
}
template <std::int32_t M> bool rightPress(CZarelView &, const ViewMouse &mouse) {
    gCalls.push_back({M, "rightPress", mouse.point, 0});
    return true;
}
// Logged before the call into the view, because releaseButtons can itself reach the release slot.
// A drag ended this way therefore reads "end", "release"; with no button down it is "end" alone.
template <std::int32_t M> bool endReset(CZarelView &view, const Point *p) {
    gCalls.push_back({M, "end", {}, 0});
    return view.releaseButtons(p);
}
// The code goes into the slot name so that a whole tool change can be compared as one list of
// strings.
template <std::int32_t M>
bool notify(CZarelView &, std::int32_t code, std::uint32_t bits, const ModeChange *) {
    gCalls.push_back({M, "notify" + std::to_string(code), {}, bits});
    return true;
}

// Builds the complete row first and installs it in one go. Slots not set here keep what
// ViewModeHandlers gives them by default.
template <std::int32_t M> void installRecorder() {
    ViewModeHandlers row;
    row.leftPress = &press<M>;
    row.leftMove = &move<M>;
    row.leftRelease = &release<M>;
    row.rightPress = &rightPress<M>;
    row.doubleClick = &doubleClick<M>;
    row.endReset = &endReset<M>;
    row.notify = &notify<M>;
    installModeHandlers(M, row);
}

// Stands in for the keyboard's state. The fixture's mouse() copies the same modifiers into its
// events, so the view gets one answer from either source.
struct FakeKeys : ModifierState {
    Qt::KeyboardModifiers mods;
    bool space = false;
    Qt::KeyboardModifiers modifiers() const override { return mods; }
    bool spaceDown() const override { return space; }
};

struct FakeHost : ViewInputHost {
    std::int32_t beeps = 0;
    std::vector<Point> picks;
    // Starts at a value no expected extent has, so a drag of zero size can be told from showDrag
    // not having been called.
    Point dragExtent{-1, -1};
    bool showDrag(Point, Point extent) override {
        dragExtent = extent;
        return true;
    }
    void beep() override { ++beeps; }
    void pickColourAt(CZarelView &, Point p) override { picks.push_back(p); }
};

// The frame's part of a tool change: here only the one view hears of it.
struct OneViewHost : ModeMngrHost {
    CZarelView *view = nullptr;
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    // Gives an empty list until a view is set, rather than a list holding a null target.
    std::vector<ModeChangeTarget *> allViews() override {
        return view ? std::vector<ModeChangeTarget *>{view} : std::vector<ModeChangeTarget *>{};
    }
};

class ViewInputTest : public ::testing::Test {
protected:
    // The handler tables are shared by the whole process, so one installation serves all tests of
    // the suite. The mode is a template argument and must be a constant, hence a call per mode
    // instead of a loop.
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        installRecorder<0>();
        installRecorder<1>();
        installRecorder<2>();
        installRecorder<3>();
        installRecorder<4>();
        installRecorder<5>();
        installRecorder<6>();
        installRecorder<7>();
        installRecorder<8>();
        installRecorder<9>();
        installRecorder<10>();
    }
    // The tables outlive the suite; without the reset, later suites in the same process would
    // still run into the recorders.
    static void TearDownTestSuite() {
        for (std::int32_t m = 0; m < kModeCount; ++m)
            resetModeHandlers(m);
    }

    void SetUp() override {
        // The settings are static and shared by all views. Starting from the defaults keeps a
        // choice made in one test out of the next.
        CZarelView::settings() = ViewSettings{};
        CZarelView::settings().useAntiAlias = false;
        ASSERT_TRUE(modes.init({}));
        CZarelView::services() = {&modes, &host};
        ModifierState::install(&keys);
        // The tool is chosen before the view exists and before the manager has a host, so the view
        // cannot learn of it from a change notification; the tests still expect it to be on mode 1
        // from the start.
        modes.setModeValue(nullptr, {1, 0}, true, false);
        view = std::make_unique<CZarelView>(&doc);
        view->setFrameShape(QFrame::NoFrame);
        view->resize(200, 150);
        view->show();
        ASSERT_TRUE(doc.newPaper({400, 300}));
        view->refreshLayout();
        frame.view = view.get();
        modes.setHost(&frame);
        // Last, so that nothing recorded while the view was made, shown and laid out counts in a
        // test.
        gCalls.clear();
    }
    // The view goes first, while the services and the modifier state it was given are still there.
    // Then the global pointers to members of this fixture are taken back before the fixture itself
    // is destroyed.
    void TearDown() override {
        view.reset();
        ModifierState::install(nullptr);
        CZarelView::services() = {};
    }

    // Sends the event synchronously, so its calls are in gCalls on return. The position is in
    // viewport coordinates, before any flip.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint at,
               Qt::MouseButtons held = Qt::NoButton) {
        // Qt counts the pressed button among the held ones on a press, but not the released one on
        // a release. A double click is not covered here, so its caller passes the held button
        // itself.
        if (type == QEvent::MouseButtonPress)
            held |= button;
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, held, keys.mods);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Press, a move by (3, 2) with the button held, and a release at the moved place: three calls
    // when the current tool takes them all.
    void click(Qt::MouseButton button, QPoint at) {
        mouse(QEvent::MouseButtonPress, button, at);
        mouse(QEvent::MouseMove, Qt::NoButton, at + QPoint(3, 2), button);
        mouse(QEvent::MouseButtonRelease, button, at + QPoint(3, 2));
    }
    // The angle delta is in Qt's units, 120 to a notch. The modifiers travel in the event alone;
    // the faked key state is left as it is.
    void wheel(QPoint at, std::int32_t delta, Qt::KeyboardModifiers mods = {}) {
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // The paper point under a client point, in 16.16.
    Point paperAt(Point client) {
        return view->renderer.viewToPaper(Point{client.x << 16, client.y << 16});
    }

    ModeMngr modes;
    FakeHost host;
    OneViewHost frame;
    FakeKeys keys;
    CZarelDoc doc;
    // Null outside a test's run: SetUp makes it once the services are in place and TearDown drops
    // it before they go.
    std::unique_ptr<CZarelView> view;
};

// The steps form one drag and must run in this order, since the moves and the release need the
// press before them. The log is cleared at each step, so a step that reaches no handler or two of
// them fails.
TEST_F(ViewInputTest, HandlersSeeTheButtonTheButtonsHeldAndTheModifiers) {
    struct Step {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons held;
        Qt::KeyboardModifiers mods;
        QPoint at;
        const char *slot;
        Qt::MouseButtons seenHeld;
    };
    // Shift comes only after the press, so no temporary tool takes the drag.
    const Step steps[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, {}, {}, {20, 30}, "press", Qt::LeftButton},
        {QEvent::MouseMove,
         Qt::NoButton,
         Qt::LeftButton,
         Qt::ShiftModifier,
         {25, 31},
         "move",
         Qt::LeftButton},
        {QEvent::MouseMove,
         Qt::NoButton,
         Qt::LeftButton,
         Qt::ControlModifier,
         {26, 32},
         "move",
         Qt::LeftButton},
        {QEvent::MouseButtonRelease,
         Qt::LeftButton,
         {},
         Qt::ShiftModifier,
         {27, 33},
         "release",
         {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.slot);
        keys.mods = s.mods;
        gCalls.clear();
        mouse(s.type, s.button, s.at, s.held);
        ASSERT_EQ(slotsOf(-1), std::vector<std::string>{s.slot});
        EXPECT_EQ(gLastMouse.button, s.button);
        EXPECT_EQ(gLastMouse.buttons, s.seenHeld);
        EXPECT_EQ(gLastMouse.modifiers, s.mods);
        EXPECT_EQ(gLastMouse.point, (Point{s.at.x(), s.at.y()}));
    }
}

// The old table first ends its drag, then hears that it is left, and only then is the new one
// entered. From mode 1 to mode 7 that is "end" and "notify2" in table 1 and "notify1" in table 7.
TEST_F(ViewInputTest, AToolChangeLeavesTheOldTableAndEntersTheNew) {
    EXPECT_EQ(view->currentMode, 1);
    modes.setModeValue(nullptr, {7, 1}, true, false);
    // Compared by address: the view points at the shared table and keeps no copy of it.
    EXPECT_EQ(view->modeHandlers, &modeHandlersOf(7));
    ASSERT_EQ(slotsOf(-1), (std::vector<std::string>{"end", "notify2", "notify1"}));
    EXPECT_EQ(gCalls[1].mode, 1);
    EXPECT_EQ(gCalls[2].mode, 7);

    // The same tool again still ends the drag but is neither left nor entered.
    gCalls.clear();
    modes.setModeValue(nullptr, {7, 1}, true, false);
    EXPECT_EQ(slotsOf(-1), (std::vector<std::string>{"end"}));
    // Another sub-mode of the mode leaves and enters the same table.
    gCalls.clear();
    // The third argument is false here, and no "end" is expected although the same table is left
    // and entered; the calls above pass true and get one.
    modes.setModeValue(nullptr, {7, 3}, false, false);
    EXPECT_EQ(slotsOf(7), (std::vector<std::string>{"notify2", "notify1"}));
    click(Qt::LeftButton, {10, 10});
    EXPECT_EQ(slotsOf(7).back(), "release");
}

// Qt sends a double click in place of the second press. Modes 7, 6 and 9 have a use for it; modes
// 1 and 10 must get it as an ordinary press, or the second of two quick strokes would be lost.
TEST_F(ViewInputTest, TheOutlineAndLayerToolsTakeDoubleClicks) {
    for (const auto &[mode, want] :
         {std::pair{7, "double"}, std::pair{1, "press"}, std::pair{6, "double"},
          std::pair{10, "press"}, std::pair{9, "double"}}) {
        modes.setModeValue(nullptr, {mode, 0}, false, false);
        gCalls.clear();
        mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, {10, 10}, Qt::LeftButton);
        ASSERT_FALSE(gCalls.empty()) << mode;
        EXPECT_EQ(gCalls.back().slot, want) << mode;
        // Ends the press, so that the next round does not start with the left button still down.
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
    }
}

// The sub-mode decides: {6, 11} is ended, left and entered again on activation, while {6, 10} gets
// no call at all and the function returns 1.
TEST_F(ViewInputTest, AViewActivatedOnTheTransformToolLeavesAndEntersIt) {
    modes.setModeValue(nullptr, {6, 11}, false, false);
    gCalls.clear();
    view->syncModeOnActivate();
    EXPECT_EQ(slotsOf(6), (std::vector<std::string>{"end", "notify2", "notify1"}));
    modes.setModeValue(nullptr, {6, 10}, false, false);
    gCalls.clear();
    EXPECT_EQ(view->syncModeOnActivate(), 1u);
    EXPECT_TRUE(gCalls.empty());
}

// The temporary tool is chosen from the current tool, the modifiers, Space and one setting. With
// {1, 0} current, Alt alone gives {3, 1} when toolAltSpuit is on and {4, 1} when it is off; with
// Space held, Alt gives {4, 1} even when it is on.
TEST_F(ViewInputTest, ModifiersAndSpaceHookATemporaryToolForOnePress) {
    struct Case {
        ToolPair current;
        Qt::KeyboardModifiers mods;
        bool space;
        bool altSpuit;
        ToolPair hooked; // {-1, -1}: the current tool takes the press
    };
    const Qt::KeyboardModifiers none{};
    const Case cases[] = {
        {{1, 0}, none, true, true, {4, 0}},
        {{1, 0}, Qt::AltModifier, true, true, {4, 1}},
        {{1, 0}, Qt::ControlModifier, true, true, {2, 0}},
        {{1, 0}, Qt::ControlModifier | Qt::AltModifier, true, true, {2, 1}},
        {{1, 0}, Qt::AltModifier, false, true, {3, 1}},
        {{1, 0}, Qt::AltModifier, false, false, {4, 1}},
        {{1, 0}, Qt::ControlModifier, false, true, {6, 4}},
        {{1, 0}, Qt::ControlModifier | Qt::AltModifier, false, true, {4, 2}},
        {{1, 0}, Qt::ShiftModifier, false, true, {7, 3}},
        {{2, 0}, Qt::ControlModifier, false, true, {2, 1}},
        {{2, 1}, Qt::AltModifier, false, true, {2, 0}},
        {{9, 0}, Qt::ControlModifier, false, true, {6, 4}},
        {{9, 0}, Qt::AltModifier, false, true, {-1, -1}},
        {{6, 2}, Qt::AltModifier, false, true, {-1, -1}},
        {{6, 2}, Qt::ShiftModifier, false, false, {-1, -1}},
        {{7, 0}, none, false, true, {-1, -1}},
    };
    for (const Case &c : cases) {
        modes.setModeValue(nullptr, c.current, false, false);
        CZarelView::settings().toolAltSpuit = c.altSpuit;
        keys.mods = c.mods;
        keys.space = c.space;
        // After the tool change, whose own notifications would otherwise be in the log.
        gCalls.clear();
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, {20, 30});
        // Read between press and release, the one time the temporary tool is current.
        const ToolPair during = modes.currentTool();
        const ToolPair want = c.hooked.mode < 0 ? c.current : c.hooked;
        EXPECT_EQ(during, want) << c.current.mode << "," << c.current.sub << " mods "
                                << c.mods.toInt() << " space " << c.space;
        EXPECT_EQ(view->currentMode, want.mode);
        ASSERT_FALSE(gCalls.empty());
        // The hook has to be in place before the press is passed on, so that the press lands in
        // the temporary tool's table.
        EXPECT_EQ(gCalls.back().mode, want.mode);
        EXPECT_EQ(gCalls.back().slot, "press");
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {20, 30});
        // The cases share one view. A release that failed to give the tool back would also spoil
        // the cases after it.
        EXPECT_EQ(modes.currentTool(), c.current);
        EXPECT_EQ(view->currentMode, c.current.mode);
        EXPECT_EQ(view->inputFlags & CZarelView::kHooked, 0u);
    }
}

// In order: table 1 is left, table 4 entered and pressed; on release, table 4 gets the release and
// is left, table 1 is entered and only then told of the zoom. The notification thus reaches the
// tool that stays, not the temporary one that caused it.
TEST_F(ViewInputTest, TheReleaseReachesTheHookedToolThenTheViewChangeIsReported) {
    keys.space = true;
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {20, 30});
    // The hooked scroll tool zooms: the notification waits for the end of the hook.
    ASSERT_TRUE(view->stepZoom(1));
    EXPECT_EQ(slotsOf(-1), (std::vector<std::string>{"notify2", "notify1", "press"}));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {20, 30});
    EXPECT_EQ(slotsOf(-1), (std::vector<std::string>{"notify2", "notify1", "press", "release",
                                                     "notify2", "notify1", "notify3"}));
    EXPECT_EQ(gCalls[3].mode, 4);
    EXPECT_EQ(gCalls.back().mode, 1);
    EXPECT_EQ(gCalls.back().arg, 1u);
}

// With toolAltSpuit off, Shift over mode 5 picks a colour instead of hooking a tool. The move to x
// = 25 picks no second colour, and the right press during the drag is swallowed too.
TEST_F(ViewInputTest, ShiftPicksAColourAtOnceAndTheRestOfThePressGoesNowhere) {
    CZarelView::settings().toolAltSpuit = false;
    modes.setModeValue(nullptr, {5, 0}, false, false);
    keys.mods = Qt::ShiftModifier;
    gCalls.clear();
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {20, 30});
    mouse(QEvent::MouseMove, Qt::NoButton, {25, 30}, Qt::LeftButton);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, {25, 30}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {25, 30});
    ASSERT_EQ(host.picks.size(), 1u);
    EXPECT_EQ(host.picks[0], (Point{20, 30}));
    // Only the release reaches the tool, so that it can finish what it has.
    EXPECT_EQ(slotsOf(-1), (std::vector<std::string>{"release"}));
    EXPECT_EQ(modes.currentTool(), (ToolPair{5, 0}));
    // The next press is the tool's again.
    keys.mods = {};
    gCalls.clear();
    click(Qt::LeftButton, {20, 30});
    EXPECT_EQ(slotsOf(5), (std::vector<std::string>{"press", "move", "release"}));
}

// The temporary tool gets the middle button through its left-button slots. The list is filtered to
// mode 4, so it opens with "notify1" and ends with "notify2"; table 1's notifications are left
// out.
TEST_F(ViewInputTest, TheMiddleButtonDrivesItsToolAndGivesTheToolBack) {
    CZarelView::settings().toolMBtnFunc = 0;
    mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {50, 60});
    EXPECT_EQ(modes.currentTool(), (ToolPair{4, 0}));
    mouse(QEvent::MouseMove, Qt::NoButton, {55, 66}, Qt::MiddleButton);
    mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, {55, 66});
    EXPECT_EQ(slotsOf(4),
              (std::vector<std::string>{"notify1", "press", "move", "release", "notify2"}));
    EXPECT_EQ(modes.currentTool(), (ToolPair{1, 0}));

    // A stored choice without a tool starts nothing and leaves the press unhandled.
    CZarelView::settings().toolMBtnFunc = 11;
    gCalls.clear();
    // Asked of the router directly, because mouse() does not hand back whether the press was
    // taken.
    EXPECT_FALSE(view->input().handleMouseDown({Qt::MiddleButton, Qt::MiddleButton, {}, {50, 60}}));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(modes.currentTool(), (ToolPair{1, 0}));
}

TEST_F(ViewInputTest, ASecondButtonIsRefusedAndALostReleaseEndsTheOldPress) {
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    // Refused without a sound and without a call to any handler: the beep count below is still 1
    // after the second left press, which does beep.
    EXPECT_FALSE(view->input().handleMouseDown({Qt::RightButton, Qt::RightButton, {}, {12, 12}}));
    EXPECT_EQ(slotsOf(1), (std::vector<std::string>{"press"}));
    // The left press again without its release: beep, the old press ends, the new begins.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {30, 30});
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(slotsOf(1), (std::vector<std::string>{"press", "release", "press"}));
    // The old press is ended without a mouse event, which the recorder writes as {-1, -1}. The new
    // press then sets its own press point.
    EXPECT_EQ(gCalls[1].point, (Point{-1, -1}));
    EXPECT_EQ(view->pressPoint, (Point{30, 30}));
}

// The mirror is w - 1 - x: a press at 0 arrives at w - 1, and the move to 3 arrives at w - 4. The
// y values, 7 and then 9, are not touched.
TEST_F(ViewInputTest, AFlippedViewMirrorsXForTheTool) {
    view->setFlip(true);
    const std::int32_t w = view->viewport()->width();
    click(Qt::LeftButton, {0, 7});
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0].point, (Point{w - 1, 7}));
    EXPECT_EQ(gCalls[1].point, (Point{w - 4, 9}));
}

// The table's end handler runs first and its releaseButtons call brings the release, so the tool
// can finish its drag. Both the capture and the left-button flag must be gone afterwards.
TEST_F(ViewInputTest, LosingTheCaptureEndsTheDrag) {
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    ASSERT_NE(view->inputFlags & CZarelView::kCaptured, 0u);
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(view->viewport(), &ungrab);
    EXPECT_EQ(slotsOf(1), (std::vector<std::string>{"press", "end", "release"}));
    EXPECT_EQ(view->inputFlags & (CZarelView::kCaptured | CZarelView::kLeftDown), 0u);
    // Moves of the lost drag reach no drag handler.
    gCalls.clear();
    // The event still claims that the left button is held. The view must go by its own flags here,
    // not by the event's buttons.
    mouse(QEvent::MouseMove, Qt::NoButton, {20, 20}, Qt::LeftButton);
    EXPECT_TRUE(gCalls.empty());
}

// Hooks do not nest: the second is refused with a beep and the first stays. One unhook brings back
// the original tool, and a further one returns false because nothing is hooked.
TEST_F(ViewInputTest, ASecondHookKeepsTheFirstTemporaryTool) {
    ASSERT_TRUE(view->temporaryTool().hook({4, 0}));
    EXPECT_FALSE(view->temporaryTool().hook({2, 0}));
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(modes.currentTool(), (ToolPair{4, 0}));
    EXPECT_TRUE(view->temporaryTool().unhook(true));
    EXPECT_EQ(modes.currentTool(), (ToolPair{1, 0}));
    EXPECT_FALSE(view->temporaryTool().unhook(true));
}

// While its document plays a script, a view hooks no tool that would change the paper; the
// tools that only look still come.
TEST_F(ViewInputTest, APlayingScriptKeepsTemporaryPaintToolsAway) {
    doc.player().playing = true;
    EXPECT_FALSE(view->temporaryTool().hook({8, 0}));
    EXPECT_EQ(modes.currentTool(), (ToolPair{1, 0}));
    EXPECT_TRUE(view->temporaryTool().hook({4, 0}));
    EXPECT_TRUE(view->temporaryTool().unhook(true));
    doc.player().playing = false;
    // The same tool that was refused above is taken once playing is off, which ties the refusal to
    // the script and not to the tool.
    EXPECT_TRUE(view->temporaryTool().hook({8, 0}));
    EXPECT_TRUE(view->temporaryTool().unhook(true));
}

// The delta is the distance back to the second pixel from the edge, each axis by itself: x = r - 1
// gives (r - 2) - (r - 1) = -1, y = -3 gives 1 + 3 = 4, and x = r + 30 gives -32. In a maximised
// frame the last pixel itself counts one further, -2 instead of -1.
TEST_F(ViewInputTest, TheEdgeOfTheViewScrollsADragOnward) {
    CZarelView::settings().useAutoScroll = true;
    // Taken from the viewport and not from the 200 x 150 of the view, since scroll bars may take
    // part of that.
    const std::int32_t r = view->viewport()->width();
    const std::int32_t b = view->viewport()->height();
    struct Case {
        Point p;
        bool maximised;
        bool due;
        Point delta;
    };
    const Case cases[] = {
        {{r - 1, 50}, false, true, {-1, 0}}, {{r - 2, 50}, false, false, {}},
        {{0, 50}, false, true, {1, 0}},      {{1, 50}, false, false, {}},
        {{r - 1, 50}, true, true, {-2, 0}},  {{r + 30, b + 5}, true, true, {-32, -7}},
        {{40, -3}, false, true, {0, 4}},
    };
    for (const Case &c : cases) {
        view->frameMaximised = c.maximised;
        Point delta{};
        EXPECT_EQ(view->scrollZoom().edgeScrollDelta(c.p, delta), c.due) << c.p.x << "," << c.p.y;
        if (c.due) {
            EXPECT_EQ(delta, c.delta) << c.p.x << "," << c.p.y;
        }
    }
    CZarelView::settings().useAutoScroll = false;
    Point delta{};
    EXPECT_FALSE(view->scrollZoom().edgeScrollDelta({r - 1, 50}, delta));
}

// An eighth is added before rounding down: 13 / 16 + 1 / 8 = 0.9375 gives 0, while 14 / 16 + 1 / 8
// = 1 gives 1.
TEST_F(ViewInputTest, TheDragExtentIsRoundedDownAfterAnEighthOfAPixel) {
    ASSERT_TRUE(view->setZoomLevel(19)); // 16 window pixels a paper pixel
    const Point from{20, 20};
    for (const auto &[dx, wide] : {std::pair{13, 0}, std::pair{14, 1}, std::pair{0, 0}}) {
        ASSERT_TRUE(view->showDragInfo(from, {from.x + dx, from.y}));
        EXPECT_EQ(host.dragExtent, (Point{wide, 0})) << dx;
    }
}

TEST_F(ViewInputTest, TheConstraintKeyIsShiftOrCtrlByTheSettingAndCtrlOverTheBrush) {
    struct Case {
        bool altSpuit;
        bool hookedFromBrush;
        Qt::KeyboardModifiers mods;
        bool down;
    };
    const Case cases[] = {
        {true, false, Qt::ShiftModifier, true},    {true, false, Qt::ControlModifier, false},
        {false, false, Qt::ControlModifier, true}, {false, false, Qt::ShiftModifier, false},
        {true, true, Qt::ControlModifier, true},   {true, true, Qt::ShiftModifier, false},
    };
    for (const Case &c : cases) {
        CZarelView::settings().toolAltSpuit = c.altSpuit;
        if (c.hookedFromBrush) {
            ASSERT_TRUE(view->temporaryTool().hook({7, 3}));
        }
        keys.mods = c.mods;
        EXPECT_EQ(view->constrainKeyDown(), c.down);
        // Needed between the last two cases: a tool still hooked from the first would make the
        // second hook fail. The result is ignored because most cases have hooked nothing.
        view->temporaryTool().unhook(false);
    }
}

TEST_F(ViewInputTest, WheelZoomKeepsThePaperPointUnderTheCursor) {
    const Point at{70, 40};
    const Point before = paperAt(at);
    const std::int32_t level = view->renderer.zoomIndex;
    wheel({at.x, at.y}, -120); // towards the user: in
    EXPECT_EQ(view->renderer.zoomIndex, level + 1);
    const Point after = paperAt(at);
    // Within one window pixel at the new scale.
    const std::int64_t pixel = (std::int64_t{1} << 32) / view->renderer.scale;
    EXPECT_LE(std::abs(after.x - before.x), pixel);
    EXPECT_LE(std::abs(after.y - before.y), pixel);
    EXPECT_EQ(gCalls.back().slot, "notify3");
    EXPECT_EQ(gCalls.back().arg, 1u);
    wheel({at.x, at.y}, 120);
    wheel({at.x, at.y}, 60); // half a notch does nothing
    EXPECT_EQ(view->renderer.zoomIndex, level);
}

TEST_F(ViewInputTest, WheelScrollsByTheSettingAndLeavesThePenSizeToTheFrame) {
    CZarelView::settings().toolWheelFunc = 0;
    view->setZoomLevel(13);
    const Point origin = view->renderer.origin;
    const Point scroll = view->renderer.scrollPos;
    // A notch towards the user with Shift: three steps of 20 pixels down.
    wheel({10, 10}, -120, Qt::ShiftModifier);
    const Point moved = view->renderer.origin;
    EXPECT_EQ(moved.x, origin.x);
    EXPECT_GT(moved.y, origin.y);
    EXPECT_EQ(view->renderer.scrollPos.y - scroll.y, 60);
    // The scroll bars follow the engine.
    EXPECT_EQ(view->verticalScrollBar()->value(), view->renderer.scrollPos.y);
    EXPECT_EQ(view->horizontalScrollBar()->value(), view->renderer.scrollPos.x);

    CZarelView::settings().toolWheelFunc = 2;
    // False means the view did not use the wheel, which leaves it to whoever handles it next.
    EXPECT_FALSE(view->scrollZoom().onMouseWheel({}, -120, {10, 10}));
}

// Checks both directions: after a scroll of the engine the bars must show its position, and a bar
// moved by hand must move the engine.
TEST_F(ViewInputTest, ScrollBarsTrackTheViewTransform) {
    ASSERT_TRUE(view->setZoomLevel(13));
    const Point start = view->renderer.scrollPos;
    EXPECT_EQ(view->deviceScrollPosition(), start);
    ASSERT_TRUE(view->scrollByDelta({15, 25}, true));
    EXPECT_EQ(view->deviceScrollPosition(), view->renderer.scrollPos);
    EXPECT_NE(view->renderer.scrollPos, start);
    // Moving a bar moves the display by as much.
    const Point origin = view->renderer.origin;
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() - 10);
    EXPECT_LT(view->renderer.origin.x, origin.x);
    EXPECT_EQ(view->deviceScrollPosition(), view->renderer.scrollPos);
}

TEST_F(ViewInputTest, KeysNoToolTakesLeaveTheDisplayWhereItIs) {
    // The paper is scrolled by its scroll commands, the wheel and the bars, never by a key the
    // current tool lets pass: Alt with an arrow on a free transform frame does nothing.
    ASSERT_TRUE(view->setZoomLevel(13));
    ASSERT_TRUE(view->scrollByDelta({40, 40}, true));
    const Point scroll = view->renderer.scrollPos;
    const Point origin = view->renderer.origin;
    // This array hides the fixture's member of the same name, so the modifiers here reach the view
    // through the event alone.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
    } keys[] = {
        {Qt::Key_Right, {}},           {Qt::Key_Down, {}},     {Qt::Key_Left, Qt::AltModifier},
        {Qt::Key_Up, Qt::AltModifier}, {Qt::Key_PageDown, {}}, {Qt::Key_End, Qt::ControlModifier}};
    for (const auto &k : keys) {
        // Qt's scroll area moves its bars on arrow and page keys by itself, so the view has to
        // keep such keys from it. The event must also stay unaccepted, so that it can travel on to
        // the parent.
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods);
        QApplication::sendEvent(view.get(), &press);
        EXPECT_FALSE(press.isAccepted()) << k.key;
        EXPECT_EQ(view->renderer.scrollPos, scroll) << k.key;
        EXPECT_EQ(view->renderer.origin, origin) << k.key;
        EXPECT_EQ(view->deviceScrollPosition(), scroll) << k.key;
    }
}

TEST_F(ViewInputTest, CtrlWithThePlusKeyZoomsByItsPlaceOnEitherKeyboard) {
    struct Case {
        KeyboardLayout::Kind layout;
        quint32 scanCode; // the X server's code: the keyboard's scan code + 8
        std::int32_t change;
    };
    // The key right of 0 types "+" with Shift on a US keyboard; on the Japanese keyboard the
    // "+" is on the ";" key.
    const Case cases[] = {{KeyboardLayout::Kind::Us, 13 + 8, 1},
                          {KeyboardLayout::Kind::Japanese106, 39 + 8, 1},
                          {KeyboardLayout::Kind::Us, 39 + 8, 0},
                          {KeyboardLayout::Kind::Japanese106, 12 + 8, -1}};
    // The key and its text are "+" in all cases; only the scan code and the layout differ. Code 47
    // zooms in on the Japanese keyboard and does nothing on the US one. Going back to level 9 each
    // time keeps the changes from adding up.
    for (const Case &c : cases) {
        setActiveKeyboardLayout(c.layout);
        view->setZoomLevel(9);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier, c.scanCode, 0, 0, "+");
        QApplication::sendEvent(view.get(), &press);
        EXPECT_EQ(view->renderer.zoomIndex, 9 + c.change) << c.scanCode;
    }
    // The layout is set for the whole process, so it is put back for the tests that follow.
    setActiveKeyboardLayout(KeyboardLayout::Kind::Us);
}

TEST_F(ViewInputTest, ResetAt100NotifiesTheRotationOnlyWhenTheScaleStays) {
    ASSERT_EQ(view->renderer.zoomIndex, 9);
    ASSERT_TRUE(view->setQuarterTurns(1));
    gCalls.clear();
    // The scale is at 100 % already, so the command has just the quarter turn to undo and the bits
    // are 2, without the 1 of a zoom.
    view->runCommand(33005);
    ASSERT_EQ(slotsOf(-1), (std::vector<std::string>{"notify3"}));
    EXPECT_EQ(gCalls[0].arg, 2u);
    EXPECT_FALSE(view->renderer.isRotated());
    // At the last level a zoom in changes nothing and tells nobody.
    ASSERT_TRUE(view->setZoomLevel(19));
    gCalls.clear();
    view->runCommand(32771);
    EXPECT_TRUE(gCalls.empty());
}

} // namespace
} // namespace morvane
