/*
 * Checks how document frames are fitted, maximised, pinned in the stacking order, arranged and
 * kept clear of covered strips inside the MDI area. The fixture shows a 600 x 400 area and adds
 * frames that share one profile, where a frame's maximised state is left for the next one to open.
 * The pins are global state behind childZOrderPins(), so they are reset after each fixture test.
 * Where borders and title bars matter, the expected geometry is worked out from the live widgets,
 * because it depends on the style.
 */
#include "gui/app/childFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/settings/appProfile.h"
#include "gui/view/childZOrderPins.h"

#include <QStyle>

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

class ChildFrameTest : public ::testing::Test {
protected:
    ChildFrameTest() {
        area.resize(600, 400);
        area.show();
    }
    // The destructor's body runs before area and its frames are destroyed, so the global pins keep
    // no pointer to a frame that is going away.
    ~ChildFrameTest() override { childZOrderPins() = ChildZOrderPins{}; }

    CChildFrame *addFrame(QRect geometry = QRect(10, 10, 100, 80)) {
        // The area becomes the frame's owner in addSubWindow, so tests delete a frame only when
        // its removal is what they check.
        auto *frame = new CChildFrame(profile);
        frame->setWidget(new QWidget);
        area.addSubWindow(frame);
        frame->show();
        // The geometry is set after show(), because the MDI area may choose a place and size of
        // its own for a window it shows for the first time.
        frame->setGeometry(geometry);
        return frame;
    }

    // Members are built in the order they are declared: the application must exist before area,
    // which is a widget. The profile also comes before area, so it outlives the frames that write
    // to it.
    QApplication &app = guiTestApp();
    AppProfile profile;
    CMDIClient area;
};

TEST_F(ChildFrameTest, ARestoredFrameIsFittedIntoTheClientArea) {
    CChildFrame *frame = addFrame();
    const QSize room = frame->availableSize();
    const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    EXPECT_EQ(room, area.viewport()->size() - QSize(border, border));
    // An overhang on the right or bottom moves the frame back: starting at width - 50 with a width
    // of 100, it goes 50 to the left. A frame larger than the room shrinks to it at 0, 0. A
    // negative left edge stays, as the last case shows.
    struct Case {
        QRect in, out;
    } cases[] = {
        {{10, 20, 100, 80}, {10, 20, 100, 80}},
        {{room.width() - 50, 5, 100, 80}, {room.width() - 100, 5, 100, 80}},
        {{30, 40, room.width() + 10, room.height() + 20}, {0, 0, room.width(), room.height()}},
        {{-20, room.height() - 10, 50, 60}, {-20, room.height() - 60, 50, 60}},
    };
    for (const Case &c : cases) {
        frame->setGeometry(c.in);
        frame->fitToClient();
        EXPECT_EQ(frame->geometry(), c.out) << c.in.x() << "," << c.in.y();
    }
    frame->fillClient();
    EXPECT_EQ(frame->geometry(), QRect(QPoint(0, 0), room));
}

TEST_F(ChildFrameTest, MaximisingAndRestoringDecideHowTheNextFrameOpens) {
    profile.docMaximize = false;
    // The frame is larger than the 600 x 400 area on purpose, so restoring it has something to
    // fit.
    CChildFrame *frame = addFrame(QRect(400, 300, 700, 500));
    frame->showMaximized();
    EXPECT_TRUE(profile.docMaximize);
    frame->showNormal();
    EXPECT_FALSE(profile.docMaximize);
    // Restoring fits the frame into the client area.
    EXPECT_TRUE(QRect(QPoint(0, 0), frame->availableSize()).contains(frame->geometry()));

    // The last frame closing while maximised makes the next one open maximised.
    frame->showMaximized();
    // Maximising has just set the flag; clearing it by hand proves that close() is what sets it
    // again.
    profile.docMaximize = false;
    frame->close();
    EXPECT_TRUE(profile.docMaximize);
}

TEST_F(ChildFrameTest, PinnedFramesStayAboveOrBelowTheOthers) {
    CChildFrame *a = addFrame();
    CChildFrame *b = addFrame();
    CChildFrame *plain = addFrame();
    CChildFrame *low = addFrame();
    ChildZOrderPins &pins = childZOrderPins();
    // Among the frames pinned on top, the one pinned or moved last is the highest: first b above
    // a, then a above b once a has been raised.
    pins.toggle(ChildZOrderPins::Top, a);
    pins.toggle(ChildZOrderPins::Top, b);
    pins.toggle(ChildZOrderPins::Bottom, low);
    EXPECT_TRUE(pins.active);

    const auto order = [this] {
        return area.subWindowList(QMdiArea::StackingOrder); // bottom first
    };
    plain->raise();
    // After a raise the test itself reports the move, and the pins then put the stack back in
    // order with plain below both top frames.
    pins.onPosChanged(plain);
    QList<QMdiSubWindow *> stack = order();
    EXPECT_EQ(stack.front(), low);
    EXPECT_EQ(stack.back(), b);
    EXPECT_EQ(stack[stack.size() - 2], a);

    // A pinned frame moved last stays above the other pinned one.
    a->raise();
    EXPECT_EQ(pins.onPosChanged(a), 0);
    plain->raise();
    pins.onPosChanged(plain);
    stack = order();
    EXPECT_EQ(stack.back(), a);
    EXPECT_EQ(stack[stack.size() - 2], b);

    // Toggling again unpins; a closed frame leaves its list.
    pins.toggle(ChildZOrderPins::Top, a);
    EXPECT_FALSE(pins.contains(ChildZOrderPins::Top, a));
    // The frame is deleted without telling the pins. With a unpinned and b gone only low is left,
    // so reapply() gives 1, and 0 once low is deleted too.
    delete b;
    EXPECT_EQ(pins.reapply(), 1);
    delete low;
    EXPECT_EQ(pins.reapply(), 0);
    EXPECT_FALSE(pins.active);
}

TEST_F(ChildFrameTest, MaximisingSuspendsThePins) {
    CChildFrame *a = addFrame();
    CChildFrame *b = addFrame();
    ChildZOrderPins &pins = childZOrderPins();
    pins.toggle(ChildZOrderPins::Top, a);
    b->showMaximized();
    EXPECT_FALSE(pins.active);
    // While a frame is maximised, a move is answered with -1 and the order is left to the area;
    // restoring the frame puts a back on top.
    EXPECT_EQ(pins.onPosChanged(b), -1);
    b->showNormal();
    EXPECT_TRUE(pins.active);
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), a);
}

TEST_F(ChildFrameTest, TheFramesOwnCommandsMaximiseRestoreAndFillByTheirRules) {
    CChildFrame *frame = addFrame(QRect(40, 30, 200, 150));
    // The return value tells whether the frame handles the command at all; whether it can be used
    // now is in state.enabled.
    const auto enabled = [frame](int id) {
        CommandState state;
        EXPECT_TRUE(frame->commandState(id, state)) << id;
        return state.enabled;
    };
    EXPECT_TRUE(enabled(CChildFrame::kMaximize));
    EXPECT_FALSE(enabled(CChildFrame::kRestore));
    EXPECT_TRUE(enabled(CChildFrame::kFillClient));
    ASSERT_TRUE(frame->runCommand(CChildFrame::kFillClient));
    EXPECT_EQ(frame->geometry(), QRect(QPoint(0, 0), frame->availableSize()));

    ASSERT_TRUE(frame->runCommand(CChildFrame::kMaximize));
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_FALSE(enabled(CChildFrame::kMaximize));
    EXPECT_FALSE(enabled(CChildFrame::kFillClient)) << "a maximised frame fills nothing";
    EXPECT_TRUE(enabled(CChildFrame::kRestore));
    ASSERT_TRUE(frame->runCommand(CChildFrame::kRestore));
    EXPECT_FALSE(frame->isMaximized());
    CommandState other;
    EXPECT_FALSE(frame->commandState(57650, other)) << "the arrangements are the frame's";
}

TEST_F(ChildFrameTest, TheFramesAreTiledCascadedAndTheirIconsArranged) {
    CChildFrame *a = addFrame(QRect(5, 5, 100, 80));
    CChildFrame *b = addFrame(QRect(50, 50, 100, 80));
    CChildFrame *c = addFrame(QRect(80, 20, 100, 80));
    c->showMaximized();
    const QSize room = area.viewport()->size();

    // With true the frames become columns side by side, with false rows. The division by three
    // drops a remainder, which goes to the last frame: a room 596 wide would give 198, 198 and
    // 200.
    area.tileStacked(true);
    EXPECT_FALSE(c->isMaximized()) << "a maximised frame is restored to be tiled";
    EXPECT_EQ(a->geometry(), QRect(0, 0, room.width() / 3, room.height()));
    EXPECT_EQ(b->geometry().left(), room.width() / 3);
    EXPECT_EQ(c->geometry().right(), room.width() - 1) << "the last frame takes what is left";
    area.tileStacked(false);
    EXPECT_EQ(a->geometry(), QRect(0, 0, room.width(), room.height() / 3));
    EXPECT_EQ(c->geometry().bottom(), room.height() - 1);

    area.setActiveSubWindow(a);
    area.cascade();
    // The active frame comes last, in front; each one title bar further in.
    const int step = c->geometry().top();
    EXPECT_GT(step, 0);
    EXPECT_EQ(b->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(c->geometry().topLeft(), QPoint(step, step));
    EXPECT_EQ(a->geometry().topLeft(), QPoint(2 * step, 2 * step));
    EXPECT_EQ(a->geometry().bottomRight(), QPoint(room.width() - 1, room.height() - 1));
    EXPECT_EQ(area.activeSubWindow(), a);

    b->showMinimized();
    c->showMinimized();
    area.arrangeIcons();
    // Minimised frames line up along the bottom edge from the left, c starting where b ends.
    // QRect's bottom is top + height - 1, hence the - 1.
    EXPECT_EQ(b->geometry().bottomLeft(), QPoint(0, room.height() - 1));
    EXPECT_EQ(c->geometry().topLeft(), QPoint(b->width(), b->geometry().top()));
}

TEST(CoveredMargins, TheBasesAlongASideKeepThePaperWindowsOutOfTheirStrip) {
    // The margin reaches to the base furthest in: on the right 900 - 650 = 250, on the left 4 +
    // 190 = 194. In the last case 350 on both sides would leave 200, less than the 300 of a third,
    // so there are no margins.
    const QRect client(0, 60, 900, 600); // thirds at 300 and 600
    struct Case {
        const char *what;
        std::vector<QRect> bases;
        QMargins margins;
    } cases[] = {
        {"no base", {}, {}},
        {"a column on the right", {{700, 20, 150, 400}, {650, 430, 200, 200}}, {0, 0, 250, 0}},
        {"a base on the left", {{4, 400, 190, 300}}, {194, 0, 0, 0}},
        {"both sides", {{4, 400, 190, 300}, {700, 20, 200, 600}}, {194, 0, 200, 0}},
        {"a base in the middle", {{350, 100, 200, 200}}, {}},
        {"a base off the client", {{1000, 100, 200, 200}}, {}},
        {"bases leaving less than a third", {{0, 100, 350, 200}, {550, 100, 350, 200}}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CMDIClient::coveredMargins(client, c.bases), c.margins) << c.what;
}

TEST_F(ChildFrameTest, AMaximisedFrameStaysOutOfTheCoveredStrips) {
    CChildFrame *frame = addFrame();
    frame->showMaximized();
    ASSERT_TRUE(area.setCoveredMargins({50, 0, 120, 0}));
    // The result tells whether the margins changed, so setting the same ones again gives false.
    EXPECT_FALSE(area.setCoveredMargins({50, 0, 120, 0}));
    EXPECT_EQ(area.viewport()->geometry().left(), 50 + area.frameWidth());
    // The 170 is 50 + 120, the two covered strips; the area's own border comes off on both sides
    // as well.
    EXPECT_EQ(area.viewport()->width(), area.width() - 170 - 2 * area.frameWidth());
    EXPECT_EQ(frame->width(), area.viewport()->width());
}

} // namespace
} // namespace morvane
