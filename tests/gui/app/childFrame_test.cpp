#include "gui/app/childFrame.h"
#include "gui/app/mdiClient.h"
#include "gui/base/guiTestApp.h"
#include "gui/settings/appProfile.h"
#include "gui/view/childZOrderPins.h"

#include <QStyle>

#include <gtest/gtest.h>

namespace morvane {
namespace {

class ChildFrameTest : public ::testing::Test {
protected:
    ChildFrameTest() {
        area.resize(600, 400);
        area.show();
    }
    ~ChildFrameTest() override { childZOrderPins() = ChildZOrderPins{}; }

    CChildFrame *addFrame(QRect geometry = QRect(10, 10, 100, 80)) {
        auto *frame = new CChildFrame(profile);
        frame->setWidget(new QWidget);
        area.addSubWindow(frame);
        frame->show();
        frame->setGeometry(geometry);
        return frame;
    }

    QApplication &app = guiTestApp();
    AppProfile profile;
    CMDIClient area;
};

TEST_F(ChildFrameTest, ARestoredFrameIsFittedIntoTheClientArea) {
    CChildFrame *frame = addFrame();
    const QSize room = frame->availableSize();
    const int border = frame->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    EXPECT_EQ(room, area.viewport()->size() - QSize(border, border));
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
    CChildFrame *frame = addFrame(QRect(400, 300, 700, 500));
    frame->showMaximized();
    EXPECT_TRUE(profile.docMaximize);
    frame->showNormal();
    EXPECT_FALSE(profile.docMaximize);
    // Restoring fits the frame into the client area.
    EXPECT_TRUE(QRect(QPoint(0, 0), frame->availableSize()).contains(frame->geometry()));

    // The last frame closing while maximised makes the next one open maximised.
    frame->showMaximized();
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
    pins.toggle(ChildZOrderPins::Top, a);
    pins.toggle(ChildZOrderPins::Top, b);
    pins.toggle(ChildZOrderPins::Bottom, low);
    EXPECT_TRUE(pins.active);

    const auto order = [this] {
        return area.subWindowList(QMdiArea::StackingOrder); // bottom first
    };
    plain->raise();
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
    EXPECT_EQ(pins.onPosChanged(b), -1);
    b->showNormal();
    EXPECT_TRUE(pins.active);
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), a);
}

} // namespace
} // namespace morvane
