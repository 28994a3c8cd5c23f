// The brush ghost over a real canvas view in brush mode: it follows the cursor, shows in the
// window, hides while painting and leaves no mark when it goes.
#include "gui/view/brushGhostOverlay.h"

#include "core/app/brushGhost.h"
#include "core/blend/blendDispatch.h"
#include "gui/base/guiTestApp.h"
#include "gui/doc/zarelDoc.h"
#include "gui/input/brushInput.h"
#include "gui/modes/modeMngr.h"
#include "paperViewFixture.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <functional>
#include <memory>
#include <vector>

namespace morvane {
namespace {

// The frame of the test's one view: a tool change reaches it.
struct OneViewFrame : ModeMngrHost {
    void selectToolInToolBox(ToolPair) override {}
    void rebuildToolOptions(std::int32_t) override {}
    std::vector<ModeChangeTarget *> allViews() override { return views; }
    // The pointers are borrowed from the fixture, which fills the list after opening its view and
    // empties it before destroying the view.
    std::vector<ModeChangeTarget *> views;
};

constexpr std::uint32_t kRed = 0xFF0000;

// A round tip of 10 pixels: at 100 % its ghost is 2 x 10 + 8, plus 8 for the ticks, in
// steps of 8: 40 x 40.
const PenShapeObj &roundTip() {
    // The tip is static because its address is given to the ghost and used after this function
    // returns. Each call writes the same values into it again. The radius is in hundredths of a
    // pixel, so 1000 makes the 10 pixels.
    static PenShapeObj tip;
    PenShapeDesc desc = tip.params;
    desc.shape.radius = 1000;
    desc.curve = {2, 1000, 0};
    tip.setParams(desc);
    return tip;
}

class BrushGhostOverlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The application object comes first, since no widget can exist without it. The blend
        // engine and the brush handlers are set up once for all tests of the suite.
        guiTestApp();
        initBlendEngine(detectCpuLevel());
        BrushInput::installHandlers();
    }
    static void TearDownTestSuite() {
        resetModeHandlers(1);
        // The overlay is installed for the whole program and holds a plain pointer to a test's
        // ghost, so it is cleared when the suite ends.
        BrushGhostOverlay::install(nullptr, {});
    }

    void SetUp() override { start(BrushGhost::kSolid); }

    // This is apart from SetUp so that a test can start over with another ghost mode. TearDown has
    // to run first: the old view must be gone before its ghost is replaced.
    void start(std::int32_t ghostMode) {
        // These settings are shared by the whole program, so each start puts them back to their
        // defaults before a test changes them.
        CZarelView::settings() = ViewSettings{};
        BrushInput::settings() = BrushInputSettings{};
        BrushGhostOverlay::settings() = GhostOverlaySettings{};
        ghost = std::make_unique<BrushGhost>(ghostMode, Size{32, 32}, Size{1024, 1024});
        BrushGhostOverlay::install(ghost.get(), [](GhostBrush &brush) {
            brush.tip = &roundTip();
            brush.colour = kRed;
            brush.strength = 255;
            return true;
        });
        ASSERT_TRUE(modes.init({}));
        CZarelView::services() = {&modes, nullptr};
        modes.setHost(&frame);
        // The frame has no views yet, so this tool change reaches none; the new view is therefore
        // put into brush mode by its own setMode below. Later tool changes reach it through
        // frame.views.
        modes.setModeValue(nullptr, {1, 0}, true, false);
        view = openPaperView(doc);
        ASSERT_NE(view, nullptr);
        view->setMode(1);
        frame.views = {view.get()};
        view->activateWindow();
        view->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(view->hasFocus());
        // The window without a ghost is kept as the picture every later restore is compared with.
        plain = screen();
    }
    void TearDown() override {
        // The frame and the services hold plain pointers, so the frame lets go of the view before
        // it is destroyed, and the services are cleared before the fixture's mode manager goes.
        frame.views.clear();
        view.reset();
        CZarelView::services() = {};
    }

    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
        // A move event names no button as its cause; a button kept down during a drag is passed in
        // held instead.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void hover(QPoint at) { mouse(QEvent::MouseMove, at); }
    // What the window shows, painted from the view's buffer.
    QImage screen() {
        // The fixed format makes whole images comparable with ==, with no alpha taking part.
        return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static std::uint32_t rgb(const QImage &image, QPoint at) { return image.pixel(at) & 0xFFFFFF; }

    ModeMngr modes;
    OneViewFrame frame;
    CZarelDoc doc;
    std::unique_ptr<BrushGhost> ghost;
    std::unique_ptr<CZarelView> view;
    QImage plain;
};

TEST_F(BrushGhostOverlayTest, TheGhostFollowsTheCursorAndTheWindowShowsIt) {
    hover({60, 50});
    const BrushGhostOverlay &overlay = view->ghostOverlay();
    ASSERT_TRUE(overlay.shown());
    // The 40 x 40 ghost is centred on the cursor: 60 - 20 = 40 and 50 - 20 = 30.
    EXPECT_EQ(overlay.rect(), (Box{40, 30, 40, 40}));
    QImage shown = screen();
    EXPECT_EQ(rgb(shown, {60, 50}), kRed);
    EXPECT_EQ(rgb(shown, {150, 120}), rgb(plain, {150, 120}));

    hover({120, 90});
    EXPECT_EQ(overlay.rect(), (Box{100, 70, 40, 40}));
    shown = screen();
    EXPECT_EQ(rgb(shown, {120, 90}), kRed);
    EXPECT_EQ(rgb(shown, {60, 50}), rgb(plain, {60, 50})) << "the old place is restored";

    // A repaint of the picture under the ghost keeps the ghost whole.
    view->invalidateView();
    EXPECT_EQ(rgb(screen(), {120, 90}), kRed);
}

TEST_F(BrushGhostOverlayTest, TheGhostIsPlacedInToolCoordinatesOnAFlippedView) {
    view->setFlip(true);
    // Flipping changes what the window shows, so the reference picture is taken again.
    plain = screen();
    hover({30, 40});
    ASSERT_TRUE(view->ghostOverlay().shown());
    // The tools see the mirrored x: the ghost sits under the pointer on the screen.
    const std::int32_t toolX = view->viewport()->width() - 30 - 1;
    // The overlay works in the mirrored coordinates the tools use, while the pixel checked below
    // is at the unmirrored place on the screen.
    EXPECT_EQ(view->ghostOverlay().rect(), (Box{toolX - 20, 20, 40, 40}));
    EXPECT_EQ(rgb(screen(), {30, 40}), kRed);
}

TEST_F(BrushGhostOverlayTest, TheGhostGoesWithoutAMark) {
    struct Case {
        const char *name;
        std::int32_t ghostMode;
        std::function<void()> away;
    };
    const std::vector<Case> cases = {
        {"switching to another tool", BrushGhost::kSolid,
         [this] {
             modes.setModeValue(nullptr, {2, 0}, true, false);
         }},
        {"switching tools with the outline", BrushGhost::kOutline,
         [this] {
             modes.setModeValue(nullptr, {2, 0}, true, false);
         }},
        {"the pointer leaving the view", BrushGhost::kOutline,
         [this] {
             QEvent leave(QEvent::Leave);
             QApplication::sendEvent(view->viewport(), &leave);
         }},
        {"the ghost set to none", BrushGhost::kSolid,
         [this] {
             ghost->setMode(BrushGhost::kNone);
             // Changing the ghost's mode is followed by a move, and the ghost is gone after it.
             hover({90, 70});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already opened a view with the solid ghost; it is taken down so that each case
        // starts with a new view and its own ghost mode.
        TearDown();
        start(c.ghostMode);
        // Crossing paths, so overlapping ghosts are restored in every order.
        for (int i = 0; i < 12; ++i)
            hover({30 + 11 * i, 40 + 5 * (i % 3)});
        // The path moves 11 pixels a step, so neighbouring 40-pixel ghosts overlap. The picture is
        // then repainted beneath the last one, which must not leave an outdated background to be
        // restored.
        view->invalidateView();
        ASSERT_TRUE(view->ghostOverlay().shown());
        // The ghost has to be visible in the window first, or the equality after c.away() would
        // prove nothing.
        ASSERT_NE(screen(), plain);
        c.away();
        EXPECT_FALSE(view->ghostOverlay().shown());
        EXPECT_EQ(screen(), plain);
    }
}

TEST_F(BrushGhostOverlayTest, PaintingHidesOrThrottlesTheGhostAsTheSettingsSay) {
    struct Case {
        const char *name;
        bool hidePainting;
        std::int32_t period, sizeMouse;
        bool shownAfterMove;
    };
    // The ghost is 40 pixels wide: with a limit of 80 it counts as small and the long period is
    // ignored, with 39 it is too large and has to wait.
    const std::vector<Case> cases = {
        {"hidden while painting", true, 40, 80, false},
        {"a ghost within the size limit follows at once", false, 1000, 80, true},
        {"a larger ghost waits for the period", false, 1000, 39, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        start(BrushGhost::kSolid);
        // The settings are changed after start, which resets them.
        GhostOverlaySettings &s = BrushGhostOverlay::settings();
        s.hidePainting = c.hidePainting;
        s.ignorePeriod = c.period;
        s.ignoreSizeMouse = c.sizeMouse;
        hover({60, 50});
        ASSERT_TRUE(view->ghostOverlay().shown());
        mouse(QEvent::MouseButtonPress, {60, 50}, Qt::LeftButton);
        // The press hides the ghost in every case, even with hidePainting off; the settings decide
        // only about the moves that follow.
        EXPECT_FALSE(view->ghostOverlay().shown()) << "a stroke starts without the ghost";
        mouse(QEvent::MouseMove, {100, 80}, Qt::LeftButton);
        EXPECT_EQ(view->ghostOverlay().shown(), c.shownAfterMove);
        if (c.shownAfterMove) {
            EXPECT_EQ(view->ghostOverlay().rect(), (Box{80, 60, 40, 40}));
        }
        mouse(QEvent::MouseButtonRelease, {100, 80});
        hover({110, 90});
        EXPECT_TRUE(view->ghostOverlay().shown()) << "it returns with the next hover";
    }
}

// The top byte of the given colour is dropped, so 0xAB123456 becomes 0x123456. Kinds 0, 1 and 7
// show that colour, kind 3 is white, and kinds 2, 4, 5 and 6 are a middle grey whatever the colour
// is.
TEST(GhostColour, ByPenKind) {
    const struct {
        std::int32_t kind;
        std::uint32_t colour;
    } cases[] = {{0, 0x123456}, {1, 0x123456}, {2, 0x7F7F7F}, {3, 0xFFFFFF},
                 {4, 0x7F7F7F}, {5, 0x7F7F7F}, {6, 0x7F7F7F}, {7, 0x123456}};
    for (const auto &c : cases)
        EXPECT_EQ(ghostColourOf(c.kind, 0xAB123456), c.colour) << "kind " << c.kind;
}

} // namespace
} // namespace morvane
