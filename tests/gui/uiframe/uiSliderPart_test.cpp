/*
 * Drives a slider part through its owning window and checks how presses, drags, wheel turns and
 * keys become values, and what gets painted. The fixture's build fills the parameters, creates the
 * window from one description record and returns its part 0. Input then goes in through the
 * window's parts, or straight to the slider, and comes out as calls on a recording handler whose
 * values and log the tests compare. Several tests change the handler's state directly and
 * invalidate the part before going on.
 */
#include "gui/base/guiTestApp.h"
#include "uiTestSupport.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

// A window with one slider part; the handler and parameters live in the fixture.
class SliderTest : public ::testing::Test {
protected:
    // The application comes first: the fixture's windows are members made before SetUp.
    QApplication &app_ = guiTestApp();

    // Overwrites orientation, thumb count and handler, so a test sets its other parameters, such
    // as the default range, before the call. EXPECT_TRUE is used because gtest's fatal ASSERT
    // macros return void and cannot stand in a function that returns a reference.
    UISliderPart &build(int orientation, Box r, int thumbs = 1) {
        params.orientation = orientation;
        params.thumbCount = thumbs;
        params.handler = &handler;
        desc = partDesc(0, kUISlider, r, 0, &params);
        EXPECT_TRUE(wnd.create(nullptr, nullptr, windowDefaults(220, 160), &desc, 1));
        wnd.show();
        return *static_cast<UISliderPart *>(wnd.parts.part(0));
    }

    UICtrlWnd wnd;
    RecordingSlider handler;
    UISliderParams params;
    UIPartDesc desc;
};

TEST_F(SliderTest, PositionsMapToValuesAlongTheTrack) {
    struct Case {
        int orientation;
        int offset; // from the track's start along the axis
        // Fits offset * 100 / 101 rounded down: 50 gives 49.5 and so 49. A vertical track counts
        // from its lower end, so offset 50 leaves 51 pixels and gives 50. Offsets beyond either
        // end give the nearer limit.
        int expected;
    };
    // Tracks 101 pixels long, range 0..100.
    const Case cases[] = {
        {0, 50, 49}, {0, 0, 0},    {0, -7, 0},  {0, 101, 100}, {0, 140, 100},
        {0, 1, 0},   {0, 100, 99}, {2, 50, 50}, {2, 0, 100},   {2, -3, 100},
        {2, 100, 0}, {2, 101, 0},  {2, 1, 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " at " << c.offset);
        UICtrlWnd w;
        UISliderParams p;
        p.orientation = c.orientation;
        p.handler = &handler;
        const bool vertical = c.orientation == 2;
        const UIPartDesc d =
            partDesc(0, kUISlider, vertical ? Box{10, 10, 16, 101} : Box{10, 10, 101, 16}, 0, &p);
        ASSERT_TRUE(w.create(nullptr, nullptr, windowDefaults(220, 160), &d, 1));
        auto &s = *static_cast<UISliderPart *>(w.parts.part(0));
        const Box t = s.track();
        // Two pixels in across the axis lands on the middle line of the five-pixel band.
        const Point at = vertical ? Point{t.x + 2, t.y + c.offset} : Point{t.x + c.offset, t.y + 2};
        EXPECT_EQ(s.valueAt(at, 0), c.expected);
    }
}

TEST_F(SliderTest, TheTrackIsAThinBandOrTheWholePart) {
    EXPECT_EQ(build(0, {10, 10, 101, 16}).track(), (Box{10, 15, 101, 5}));
    // The hit box is the track grown by 3 pixels on each side: 10 - 3 = 7 and 101 + 6 = 107 along
    // it, 15 - 3 = 12 and 5 + 6 = 11 across.
    EXPECT_EQ(static_cast<UISliderPart *>(wnd.parts.part(0))->hitBox(), (Box{7, 12, 107, 11}));
    UICtrlWnd w2;
    UISliderParams p2;
    p2.orientation = 2;
    p2.handler = &handler;
    const UIPartDesc d2 = partDesc(0, kUISlider, {10, 10, 16, 101}, 0, &p2);
    ASSERT_TRUE(w2.create(nullptr, nullptr, windowDefaults(220, 160), &d2, 1));
    // Across a vertical part the band starts 4 pixels in, where the horizontal one starts 5, so
    // the two are not the same sum with the axes swapped.
    EXPECT_EQ(static_cast<UISliderPart *>(w2.parts.part(0))->track(), (Box{14, 10, 5, 101}));
}

TEST_F(SliderTest, AThumbNeverPassesItsNeighbour) {
    UISliderPart &s = build(0, {10, 10, 101, 16}, 2);
    handler.values = {20, 80, 0};
    const int y = s.track().y + 2;
    // Grab the first thumb near 20 and drag far right.
    ASSERT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {31, y})));
    // x 31 is offset 21, value 20, just where the first thumb stands. Its range ends at the
    // neighbour's 80 and not at 100, so the move to x 200 stops there.
    EXPECT_EQ(s.dragThumb(), 0);
    EXPECT_EQ(s.clampMin(), 0);
    EXPECT_EQ(s.clampMax(), 80);
    wnd.parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {200, y}));
    EXPECT_EQ(handler.values[0], 80);
    wnd.parts.dispatchMouse(UIMouse::release(Qt::LeftButton, {200, y}));
    // A press right of the middle between them takes the second thumb.
    handler.values = {20, 80, 0};
    // x 62 is offset 52, value 51: 29 away from the second thumb and 31 from the first.
    ASSERT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {62, y})));
    EXPECT_EQ(s.dragThumb(), 1);
    wnd.parts.dispatchMouse(UIMouse::move(Qt::LeftButton, {0, y}));
    EXPECT_EQ(handler.values[1], 20);
    wnd.parts.dispatchMouse(UIMouse::release(Qt::LeftButton, {0, y}));
}

TEST_F(SliderTest, WheelNotchesStepTheThumbInsideItsRange) {
    struct Case {
        int value;
        int delta;
        // Whether the handler was called at all. A delta of 119 falls short of a full 120 notch,
        // yet the handler is called with the value unchanged. 99 plus two notches would pass 100,
        // and the whole step is dropped, not cut to 100.
        bool stepped;
        int expected;
    };
    const Case cases[] = {
        {50, 120, true, 51},    {50, -120, true, 49}, {50, 240, true, 52},  {50, 119, true, 50},
        {100, 120, false, 100}, {0, -120, false, 0},  {99, 240, false, 99},
    };
    params.wheelEnabled = true;
    UISliderPart &s = build(0, {10, 10, 101, 16});
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " + " << c.delta);
        handler.values[0] = c.value;
        handler.log.clear();
        wnd.parts.invalidatePart(0); // the thumb's last drawn value
        // The wheel is taken even when no step follows, as at the ends of the range.
        EXPECT_TRUE(s.onMouseWheel(UIMouse::wheel(c.delta, {60, 17})));
        EXPECT_EQ(!handler.log.empty(), c.stepped);
        EXPECT_EQ(handler.values[0], c.expected);
    }
    // Four pixels beyond the ends still count; five do not.
    EXPECT_TRUE(s.onMouseWheel(UIMouse::wheel(120, {6, 17})));
    EXPECT_FALSE(s.onMouseWheel(UIMouse::wheel(120, {5, 17})));
    // The part was given the parameters by address, so the switch takes hold without creating the
    // window again.
    params.wheelEnabled = false;
    EXPECT_FALSE(s.onMouseWheel(UIMouse::wheel(120, {60, 17})));
}

TEST_F(SliderTest, TheRightButtonStepsTowardThePress) {
    params.step = 5;
    UISliderPart &s = build(0, {10, 10, 101, 16});
    handler.values[0] = 50;
    wnd.parts.invalidatePart(0);
    const int y = s.track().y + 2;
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::RightButton, {100, y})));
    // The press lies at value 89, but the thumb moves one step of 5 from 50 and does not jump
    // there.
    EXPECT_EQ(handler.log.back(), "step0=55");
    wnd.parts.invalidatePart(0);
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::RightButton, {12, y})));
    EXPECT_EQ(handler.log.back(), "step0=50");
    // The right button steps without starting a drag, so no part holds the capture.
    EXPECT_EQ(wnd.parts.captureIndex(), -1);
}

TEST_F(SliderTest, EscCancelsADragAndEveryKeyIsTakenMeanwhile) {
    UISliderPart &s = build(0, {10, 10, 101, 16});
    ASSERT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {40, 17})));
    EXPECT_TRUE(wnd.parts.dispatchKey(UIKey{Qt::Key_A, {}, false}));
    EXPECT_TRUE(wnd.parts.dispatchKey(UIKey{Qt::Key_Escape, {}, false}));
    // The handler logs a cancel when dragEnded receives a null value.
    EXPECT_EQ(handler.log.back(), "cancel0");
    EXPECT_FALSE(s.isCaptured());
    EXPECT_FALSE(wnd.parts.dispatchKey(UIKey{Qt::Key_A, {}, false}));
}

TEST_F(SliderTest, ARightButtonDragOfAPopupEndsOnTheRightButtonRelease) {
    UISliderPart &s = build(0, {10, 10, 101, 16});
    ASSERT_TRUE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {40, 17})));
    s.setRightButtonDrag(true);
    EXPECT_TRUE(wnd.parts.dispatchMouse(UIMouse::release(Qt::RightButton, {70, 17})));
    // No move comes before the release, so the end value is that of the release point: offset 60
    // is 59.4, hence 59.
    EXPECT_EQ(handler.log.back(), "end0=59");
    EXPECT_EQ(wnd.parts.captureIndex(), -1);
}

TEST_F(SliderTest, WithoutAValueTheTrackIsDrawnButNoThumbAndClicksAreIgnored) {
    handler.hasValue = false;
    UISliderPart &s = build(0, {10, 10, 101, 16});
    const std::uint32_t track = pixelOfColor(params.trackColor, 0xFF);
    wnd.parts.invalidatePart(0);
    EXPECT_FALSE(s.isInteractive());
    EXPECT_EQ(*wnd.parts.buffer().pixel32(60, s.track().y + 2), track);
    EXPECT_FALSE(wnd.parts.dispatchMouse(UIMouse::press(Qt::LeftButton, {60, 17})));
    handler.hasValue = true;
    wnd.parts.invalidatePart(0);
    // The thumb at 0 stands over the track's left end now.
    EXPECT_NE(*wnd.parts.buffer().pixel32(s.track().x, s.track().y + 2), track);
}

TEST_F(SliderTest, AnEmptyRangeDrawsNothing) {
    params.defaultMin = params.defaultMax = 30;
    UISliderPart &s = build(0, {10, 10, 101, 16});
    EXPECT_FALSE(s.draw(wnd.parts.buffer(), s.rect()));
}

TEST_F(SliderTest, TheGradientTrackRunsFromOneColourToTheOtherAndANarrowOneIsSolid) {
    // Parameter colours hold red in the low byte while the buffer's pixels read 0xAARRGGBB, so
    // 0x0000FF comes back as 0xFFFF0000.
    params.trackColor = 0x0000FF;  // red
    params.trackColor2 = 0xFF0000; // blue
    UISliderPart &s = build(1, {10, 10, 101, 16});
    DibDC32 &buffer = wnd.parts.buffer();
    // The painter is static and receives only the handler, so the sender is set by hand to lead it
    // to the part's colours.
    handler.sender = &s;
    ASSERT_TRUE(UISliderPart::paintGradientTrack(handler, buffer, {20, 20, 11, 3}));
    EXPECT_EQ(*buffer.pixel32(20, 20), 0xFFFF0000u);
    // Offset 5 of 10 steps: blue is 127.5 cut to 0x7F, and red is the remaining 0x80.
    EXPECT_EQ(*buffer.pixel32(25, 22), 0xFF80007Fu);
    EXPECT_EQ(*buffer.pixel32(30, 21), 0xFF0000FFu);
    buffer.fillAll(0);
    // One pixel has no span to blend over and takes the first colour. The buffer was cleared first
    // so that the pixel beside it can be seen to stay 0.
    EXPECT_TRUE(UISliderPart::paintGradientTrack(handler, buffer, {40, 20, 1, 4}));
    EXPECT_EQ(*buffer.pixel32(40, 23), 0xFFFF0000u);
    EXPECT_EQ(*buffer.pixel32(41, 23), 0u);
    EXPECT_FALSE(UISliderPart::paintGradientTrack(handler, buffer, {40, 20, 0, 4}));
    EXPECT_FALSE(UISliderPart::paintGradientTrack(handler, buffer, {-1, 20, 10, 4}));
    EXPECT_FALSE(UISliderPart::paintGradientTrack(handler, buffer, {buffer.width, 0, 10, 4}));
}

} // namespace
} // namespace morvane
