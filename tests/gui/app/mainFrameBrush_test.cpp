// The brush side of a started main frame: the profiles reach the brush input and the ghost, the
// ghost follows the cursor over a real view, and the pen's eraser end switches the brush.
#include "core/app/brushGhost.h"
#include "core/blend/blendDispatch.h"
#include "core/brush/penKind.h"
#include "core/brush/penMethodParams.h"
#include "core/cmd/cmdMngr.h"
#include "core/paper/paper.h"
#include "gui/app/appDocFrame_p.h"
#include "gui/app/childFrame_p.h"
#include "gui/app/frameBrushGhost_p.h"
#include "gui/app/frameBrushWindows_p.h"
#include "gui/app/frameMaterialWindows_p.h"
#include "gui/app/mainFrame_p.h"
#include "gui/app/mdiClient_p.h"
#include "gui/base/guiTestApp.h"
#include "gui/base/tabletEvents.h"
#include "gui/doc/zarelDoc.h"
#include "gui/input/brushInput.h"
#include "gui/settings/appProfile.h"
#include "gui/settings/extProfile.h"
#include "gui/toolwnd/penWnd.h"
#include "gui/uiframe/uiCtrlWnd.h"
#include "gui/view/brushGhostOverlay.h"
#include "gui/view/zarelView.h"
#include "platform/cpuLevel.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <memory>

namespace morvane {
namespace {

constexpr std::uint32_t kGreen = 0x00C000;

class MainFrameBrushTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        guiTestApp();
        initBlendEngine(detectCpuLevel());
    }

    void SetUp() override {
        profile.prfPath = profileFolder.path();
        profile.brushGhostType = BrushGhost::kSolid;
        profile.brushGhostHidePainting = false;
        // No centre mark over the pixel the tests look at.
        profile.brushGhostCenter = false;
        profile.colFg = kGreen;
    }
    void TearDown() override {
        frame.reset();
        BrushInput::settings() = BrushInputSettings{};
        BrushGhostOverlay::settings() = GhostOverlaySettings{};
    }

    // A started frame with one paper window, shown and active, the view focused.
    void start() {
        frame = std::make_unique<CMainFrame>(profile, ext);
        ASSERT_TRUE(frame->initObjects());
        frame->setGeometry(40, 50, 640, 480);
        frame->show();
        auto *child = new CChildFrame(profile);
        auto *doc = new CZarelDoc();
        QObject::connect(child, &QObject::destroyed, doc, &QObject::deleteLater);
        view = new CZarelView(doc, child);
        child->setWidget(view);
        frame->mdiClient()->addSubWindow(child);
        child->show();
        ASSERT_TRUE(doc->newPaper({400, 300}));
        view->refreshLayout();
        child->setGeometry(0, 0, 300, 250);
        frame->mdiClient()->setActiveSubWindow(child);
        frame->activateWindow();
        view->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(frame->activeView(), view);
        ASSERT_TRUE(view->hasFocus());
    }

    void hover(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void mouse(QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
    // To the frame's window, as the window system delivers tablet events.
    void send(QEvent::Type type, QPoint client, double pressure, bool eraserEnd) {
        const QPointF global = view->viewport()->mapToGlobal(QPointF(client));
        const QPointingDevice &dev = tabletDevice(eraserEnd ? QPointingDevice::PointerType::Eraser
                                                            : QPointingDevice::PointerType::Pen);
        QTabletEvent e = tabletEvent(
            type, global, pressure, dev,
            type == QEvent::TabletRelease || pressure == 0 ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(frame->windowHandle(), &e);
    }
    static void proximity(bool enter) {
        QTabletEvent e = proximityEvent(enter);
        QApplication::sendEvent(qApp, &e);
    }
    // The colour of the view's back buffer at a client point (the view is not flipped).
    std::uint32_t backBufferAt(QPoint at) const {
        return *view->backBuffer().pixel32(at.x(), at.y()) & 0xFFFFFF;
    }

    TempDir profileFolder;
    AppProfile profile;
    ExtProfile ext{profile};
    std::unique_ptr<CMainFrame> frame;
    CZarelView *view = nullptr;
};

TEST_F(MainFrameBrushTest, TheProfilesReachTheBrushInputAndTheGhost) {
    profile.brushGhostType = 7;
    profile.brushGhostCrossMax = 300;
    profile.brushGhostHidePainting = true;
    profile.brushGhostCsrOnly = false;
    profile.toolRBtnSpuit = 1;
    profile.toolOptions.strokeType = 3;
    profile.toolOptions.filters[3] = {3, 6, 7, 8, 0};
    ext.brushGhostIgnorePeriod = 120;
    ext.brushGhostIgnoreSizeMouse = 60;
    ext.brushGhostIgnoreSizeTablet = 30;
    ext.mouseAdjustRevX = -3;
    ext.tabletAdjustY = 5;
    ext.tabletPrsMapMin = 256;
    ext.tabletPrsMapMax = 768;
    ext.brushRadiusMax = 1600; // the ghost may grow to four radii
    start();

    const BrushGhost *ghost = &frame->brushGhost().ghost();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(BrushGhostOverlay::sharedGhost(), ghost);
    EXPECT_EQ(ghost->mode(), BrushGhost::kSolidDensity) << "the type is clamped to 0..3";

    const GhostOverlaySettings &g = BrushGhostOverlay::settings();
    EXPECT_TRUE(g.hidePainting);
    EXPECT_EQ(g.ignorePeriod, 120);
    EXPECT_EQ(g.ignoreSizeMouse, 60);
    EXPECT_EQ(g.ignoreSizeTablet, 30);

    const BrushInputSettings &b = BrushInput::settings();
    EXPECT_EQ(b.mouseAdjustRevX, -3);
    EXPECT_EQ(b.tabletAdjustY, 5);
    EXPECT_EQ(b.tabletPrsMapMin, 256);
    EXPECT_EQ(b.tabletPrsMapMax, 768);
    EXPECT_FALSE(b.brushGhostCsrOnly);
    EXPECT_TRUE(b.toolRBtnSpuit);
    EXPECT_EQ(b.strokeSettings.type, 3);
    EXPECT_EQ(b.strokeSettings.sub, 6);
    EXPECT_EQ(b.strokeSettings.opt0, 7);
    EXPECT_EQ(b.strokeSettings.opt1, 8);

    // The colours start from the profile and go back into it.
    EXPECT_EQ(frame->colorSlots().foreground, kGreen);
    frame->colorSlots().foreground = 0x123456;
    frame->storeStateToProfile();
    EXPECT_EQ(profile.colFg, 0x123456u);

    // The frame's ghost goes with the frame.
    frame.reset();
    EXPECT_EQ(BrushGhostOverlay::sharedGhost(), nullptr);
}

// The cursor left the paper for a tool window: the ghost it left behind comes off the view.
TEST_F(MainFrameBrushTest, TheGhostGoesWhenTheMouseMovesOverAToolWindow) {
    start();
    const std::uint32_t paper = backBufferAt({100, 80});
    hover({100, 80});
    ASSERT_TRUE(view->ghostOverlay().shown());
    UIClientArea *client = frame->brushWindows().penTip()->clientArea();
    ASSERT_NE(client, nullptr);
    const QPointF at(5, 5);
    QMouseEvent e(QEvent::MouseMove, at, client->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(client, &e);
    EXPECT_FALSE(view->ghostOverlay().shown());
    EXPECT_EQ(backBufferAt({100, 80}), paper);
}

TEST_F(MainFrameBrushTest, TheGhostShowsInTheBackBufferAndGoesFromEveryView) {
    start();
    const std::uint32_t paper = backBufferAt({100, 80});
    hover({100, 80});
    ASSERT_TRUE(view->ghostOverlay().shown());
    EXPECT_EQ(backBufferAt({100, 80}), kGreen) << "the pen end's brush in the foreground colour";
    EXPECT_NE(paper, kGreen);

    EXPECT_EQ(frame->brushGhost().eraseInAllViews(), 1);
    EXPECT_FALSE(view->ghostOverlay().shown());
    EXPECT_EQ(backBufferAt({100, 80}), paper);

    // The options turn the ghost off: no ghost at the next hover.
    profile.brushGhostType = BrushGhost::kNone;
    frame->brushGhost().applyType();
    hover({110, 80});
    EXPECT_FALSE(view->ghostOverlay().shown());
    EXPECT_EQ(backBufferAt({110, 80}), paper);

    // Painting with the pen, the ghost follows the pen's points.
    profile.brushGhostType = BrushGhost::kSolid;
    frame->brushGhost().applyType();
    proximity(true);
    send(QEvent::TabletPress, {150, 100}, 0.5, false);
    mouse(QEvent::MouseButtonPress, {150, 100});
    send(QEvent::TabletMove, {160, 104}, 0.5, false);
    ASSERT_TRUE(BrushInput::of(*view).stroke().isStrokeActive());
    EXPECT_TRUE(view->ghostOverlay().shown());
    EXPECT_EQ(view->ghostOverlay().point(), (Point{160, 104}));
    mouse(QEvent::MouseButtonRelease, {160, 104});
}

TEST_F(MainFrameBrushTest, TheEraserEndSwitchesTheBrushAndBackAfterTheStroke) {
    start();
    BrushEnds &ends = frame->brushEnds();
    ASSERT_TRUE(ends.isPenEnd());
    const std::int32_t penKind = ends.current().params.kind;

    proximity(true);
    send(QEvent::TabletMove, {60, 60}, 0.0, true);
    EXPECT_FALSE(ends.isPenEnd());
    EXPECT_EQ(ends.current().params.kind, kPenKindEraser);
    // The ghost shows the eraser in white.
    hover({60, 60});
    EXPECT_EQ(backBufferAt({60, 60}), 0xFFFFFFu);

    // Out of reach in the middle of a stroke: the eraser stays until the stroke ended and the
    // next tablet event came.
    send(QEvent::TabletPress, {70, 60}, 0.5, true);
    mouse(QEvent::MouseButtonPress, {70, 60});
    send(QEvent::TabletMove, {80, 62}, 0.6, true);
    ASSERT_TRUE(BrushInput::of(*view).stroke().isStrokeActive());
    proximity(false);
    EXPECT_FALSE(ends.isPenEnd());
    mouse(QEvent::MouseButtonRelease, {80, 62});
    ASSERT_FALSE(BrushInput::of(*view).stroke().isStrokeActive());
    EXPECT_FALSE(ends.isPenEnd());
    proximity(true);
    EXPECT_TRUE(ends.isPenEnd());
    EXPECT_EQ(ends.current().params.kind, penKind);

    // The pen end hovering again leaves the brush alone.
    send(QEvent::TabletMove, {90, 60}, 0.0, false);
    EXPECT_TRUE(ends.isPenEnd());

    // The brush mode shortcuts reach the brush through the frame.
    EXPECT_TRUE(frame->routeCommand(BrushEnds::kSelectModeFirst + 2));
    EXPECT_EQ(ends.currentMode(), 2);
}

// The matiere tone reaches painting: while it is on, a click's dab is combined with the
// selected tone in the frame's scope, as the pen-tip preview shows it.
TEST_F(MainFrameBrushTest, AClickPaintsADabCombinedWithTheMatiereToneWhileItIsOn) {
    // The frame's shared round shapes (up to 50 pixels) serve the stroke's dabs.
    ext.brushCacheType = 1;
    start();
    AppDocFrame docFrame(*frame);
    CZarelDoc::setFrame(&docFrame);
    FrameMaterialHolders &holders = frame->materialWindows().holders();
    // The first built-in tone: dots of 35 lines at 45 degrees, 10 %.
    ASSERT_EQ(holders.matiere().insertTone(0, MaterialItemList::defaultTone(0), 100, nullptr), 0);
    ASSERT_TRUE(holders.matiere().select(0));
    holders.syncMatiereFromTone();
    FrameBrushWindows &brushes = frame->brushWindows();
    brushes.applyPenToneMode(2);
    ASSERT_TRUE(brushes.penTip()->setShapeParam(PenWnd::kRadius, 3000));
    CZarelDoc *doc = view->document();
    // Pixels of the current layer fully and partly covered by one click's dab.
    struct Coverage {
        int full = 0, part = 0;
    };
    const auto dab = [&] {
        mouse(QEvent::MouseButtonPress, {150, 100});
        mouse(QEvent::MouseButtonRelease, {150, 100});
        QApplication::processEvents();
        const Paper &paper = doc->cmdMngr().paper();
        const LayerBase *layer = paper.layers().at(paper.currentLayer());
        Coverage c;
        for (std::int32_t y = 0; y < 300; ++y)
            for (std::int32_t x = 0; x < 400; ++x) {
                std::uint32_t v = 0;
                if (layer && layer->getPixel({x, y}, v) && (v >> 24) != 0)
                    ((v >> 24) == 255 ? c.full : c.part) += 1;
            }
        EXPECT_TRUE(doc->doUndo(true));
        return c;
    };
    const Coverage plain = dab();
    ASSERT_GT(plain.full, 2000) << "a solid disc of radius 30";
    brushes.setToneOn(true);
    ASSERT_NE(holders.activeMatiereTone(), nullptr);
    const Coverage whole = dab();
    EXPECT_LT(whole.full, plain.full * 9 / 10) << "the tone's dots thin the whole disc";
    brushes.setToneOn(false);
    const Coverage off = dab();
    EXPECT_EQ(off.full, plain.full);
    EXPECT_EQ(off.part, plain.part);
    CZarelDoc::setFrame(nullptr);
}

} // namespace
} // namespace morvane
