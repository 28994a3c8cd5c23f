/*
 * Checks how a control window and its part list place parts, route mouse input and draw. A test
 * describes its parts in a table, with handler pointers set in the parameter objects beforehand,
 * and passes the table to create(). It then resizes the window, sends mouse messages or changes
 * what a part draws. Results are read from the part rectangles, the handlers' logs and the pixels.
 * Drawing has two stages: parts draw into the list's buffer, and the client area shows that buffer
 * once Qt events run, so some tests read the buffer and others call processEvents() first.
 */
#include "gui/base/guiTestApp.h"
#include "gui/uiframe/uiCanvasPart.h"
#include "gui/uiframe/uiDraw.h"
#include "gui/uiframe/uiLabelPart.h"
#include "uiTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

class UIPartListTest : public ::testing::Test {
protected:
    // The application comes first: the fixture's windows are members made before SetUp.
    QApplication &app_ = guiTestApp();
};

// A part's rectangle after the window's client area went from its base size to another.
TEST_F(UIPartListTest, LayoutFlagsFollowTheClientSize) {
    // One layout case: desc is the part's rectangle at the base size, and now is the new client
    // size, not the outer window size. For 0x1 the width follows the difference: 20 + (130 - 100)
    // = 50. Adding 0x400 stops it at the design width, so at 70 it stays 20 instead of becoming
    // -10. For 0x40 the centre scales: 20 * 200 / 100 = 40, which puts x at 30.
    struct Case {
        const char *what;
        std::uint32_t flags;
        Box desc;
        Size minSize;
        Point minPos;
        Size now;
        Box expected;
    };
    // Base client size 100 x 80 in every case.
    const Case cases[] = {
        {"fixed", 0x0, {10, 10, 20, 20}, {}, {}, {130, 120}, {10, 10, 20, 20}},
        {"grow wider", 0x401, {10, 10, 20, 20}, {}, {}, {130, 80}, {10, 10, 50, 20}},
        {"grow never below design", 0x401, {10, 10, 20, 20}, {}, {}, {70, 80}, {10, 10, 20, 20}},
        {"grow may shrink", 0x1, {10, 10, 20, 20}, {}, {}, {90, 80}, {10, 10, 10, 20}},
        {"grow to minWidth", 0x1, {10, 10, 20, 20}, {15, 0}, {}, {90, 80}, {10, 10, 15, 20}},
        {"grow below zero with 0x1000",
         0x1001,
         {10, 10, 20, 20},
         {},
         {},
         {60, 80},
         {10, 10, 0, 20}},
        {"grow both", 0x3, {10, 10, 20, 20}, {}, {}, {110, 95}, {10, 10, 30, 35}},
        {"grow height kept", 0x802, {10, 10, 20, 20}, {}, {}, {100, 50}, {10, 10, 20, 20}},
        {"move right", 0x10, {10, 10, 20, 20}, {}, {}, {130, 80}, {40, 10, 20, 20}},
        {"move never left of x", 0x110, {10, 10, 20, 20}, {}, {}, {60, 80}, {10, 10, 20, 20}},
        {"move never left of minX",
         0x4010,
         {50, 10, 20, 20},
         {},
         {35, 0},
         {60, 80},
         {35, 10, 20, 20}},
        {"move down", 0x20, {10, 10, 20, 20}, {}, {}, {100, 100}, {10, 30, 20, 20}},
        {"move down, grow wider", 0x21, {10, 60, 20, 20}, {}, {}, {120, 90}, {10, 70, 40, 20}},
        {"move beats grow", 0x11, {10, 10, 20, 20}, {}, {}, {130, 80}, {40, 10, 20, 20}},
        {"move down never above minY",
         0x8020,
         {10, 60, 20, 20},
         {},
         {0, 55},
         {100, 70},
         {10, 55, 20, 20}},
        {"centre scales", 0x40, {10, 10, 20, 20}, {}, {}, {200, 80}, {30, 10, 20, 20}},
        {"vertical centre scales", 0x80, {10, 10, 20, 20}, {}, {}, {100, 160}, {10, 30, 20, 20}},
        {"width kept, height down to minHeight",
         0x2403,
         {10, 10, 20, 20},
         {},
         {},
         {90, 70},
         {10, 10, 20, 10}},
    };
    // A new window for each case keeps one case's resize from becoming the starting point of the
    // next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UICtrlWnd wnd;
        UIPartParams params;
        UIPartDesc d = partDesc(0, kUILabel, c.desc, c.flags, &params);
        // The minimums come from the case and are written into the description before create()
        // reads it. They matter when shrinking: with 0x1 and a client 10 narrower, 20 - 10 = 10 is
        // raised to a minWidth of 15.
        d.minWidth = c.minSize.w;
        d.minHeight = c.minSize.h;
        d.minX = c.minPos.x;
        d.minY = c.minPos.y;
        ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 80), &d, 1));
        wnd.show();
        // The expected rectangles are differences from 100 x 80, so a wrong starting size would
        // make the rest of the case meaningless.
        ASSERT_EQ(wnd.clientArea()->size(), QSize(100, 80));
        // resize() takes the size with the window's own frame, so the frame's extra is added to
        // reach the wanted client size. The assertion after the resize confirms it, since a wrong
        // extra would otherwise look like a layout error.
        const Size extra = UICtrlWnd::frameExtraSize(wnd.wndStyle(), false);
        wnd.resize(c.now.w + extra.w, c.now.h + extra.h);
        ASSERT_EQ(wnd.clientArea()->size(), QSize(c.now.w, c.now.h));
        EXPECT_EQ(wnd.parts.part(0)->rect(), c.expected);
    }
}

// With flags 0 the part stays where it is when the client area grows, so the buffer need not
// change size and ends up smaller than the client area.
TEST_F(UIPartListTest, AResizeThatMovesNoPartKeepsTheBuffer) {
    UICtrlWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {10, 10, 20, 20}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 80), &d, 1));
    wnd.show();
    const Size before = wnd.parts.buffer().size();
    wnd.resize(wnd.width() + 40, wnd.height() + 40);
    EXPECT_EQ(wnd.parts.buffer().size(), before);
    // What lies beyond the buffer shows the background: a docked window is sized to its pane,
    // and whatever was drawn there before (another tab's picture) must not show through.
    const QImage shown = wnd.clientArea()->grab().toImage();
    const QRgb bg = qColorOf(wnd.parts.bgColor()).rgb();
    // The three points lie right of the buffer, below it, and in the far corner beyond both edges,
    // so each strip the larger window uncovers is sampled.
    for (const QPoint p : {QPoint(before.w + 5, 5), QPoint(5, before.h + 5),
                           QPoint(shown.width() - 1, shown.height() - 1)})
        EXPECT_EQ(shown.pixel(p), bg) << p.x() << "," << p.y();
}

// Overlapping buttons: the earlier one in the table takes the click; a disabled one takes none
// and its handler never hears of it.
TEST_F(UIPartListTest, ClicksGoToTheFirstPartInTableOrderThatTakesThem) {
    // The buttons cover x 10 to 49 and 30 to 69, so they share 30 to 49. A press at x = 35 hits
    // both, while x = 60 hits just the second. No release is sent: the handler records on the
    // press.
    UICtrlWnd wnd;
    CountingButtons handler;
    UIButtonParams params;
    params.handler = &handler;
    const UIPartDesc table[] = {
        partDesc(0, kUIButton, {10, 10, 40, 20}, 0, &params),
        partDesc(1, kUIButton, {30, 10, 40, 20}, 0, &params),
    };
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 80), table, 2));
    wnd.show();
    QWidget *client = wnd.clientArea();
    sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, {35, 15}, Qt::LeftButton);
    sendMouse(client, QEvent::MouseButtonPress, Qt::RightButton, {60, 15}, Qt::RightButton);
    // Right and bottom edges belong to no part.
    sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, {70, 15}, Qt::LeftButton);
    sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, {35, 30}, Qt::LeftButton);
    // With part 0 disabled, x = 20 finds no other button and is lost, but x = 35 falls through to
    // part 1.
    wnd.parts.part(0)->setEnabled(false);
    sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, {20, 15}, Qt::LeftButton);
    sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, {35, 15}, Qt::LeftButton);
    // Six presses leave three entries. The two on the edges and the one on the disabled button
    // must not appear.
    const std::vector<std::pair<int, Qt::MouseButton>> expected = {
        {0, Qt::LeftButton}, {1, Qt::RightButton}, {1, Qt::LeftButton}};
    EXPECT_EQ(handler.clicks, expected);
}

// Calls the list directly and checks its return value, which tells whether the message was
// handled. The capture starts with the press on the slider and ends with the release, wherever the
// mouse is by then.
TEST_F(UIPartListTest, ACapturingPartGetsEveryMouseMessageUntilItReleases) {
    UICtrlWnd wnd;
    RecordingSlider slider;
    UISliderParams sp;
    sp.handler = &slider;
    CountingButtons buttons;
    UIButtonParams bp;
    bp.handler = &buttons;
    const UIPartDesc table[] = {
        partDesc(0, kUISlider, {10, 10, 101, 16}, 0, &sp),
        partDesc(1, kUIButton, {10, 50, 40, 20}, 0, &bp),
    };
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(150, 80), table, 2));
    wnd.show();
    UIPartList &list = wnd.parts;
    EXPECT_TRUE(list.dispatchMouse(UIMouse::press(Qt::LeftButton, {60, 17})));
    EXPECT_EQ(list.captureIndex(), 0);
    // Over the button, and outside every part: the slider takes both.
    EXPECT_TRUE(list.dispatchMouse(UIMouse::press(Qt::LeftButton, {20, 60})));
    // x = 140 is well past the slider's right edge at 111. The value stops at 100 instead of
    // following the mouse further.
    EXPECT_TRUE(list.dispatchMouse(UIMouse::move(Qt::LeftButton, {140, 75})));
    EXPECT_TRUE(buttons.clicks.empty());
    EXPECT_TRUE(list.dispatchMouse(UIMouse::release(Qt::LeftButton, {140, 75})));
    EXPECT_EQ(list.captureIndex(), -1);
    // The press over the button is swallowed by the slider, but it adds no value for x = 20 to the
    // log.
    const std::vector<std::string> expected = {"start0=49", "set0=49", "set0=100", "end0=100"};
    EXPECT_EQ(slider.log, expected);
    // Without the capture, an empty spot is not handled.
    EXPECT_FALSE(list.dispatchMouse(UIMouse::press(Qt::LeftButton, {140, 75})));
}

TEST_F(UIPartListTest, LosingTheCaptureCancelsTheDrag) {
    UICtrlWnd wnd;
    RecordingSlider slider;
    UISliderParams sp;
    sp.handler = &slider;
    const UIPartDesc d = partDesc(0, kUISlider, {10, 10, 101, 16}, 0, &sp);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(150, 80), &d, 1));
    wnd.show();
    QWidget *client = wnd.clientArea();
    sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, {30, 17}, Qt::LeftButton);
    ASSERT_EQ(wnd.parts.captureIndex(), 0);
    // Stands in for the capture being taken away with no release. The list's index, the part's own
    // captured state and the handler must all learn of it, or a later move would continue a dead
    // drag.
    wnd.parts.captureChanged();
    EXPECT_EQ(wnd.parts.captureIndex(), -1);
    EXPECT_FALSE(wnd.parts.part(0)->isCaptured());
    EXPECT_EQ(slider.log.back(), "cancel0");
    // A second drag cancelled by hiding the window.
    sendMouse(client, QEvent::MouseButtonPress, Qt::LeftButton, {30, 17}, Qt::LeftButton);
    // The new press adds its own log entries, so finding cancel0 last again shows that hide()
    // cancelled this drag too, not just the first one.
    ASSERT_EQ(wnd.parts.captureIndex(), 0);
    wnd.hide();
    EXPECT_EQ(wnd.parts.captureIndex(), -1);
    EXPECT_EQ(slider.log.back(), "cancel0");
}

TEST_F(UIPartListTest, TheWheelIsAlwaysHandledAndNeverReachesADisabledPart) {
    UICtrlWnd wnd;
    RecordingSlider slider;
    UISliderParams sp;
    sp.handler = &slider;
    sp.wheelEnabled = true;
    const UIPartDesc d = partDesc(0, kUISlider, {10, 10, 101, 16}, 0, &sp);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(150, 80), &d, 1));
    slider.values[0] = 40;
    wnd.show();
    wnd.parts.part(0)->setEnabled(false);
    // The first wheel message is over the disabled slider, the second over no part at all. Both
    // count as handled, yet nothing reaches the handler.
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::wheel(120, {60, 17})));
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::wheel(120, {140, 70})));
    EXPECT_TRUE(slider.log.empty());
    // A list that was never given parts is the exception: it reports the wheel as not handled.
    UIPartList empty;
    EXPECT_FALSE(empty.dispatchMouse(UIMouse::wheel(120, {0, 0})));
}

TEST_F(UIPartListTest, AHiddenPartIsPaintedOverWithTheBackground) {
    UICtrlWnd wnd;
    CountingButtons handler;
    UIButtonParams params;
    params.handler = &handler;
    const UIPartDesc d =
        partDesc(0, kUIButton, {10, 10, 40, 20}, 0, &params, uitext::kCentredLine, "OK");
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 80), &d, 1));
    wnd.show();
    UIPartList &list = wnd.parts;
    // The button must first leave something other than background in the buffer, or the check
    // after hiding would pass without anything being painted over.
    ASSERT_TRUE(list.invalidatePart(0));
    EXPECT_NE(*list.buffer().pixel32(10, 10), list.bgPixel());
    list.part(0)->setShown(false);
    // invalidatePart() succeeds for a hidden part as well, since painting the background over it
    // is the work to do. The buffer is read straight after, without running events.
    ASSERT_TRUE(list.invalidatePart(0));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 50; ++x)
            ASSERT_EQ(*list.buffer().pixel32(x, y), list.bgPixel()) << x << "," << y;
    // Hidden parts take no clicks.
    EXPECT_FALSE(list.dispatchMouse(UIMouse::press(Qt::LeftButton, {20, 15})));
    // The list has one part, so index 1 is out of range and is refused.
    EXPECT_FALSE(list.invalidatePart(1));
}

// A canvas that fills itself with one colour and counts how often it was drawn.
class FillingCanvas : public UICanvasHandler {
public:
    // Called by the canvas part whenever it is drawn into the buffer, so draws counts buffer
    // drawing and not how often the window is shown.
    void paint(DibDC32 &image) override {
        ++draws;
        image.fillAll(pixel);
    }
    // Laid out as 0xAARRGGBB like QRgb, so tests can compare the same constant with a pixel
    // grabbed from the window. The alpha of FF matches the opaque result.
    std::uint32_t pixel = 0xFF000000;
    int draws = 0;
};

// Two canvases side by side, (5, 5) and (40, 5), 20 x 20 each.
class InvalidateTest : public UIPartListTest {
protected:
    // The handlers are members because parts call them through the stored pointers whenever they
    // draw, long after SetUp has returned.
    UICtrlWnd wnd_;
    FillingCanvas left_, right_;
    UICanvasParams leftParams_, rightParams_;

    // Leaves the window created but not shown, so each test decides when drawing can begin. If
    // create() fails here, GoogleTest skips the test body.
    void SetUp() override {
        leftParams_.handler = &left_;
        rightParams_.handler = &right_;
        const UIPartDesc d[] = {partDesc(0, kUICanvas, {5, 5, 20, 20}, 0, &leftParams_),
                                partDesc(1, kUICanvas, {40, 5, 20, 20}, 0, &rightParams_)};
        ASSERT_TRUE(wnd_.create(nullptr, nullptr, windowDefaults(100, 80), d, 2));
    }
    // The client area's pixel as the window shows it now.
    QRgb shownAt(int x, int y) { return wnd_.clientArea()->grab().toImage().pixel(x, y); }
};

TEST_F(InvalidateTest, ABatchOfInvalidationsShowsTheWindowOnce) {
    wnd_.show();
    // Lets the paints caused by the first show finish before the counter is attached, so they are
    // not counted.
    QApplication::processEvents();
    PaintCounter counter(wnd_.clientArea());
    left_.pixel = 0xFF336699;
    right_.pixel = 0xFFCC3300;
    // Index 7 names no part. It is skipped without stopping the others, and the result is the
    // number of parts accepted: 2 out of 3.
    const int both[] = {0, 1, 7};
    EXPECT_EQ(wnd_.parts.invalidateParts(both), 2);
    EXPECT_TRUE(wnd_.parts.invalidatePart(0));
    EXPECT_FALSE(wnd_.parts.invalidatePart(-1));
    // Nothing is shown yet because the paint waits for the event loop, where the requests from
    // both calls merge into one.
    EXPECT_EQ(counter.paints, 0);
    QApplication::processEvents();
    // Read before shownAt(), whose grab() renders the client area again.
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(shownAt(10, 10), 0xFF336699u);
    EXPECT_EQ(shownAt(50, 10), 0xFFCC3300u);
}

TEST_F(InvalidateTest, AWindowOffScreenDrawsNothingUntilItShows) {
    QApplication::processEvents();
    // Clears whatever was drawn while the window was being created, so the counts below start from
    // zero.
    left_.draws = right_.draws = 0;
    for (const std::uint32_t pixel : {0xFF102030u, 0xFF405060u, 0xFF708090u}) {
        left_.pixel = pixel;
        EXPECT_TRUE(wnd_.parts.invalidatePart(0));
    }
    // The three calls returned true although nothing was drawn: for a window off screen, true
    // means the change was accepted, not that it is already in the buffer.
    EXPECT_EQ(left_.draws, 0);
    wnd_.show();
    QApplication::processEvents();
    // Shown, the whole buffer is drawn once, with the last colour.
    EXPECT_EQ(left_.draws, 1);
    // The right canvas was never invalidated, yet it is drawn too, because the first show fills
    // the whole buffer.
    EXPECT_EQ(right_.draws, 1);
    EXPECT_EQ(shownAt(10, 10), 0xFF708090u);
    // Hidden again, a change waits for the next show.
    wnd_.hide();
    right_.pixel = 0xFF0000FF;
    EXPECT_TRUE(wnd_.parts.invalidatePart(1));
    // Still 1 from the first show: the hidden window has taken the change without calling the
    // handler.
    EXPECT_EQ(right_.draws, 1);
    wnd_.show();
    QApplication::processEvents();
    EXPECT_EQ(shownAt(50, 10), 0xFF0000FFu);
}

// A window on screen whose buffer could not be made (released here, as a failed making leaves
// it) draws nothing; a changed part makes it, and the whole window shows.
TEST_F(InvalidateTest, AWindowOnScreenWithoutItsBufferShowsAChangedPart) {
    wnd_.show();
    QApplication::processEvents();
    wnd_.parts.buffer().release();
    left_.pixel = 0xFF224466;
    // Only part 0 is invalidated below. The right canvas gets a new colour as well, so seeing it
    // later proves that the remade buffer was drawn in full and not just for the changed part.
    right_.pixel = 0xFF664422;
    EXPECT_TRUE(wnd_.parts.invalidatePart(0));
    QApplication::processEvents();
    ASSERT_TRUE(wnd_.parts.buffer().isValid());
    EXPECT_EQ(shownAt(10, 10), 0xFF224466u);
    EXPECT_EQ(shownAt(50, 10), 0xFF664422u);
}

TEST_F(UIPartListTest, PartsAreBuiltOnlyFromTheirOwnKindOfParameters) {
    UICtrlWnd wnd;
    UISliderParams wrong;
    RecordingSlider slider;
    wrong.handler = &slider;
    // The first entry is a button given slider parameters, the second has kind 12, and the third
    // matches its parameters. The first two are not built.
    const UIPartDesc table[] = {
        partDesc(0, kUIButton, {10, 10, 40, 20}, 0, &wrong),
        partDesc(1, 12, {10, 10, 40, 20}),
        partDesc(2, kUISlider, {10, 40, 40, 16}, 0, &wrong),
    };
    EXPECT_FALSE(wnd.create(nullptr, nullptr, windowDefaults(100, 80), table, 3));
    // create() reports failure but still goes on to the last entry. That slider has id 2 in the
    // table and sits at position 0 in the list, so ids and positions can differ after a failed
    // entry.
    EXPECT_EQ(wnd.parts.count(), 1);
    EXPECT_EQ(wnd.parts.part(0)->kind(), kUISlider);
}

TEST_F(UIPartListTest, ReleaseIsAlwaysFalseAndCaptureOutsideTheListFails) {
    UICtrlWnd wnd;
    RecordingSlider slider;
    UISliderParams sp;
    sp.handler = &slider;
    const UIPartDesc d = partDesc(0, kUISlider, {10, 10, 101, 16}, 0, &sp);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(150, 80), &d, 1));
    UIPart *part = wnd.parts.part(0);
    // The qualified calls bypass any override in the slider and test the base class itself.
    EXPECT_TRUE(part->UIPart::capture(nullptr, false));
    // False here does not mean the release failed. The capture index below shows that the capture
    // is gone.
    EXPECT_FALSE(part->UIPart::release(nullptr, false, true));
    EXPECT_EQ(wnd.parts.captureIndex(), -1);
    // A part whose id is no position in its list cannot take the capture.
    UIPartList list;
    QWidget owner;
    list.setOwner(&owner);
    // Id 5 has no matching position in a list without parts. Creating the part still works; it is
    // the capture that is refused, and the list's index stays at -1.
    UIPartDesc stray = partDesc(5, kUISlider, {0, 0, 50, 16}, 0, &sp);
    UISliderPart loose;
    ASSERT_TRUE(loose.create(stray, &list));
    EXPECT_FALSE(loose.UIPart::capture(nullptr, false));
    EXPECT_EQ(list.captureIndex(), -1);
}

TEST_F(UIPartListTest, TheCloseButtonHidesTheWindow) {
    UICtrlWnd wnd;
    UIPartParams params;
    const UIPartDesc d = partDesc(0, kUILabel, {10, 10, 20, 20}, 0, &params);
    ASSERT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(100, 80), &d, 1));
    wnd.show();
    ASSERT_TRUE(wnd.isVisible());
    // Closing hides the window but does not destroy the object, which is still queried afterwards.
    wnd.close();
    EXPECT_FALSE(wnd.isVisible());
    // A list that belongs to no window has nothing to close and answers false.
    UIPartList empty;
    EXPECT_FALSE(empty.closeRequested());
}

} // namespace
} // namespace morvane
