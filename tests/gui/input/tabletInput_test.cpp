// Tablet events, fed to a real canvas view offscreen, become 16.16 samples and the brush's
// strokes; the pen's eraser end switches the brush and back.
#include "gui/input/tabletInput.h"

#include "core/blend/blendDispatch.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/tabletEvents.h"
#include "gui/doc/zarelDoc.h"
#include "gui/input/brushInput.h"
#include "gui/input/tabletLinearTrans.h"
#include "gui/modes/modeMngr.h"
#include "gui/platform/wintabTablet.h"
#include "gui/view/zarelView.h"
#include "paperViewFixture.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWindow>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// One stroke command as the document received it: kind is 'B' for begin, 'M' for move and 'E' for
// end. The defaulted comparison lets whole strokes be checked as vectors.
struct Packet {
    char kind;
    StrokePoint point;
    friend bool operator==(const Packet &, const Packet &) = default;
};

// Found by GoogleTest through the namespace of Packet, so a failed comparison prints points
// instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Packet &p) {
    return os << p.kind << "(" << p.point.x << ", " << p.point.y << ", " << p.point.pressure << ")";
}

// Takes the place of the real document and notes each command in order instead of painting. It
// accepts all of them by returning true, so a stroke is not cut short by its target.
struct FakeDocument : StrokeCommandTarget {
    std::vector<Packet> packets;
    bool cmdStrokeBegin(std::int32_t, const StrokePoint &p, const StrokeFilterParams &) override {
        packets.push_back({'B', p});
        return true;
    }
    bool cmdStrokeMove(std::int32_t, const StrokePoint &p) override {
        packets.push_back({'M', p});
        return true;
    }
    bool cmdStrokeEnd(std::int32_t, const StrokePoint &p) override {
        packets.push_back({'E', p});
        return true;
    }
    void prepareStrokeRedraw(std::int32_t) override {}
};

// One object plays host to both the tablet input and the mode manager, so the two agree on the
// view and on mode 1, the brush mode the fixture sets.
struct FakeFrame : TabletHost, ModeMngrHost {
    CZarelView *view = nullptr;
    // Each request to change sides in order, true for the pen and false for the eraser; a repeated
    // switch would show up as an extra entry.
    std::vector<bool> sides;
    CZarelView *activePaintView() override { return view; }
    bool selectPenSide(bool pen) override {
        sides.push_back(pen);
        return true;
    }
    std::int32_t currentMode() override { return 1; }
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override {
        return view ? std::vector<ModeChangeTarget *>{view} : std::vector<ModeChangeTarget *>{};
    }
};

TEST(WintabTablet, EventsBecomeExactSamples) {
    guiTestApp();
    struct Case {
        const char *name;
        QEvent::Type type;
        QPointF global;
        double pressure;
        bool hasPressure;
        Qt::MouseButtons buttons;
        TabletSample sample;
    };
    // Positions are cut down to eighths of a pixel, 8192 in 16.16. 12.125 is 97 eighths, so 97 *
    // 8192 = 794624. 12.0625 is 96.5 eighths and becomes 96, which is 12 whole pixels. -3.55 is
    // -28.4 eighths and becomes -29, as the cut goes downwards and not towards zero.
    const Case cases[] = {
        {"whole pixels",
         QEvent::TabletMove,
         {1000, 20},
         0.5,
         true,
         Qt::LeftButton,
         {1000 << 16, 20 << 16, 32768}},
        {"eighths survive",
         QEvent::TabletMove,
         {12.125, 7.5},
         1.0,
         true,
         Qt::LeftButton,
         {794624, 491520, 65536}},
        {"finer fractions are cut to eighths",
         QEvent::TabletMove,
         {12.0625, 0},
         0.25,
         true,
         Qt::LeftButton,
         {12 << 16, 0, 16384}},
        {"left of the screen rounds down",
         QEvent::TabletMove,
         {-3.55, -1},
         0.0,
         true,
         Qt::NoButton,
         {-29 * 8192, -65536, 0}},
        {"pressure above full is clamped",
         QEvent::TabletMove,
         {1, 1},
         1.5,
         true,
         Qt::LeftButton,
         {65536, 65536, 65536}},
        {"pressure below zero is clamped",
         QEvent::TabletMove,
         {1, 1},
         -0.2,
         true,
         Qt::LeftButton,
         {65536, 65536, 0}},
        {"no pressure axis: full while pressed",
         QEvent::TabletPress,
         {2, 3},
         0.0,
         false,
         Qt::LeftButton,
         {2 << 16, 3 << 16, 65536}},
        {"no pressure axis: none once released",
         QEvent::TabletRelease,
         {2, 3},
         0.0,
         false,
         Qt::NoButton,
         {2 << 16, 3 << 16, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 3 is the number of fraction bits kept, hence the eighths in the table.
        WintabTablet tablet(3);
        QTabletEvent e =
            tabletEvent(c.type, c.global, c.pressure,
                        tabletDevice(QPointingDevice::PointerType::Pen, c.hasPressure), c.buttons);
        tablet.readPacket(e);
        EXPECT_EQ(tablet.sample(), c.sample);
        // A maximum of 0 marks a device without a pressure axis; for such a device the sample's
        // pressure follows the pressed button, as the last two cases show.
        EXPECT_EQ(tablet.pressureMax(), c.hasPressure ? 65536 : 0);
    }
    // The number of fraction bits is limited: a request for 9 is held at 7.
    EXPECT_EQ(WintabTablet(9).precision, 7);
}

// Qt's pressure fraction becomes 16.16 pressure in one step: truncated, limited to the full
// pressure, nothing for a reading that is not finite.
TEST(WintabTablet, PressureFractionTruncatesTo16Dot16) {
    // One step of 16.16 pressure. It is a power of two and so exact in a double, which lets the
    // neighbouring values test the truncation to the last bit.
    const double tiny = 1.0 / 65536.0;
    // The value just below 1.0 gives 65535, so nothing is rounded up to full pressure. Positive
    // infinity gives 0 and not the maximum, unlike a finite value above 1.
    const std::pair<double, std::int32_t> cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {std::nextafter(tiny, 0.0), 0},
        {tiny, 1},
        {0.5, 32768},
        {std::nextafter(1.0, 0.0), 65535},
        {1.0, 65536},
        {1.0 + tiny, 65536},
        {-0.25, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto &[fraction, fixed] : cases) {
        SCOPED_TRACE(fraction);
        EXPECT_EQ(fixedPressure(fraction), fixed);
    }
}

// Drives a real view with pen and mouse events, while a target provider sends the resulting stroke
// commands to the recording sink instead of doc. The paper of doc is still needed, as it gives the
// view the mapping from window to paper points.
class TabletViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        BrushInput::installHandlers();
    }
    static void TearDownTestSuite() { resetModeHandlers(1); }

    void SetUp() override {
        CZarelView::settings() = ViewSettings{};
        CZarelView::settings().useAntiAlias = false;
        ASSERT_TRUE(modes.init({}));
        CZarelView::services() = {&modes, nullptr};
        modes.setModeValue(nullptr, {1, 0}, true, false);
        view = openPaperView(doc);
        ASSERT_NE(view, nullptr);
        // Set before the mode manager and the tablet input get to know the frame, so that both
        // find the view when they ask for it.
        frame.view = view.get();
        modes.setHost(&frame);
        // The provider is static and holds this fixture, so TearDown has to take it out before the
        // fixture goes away.
        BrushInput::setTargetProvider([this](CZarelView &) { return &sink; });
        BrushInput::settings() = BrushInputSettings{};
        // The program is the active one, as when the user works in it.
        view->activateWindow();
        // Activation arrives as an event, so the loop keeps processing events until it has. It is
        // limited to 100 rounds so that a platform which does not activate the window ends in the
        // assertion below and not in a hang.
        for (int i = 0; i < 100 && QGuiApplication::applicationState() != Qt::ApplicationActive; ++i)
            QApplication::processEvents();
        ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        tablet = std::make_unique<TabletInput>(frame, 3);
        tablet->install();
        BrushInput::setTablet(tablet.get());
    }
    void TearDown() override {
        // The order matters: BrushInput keeps a plain pointer to the tablet, so it is told to
        // forget it before the tablet is destroyed. The provider and the view follow, and the
        // services go last because the view may still use them.
        BrushInput::setTablet(nullptr);
        tablet.reset();
        BrushInput::setTargetProvider(nullptr);
        view.reset();
        CZarelView::services() = {};
    }

    // Only the viewport's origin is mapped in whole pixels; the fraction of the client point is
    // added afterwards and so survives.
    QPointF global(QPointF client) const {
        return client + QPointF(view->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    // As the window system delivers it: to the top-level window, which hands it on to the
    // widget under the pen.
    void send(const QTabletEvent &event) {
        // The view is itself the top-level window, so its origin makes the local position. The
        // global position is passed on unchanged with its fraction, and this is the one the
        // samples are made from.
        const QPointF local = event.globalPosition() - QPointF(view->mapToGlobal(QPoint(0, 0)));
        QTabletEvent e(event.type(), event.pointingDevice(), local, event.globalPosition(),
                       event.pressure(), 0, 0, 0, 0, 0, Qt::NoModifier, event.button(),
                       event.buttons());
        QApplication::sendEvent(view->windowHandle(), &e);
    }
    void proximity(bool enter) {
        QTabletEvent e = proximityEvent(enter);
        // Qt delivers proximity events to the application object and not to a window, so they are
        // sent there.
        QApplication::sendEvent(qApp, &e);
    }
    // Goes straight to the viewport and makes no tablet event, so a test decides itself how pen
    // and mouse events are interleaved.
    void mouse(QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    // The paper point under a 16.16 client point.
    StrokePoint paper(double x, double y, std::int32_t pressure) {
        const Point p = view->renderer.viewToPaper(
            Point{static_cast<std::int32_t>(x * 65536), static_cast<std::int32_t>(y * 65536)});
        return {p.x, p.y, pressure};
    }

    ModeMngr modes;
    FakeFrame frame;
    CZarelDoc doc;
    FakeDocument sink;
    std::unique_ptr<CZarelView> view;
    std::unique_ptr<TabletInput> tablet;
};

TEST_F(TabletViewTest, AMouseStrokeReachesTheDocumentAsBeginPointsAndEnd) {
    mouse(QEvent::MouseButtonPress, {20, 20});
    mouse(QEvent::MouseMove, {30, 25});
    mouse(QEvent::MouseMove, {20, 20}); // back on the first point: not sent
    mouse(QEvent::MouseMove, {31, 25});
    mouse(QEvent::MouseButtonRelease, {40, 30});
    // The mouse has no pressure, so each point carries the full 65536. The release position is
    // sent with the end command although no move went there before.
    EXPECT_EQ(sink.packets, (std::vector<Packet>{{'B', paper(20, 20, 65536)},
                                                 {'M', paper(30, 25, 65536)},
                                                 {'M', paper(31, 25, 65536)},
                                                 {'E', paper(40, 30, 65536)}}));
}

TEST_F(TabletViewTest, ATabletStrokeTakesThePensPositionsAndPressures) {
    proximity(true);
    send(tabletEvent(QEvent::TabletPress, global({20.5, 30.25}), 0.25));
    mouse(QEvent::MouseButtonPress, {20, 30}); // made of the tablet press by the system
    send(tabletEvent(QEvent::TabletMove, global({22, 31}), 0.5));
    mouse(QEvent::MouseMove, {22, 31}); // the mouse path does nothing while the pen paints
    send(tabletEvent(QEvent::TabletMove, global({25.125, 33}), 0.75));
    send(tabletEvent(QEvent::TabletRelease, global({26, 34}), 0.0,
                     tabletDevice(QPointingDevice::PointerType::Pen), Qt::NoButton));
    mouse(QEvent::MouseButtonRelease, {26, 34});
    // The stroke begins with the first pen move after the mouse press, not with the press itself:
    // neither (20.5, 30.25) nor its pressure of 0.25 appears. The end comes from the pen's
    // release, so its pressure is 0, and the mouse release after it adds no packet.
    EXPECT_EQ(sink.packets, (std::vector<Packet>{{'B', paper(22, 31, 32768)},
                                                 {'M', paper(25.125, 33, 49152)},
                                                 {'E', paper(26, 34, 0)}}));
    EXPECT_TRUE(BrushInput::of(*view).lastStrokeTablet());
    // Both flags belong to a single stroke; one left set would carry over into the next.
    EXPECT_EQ(view->inputFlags & (BrushInput::kTabletArmed | BrushInput::kTabletUsed), 0u);
}

TEST_F(TabletViewTest, PressureMapAndLinearCorrectionApplyToTheStroke) {
    BrushInput::settings().tabletPrsMapMin = 256;
    BrushInput::settings().tabletPrsMapMax = 768;
    TabletLinearTrans trans;
    // The pairs for y span no distance and leave that axis as it is, so y stays at 40. As x is
    // only shifted, the result does not depend on where the view lies on the screen.
    ASSERT_TRUE(trans.parse("(0,10)(100,10)", "(0,0)(0,0)")); // x shifted by 10 pixels
    tablet->setLinearTrans(&trans);
    proximity(true);
    mouse(QEvent::MouseButtonPress, {50, 40});
    const QPointF at = global({60, 40});
    send(tabletEvent(QEvent::TabletMove, at, 0.5));
    send(tabletEvent(QEvent::TabletMove, at + QPointF(4, 0), 0.3125));
    mouse(QEvent::MouseButtonRelease, {54, 40});
    // Asserted before the packets are indexed. The third one is the end command, which is not
    // compared.
    ASSERT_EQ(sink.packets.size(), 3u);
    // The map runs from 16384 to 49152, half the full range, so pressure above its start counts
    // double. 0.5 is 32768 and gives (32768 - 16384) * 2 = 32768, while 0.3125 is 20480 and gives
    // 4096 * 2 = 8192.
    EXPECT_EQ(sink.packets[0], (Packet{'B', paper(50, 40, 32768)}));
    EXPECT_EQ(sink.packets[1], (Packet{'M', paper(54, 40, 8192)}));
}

// A tablet sample becomes a stroke point of the same type: its screen position is the paper
// point under it, its pressure goes through the pressure map (lo = 256 * 64, hi = 768 * 64),
// 64-bit and truncated, with the ends of the range exact.
TEST_F(TabletViewTest, TabletSamplesBecomeStrokePointsThroughThePressureMap) {
    BrushInput::settings().tabletPrsMapMin = 256;
    BrushInput::settings().tabletPrsMapMax = 768;
    // One step above the lower end, 16385 gives 1 * 65536 / 32768 = 2; one step below the upper
    // end, 49151 gives 32767 * 2 = 65534. Values at or beyond an end give exactly 0 or 65536.
    const struct {
        QPointF client;
        std::int32_t pressure, mapped;
    } cases[] = {
        {{10, 12}, 0, 0},       {{10.5, 12.25}, 16384, 0},
        {{3, 4}, 16385, 2},     {{40, 7.125}, 32768, 32768},
        {{0, 0}, 49151, 65534}, {{1, 1}, 49152, 65536},
        {{2, 9}, 65536, 65536},
    };
    const BrushInput &input = BrushInput::of(*view);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pressure);
        const QPointF at = global(c.client);
        // Built by hand in 16.16 screen coordinates, so the conversion is tested without events
        // and without the cut to eighths.
        const TabletSample sample{static_cast<std::int32_t>(at.x() * 65536),
                                  static_cast<std::int32_t>(at.y() * 65536), c.pressure};
        EXPECT_EQ(input.tabletToStrokePoint(sample), paper(c.client.x(), c.client.y(), c.mapped));
    }
}

TEST_F(TabletViewTest, TheEraserEndSwitchesOnceAndBackAfterTheStroke) {
    const QPointingDevice &eraser = tabletDevice(QPointingDevice::PointerType::Eraser);
    proximity(true);
    send(tabletEvent(QEvent::TabletMove, global({10, 10}), 0.0, eraser, Qt::NoButton));
    send(tabletEvent(QEvent::TabletMove, global({11, 10}), 0.0, eraser, Qt::NoButton));
    // Two moves with the eraser end but one entry: the switch is made when the end changes, not
    // for each event.
    EXPECT_EQ(frame.sides, std::vector<bool>{false});
    EXPECT_TRUE(tablet->eraserSwitched());

    // Lifted out of reach in the middle of a stroke: back to the pen only after it ended and
    // another tablet message came.
    mouse(QEvent::MouseButtonPress, {12, 10});
    send(tabletEvent(QEvent::TabletMove, global({12, 10}), 0.5, eraser));
    // The pen's move after the mouse press is what started the stroke. Without an active stroke
    // the next step would not show the delayed return to the pen.
    ASSERT_TRUE(BrushInput::of(*view).stroke().isStrokeActive());
    proximity(false);
    EXPECT_TRUE(tablet->eraserRestorePending());
    EXPECT_EQ(frame.sides, std::vector<bool>{false});
    mouse(QEvent::MouseButtonRelease, {12, 10});
    // The end of the stroke alone does not switch back; the pending return is carried out by the
    // tablet message that follows.
    EXPECT_EQ(frame.sides, std::vector<bool>{false});
    proximity(true);
    EXPECT_EQ(frame.sides, (std::vector<bool>{false, true}));
    EXPECT_FALSE(tablet->eraserSwitched());
    EXPECT_EQ(sink.packets.size(), 2u); // begin and end of the eraser stroke
}

TEST_F(TabletViewTest, WithoutProximityTheMousePathIsUnchanged) {
    // Without coming into reach first, the pen does not count as active, so its position and
    // pressure are left out and the stroke takes the mouse's points at full pressure.
    send(tabletEvent(QEvent::TabletMove, global({5, 5}), 0.5));
    mouse(QEvent::MouseButtonPress, {20, 20});
    mouse(QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(sink.packets,
              (std::vector<Packet>{{'B', paper(20, 20, 65536)}, {'E', paper(20, 20, 65536)}}));
}

// Another program in front: the tablet is let go (no context, the pen's state forgotten, its
// events not read, so a stroke takes the mouse's points); back in front it is taken up afresh.
TEST_F(TabletViewTest, BehindAnotherProgramThePenIsLetGoAndTakenUpAgain) {
    // Plays the same mixed sequence of pen and mouse events each time, so the result depends only
    // on whether the tablet is held. Old packets are dropped first, and the new ones are returned
    // as a copy.
    const auto stroke = [this] {
        sink.packets.clear();
        send(tabletEvent(QEvent::TabletPress, global({20.5, 30.25}), 0.25));
        mouse(QEvent::MouseButtonPress, {20, 30});
        send(tabletEvent(QEvent::TabletMove, global({22, 31}), 0.5));
        send(tabletEvent(QEvent::TabletRelease, global({26, 34}), 0.0,
                         tabletDevice(QPointingDevice::PointerType::Pen), Qt::NoButton));
        mouse(QEvent::MouseButtonRelease, {26, 34});
        return sink.packets;
    };
    // The sequence has no mouse move, so the mouse version begins at the press, (20, 30). The pen
    // version begins at the pen's move, (22, 31), with that move's pressure.
    const std::vector<Packet> byMouse = {{'B', paper(20, 30, 65536)}, {'E', paper(26, 34, 65536)}};
    const std::vector<Packet> byPen = {{'B', paper(22, 31, 32768)}, {'E', paper(26, 34, 0)}};
    proximity(true);
    ASSERT_TRUE(tablet->tablet().contextOpen);
    ASSERT_TRUE(tablet->tablet().isActive());

    // Emitting the signal directly runs the connected handlers at once, without a second program
    // or the window system having to take part.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(tablet->tablet().contextOpen);
    EXPECT_FALSE(tablet->tablet().isActive());
    proximity(true);
    // Coming into reach does not open the context while the program is in the background.
    EXPECT_FALSE(tablet->tablet().contextOpen);
    EXPECT_EQ(stroke(), byMouse);
    // Still unset after a whole stroke's worth of pen events, which shows that none of them was
    // read.
    EXPECT_FALSE(tablet->tablet().packetValid);

    // Back in front: the pen counts again from its next coming into reach.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(tablet->tablet().isActive());
    proximity(true);
    EXPECT_TRUE(tablet->tablet().contextOpen);
    EXPECT_EQ(stroke(), byPen);
}

TEST_F(TabletViewTest, SamplesOutsideTheScreenAreaAreIgnoredWhenAsked) {
    tablet->setTabletType(TabletInput::kIgnoreOutside);
    tablet->setScreenArea(-8, -8, 2000, 2000);
    send(tabletEvent(QEvent::TabletMove, QPointF(100, 100), 0.0));
    const TabletSample kept = tablet->lastSample();
    // With x = 2100 the pen is beyond the area set above, so this event has to leave the last
    // sample as it was.
    send(tabletEvent(QEvent::TabletMove, QPointF(2100, 100), 0.0));
    EXPECT_EQ(tablet->lastSample(), kept);
}

} // namespace
} // namespace morvane
