#include "gui/base/guiTestApp.h"
#include "gui/uiframe/monitorFit.h"
#include "gui/uiframe/popupBar.h"
#include "gui/uiframe/popupBtn.h"
#include "gui/uiframe/uiLabelPart.h"
#include "uiTestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace morvane {
namespace {

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        guiTestApp();
        monitor = monitorBoxAt({10, 10});
    }
    Box monitor;
};

TEST_F(PopupTest, WindowsOffTheMonitorMoveBackOntoIt) {
    const Box m{0, 0, 1280, 1024};
    struct Case {
        const char *what;
        Box window;
        std::optional<Point> to;
    };
    const Case cases[] = {
        {"inside", {100, 100, 200, 100}, std::nullopt},
        {"exactly filling", {0, 0, 1280, 1024}, std::nullopt},
        {"off the left", {-30, 100, 200, 100}, Point{0, 100}},
        {"off the right", {1200, 100, 200, 100}, Point{1079, 100}},
        {"off the bottom right", {1200, 1000, 200, 100}, Point{1079, 923}},
        {"off the top", {100, -5, 200, 100}, Point{100, 0}},
        {"too large", {50, 50, 1300, 100}, Point{0, 0}},
        {"as wide, off the bottom", {10, 990, 1280, 100}, Point{0, 923}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keepRectOnMonitor(c.window, m), c.to);
    }
}

class Bar : public PopupBar {
public:
    Bar() {
        format.set(30, 0, 100, 0);
        startValue = 30;
    }
};

TEST_F(PopupTest, ALongerBarWidensItsSliderAndMovesItsText) {
    Bar bar;
    bar.barLength = 120;
    bar.setupAt({20, 20}, {0, 0, 0, 0});
    EXPECT_EQ(bar.barSize, (Size{164, 20}));
    ASSERT_TRUE(bar.buildPopupParts());
    EXPECT_FALSE(bar.mirrored);
    EXPECT_EQ(bar.size(), QSize(164, 20));
    EXPECT_EQ(bar.parts.part(0)->rect(), (Box{4, 3, 121, 16}));
    EXPECT_EQ(bar.parts.part(1)->rect(), (Box{128, 2, 30, 16}));
    EXPECT_EQ(static_cast<UILabelPart *>(bar.parts.part(1))->text(), "30");
}

TEST_F(PopupTest, ABarStickingOutOnTheRightPutsItsTextOnTheLeft) {
    for (int out : {4, 5}) {
        SCOPED_TRACE(out);
        Bar bar;
        const int x = monitor.x + monitor.w + out - 144;
        bar.setupAt({x, 100}, {x, 80, 50, 20});
        ASSERT_TRUE(bar.buildPopupParts());
        EXPECT_EQ(bar.mirrored, out == 5);
        EXPECT_EQ(bar.parts.part(0)->rect().x, out == 5 ? 39 : 4);
        EXPECT_EQ(bar.parts.part(1)->rect().x, out == 5 ? 0 : 108);
    }
}

TEST_F(PopupTest, TheBarClosesWhenTheMouseLeavesItAndItsOwnersArea) {
    QWidget owner;
    owner.setGeometry(300, 200, 200, 100);
    owner.show();
    UILabelPart field;
    UIPartList list;
    list.setOwner(&owner);
    UIPartDesc d = partDesc(0, kUILabel, {100, 10, 40, 20});
    ASSERT_TRUE(field.create(d, &list));
    for (int left : {70, 71}) {
        SCOPED_TRACE(left);
        Bar bar;
        Point at;
        Box area;
        bar.placeAtPart(&owner, field, &at, &area);
        const QPoint fieldTopLeft = owner.mapToGlobal(QPoint(100, 10));
        EXPECT_EQ(at, (Point{fieldTopLeft.x() - 72, fieldTopLeft.y() + 20}));
        bar.setupAt(at, area);
        // A point level with the field, left of its left edge.
        const QPoint probe =
            QPoint(fieldTopLeft.x() - left, fieldTopLeft.y() + 5) - QPoint(at.x, at.y);
        QTimer::singleShot(0, [&bar, probe] {
            sendMouse(bar.clientArea(), QEvent::MouseMove, Qt::NoButton, probe);
            bar.endModal(5);
        });
        EXPECT_EQ(bar.run(), left == 71 ? 0 : 5);
        EXPECT_FALSE(bar.hasChanged());
    }
}

TEST_F(PopupTest, DraggingTheBarsSliderSetsTheValueAndItsText) {
    Bar bar;
    bar.startValue = 30;
    bar.setupAt({50, 50}, {});
    QTimer::singleShot(0, [&bar] {
        QWidget *c = bar.clientArea();
        sendMouse(c, QEvent::MouseButtonPress, Qt::LeftButton, {4 + 75, 10}, Qt::LeftButton);
        sendMouse(c, QEvent::MouseMove, Qt::NoButton, {4 + 80, 10}, Qt::LeftButton);
        EXPECT_EQ(bar.currentValue(), 79);
        EXPECT_EQ(static_cast<UILabelPart *>(bar.parts.part(1))->text(), "79");
        sendMouse(c, QEvent::MouseButtonRelease, Qt::LeftButton, {4 + 90, 10});
        bar.endModal(1);
    });
    EXPECT_EQ(bar.run(), 1);
    EXPECT_EQ(bar.currentValue(), 89);
    EXPECT_TRUE(bar.hasChanged());
    EXPECT_FALSE(bar.setValue(89));
    EXPECT_TRUE(bar.setValue(500));
    EXPECT_EQ(bar.currentValue(), 100);
}

// Beyond the bar the window system reports the drag to the pop-up window, not to its client
// area: the slider still follows it to the end of the range and lets go at the release, after
// which leaving the bar closes it.
TEST_F(PopupTest, ADragOutOfTheBarReachesTheEndAndTheReleaseOutsideEndsIt) {
    Bar bar;
    bar.setupAt({300, 50}, {});
    QTimer::singleShot(0, [&bar] {
        QWidget *c = bar.clientArea();
        sendMouse(c, QEvent::MouseButtonPress, Qt::LeftButton, {4 + 30, 10}, Qt::LeftButton);
        const QPoint left = bar.mapFromGlobal(c->mapToGlobal(QPoint(-150, 10)));
        sendMouse(&bar, QEvent::MouseMove, Qt::NoButton, left, Qt::LeftButton);
        EXPECT_EQ(bar.currentValue(), 0);
        sendMouse(&bar, QEvent::MouseButtonRelease, Qt::LeftButton, left);
        EXPECT_LT(bar.parts.captureIndex(), 0);
        sendMouse(&bar, QEvent::MouseMove, Qt::NoButton, left);
        if (bar.isVisible())
            bar.endModal(7);
    });
    EXPECT_EQ(bar.run(), 0);
    EXPECT_TRUE(bar.hasChanged());
}

// Over its owner's field a bar lies inside the owner's area: a press on its slider is the
// slider's, and only a press where no part is ends the bar for the owner.
TEST_F(PopupTest, APressOnTheSliderInsideTheOwnersAreaIsTheSliders) {
    Bar bar;
    bar.setupAt({300, 300}, {230, 300, 284, 20});
    QTimer::singleShot(0, [&bar] {
        QWidget *c = bar.clientArea();
        sendMouse(c, QEvent::MouseButtonPress, Qt::LeftButton, {4 + 50, 10}, Qt::LeftButton);
        sendMouse(c, QEvent::MouseMove, Qt::NoButton, {4 + 60, 10}, Qt::LeftButton);
        sendMouse(c, QEvent::MouseButtonRelease, Qt::LeftButton, {4 + 60, 10});
        EXPECT_FALSE(bar.clickedOwner);
        EXPECT_EQ(bar.currentValue(), 59);
        sendMouse(c, QEvent::MouseButtonPress, Qt::LeftButton, {-30, 10}, Qt::LeftButton);
        bar.endModal(3);
    });
    EXPECT_EQ(bar.run(), 0);
    EXPECT_TRUE(bar.clickedOwner);
    EXPECT_EQ(bar.clickPoint, (Point{-30, 10}));
}

class ValueBar : public PopupValueBar {
public:
    explicit ValueBar(int style) : PopupValueBar(style) { format.set(50, 0, 100, 0); }
};

TEST_F(PopupTest, AVerticalBarAtTheMonitorCornerMovesBackIntoIt) {
    ValueBar bar(2);
    EXPECT_TRUE(bar.vertical);
    EXPECT_TRUE(bar.atCursor);
    bar.cursorAtOpen = {monitor.x + monitor.w - 2, monitor.y + monitor.h - 2};
    bar.startValue = 50;
    bar.setupAt({bar.cursorAtOpen.x - 12, bar.cursorAtOpen.y - 111}, {});
    ASSERT_TRUE(bar.buildPopupParts());
    const QRect g = bar.geometry();
    EXPECT_EQ(g.size(), QSize(20, 115));
    EXPECT_LE(g.right(), monitor.x + monitor.w - 1);
    EXPECT_LE(g.bottom(), monitor.y + monitor.h - 1);
    // The remembered cursor moved with the window, so the value still lies under it.
    const auto *slider = static_cast<UISliderPart *>(bar.parts.part(0));
    const Box t = slider->track();
    const int valueY = t.y + (t.h - 1) - 50 * (t.h - 1) / 100;
    EXPECT_EQ(g.y() + valueY, bar.cursorAtOpen.y);
}

// A bar pushed back from the screen's edge moves the pointer with it. A click's release that
// the window system made before that move still carries the pointer's old place: it is taken
// where the pointer went, so the bar gives back the value it opened with, at any edge and in
// every style. Once the pointer has been seen elsewhere, input is taken as it comes.
TEST_F(PopupTest, AClickReleasedBeforeTheBarMovedThePointerKeepsTheValue) {
    const int right = monitor.x + monitor.w - 1;
    const int bottom = monitor.y + monitor.h - 1;
    struct Case {
        const char *what;
        int style;
        Point cursor;
        bool seenElsewhereFirst;
        bool changed;
    };
    const Case cases[] = {
        {"over the field, right edge", 1, {right - 2, monitor.y + 300}, false, false},
        {"over the field, left edge", 1, {monitor.x + 2, monitor.y + 300}, false, false},
        {"upright, bottom right corner", 2, {right - 2, bottom - 2}, false, false},
        {"upright, top edge", 2, {monitor.x + 300, monitor.y + 2}, false, false},
        {"moved first, then released", 1, {right - 2, monitor.y + 300}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ValueBar bar(c.style);
        bar.format.set(c.style == 2 ? 90 : 80, 0, 100, 0);
        bar.startValue = bar.format.value;
        QCursor::setPos(c.cursor.x, c.cursor.y);
        bar.cursorAtOpen = c.cursor;
        bar.setupAt({c.cursor.x - 20, c.cursor.y - 10}, {});
        QTimer::singleShot(0, [&bar, &c] {
            const QPoint moved(bar.cursorAtOpen.x, bar.cursorAtOpen.y);
            EXPECT_NE(moved, QPoint(c.cursor.x, c.cursor.y));
            EXPECT_EQ(QCursor::pos(), moved);
            QWidget *client = bar.clientArea();
            const QPoint old = client->mapFromGlobal(QPoint(c.cursor.x, c.cursor.y));
            if (c.seenElsewhereFirst)
                sendMouse(client, QEvent::MouseMove, Qt::NoButton, old + QPoint(0, 1),
                          Qt::LeftButton);
            sendMouse(client, QEvent::MouseButtonRelease, Qt::LeftButton, old);
            bar.endModal(0);
        });
        bar.run();
        EXPECT_EQ(bar.hasChanged(), c.changed) << bar.currentValue();
    }
}

// Below the field the pop-up base keeps the bar on its monitor; the pointer and cursorAtOpen
// move as far as the window did.
TEST_F(PopupTest, ABarBelowTheFieldPushedBackTakesThePointerAlong) {
    ValueBar bar(0);
    const QPoint cursor(monitor.x + monitor.w - 10, monitor.y + 300);
    QCursor::setPos(cursor);
    bar.cursorAtOpen = {cursor.x(), cursor.y()};
    bar.setupAt({cursor.x() - 72, cursor.y() + 8}, {});
    ASSERT_TRUE(bar.buildPopupParts());
    const QPoint before = bar.pos();
    ASSERT_TRUE(bar.fitToMonitor());
    const QPoint shift = bar.pos() - before;
    EXPECT_LT(shift.x(), 0);
    EXPECT_EQ(shift.y(), 0);
    EXPECT_EQ(QCursor::pos(), cursor + shift);
    EXPECT_EQ(bar.cursorAtOpen, (Point{cursor.x() + shift.x(), cursor.y()}));
}

// A bar at the cursor opens with the value's own place under the pointer: the pointer resting
// there, pressed and released there, gives the value back, also where the track is shorter than
// the range. A pixel further along moves the value on.
TEST_F(PopupTest, AValueBarAtTheCursorGivesItsValueBackWhereItOpened) {
    struct Case {
        const char *what;
        int style;
        std::int32_t value, min, max, length;
    };
    const Case cases[] = {
        {"density, over the field", 1, 50, 1, 100, 99},
        {"density, upright", 2, 50, 1, 100, 99},
        {"a radius position", 1, 22, 0, 135, 135},
        {"a radius position, upright", 2, 22, 0, 135, 135},
        {"a plain field", 1, 30, 0, 100, 100},
        {"a range longer than the track", 1, 250, 1, 500, 100},
        {"a range longer than the track, upright", 2, 250, 1, 500, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (bool press : {false, true}) {
            SCOPED_TRACE(press ? "pressed and released" : "left resting");
            ValueBar bar(c.style);
            bar.format.set(c.value, c.min, c.max, 0);
            bar.startValue = c.value;
            bar.barLength = c.length;
            bar.cursorAtOpen = {monitor.x + 400, monitor.y + 300};
            bar.setupAt({bar.cursorAtOpen.x - 20, bar.cursorAtOpen.y - 10}, {});
            QTimer::singleShot(0, [&bar, press] {
                QWidget *client = bar.clientArea();
                const QPoint at =
                    client->mapFromGlobal(QPoint(bar.cursorAtOpen.x, bar.cursorAtOpen.y));
                sendMouse(client, QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton);
                if (press) {
                    sendMouse(client, QEvent::MouseButtonRelease, Qt::LeftButton, at);
                    sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, at, Qt::LeftButton);
                }
                sendMouse(client, QEvent::MouseButtonRelease, Qt::LeftButton, at);
                bar.endModal(0);
            });
            bar.run();
            EXPECT_EQ(bar.currentValue(), c.value);
            EXPECT_FALSE(bar.hasChanged());
        }
    }
    // One pixel to the right of where a plain bar opened is the next value.
    ValueBar bar(1);
    bar.format.set(30, 0, 100, 0);
    bar.startValue = 30;
    bar.cursorAtOpen = {monitor.x + 400, monitor.y + 300};
    bar.setupAt({bar.cursorAtOpen.x - 20, bar.cursorAtOpen.y - 10}, {});
    QTimer::singleShot(0, [&bar] {
        QWidget *client = bar.clientArea();
        const QPoint at = client->mapFromGlobal(QPoint(bar.cursorAtOpen.x, bar.cursorAtOpen.y));
        sendMouse(client, QEvent::MouseMove, Qt::NoButton, at + QPoint(1, 0), Qt::LeftButton);
        sendMouse(client, QEvent::MouseButtonRelease, Qt::LeftButton, at + QPoint(1, 0));
        bar.endModal(0);
    });
    bar.run();
    EXPECT_EQ(bar.currentValue(), 31);
}

// A bar opened at the cursor from a field at either end of its range follows the still held
// button at once: the end's place is on the slider, the maximum's just past the last pixel of
// a horizontal track.
TEST_F(PopupTest, ABarOpenedAtAnEndOfItsRangeDragsWithoutANewPress) {
    struct Case {
        const char *what;
        int style;
        std::int32_t value;
        QPoint along;
    };
    const Case cases[] = {
        {"maximum, over the field", 1, 100, {-20, 0}},
        {"minimum, over the field", 1, 1, {20, 0}},
        {"maximum, upright", 2, 100, {0, 20}},
        {"minimum, upright", 2, 1, {0, -20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ValueBar bar(c.style);
        bar.format.set(c.value, 1, 100, 0);
        bar.startValue = c.value;
        bar.barLength = 99;
        bar.cursorAtOpen = {monitor.x + 400, monitor.y + 300};
        // An upright bar opens centred on the pointer, as placeAtPart puts it.
        bar.setupAt({bar.cursorAtOpen.x - (c.style == 2 ? 12 : 20), bar.cursorAtOpen.y - 10}, {});
        QTimer::singleShot(0, [&bar, &c] {
            QWidget *client = bar.clientArea();
            const QPoint at =
                client->mapFromGlobal(QPoint(bar.cursorAtOpen.x, bar.cursorAtOpen.y)) + c.along;
            sendMouse(client, QEvent::MouseMove, Qt::NoButton, at, Qt::LeftButton);
            sendMouse(client, QEvent::MouseButtonRelease, Qt::LeftButton, at);
            bar.endModal(0);
        });
        bar.run();
        EXPECT_TRUE(bar.hasChanged()) << bar.currentValue();
    }
}

TEST_F(PopupTest, AnEmptyRangeClosesAValueBarAtTheCursorAtOnce) {
    ValueBar bar(1);
    bar.format.set(0, 5, 5, 0);
    bar.setupAt({100, 100}, {80, 80, 60, 20});
    EXPECT_FALSE(bar.buildPopupParts());
    EXPECT_FALSE(bar.atCursor);
    ValueBar opened(1);
    opened.format.set(0, 5, 5, 0);
    opened.setupAt({100, 100}, {80, 80, 60, 20});
    EXPECT_EQ(opened.run(), 0);
    EXPECT_FALSE(opened.isVisible());
}

class Buttons : public PopupBtn {
public:
    Buttons() {
        image.create(16, 16, true);
        image.fillAll(0xFF000000);
    }
    std::int32_t buttonBrightness(int button) override { return button == chosenId ? 255 : 110; }
    const Dib32 *buttonImage(int, Size *size) override {
        *size = {16, 16};
        return &image;
    }
    bool buttonClicked(int button, const UIMouse &) override {
        chosenId = button;
        return true;
    }
    Dib32 image;
};

TEST_F(PopupTest, AButtonGridReportsAChangeOnlyForAnotherButton) {
    Buttons popup;
    popup.columns = 3;
    popup.rows = 2;
    popup.buttonWidth = 24;
    popup.buttonHeight = 22;
    popup.buttonCount = 5;
    popup.startId = popup.chosenId = 4;
    popup.placeAt({200, 200});
    for (int pick : {4, 1}) {
        SCOPED_TRACE(pick);
        QTimer::singleShot(0, [&popup, pick] {
            const QPoint p((pick % 3) * 24 + 5, (pick / 3) * 22 + 5);
            sendMouse(popup.clientArea(), QEvent::MouseButtonPress, Qt::LeftButton, p,
                      Qt::LeftButton);
            popup.endModal(1);
        });
        EXPECT_EQ(popup.run(), 1);
        EXPECT_EQ(popup.hasChanged(), pick != 4);
        EXPECT_EQ(popup.chosenId, pick);
    }
    EXPECT_EQ(popup.parts.count(), 5);
    EXPECT_EQ(popup.parts.part(4)->rect(), (Box{24, 22, 24, 22}));
    // The owner's button beside the grid counts as inside.
    EXPECT_EQ(popup.ownRect, (Box{-26, 0, 72 + 26, 44}));
}

} // namespace
} // namespace morvane
